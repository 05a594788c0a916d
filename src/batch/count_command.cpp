// quilldoc count TABLE (--query DESCRIPTION | --where EXPRESSION): the number
// of matching records, counted by the platform's count, as the query
// builder's "Count" item counts them (every record, deleted ones included).
#include <ostream>

#include "batch/batch_errors.h"
#include "batch/batch_session.h"
#include "batch/commands.h"
#include "batch/selection.h"

namespace qd::batch {

int runCount(const ParsedArgs& args, CommandIo& io) {
  if (args.operands.empty()) throw UsageError("missing table");
  expectOperands(args, 1, "count TABLE");
  if (!args.has(kQueryOption.name) && !args.has(kWhereOption.name)) throw UsageError("give --query or --where");
  const int threads = threadsOption(args);
  BatchSession session;
  const Table& table = session.openDataTable(args.operands[0], codePageOption(args));
  sayOpenNotice(table, io);
  const std::string condition = *selectionCondition(session, args);
  Runtime& rt = session.rt();
  rt.expr.countThreads = threads;
  CountResult result;
  try {
    result = rt.expr.count(rt.expr.compile(condition));
  } catch (const RuntimeError& e) {
    throw CommandFailure(table.path() + ": " + describeError(e) + " in the condition, while counting");
  }
  io.out << result.matches << '\n';
  return kExitDone;
}

}  // namespace qd::batch
