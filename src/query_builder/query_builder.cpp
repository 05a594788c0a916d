// QUERY: start-up, the builder's main menu and Quit. The condition loop and
// the picks are in condition_loop.cpp, the query store in query_store.cpp,
// counting and viewing in query_count_view.cpp.
#include "query_builder/query_builder.h"

#include <algorithm>

#include "platform/console/keys.h"
#include "platform/console/scoped_hot_key.h"
#include "platform/expr/lexer.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/menu.h"
#include "query/condition_text.h"
#include "query_builder/query_session.h"
#include "toolkit/help_window.h"
#include "toolkit/toolkit.h"

namespace qd {

namespace {

// A null pointer or a value that is not text gives "", so callers can pass the result of a lookup
// straight in.
std::string textOf(const Value* v) { return v && v->isText() ? v->str() : std::string(); }

}  // namespace

// The caller's list counts only when both arrays are given; otherwise fromTable stays true and
// run() fills the list from the table. Names and shown texts must keep the same index, so a short
// array is padded with "". With fldCount 5 and three names, entries 4 and 5 get blank names, which
// sortFieldsByType() leaves out of the typed lists.
QuerySession::QuerySession(Runtime& runtime, int fldCount, const ArrayData* callerFields, const ArrayData* callerDesc)
    : rt(runtime) {
  if (callerFields && callerDesc) {
    fields_.fromTable = false;
    const auto n = static_cast<std::size_t>(std::max(0, fldCount));
    for (std::size_t i = 0; i < n; ++i) {
      fields_.all.add(i < callerFields->size() ? textOf(&(*callerFields)[i]) : "",
                      Value::chr(i < callerDesc->size() ? textOf(&(*callerDesc)[i]) : ""));
    }
  }
}

// Every type other than N, D and L gets the character list, including M and the 0 of a draft that
// has no type yet.
const QuerySession::FieldChoices& QuerySession::Fields::ofType(char type) const {
  switch (type) {
    case 'N': return numeric;
    case 'D': return date;
    case 'L': return logical;
    default: return character;
  }
}

std::string QuerySession::queryExp() const { return textOf(rt.vars.find(kQueryVar)); }

// Declares the variable when it is missing, so this also works before run() has set it up.
void QuerySession::setQueryExp(std::string text) {
  Value* v = rt.vars.find(kQueryVar);
  if (!v) v = &rt.vars.declarePublic(kQueryVar);
  *v = Value::chr(std::move(text));
}

std::string QuerySession::normColor() const { return colourVar(rt, "C_NORMCOL"); }

// Also gives -1 when no table is open. Blanks around the name are trimmed before the lookup.
int QuerySession::tableField(std::string_view name) const {
  const Table* t = rt.areas.table();
  return t ? t->fieldIndex(trimBlanks(name)) : -1;
}

bool QuerySession::nameable(std::string_view name) const {
  const int i = tableField(name);
  if (i < 0) return true;  // an expression of the caller's list: its own text
  // The field's own name, read by the lexer as one name and, cut to the 10
  // characters an expression keeps, finding this field and no other.
  const std::string& own = rt.areas.table()->fields()[static_cast<std::size_t>(i)].name;
  // A name of 10 characters or fewer passes through substr whole; the lookup must still come back
  // to index i.
  return expr::isPlainName(own) && tableField(std::string_view(own).substr(0, 10)) == i;
}

// Needs fields_.all filled first. The four lists are emptied before the pass, so a second run adds
// no duplicates, and each keeps the order of the full list.
void QuerySession::sortFieldsByType() {
  fields_.character = fields_.numeric = fields_.date = fields_.logical = {};
  for (std::size_t i = 0; i < fields_.all.names.size(); ++i) {
    const std::string& name = fields_.all.names[i];
    // A field no query can name is not offered as the other side either.
    if (trimBlanks(name).empty() || !nameable(name)) continue;
    const std::string type = rt.expr.type(name);
    FieldChoices* list = type == "C"   ? &fields_.character
                         : type == "N" ? &fields_.numeric
                         : type == "D" ? &fields_.date
                         : type == "L" ? &fields_.logical
                                       : nullptr;  // memos and the rest are no other side of a condition
    if (list) list->add(name, fields_.all.shown[i]);
  }
}

void QuerySession::showQuery() {
  Console& con = rt.console;
  // Cleared first, or a shorter query would leave the tail of the longer one before it on the
  // screen.
  con.screen.clear(19, 2, 22, 77);
  const std::string q = queryExp();
  for (int line = 0; line < 4; ++line) {
    const std::size_t from = static_cast<std::size_t>(line) * 70;
    // Ends the rows and keeps substr from throwing on a start past the end. A query of 150
    // characters fills rows 19 and 20, puts its last 10 on row 21 and stops at offset 210. Text
    // beyond 280 characters is not shown.
    if (from >= q.size()) break;
    con.screen.say(19 + line, 3, std::string_view(q).substr(from, 70));
  }
}

// F1 anywhere in the builder.
void QuerySession::builderHelp() {
  static constexpr HelpLine kLines[] = {
      {3, "Help with the Online Query Builder"},
      {5, "A query chooses the records to print, count or view: one or"},
      {6, "more conditions such as NAME = \"ED\", joined by AND or OR."},
      {8, "     Build a new Query    pick a field, an operator and a value"},
      {9, "                         (F2 compares with another field, F3"},
      {10, "                         shows the values of the field)"},
      {11, "     Add to current       one more condition, by AND or OR"},
      {12, "     Count / View         the records the query selects"},
      {13, "     Zap                  remove the query"},
      {14, "     Save / Restore       keep it in QUERIES.DBF, or take one"},
      {15, "                         kept for this database"},
      {16, "     Edit current Query   change the query's text itself"},
      {18, "ESCAPE goes back a step; Quit returns to the main menu with"},
      {19, "the query in force for \"Print form letters\"."},
  };
  helpWindow(rt, kLines);
}

std::string QuerySession::run() {
  Table* table = rt.areas.table();
  if (!table) return "";

  // Taken before inittes() and the screen set-up, so that Quit can put back the caller's area,
  // record and environment.
  start_ = {rt.areas.current(), rt.areas.alias(), static_cast<long>(table->recNo()), save_env(rt)};
  inittes(rt);
  const ScopedHotKey help(rt.console, key::F1, "QUERY_HELP", [this] { builderHelp(); });
  att(rt, 0, 0, 24, 79, 8);

  ScopedWindow initializing(rt, "QMINUTE", 9, 30, 11, 50, normColor());
  rt.screen.say(10, 31, "Initializing...");
  // Only the table's own list is rebuilt here; a caller's list was filled by the constructor and
  // must not be cleared.
  if (fields_.fromTable) {
    fields_.all = {};
    for (const FieldInfo& f : table->fields()) fields_.all.add(f.name, Value::chr(f.name));
  }
  draft_ = {};
  sortFieldsByType();
  // A text already in the variable is kept, so a query from an earlier call is still in force when
  // the menu opens.
  Value* q = rt.vars.find(kQueryVar);
  if (!q) {
    rt.vars.declarePublic(kQueryVar) = Value::chr("");
  } else if (!q->isChar()) {
    *q = Value::chr("");  // only a text can be a query
  }
  initializing.close();

  ScopedWindow window(rt, "Q_UERY", 1, 1, 11, 50, normColor());
  Console& con = rt.console;
  bxx(rt, 18, 1, 23, 78);
  bxx(rt, 13, 1, 16, 78);
  con.screen.say(14, 2, "Definition:  A Query is set of CONDITIONS to be met when selecting");
  con.screen.say(15, 2, "             records from a database. i.e. All whose first name = ED   ");
  con.screen.say(1, 5, "[Online Query Builder]");
  con.screen.say(18, 2, "[Query:]");

  // The position in this list is the choice number used by the switch and the Quit test below, so
  // a new or moved item means renumbering those too.
  const std::vector<MenuPrompt> items = {
      {2, 3, "Build a new Query", ""},
      {3, 3, "Add to current query", ""},
      {4, 3, "Count # records which match current Query", ""},
      {5, 3, "Zap (remove) existing Query", ""},
      {6, 3, "Save current Query to disk", ""},
      {7, 3, "Restore Query from disk", ""},
      {8, 3, "Edit current Query", ""},
      {9, 3, "View records which match current Query", ""},
      {10, 3, "Quit", ""},
  };
  menu_ = {};
  for (;;) {
    // Each round starts from the first record. The table is looked up again because a menu action
    // may have changed the current one.
    if (Table* t = rt.areas.table()) t->goTop();
    menu_.queryShown = queryExp();
    showQuery();
    menu_.choice = menuTo(rt, items, menu_.choice);
    // A query of blanks counts as none, so the " " set by choice 1 does not enable the items that
    // need a query.
    const bool haveQuery = !isBlank(queryExp());
    switch (menu_.choice) {
      case 1:
        // The old query is dropped before the first new condition is picked, and the blank
        // connector puts no AND or OR in front of that condition.
        setQueryExp(" ");
        draft_.connector = " ";
        conditionLoop();
        break;
      case 2:
        if (!haveQuery) break;
        draft_.connector = pickConnector();
        // An empty connector means DONE was picked, so the query stays as it is.
        if (!draft_.connector.empty()) conditionLoop();
        break;
      case 3:
        if (haveQuery) countMatches();
        break;
      case 4: setQueryExp(""); break;
      case 5:
        if (haveQuery) saveQuery();
        break;
      case 6: restoreQuery(); break;
      case 7: editQuery(); break;
      case 8:
        if (haveQuery) viewMatches();
        break;
      default: break;  // Esc: the menu again
    }
    // Tested outside the switch, where a break leaves the loop and not just the switch.
    if (menu_.choice == 9) break;
  }

  window.close();
  // The area comes first, since the record move below acts on the table of the current area.
  rt.areas.select(start_.area);
  if (Table* t = rt.areas.table(); t && start_.recno > 0) {
    // At the end of a table of 10 records recNo() is 11, which goTo cannot be given as a record;
    // going to record 10 and skipping one restores that state.
    if (start_.recno <= static_cast<long>(t->recCount())) {
      t->goTo(static_cast<std::uint32_t>(start_.recno));
    } else {
      t->goBottom();  // it was at the end of the table: back there
      t->skip(1);
    }
  }
  rest_env(rt, start_.environment);
  return queryExp();
}

std::string query(Runtime& rt) {
  registerQueryFunctions(rt);
  QuerySession session(rt, 0, nullptr, nullptr);
  return session.run();
}

// The constructor copies the texts out of both arrays, so the session keeps no pointer to them.
std::string query(Runtime& rt, int fldCount, const ArrayData& fields, const ArrayData& fieldDesc) {
  registerQueryFunctions(rt);
  QuerySession session(rt, fldCount, &fields, &fieldDesc);
  return session.run();
}

}  // namespace qd
