// QUERY: start-up, the builder's main menu and Quit. The condition loop and
// the picks are in condition_loop.cpp, the query store in query_store.cpp,
// counting and viewing in query_count_view.cpp.
#include "query_builder/query_builder.h"

#include <algorithm>

#include "platform/console/keys.h"
#include "platform/expr/lexer.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/menu.h"
#include "query/condition_text.h"
#include "query_builder/query_session.h"
#include "toolkit/toolkit.h"

namespace qd {

namespace {

std::string textOf(const Value* v) { return v && v->isText() ? v->str() : std::string(); }

}  // namespace

QuerySession::QuerySession(Runtime& runtime, int fldCount, const ArrayData* callerFields,
                           const ArrayData* callerDesc)
    : rt(runtime) {
  if (callerFields && callerDesc) {
    fieldsFromTable_ = false;
    fld_count = std::max(0, fldCount);
    const auto n = static_cast<std::size_t>(fld_count);
    fields.resize(n);
    field_desc.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      fields[i] = Value::chr(i < callerFields->size() ? textOf(&(*callerFields)[i]) : "");
      field_desc[i] = Value::chr(i < callerDesc->size() ? textOf(&(*callerDesc)[i]) : "");
    }
  }
}

std::string QuerySession::queryExp() const { return textOf(rt.vars.find(kQueryVar)); }

void QuerySession::setQueryExp(std::string text) {
  Value* v = rt.vars.find(kQueryVar);
  if (!v) v = &rt.vars.declarePublic(kQueryVar);
  *v = Value::chr(std::move(text));
}

std::string QuerySession::normColor() const { return colourVar(rt, "C_NORMCOL"); }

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
  return expr::isPlainName(own) && tableField(std::string_view(own).substr(0, 10)) == i;
}

void QuerySession::q_alt_bld() {
  const auto n = static_cast<std::size_t>(fld_count);
  for (ArrayData* list : {&char_flds, &char_desc, &num_flds, &num_desc, &date_flds, &date_desc, &log_flds, &log_desc})
    list->assign(n, Value());
  char_knt = num_knt = date_knt = logic_knt = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string name = fields[i].str();
    // A field no query can name is not offered as the other side either.
    if (trimBlanks(name).empty() || !nameable(name)) continue;
    const std::string type = rt.expr.type(name);
    auto add = [&](ArrayData& names, ArrayData& descs, int& knt) {
      names[static_cast<std::size_t>(knt)] = fields[i];
      descs[static_cast<std::size_t>(knt)] = field_desc[i];
      ++knt;
    };
    if (type == "C") add(char_flds, char_desc, char_knt);
    else if (type == "N") add(num_flds, num_desc, num_knt);
    else if (type == "D") add(date_flds, date_desc, date_knt);
    else if (type == "L") add(log_flds, log_desc, logic_knt);
    // memo and anything else are not offered as the other side of a condition
  }
}

void QuerySession::q_say_con() {
  Console& con = rt.console;
  con.clear(19, 2, 22, 77);
  const std::string q = queryExp();
  for (int line = 0; line < 4; ++line) {
    const std::size_t from = static_cast<std::size_t>(line) * 70;
    if (from >= q.size()) break;
    con.say(19 + line, 3, std::string_view(q).substr(from, 70));
  }
}

std::string QuerySession::run() {
  Table* table = rt.areas.table();
  if (!table) return "";

  q_environ = save_env(rt);
  oldarea = rt.areas.current();
  dbf_alias = rt.areas.alias();
  pre_q_rec = static_cast<long>(table->recNo());
  inittes(rt);
  att(rt, 0, 0, 24, 79, 8);

  ScopedWindow initializing(rt, "QMINUTE", 9, 30, 11, 50, normColor());
  rt.console.say(10, 31, "Initializing...");
  if (fieldsFromTable_) {
    const auto& info = table->fields();
    fld_count = static_cast<int>(info.size());
    fields.clear();
    field_desc.clear();
    for (const FieldInfo& f : info) {
      fields.push_back(Value::chr(f.name));
      field_desc.push_back(Value::chr(f.name));
    }
  }
  operate.assign(10, Value::chr(""));
  op_desc.assign(10, Value::chr(""));
  fieldtype.clear();
  temp_val.clear();
  operator_.clear();
  and_or.clear();
  q_alt_bld();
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
  con.say(14, 2, "Definition:  A Query is set of CONDITIONS to be met when selecting");
  con.say(15, 2, "             records from a database. i.e. All whose first name = ED   ");
  con.say(1, 5, "[Online Query Builder]");
  con.say(18, 2, "[Query:]");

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
  menuchoice = 1;
  for (;;) {
    if (Table* t = rt.areas.table()) t->goTop();
    oldquery = queryExp();
    q_say_con();
    menuchoice = menuTo(rt, items, menuchoice);
    const bool haveQuery = !isBlank(queryExp());
    switch (menuchoice) {
      case 1:
        setQueryExp(" ");
        and_or = " ";
        conditionLoop();
        break;
      case 2:
        if (!haveQuery) break;
        and_or = qu_andor();
        if (!and_or.empty()) conditionLoop();
        break;
      case 3:
        if (haveQuery) countMatches();
        break;
      case 4:
        setQueryExp("");
        break;
      case 5:
        if (haveQuery) saveQuery();
        break;
      case 6:
        restoreQuery();
        break;
      case 7:
        editQuery();
        break;
      case 8:
        if (haveQuery) viewMatches();
        break;
      default:
        break;  // Esc: the menu again
    }
    if (menuchoice == 9) break;
  }

  window.close();
  rt.areas.select(oldarea);
  if (Table* t = rt.areas.table(); t && pre_q_rec > 0) {
    if (pre_q_rec <= static_cast<long>(t->recCount())) {
      t->goTo(static_cast<std::uint32_t>(pre_q_rec));
    } else {
      t->goBottom();  // it was at the end of the table: back there
      t->skip(1);
    }
  }
  rest_env(rt, q_environ);
  return queryExp();
}

std::string query(Runtime& rt) {
  registerQueryFunctions(rt);
  QuerySession session(rt, 0, nullptr, nullptr);
  return session.run();
}

std::string query(Runtime& rt, int fldCount, const ArrayData& fields, const ArrayData& fieldDesc) {
  registerQueryFunctions(rt);
  QuerySession session(rt, fldCount, &fields, &fieldDesc);
  return session.run();
}

}  // namespace qd
