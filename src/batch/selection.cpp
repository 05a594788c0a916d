// Saved queries by description, and the checked condition of --query / --where.
#include "batch/selection.h"

#include "batch/batch_errors.h"
#include "batch/batch_session.h"
#include "batch/commands.h"
#include "batch/record_list.h"
#include "forms/form_store.h"
#include "platform/core/code_pages.h"
#include "platform/core/cp437_text.h"
#include "query/condition_text.h"

namespace qd::batch {

// Turns a batch command's selection options into a walk over the data table's records.
// selectionCondition takes a saved query's text or the --where expression and probes it on the
// open table; selectedRecords compiles the result and joins it with the ranges, start and limit
// from readRecordChoice, and nextSelected steps the walk. The data table must be the current work
// area on entry, because liveSavedQueries notes that area and selects it again once the query
// store is closed.
std::vector<SavedQuery> liveSavedQueries(BatchSession& s) {
  Runtime& rt = s.rt();
  // Noted before the store is opened, which makes the store's area the current one; without it
  // there would be no way back to the data table.
  const int data = rt.areas.current();
  Table& store = s.openQueryStore(OpenMode::ReadOnly);
  const int area = rt.areas.current();
  std::vector<SavedQuery> rows = savedQueriesFor(rt, store, s.dataAlias());
  rt.areas.close(area);
  rt.areas.select(data);
  std::erase_if(rows, [](const SavedQuery& q) { return q.deleted; });
  return rows;
}

namespace {

std::string text(std::string_view s) { return std::string(trimBlanks(s)); }

// What the probe said beyond its refusal, as the end of a message.
std::string reasons(const QueryProbe& p) {
  std::string out;
  // The first line opens the bracket and later ones follow after a blank: "a" and "b" give " (a
  // b)", and no lines give an empty string.
  for (const std::string& line : p.why) out += (out.empty() ? " (" : " ") + line;
  return out.empty() ? out : out + ")";
}

}  // namespace

SavedQuery findSavedQuery(BatchSession& s, std::string_view description) {
  const std::vector<SavedQuery> rows = liveSavedQueries(s);
  // The rows are in file order, so going from the end meets the newest first: with matches in rows
  // 2 and 5, row 5 is returned.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (descriptionMatches(it->description, description)) return *it;
  }
  throw CommandFailure(std::string(kQueryStoreFile) + ": no query saved as '" + text(description) + "' for " +
                       s.dataAlias());
}

std::optional<std::string> selectionCondition(BatchSession& s, const ParsedArgs& args) {
  const auto query = args.value(kQueryOption.name), where = args.value(kWhereOption.name);
  if (query && where) throw UsageError("give --query or --where, not both");
  if (!query && !where) return std::nullopt;
  Runtime& rt = s.rt();
  if (query) {
    const SavedQuery q = findSavedQuery(s, textInCodePage(args, *query, rt.expr.textCodePage()));
    // A saved text may name fields this table does not have, so it is probed here before anything
    // compiles it.
    if (const QueryProbe p = probeQueryText(rt, q.text); !p.accepted)
      throw CommandFailure(std::string(kQueryStoreFile) + ": the query '" + text(q.description) +
                           "' doesn't seem to match " + s.dataAlias() + ": " + text(q.text) + reasons(p));
    return text(q.text);
  }
  // The expression as given (UTF-8 or code page 437, as textIn reads it),
  // its constants in the table's code page.
  char32_t unheld = 0;
  const std::optional<std::string> recoded = expressionInCodePage(args, *where, rt.expr.textCodePage(), unheld);
  if (!recoded)
    throw CommandFailure("--where '" + *where + "': " + s.dataAlias() + " is written in " +
                         codePageLabel(rt.expr.textCodePage().number()) + ", which has no " + characterName(unheld) +
                         ": no record can hold it");
  const std::string& condition = *recoded;
  if (const QueryProbe p = probeQueryText(rt, condition); !p.accepted)
    throw CommandFailure(
        "--where '" + *where + "': not an expression over the fields of " + s.dataAlias() +
        (p.why.empty() ? " (it names something the table does not have, or does not parse)" : reasons(p)));
  return text(condition);
}

RecordChoice readRecordChoice(const ParsedArgs& args) {
  // Each option given adds one, so --query with --records makes 2 and is refused.
  const int selections = args.has(kQueryOption.name) + args.has(kWhereOption.name) + args.has("records");
  if (selections > 1) throw UsageError("give one of --query, --where and --records");
  RecordChoice choice;
  if (const auto list = args.value("records")) choice.records = parseRecordList(*list);
  // The upper bound is the largest 32-bit value, so the cast cannot lose digits.
  if (args.has("start")) choice.start = static_cast<std::uint32_t>(numberOption(args, "start", 1, 0xFFFFFFFFu));
  if (args.has("limit")) choice.limit = numberOption(args, "limit", 1, UINT64_MAX);
  return choice;
}

printing::RecordWalk selectedRecords(BatchSession& s, const ParsedArgs& args, Table& data, const RecordChoice& choice) {
  const std::optional<std::string> condition = selectionCondition(s, args);
  // Only the end of the last range is tested, which covers the list as long as its ranges ascend:
  // 1-5 and 90-120 on a table of 100 records are refused for 120.
  if (choice.records && !choice.records->empty() && choice.records->back().second > data.recCount())
    throw CommandFailure(data.path() + ": has no record " + std::to_string(choice.records->back().second) +
                         " (it holds " + std::to_string(data.recCount()) + " records)");
  printing::Selection selection;
  selection.condition = condition ? s.rt().expr.compile(*condition) : nullptr;
  selection.records = choice.records;
  selection.start = choice.start;
  // Without --limit the largest 64-bit count stands for no limit.
  selection.limit = choice.limit.value_or(UINT64_MAX);
  return printing::RecordWalk(s.rt(), data, std::move(selection));
}

bool nextSelected(printing::RecordWalk& walk, const Table& data) {
  try {
    return walk.next();
  } catch (const RuntimeError& e) {
    // Does not return, so this path needs no value; the table must still stand on the failing
    // record.
    selectionFailed(data, e, true);
  }
}

void selectionFailed(const Table& data, const RuntimeError& e, bool onRecord) {
  throw CommandFailure(data.path() + ": " +
                       (onRecord ? "record " + std::to_string(data.recNo()) + ": " : std::string()) + describeError(e) +
                       " in the selection condition");
}

}  // namespace qd::batch
