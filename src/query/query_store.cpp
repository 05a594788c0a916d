// The query store: saving the current query with a description in
// QUERIES.DBF, restoring one saved for the table in use, and editing the
// query text directly. Every text that is to become the query passes the
// expression engine's type probe on the builder's table first.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/memvar/memvars.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/get_read.h"
#include "query/condition_text.h"
#include "query/query_builder.h"
#include "query/query_session.h"
#include "toolkit/toolkit.h"

namespace qd {

namespace {

// One name for the test, the creation and the opening of the store.
constexpr const char* kStoreFile = "QUERIES.DBF";
constexpr const char* kStoreAlias = "QUERIES";
constexpr const char* kStoreSpec = "DBF,C,12:DES,C,30:FQUERY,C,220";

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True when the store exists in the current directory, whatever the case of
// its name (the table layer opens it the same way).
bool storeExists() {
  std::error_code ec;
  if (std::filesystem::is_regular_file(kStoreFile, ec)) return true;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
    const std::string name = entry.path().filename().string();
    const std::string want = kStoreFile;
    if (name.size() != want.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = upperAscii(name[i]) == want[i];
    if (same && entry.is_regular_file(ec)) return true;
  }
  return false;
}

std::string fieldText(const Table& t, const char* name) {
  const int i = t.fieldIndex(name);
  if (i < 0) return "";
  Value v = t.value(i);
  return v.isText() ? v.str() : std::string();
}

// The alias as a save wrote it: an alias longer than the DBF field (a long
// file name) was stored cut to the field's width, so the rows of its table
// are found by that much of it.
std::string storedAlias(const Table& store, const std::string& alias) {
  const int i = store.fieldIndex("DBF");
  if (i < 0) return alias;
  const std::size_t width = static_cast<std::size_t>(std::max(store.fields()[i].len, 1));
  return alias.substr(0, width);
}

// A QUERIES.DBF of another program lacks the store's character fields; it
// is neither read nor written (a save would append a blank row to it).
bool isQueryStore(const Table& t) {
  for (const char* name : {"DBF", "DES", "FQUERY"}) {
    const int i = t.fieldIndex(name);
    if (i < 0 || t.fields()[static_cast<std::size_t>(i)].type != 'C') return false;
  }
  return true;
}

void notAQueryStore(Runtime& rt) {
  msg(rt, {"QUERIES.DBF in this directory is not a file of saved queries",
           "(it lacks the character fields DBF, DES and FQUERY)"});
}

}  // namespace

QuerySession::Probe QuerySession::probe(std::string_view text) {
  if (isBlank(text)) return {false, {}};  // no expression at all
  const std::string type = rt.expr.type(text);
  if (type == "U" || type == "UE") return {false, {}};
  // "UI": the type is known only once a function of the program has run;
  // such a text is tried on the records, where a fault stops it.
  if (type == "L" || type == "UI") return {true, {}};
  // A value of another kind can never select a record.
  const char* kind = type == "C" ? "a text" : type == "N" ? "a number" : type == "D" ? "a date"
                   : type == "M" ? "a memo" : type == "A" ? "an array" : "a value";
  return {false, {std::string("That query gives ") + kind + ", not true or false:",
                  "it is no condition that records can meet"}};
}

bool QuerySession::onStore(int area, bool saving, const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const RuntimeError& e) {
    // QUERIES.DBF is the program's own side file: its damage (a cut-short
    // or garbled file, counts that do not add up) or a failure to create or
    // write it ends neither the builder nor the query just built.
    rt.areas.close(area);
    rt.areas.select(oldarea);
    std::string detail = "  " + e.rest();
    if (detail.size() > 70) detail.resize(70);
    if (saving) {
      msg(rt, {"The query cannot be stored in QUERIES.DBF:", detail, "The query is kept."});
    } else {
      msg(rt, {"The saved queries cannot be read from QUERIES.DBF:", detail});
    }
    return false;
  }
}

void QuerySession::saveQuery() {
  const int area = rt.areas.firstFree();
  if (area == 0) return;  // no room for the store: nothing to do
  onStore(area, true, [&] { saveInto(area); });
}

void QuerySession::saveInto(int area) {
  const std::string alias = rt.areas.alias(oldarea);
  rt.areas.select(area);
  if (!storeExists()) blddbf(rt, kStoreFile, kStoreSpec);
  rt.areas.use(kStoreFile, kStoreAlias, OpenMode::ReadWrite);
  if (const Table* t = rt.areas.table(); !t || !isQueryStore(*t)) {
    rt.areas.close(area);
    rt.areas.select(oldarea);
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
  rt.areas.select(oldarea);
}

bool QuerySession::pickStored(int area, std::string& text) {
  rt.areas.select(area);
  rt.areas.use(kStoreFile, kStoreAlias, OpenMode::ReadOnly);
  Table* store = rt.areas.table();
  if (!store || !isQueryStore(*store)) {
    rt.areas.close(area);
    rt.areas.select(oldarea);
    if (store) notAQueryStore(rt);
    return false;
  }

  // The stored alias, trimmed and in capitals, must begin with the current
  // one (the non-exact comparison); the text reads the alias by name.
  MemVars::Scope scope(rt.vars);
  rt.vars.declarePrivate("DBF_ALIAS") = Value::chr(storedAlias(*store, dbf_alias));
  const CompiledRef match = rt.expr.compile("UPPER(Alltrim(queries->dbf))=TRIM(m->dbf_alias)");
  bool found = rt.areas.locate([&] { return rt.expr.test(match); });
  ArrayData stor_desc, stor_nbr;
  if (found) {
    stor_desc.assign(store->recCount(), Value());
    stor_nbr.assign(store->recCount(), Value());
  } else {
    msg(rt, {"No stored queries match this database"});
  }
  std::size_t counter = 0;
  while (found && counter < stor_desc.size()) {
    stor_desc[counter] = Value::chr(fieldText(*store, "DES"));
    stor_nbr[counter] = Value::integer(store->recNo());
    ++counter;
    found = rt.areas.continueLocate();
  }
  int pick_query = 0;
  if (counter > 0)
    pick_query = mchoice(rt, stor_desc, 7, 20, 17, 70, std::string_view("[Select Query]"));
  if (pick_query > 0 && static_cast<std::size_t>(pick_query) <= counter) {
    store->goTo(static_cast<std::uint32_t>(stor_nbr[pick_query - 1].num()));
    text = fieldText(*store, "FQUERY");
  } else {
    pick_query = 0;
  }
  rt.areas.close(area);
  rt.areas.select(oldarea);
  return pick_query != 0;
}

void QuerySession::restoreQuery() {
  if (!storeExists()) {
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
  const Probe verdict = probe(stored);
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
  makewind(rt, "e_q", 13, 1, 16, 78);
  con.say(13, 2, "[Edit Query]");
  std::string text = queryExp();
  text.resize(std::max<std::size_t>(text.size(), kQueryMaxLen), ' ');
  Value query_desc = Value::chr(std::move(text));
  con.say(15, 2, "Query:");
  std::vector<GetField> gets(1);
  gets[0].row = 15;
  gets[0].col = 9;
  gets[0].var = &query_desc;
  gets[0].picture = "@S65";
  gets[0].name = "QUERY_DESC";
  readGets(rt, gets);
  if (messyn(rt, "Save ?")) {
    const std::string edited = query_desc.isText() ? query_desc.str() : std::string();
    const Probe verdict = probe(edited);
    if (verdict.accepted) {
      setQueryExp(std::string(trimBlanks(edited)));
    } else if (!verdict.why.empty()) {
      msg(rt, verdict.why);
    } else {
      msg(rt, {"That query doesn't seem to match this database",
               "Or an invalid expression has been used"});
    }
  }
  killwind(rt, "e_q", 13, 1, 16, 78);
}

}  // namespace qd
