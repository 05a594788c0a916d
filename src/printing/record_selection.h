// The records a print run goes through, in record-number order: every
// record, the records a condition holds for, or a list of record numbers
// (the tagged records, or --records), each from a start record on and up to
// a limit. Deleted records are not skipped, as the screen's print run has
// never skipped them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/expr/expr_engine.h"

namespace qd {
class Runtime;
class Table;
}  // namespace qd

namespace qd::printing {

// Record numbers as sorted, joined ranges (first, last), both inclusive.
using RecordRanges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The ranges of any record numbers, in any order, duplicates allowed.
RecordRanges joinRanges(RecordRanges ranges);
RecordRanges recordRanges(std::span<const std::uint32_t> recnos);

struct Selection {
  CompiledRef condition;                // the records it holds for; null: every record
  std::optional<RecordRanges> records;  // or only these (not with a condition)
  std::uint32_t start = 1;              // the first record looked at
  std::uint64_t limit = UINT64_MAX;     // letters at most
};

class RecordWalk {
 public:
  // `pause`, when given, is called after every 1024 records the condition
  // has tested (a screen looks at the keyboard there); what it throws ends
  // the walk's next() and passes on.
  RecordWalk(Runtime& rt, Table& table, Selection selection, std::function<void()> pause = {});

  // Puts the table on the next selected record; false when there is none or
  // the limit is reached. A condition that fails on a record throws the
  // error with the table on that record; calling next() again tries that
  // record again.
  bool next();
  // How many records the walk selects at most (the limit taken into
  // account); a condition is counted over the table without moving the walk.
  std::uint64_t total();
  // Records given so far.
  std::uint64_t given() const noexcept { return given_; }

 private:
  bool selected(std::uint32_t recno);

  Runtime& rt_;
  Table& table_;
  Selection sel_;
  std::function<void()> pause_;
  std::uint32_t nextRecno_;
  std::size_t range_ = 0;
  std::uint64_t given_ = 0;
  unsigned tested_ = 0;
};

}  // namespace qd::printing
