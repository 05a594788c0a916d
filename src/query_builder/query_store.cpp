// The query store: saving the current query with a description in
// QUERIES.DBF, restoring one saved for the table in use, and editing the
// query text directly. Every text that is to become the query passes the
// expression engine's type probe on the builder's table first.
#include <algorithm>
#include <functional>

#include "platform/memvar/memvars.h"
#include "platform/runtime/runtime.h"
#include "platform/table/table_builder.h"
#include "platform/ui/get_read.h"
#include "query/condition_text.h"
#include "query/query_fault.h"
#include "query/saved_queries.h"
#include "query_builder/query_builder.h"
#include "query_builder/query_session.h"
#include "toolkit/toolkit.h"

namespace qd {

namespace {

void notAQueryStore(Runtime& rt) {
  msg(rt, {"QUERIES.DBF in this directory is not a file of saved queries",
           "(it lacks the character fields DBF, DES and FQUERY)"});
}

}  // namespace

bool QuerySession::onStore(int area, bool saving, const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const RuntimeError& e) {
    // QUERIES.DBF is the program's own side file: its damage (a cut-short
    // or garbled file, counts that do not add up) or a failure to create or
    // write it ends neither the builder nor the query just built.
    rt.areas.close(area);
    rt.areas.select(start_.area);
    std::vector<std::string> lines{saving ? "The query cannot be stored in QUERIES.DBF:"
                                          : "The saved queries cannot be read from QUERIES.DBF:"};
    for (std::string& detail : faultDetailLines(e)) lines.push_back(std::move(detail));
    if (saving) lines.emplace_back("The query is kept.");
    msg(rt, lines);
    return false;
  }
}

void QuerySession::saveQuery() {
  const int area = rt.areas.firstFree();
  if (area == 0) return;  // no room for the store: nothing to do
  onStore(area, true, [&] { saveInto(area); });
}

void QuerySession::saveInto(int area) {
  const std::string alias = rt.areas.alias(start_.area);
  rt.areas.select(area);
  if (!queryStoreExists()) createTableFromSpec(rt.areas, kQueryStoreFile, kQueryStoreSpec);
  rt.areas.use(kQueryStoreFile, kQueryStoreAlias, OpenMode::ReadWrite);
  if (const Table* t = rt.areas.table(); !t || !isQueryStore(*t)) {
    rt.areas.close(area);
    rt.areas.select(start_.area);
    if (t) notAQueryStore(rt);
    return;
  }

  Value query_desc = Value::chr(std::string(30, ' '));
  one_read(rt, "Enter a description for this query    ", query_desc, "@!", "QUERY_DESC");
  if (query_desc.isText() && !isBlank(query_desc.str())) {
    Table* store = rt.areas.table();
    std::vector<std::pair<int, Value>> row;
    auto put = [&](const char* name, std::string value) {
      const int i = store->fieldIndex(name);
      if (i >= 0) row.emplace_back(i, Value::chr(std::move(value)));
    };
    put("DBF", alias);
    put("DES", query_desc.str());
    put("FQUERY", queryExp());
    store->append(row);
  }
  rt.areas.close(area);
  rt.areas.select(start_.area);
}

bool QuerySession::pickStored(int area, std::string& text) {
  rt.areas.select(area);
  rt.areas.use(kQueryStoreFile, kQueryStoreAlias, OpenMode::ReadOnly);
  Table* store = rt.areas.table();
  if (!store || !isQueryStore(*store)) {
    rt.areas.close(area);
    rt.areas.select(start_.area);
    if (store) notAQueryStore(rt);
    return false;
  }
  // Read only, the table layer would read the whole records of a store cut
  // short; saving refuses that file as damaged, and restoring says the same.
  requireWholeQueryStore(*store);

  const std::vector<SavedQuery> rows = savedQueriesFor(rt, *store, start_.alias);
  if (rows.empty()) msg(rt, {"No stored queries match this database"});
  ArrayData stor_desc;
  stor_desc.reserve(rows.size());
  for (const SavedQuery& row : rows) stor_desc.push_back(Value::chr(row.description));
  int pick_query = 0;
  if (!rows.empty()) pick_query = mchoice(rt, stor_desc, 7, 20, 17, 70, std::string_view("[Select Query]"));
  if (pick_query > 0 && static_cast<std::size_t>(pick_query) <= rows.size()) {
    text = rows[static_cast<std::size_t>(pick_query) - 1].text;
  } else {
    pick_query = 0;
  }
  rt.areas.close(area);
  rt.areas.select(start_.area);
  return pick_query != 0;
}

void QuerySession::restoreQuery() {
  if (!queryStoreExists()) {
    msg(rt, {"No saved queries found - (file QUERIES.DBF)"});
    return;
  }
  const int area = rt.areas.firstFree();
  if (area == 0) return;
  std::string query_desc;
  bool picked = false;
  if (!onStore(area, false, [&] { picked = pickStored(area, query_desc); }) || !picked) return;

  std::string stored(trimBlanks(query_desc));
  if (stored.size() > kQueryMaxLen) {
    // More than the builder can hold, show and edit (a table of another
    // program, a wider FQUERY): refused whole rather than cut.
    msg(rt, {"That query is " + std::to_string(stored.size()) + " characters long;",
             "a query holds at most " + std::to_string(kQueryMaxLen) + "."});
    return;
  }
  const QueryProbe verdict = probeQueryText(rt, stored);
  if (verdict.accepted) {
    setQueryExp(std::move(stored));
  } else if (!verdict.why.empty()) {
    msg(rt, verdict.why);
  } else {
    msg(rt, {"That query doesn't seem to match this database"});
  }
}

void QuerySession::editQuery() {
  Console& con = rt.console;
  const ScopedWindow window(rt, "e_q", 13, 1, 16, 78);
  con.screen.say(13, 2, "[Edit Query]");
  std::string text = queryExp();
  text.resize(std::max<std::size_t>(text.size(), kQueryMaxLen), ' ');
  Value query_desc = Value::chr(std::move(text));
  con.screen.say(15, 2, "Query:");
  std::vector<GetField> gets(1);
  gets[0].row = 15;
  gets[0].col = 9;
  gets[0].var = &query_desc;
  gets[0].picture = "@S65";
  gets[0].name = "QUERY_DESC";
  readGets(rt, gets);
  if (messyn(rt, "Save ?")) {
    const std::string edited = query_desc.isText() ? query_desc.str() : std::string();
    const QueryProbe verdict = probeQueryText(rt, edited);
    if (verdict.accepted) {
      setQueryExp(std::string(trimBlanks(edited)));
    } else if (!verdict.why.empty()) {
      msg(rt, verdict.why);
    } else {
      msg(rt, {"That query doesn't seem to match this database", "Or an invalid expression has been used"});
    }
  }
}

}  // namespace qd
