// quilldoc count TABLE (--query DESCRIPTION | --where EXPRESSION): the number
// of matching records, counted by the platform's count, as the query
// builder's "Count" item counts them (every record, deleted ones included).
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "batch/batch_errors.h"
#include "batch/batch_session.h"
#include "batch/commands.h"
#include "batch/selection.h"

namespace qd::batch {

namespace {

// The first record, in record order, on which the condition fails, and the
// failure in words.
std::optional<std::pair<std::uint32_t, std::string>> firstFailingRecord(Runtime& rt, Table& table,
                                                                        const CompiledRef& condition) {
  for (std::uint32_t r = 1; r <= table.recCount(); ++r) {
    table.goTo(r);
    try {
      (void)rt.expr.test(condition);
    } catch (const RuntimeError& e) {
      return std::pair{r, describeError(e)};
    }
  }
  return std::nullopt;
}

}  // namespace

int runCount(const ParsedArgs& args, CommandIo& io) {
  if (args.operands.empty()) throw UsageError("missing table");
  expectOperands(args, 1, "count TABLE");
  if (!args.has(kQueryOption.name) && !args.has(kWhereOption.name)) throw UsageError("give --query or --where");
  const int threads = threadsOption(args);
  BatchSession session;
  Table& table = session.openDataTable(args.operands[0], codePageOption(args));
  sayOpenNotice(table, io);
  const std::string condition = *selectionCondition(session, args);
  Runtime& rt = session.rt();
  rt.expr.countThreads = threads;
  CountResult result;
  const CompiledRef compiled = rt.expr.compile(condition);
  try {
    result = rt.expr.count(compiled);
  } catch (const RuntimeError& e) {
    // The count runs over chunks in threads: the record it failed on is
    // found again, one record at a time, as print names it.
    if (const auto failing = firstFailingRecord(rt, table, compiled))
      throw CommandFailure(table.path() + ": record " + std::to_string(failing->first) + ": " + failing->second +
                           " in the condition, while counting");
    throw CommandFailure(table.path() + ": " + describeError(e) + " in the condition, while counting");
  }
  io.out << result.matches << '\n';
  return kExitDone;
}

}  // namespace qd::batch
