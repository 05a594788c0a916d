// The records a batch print goes through, in record-number order: every
// record from the start, the records a condition holds for, or the record
// numbers of a list, each from --start on; deleted records are not skipped,
// as the screen's print run does not skip them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/expr/expr_engine.h"

namespace qd {
class Runtime;
class Table;
}  // namespace qd

namespace qd::batch {

// Record numbers as a list gives them ("3,7,10-14"): sorted, joined ranges.
using RecordRanges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
// Throws UsageError for a list that is not numbers and ranges.
RecordRanges parseRecordList(std::string_view list);

class RecordWalk {
 public:
  // `condition` and `ranges` are each optional (not both). Throws
  // CommandFailure when a listed record is not in the table.
  RecordWalk(Runtime& rt, Table& table, CompiledRef condition, std::optional<RecordRanges> ranges,
             std::uint32_t start);

  // Puts the table on the next selected record; false when there is none.
  bool next();
  // How many records the walk selects (a condition is tested on every
  // record from the start for it, without moving the walk).
  std::uint64_t total();

 private:
  bool selected(std::uint32_t recno);

  Runtime& rt_;
  Table& table_;
  CompiledRef condition_;
  std::optional<RecordRanges> ranges_;
  std::uint32_t start_;
  std::uint32_t nextRecno_;
  std::size_t range_ = 0;
};

}  // namespace qd::batch
