// The builder's condition loop: field pick, operator pick, arithmetic chains,
// the value entry with its F2 (another field) and F3 (current values) keys,
// the length limit and the connector menu.
#include <algorithm>

#include "platform/console/keys.h"
#include "platform/console/scoped_hot_key.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/get_read.h"
#include "platform/ui/list_picker.h"
#include "platform/ui/menu.h"
#include "platform/ui/table_browser.h"
#include "platform/ui/value_format.h"
#include "platform/value/numbers.h"
#include "query/condition_text.h"
#include "query_builder/query_session.h"
#include "toolkit/toolkit.h"

namespace qd {

namespace {

// Marks a hot-key procedure as running for its lifetime.
class HotKeyGuard {
 public:
  explicit HotKeyGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~HotKeyGuard() { flag_ = false; }
  HotKeyGuard(const HotKeyGuard&) = delete;
  HotKeyGuard& operator=(const HotKeyGuard&) = delete;
 private:
  bool& flag_;
};

bool isArithmetic(const std::string& op) { return op == "+" || op == "-" || op == "*"; }

// The width of the character entry: the field's width, at most 40.
std::size_t charEntryWidth(Runtime& rt, const std::string& fieldname) {
  const Value v = rt.expr.eval(fieldname);
  return std::clamp<std::size_t>(v.isText() ? v.str().size() : 40, 1, 40);
}

}  // namespace

void QuerySession::conditionLoop() {
  Console& con = rt.console;
  for (;;) {
    q_say_con();
    fieldname = trimBlanks(q_fld_get());
    if (fieldname.empty()) break;
    const int field = tableField(fieldname);
    fieldtype = field >= 0 && rt.areas.table()->fields()[static_cast<std::size_t>(field)].type == 'M'
                    ? "M" : nameable(fieldname) ? rt.expr.type(fieldname) : "";
    if (fieldtype == "M") {
      msg(rt, {"Fields of type MEMO not allowed in query"});
      continue;
    }
    if (!nameable(fieldname)) {
      // No text the builder could write would name it: refused here rather
      // than failing when the query is used.
      msg(rt, {"The field " + fieldname + " cannot be used in a query:",
               "a query names a field by letters, digits and _ alone,",
               "told apart from the others by its first 10 characters."});
      continue;
    }
    // A field the evaluator cannot type (a caller's list naming something
    // that is not there) cannot be compared: pick again.
    if (fieldtype != "C" && fieldtype != "N" && fieldtype != "D" && fieldtype != "L") continue;

    operator_.clear();
    if (fieldtype != "L") operator_ = trimBlanks(q_ops_get());
    while (isArithmetic(operator_)) {
      const std::string other = q_alt_get(false);
      if (other.empty()) break;
      fieldname += operator_ + other;
      operator_ = trimBlanks(q_ops_get());
    }
    if (con.lastKey() == key::Esc) continue;
    if (operator_.empty() && fieldtype != "L") continue;

    if (!valueEntry()) continue;

    hold_query = queryExp();
    std::string next = hold_query + and_or + condition;
    if (next.size() > kQueryMaxLen) {
      setQueryExp(hold_query);
      msg(rt, {"QUERY HAS REACHED LENGTH LIMIT"});
    } else {
      setQueryExp(std::move(next));
    }
    q_say_con();
    and_or = qu_andor();
    if (and_or.empty()) break;
  }
  if (isBlank(queryExp())) setQueryExp(oldquery);
}

std::string QuerySession::q_fld_get() {
  const int h = std::min(16, fld_count + 1);
  const int w = std::max(bigelem(field_desc), 15);
  ScopedWindow window(rt, "DBFSTRU", 5, 20, 5 + h, w + 22, normColor());
  rt.console.say(5, 22, "[Pick Field]");
  const int pick = listPick(rt, 6, 21, 4 + h, w + 20, field_desc);
  window.close();
  if (pick < 1 || pick > fld_count) return "";
  return fields[static_cast<std::size_t>(pick - 1)].str();
}

std::string QuerySession::q_op_d() {
  operate.assign(10, Value::chr(""));
  op_desc.assign(10, Value::chr(""));
  static constexpr const char* kCommon[6][2] = {
      {" =   (EQUAL TO)", "="},
      {" <>  (NOT EQUAL TO)", "<>"},
      {" <   (LESS THAN)", "<"},
      {" >   (GREATER THAN)", ">"},
      {" <=  (LESS THAN OR EQUAL TO)", "<="},
      {" >=  (GREATER OR EQUAL TO)", ">="},
  };
  for (std::size_t i = 0; i < 6; ++i) {
    op_desc[i] = Value::chr(kCommon[i][0]);
    operate[i] = Value::chr(kCommon[i][1]);
  }
  if (fieldtype == "C") {
    op_desc[6] = Value::chr(" $   (CONTAINS)");
    operate[6] = Value::chr("$");
    op_desc[7] = Value::chr(" S   (IS SIMILAR TO)");
    operate[7] = Value::chr("QL");
  } else if (fieldtype == "N") {
    op_desc[6] = Value::chr(" +  (Add)");
    operate[6] = Value::chr("+");
    op_desc[7] = Value::chr(" -  (Subtract)");
    operate[7] = Value::chr("-");
    op_desc[8] = Value::chr(" *  (Multiply)");
    operate[8] = Value::chr("*");
  }
  return "";
}

std::string QuerySession::q_ops_get() {
  q_op_d();
  ScopedWindow window(rt, "g_op", 5, 20, 15, 50, normColor());
  rt.console.say(5, 22, "[Pick Operation]");
  const int pick = listPick(rt, 6, 21, 14, 49, op_desc);
  window.close();
  if (pick < 1 || pick > 10) return "";
  return std::string(trimBlanks(operate[static_cast<std::size_t>(pick - 1)].str()));
}

std::string QuerySession::q_alt_get(bool fromEntry) {
  const ArrayData* names = &char_flds;
  const ArrayData* descs = &char_desc;
  if (fieldtype == "N") { names = &num_flds; descs = &num_desc; }
  else if (fieldtype == "D") { names = &date_flds; descs = &date_desc; }
  else if (fieldtype == "L") { names = &log_flds; descs = &log_desc; }
  const int pick = mchoice(rt, *descs, 5, 30, 15, 60, std::string_view("[Pick Field]"));
  temp_val.clear();
  if (const Value* name = pick >= 1 && static_cast<std::size_t>(pick) <= names->size()
                              ? &(*names)[static_cast<std::size_t>(pick - 1)]
                              : nullptr;
      name && name->isText())
    temp_val = trimBlanks(name->str());
  // As the F2 key it ends the value entry as Enter would.
  if (fromEntry) rt.console.keyboard("\r");
  return temp_val;
}

std::string QuerySession::q_curr_get() {
  Table* table = rt.areas.table();
  if (!table) return "";
  // The browse shows a number at its field width (STR), wider than its
  // trimmed text: the window is sized for the wider, so no digit is cut off.
  const int width = static_cast<int>(std::max(var2char(rt, fieldname).size(),
                                              displayText(rt.expr.eval(fieldname), rt.console.setting(Setting::Century)).size()));
  const int right = std::max(47, std::min(41 + width, 79));
  const int bottom = static_cast<int>(std::min<long>(5L + table->recCount(), 22L));
  ScopedWindow window(rt, "G_C", 3, 39, bottom, right);
  std::string chosen;
  bool picked = false;
  BrowseOptions options;
  options.columns = {fieldname};
  options.headings = {"Current Contents"};
  options.handler = [&](int mode, int) {
    if (mode != 4) return 1;
    const int k = rt.console.lastKey();
    if (k == key::Enter) {
      // An empty table has no highlighted record, so nothing to type.
      picked = table->recCount() > 0 && !table->eof();
      if (picked) chosen = var2char(rt, fieldname);
      return 0;
    }
    return k == key::Esc ? 0 : 1;
  };
  browseTable(rt, 4, 40, bottom - 1, right - 1, options);
  window.close();
  if (!picked) return "";

  // Type only what the entry can take, so that nothing is left over for the
  // screens that follow it. A picked text keeps its leading blanks and a
  // picked number its field's decimals (beyond the entry's two) in the
  // condition, as long as the entry still holds what was typed for it.
  f3_pick = {};
  if (fieldtype == "C") {
    chosen.resize(std::min<std::size_t>(chosen.size(), charEntryWidth(rt, fieldname)));
    f3_pick = {true, chosen, chosen};
  } else if (fieldtype == "N") {
    const std::string whole = chosen;
    if (const std::size_t point = chosen.find('.'); point != std::string::npos && chosen.size() > point + 3)
      chosen.resize(point + 3);
    f3_pick = {true, chosen, whole};
  } else if (fieldtype == "L") {
    chosen = chosen == ".T." ? "T" : "F";
  } else if (fieldtype == "D") {
    std::erase_if(chosen, [](char c) { return !(c == ' ' || (c >= '0' && c <= '9')); });
  }
  rt.console.keyboard(chosen);
  return "";
}

bool QuerySession::valueEntry() {
  Console& con = rt.console;
  const ScopedWindow window(rt, "GVAL", 10, 9, 13, 70, normColor());
  con.say(13, 10, "[F2 to match fields]     [F3 to scroll current field values]");
  const ScopedHotKey f2(con, key::F2, "Q_ALT_GET", [this] {
    if (inHotKey_) return;
    HotKeyGuard guard(inHotKey_);
    q_alt_get(true);
  });
  const ScopedHotKey f3(con, key::F3, "Q_CURR_GET", [this] {
    if (inHotKey_) return;
    HotKeyGuard guard(inHotKey_);
    q_curr_get();
  });
  temp_val.clear();

  Value initial;
  std::string picture;
  std::string label;
  std::function<bool(const Value&)> valid;
  switch (fieldtype[0]) {
    case 'C':
      initial = Value::chr(std::string(charEntryWidth(rt, fieldname), ' '));
      label = "(CHARACTER)";
      break;
    case 'N':
      initial = Value::num(0, 10, 2);
      picture = "9999999999.99";
      label = "(NUMBER)";
      break;
    case 'D':
      initial = Value::date(0);
      label = "(DATE)";
      break;
    default:
      initial = Value::chr(" ");
      label = "(T/F)";
      valid = [](const Value& v) { return v.isText() && (v.str() == "T" || v.str() == "F"); };
      break;
  }

  compare_to = initial;
  for (;;) {
    con.say(11, 10, "VALUE TO COMPARE ");
    con.say(12, 10, label);
    std::vector<GetField> gets(1);
    gets[0].row = 11;
    gets[0].col = 28;
    gets[0].var = &compare_to;
    gets[0].picture = picture;
    gets[0].valid = valid;
    gets[0].name = "COMPARE_TO";
    f3_pick = {};
    readGets(rt, gets);
    if (con.lastKey() == key::Esc) {
      // Esc after a date was refused gives up the condition; otherwise it
      // keeps the value the entry started with.
      if (gets[0].dateRefused) return false;
      compare_to = initial;
    }

    ConditionParts parts;
    parts.type = fieldtype[0];
    parts.field = fieldname;
    parts.op = operator_;
    parts.other = temp_val;
    switch (parts.type) {
      case 'N': parts.typed = formatNumber(compare_to.num()); break;
      case 'D': parts.typed = var2char(rt, compare_to); break;
      default: parts.typed = compare_to.isText() ? compare_to.str() : std::string(); break;
    }
    // The entry still holds the value F3 typed: the record's own value.
    if (f3_pick.typed && con.lastKey() != key::Esc) {
      if (parts.type == 'C' && rtrimView(parts.typed) == rtrimView(f3_pick.keys)) {
        parts.typed = rtrimView(f3_pick.value);
        parts.keepLeadingBlanks = true;
      } else if (parts.type == 'N' && parts.typed == formatNumber(valOf(f3_pick.keys).num())) {
        parts.typed = f3_pick.value;
      }
    }
    std::optional<std::string> text = conditionText(parts);
    if (text) {
      condition = std::move(*text);
      break;
    }
    // The value holds every string delimiter the evaluator knows: no literal
    // can carry it. Ask again.
    msg(rt, {"A value to compare cannot contain all three of", "the characters  \"  '  and  ]"});
    temp_val.clear();
  }

  return true;
}

std::string QuerySession::qu_andor() {
  ScopedWindow window(rt, "ANDOR", 5, 20, 11, 30, normColor());
  const std::vector<MenuPrompt> items = {
      {6, 22, "DONE", ""}, {7, 22, "AND", ""}, {8, 22, "OR ", ""},
      {9, 22, "AND NOT", ""}, {10, 22, "OR NOT", ""},
  };
  const int choice = menuTo(rt, items, 1);
  window.close();
  switch (choice) {
    case 2: return ".AND.";
    case 3: return ".OR.";
    case 4: return ".AND.!";
    case 5: return ".OR.!";
    default: return "";
  }
}

}  // namespace qd
