// What the batch commands select records by: a query saved from the
// builder's screen for the data table (named by its description), or an
// expression given on the command line. Either text must pass the validity
// probe the builder applies to a restored or edited query.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/options.h"
#include "printing/record_selection.h"
#include "query/saved_queries.h"

namespace qd::batch {

class BatchSession;

}  // namespace qd::batch

namespace qd {
class RuntimeError;
class Table;
}  // namespace qd

namespace qd::batch {

// The live (not deleted) rows saved for the open data table, in file order.
// Needs the data table open; opens and closes QUERIES.DBF (the data table
// is selected afterwards).
std::vector<SavedQuery> liveSavedQueries(BatchSession& s);

// The saved query named `description` (blanks around it and the case of
// letters do not count): the newest of that name. CommandFailure when the
// data table has none of that name.
SavedQuery findSavedQuery(BatchSession& s, std::string_view description);

// The condition text of --query or --where, probed on the data table;
// nothing when neither is given (both is a UsageError). Both texts are read
// in the encoding of --encoding. A text the probe refuses is a CommandFailure.
std::optional<std::string> selectionCondition(BatchSession& s, const ParsedArgs& args);

// --records, --start and --limit, as print and mail take them.
struct RecordChoice {
  std::optional<printing::RecordRanges> records;
  std::uint32_t start = 1;
  std::optional<std::uint64_t> limit;
};

// Reads them; more than one of --query, --where and --records is a UsageError.
RecordChoice readRecordChoice(const ParsedArgs& args);

// The walk over the records a run selects: those of --query or --where, or
// of the choice. A listed record beyond the table's end is a CommandFailure.
printing::RecordWalk selectedRecords(BatchSession& s, const ParsedArgs& args, Table& data, const RecordChoice& choice);

// walk.next(), a failure of the condition on a record as a CommandFailure
// naming the record.
bool nextSelected(printing::RecordWalk& walk, const Table& data);

// The selection condition's failure (on the table's current record when
// onRecord), in words, as a CommandFailure.
[[noreturn]] void selectionFailed(const Table& data, const RuntimeError& e, bool onRecord);

}  // namespace qd::batch
