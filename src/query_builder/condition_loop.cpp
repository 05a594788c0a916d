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

// One row of the operator pick and the token a condition writes for it.
struct OperatorChoice {
  const char* row;
  const char* token;
};

// The operators offered for a field of that type.
std::vector<OperatorChoice> operatorsFor(char type) {
  std::vector<OperatorChoice> choices = {
      {" =   (EQUAL TO)", "="},     {" <>  (NOT EQUAL TO)", "<>"},          {" <   (LESS THAN)", "<"},
      {" >   (GREATER THAN)", ">"}, {" <=  (LESS THAN OR EQUAL TO)", "<="}, {" >=  (GREATER OR EQUAL TO)", ">="},
  };
  if (type == 'C') {
    choices.push_back({" $   (CONTAINS)", "$"});
    choices.push_back({" S   (IS SIMILAR TO)", "QL"});
  } else if (type == 'N') {
    choices.push_back({" +  (Add)", "+"});
    choices.push_back({" -  (Subtract)", "-"});
    choices.push_back({" *  (Multiply)", "*"});
  }
  return choices;
}

}  // namespace

void QuerySession::conditionLoop() {
  Console& con = rt.console;
  Draft& d = draft_;
  for (;;) {
    showQuery();
    d.field = trimBlanks(pickField());
    if (d.field.empty()) break;
    const int field = tableField(d.field);
    const std::string type = field >= 0 && rt.areas.table()->fields()[static_cast<std::size_t>(field)].type == 'M' ? "M"
                             : nameable(d.field) ? rt.expr.type(d.field)
                                                 : "";
    if (type == "M") {
      msg(rt, {"Fields of type MEMO not allowed in query"});
      continue;
    }
    if (!nameable(d.field)) {
      // No text the builder could write would name it: refused here rather
      // than failing when the query is used.
      msg(rt, {"The field " + d.field + " cannot be used in a query:",
               "a query names a field by letters, digits and _ alone,",
               "told apart from the others by its first 10 characters."});
      continue;
    }
    // A field the evaluator cannot type (a caller's list naming something
    // that is not there) cannot be compared: pick again.
    if (type != "C" && type != "N" && type != "D" && type != "L") continue;
    d.type = type[0];

    d.op.clear();
    if (d.type != 'L') d.op = trimBlanks(pickOperator());
    while (isArithmetic(d.op)) {
      const std::string other = pickOtherField(false);
      if (other.empty()) break;
      d.field += d.op + other;
      d.op = trimBlanks(pickOperator());
    }
    if (con.keyboard.lastKey() == key::Esc) continue;
    if (d.op.empty() && d.type != 'L') continue;

    if (!valueEntry()) continue;

    const std::string before = queryExp();
    std::string next = before + d.connector + d.text;
    if (next.size() > kQueryMaxLen) {
      setQueryExp(before);
      msg(rt, {"QUERY HAS REACHED LENGTH LIMIT"});
    } else {
      setQueryExp(std::move(next));
    }
    showQuery();
    d.connector = pickConnector();
    if (d.connector.empty()) break;
  }
  if (isBlank(queryExp())) setQueryExp(menu_.queryShown);
}

std::string QuerySession::pickField() {
  const FieldChoices& all = fields_.all;
  const int count = static_cast<int>(all.names.size());
  const int h = std::min(16, count + 1);
  const int w = std::max(bigelem(all.shown), 15);
  ScopedWindow window(rt, "DBFSTRU", 5, 20, 5 + h, w + 22, normColor());
  rt.screen.say(5, 22, "[Pick Field]");
  const int pick = listPick(rt, 6, 21, 4 + h, w + 20, all.shown);
  window.close();
  if (pick < 1 || pick > count) return "";
  return all.names[static_cast<std::size_t>(pick - 1)];
}

std::string QuerySession::pickOperator() {
  const std::vector<OperatorChoice> choices = operatorsFor(draft_.type);
  ArrayData rows;
  for (const OperatorChoice& c : choices) rows.push_back(Value::chr(c.row));
  ScopedWindow window(rt, "g_op", 5, 20, 15, 50, normColor());
  rt.screen.say(5, 22, "[Pick Operation]");
  const int pick = listPick(rt, 6, 21, 14, 49, rows);
  window.close();
  if (pick < 1 || pick > static_cast<int>(choices.size())) return "";
  return choices[static_cast<std::size_t>(pick - 1)].token;
}

std::string QuerySession::pickOtherField(bool fromEntry) {
  const FieldChoices& list = fields_.ofType(draft_.type);
  const int pick = mchoice(rt, list.shown, 5, 30, 15, 60, std::string_view("[Pick Field]"));
  draft_.other.clear();
  if (pick >= 1 && static_cast<std::size_t>(pick) <= list.names.size())
    draft_.other = trimBlanks(list.names[static_cast<std::size_t>(pick - 1)]);
  // As the F2 key it ends the value entry as Enter would.
  if (fromEntry) rt.keyboard.stuff("\r");
  return draft_.other;
}

void QuerySession::typeCurrentValue() {
  Table* table = rt.areas.table();
  if (!table) return;
  const std::string& fieldname = draft_.field;
  const char type = draft_.type;
  // The browse shows a number at its field width (STR), wider than its
  // trimmed text: the window is sized for the wider, so no digit is cut off.
  const int width = static_cast<int>(std::max(
      var2char(rt, fieldname).size(), displayText(rt.expr.eval(fieldname), rt.settings.on(Setting::Century)).size()));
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
    const int k = rt.keyboard.lastKey();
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
  if (!picked) return;

  // Type only what the entry can take, so that nothing is left over for the
  // screens that follow it. A picked text keeps its leading blanks and a
  // picked number its field's decimals (beyond the entry's two) in the
  // condition, as long as the entry still holds what was typed for it.
  draft_.f3 = {};
  if (type == 'C') {
    chosen.resize(std::min<std::size_t>(chosen.size(), charEntryWidth(rt, fieldname)));
    draft_.f3 = {true, chosen, chosen};
  } else if (type == 'N') {
    const std::string whole = chosen;
    if (const std::size_t point = chosen.find('.'); point != std::string::npos && chosen.size() > point + 3)
      chosen.resize(point + 3);
    draft_.f3 = {true, chosen, whole};
  } else if (type == 'L') {
    chosen = chosen == ".T." ? "T" : "F";
  } else if (type == 'D') {
    std::erase_if(chosen, [](char c) { return !(c == ' ' || (c >= '0' && c <= '9')); });
  }
  rt.keyboard.stuff(chosen);
}

bool QuerySession::valueEntry() {
  Console& con = rt.console;
  Draft& d = draft_;
  const ScopedWindow window(rt, "GVAL", 10, 9, 13, 70, normColor());
  con.screen.say(13, 10, "[F2 to match fields]     [F3 to scroll current field values]");
  const ScopedHotKey f2(con, key::F2, "Q_ALT_GET", [this] {
    if (inHotKey_) return;
    HotKeyGuard guard(inHotKey_);
    pickOtherField(true);
  });
  const ScopedHotKey f3(con, key::F3, "Q_CURR_GET", [this] {
    if (inHotKey_) return;
    HotKeyGuard guard(inHotKey_);
    typeCurrentValue();
  });
  d.other.clear();

  Value initial;
  std::string picture;
  std::string label;
  std::function<bool(const Value&)> valid;
  switch (d.type) {
    case 'C':
      initial = Value::chr(std::string(charEntryWidth(rt, d.field), ' '));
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

  d.compareTo = initial;
  for (;;) {
    con.screen.say(11, 10, "VALUE TO COMPARE ");
    con.screen.say(12, 10, label);
    std::vector<GetField> gets(1);
    gets[0].row = 11;
    gets[0].col = 28;
    gets[0].var = &d.compareTo;
    gets[0].picture = picture;
    gets[0].valid = valid;
    gets[0].name = "COMPARE_TO";
    d.f3 = {};
    readGets(rt, gets);
    if (con.keyboard.lastKey() == key::Esc) {
      // Esc after a date was refused gives up the condition; otherwise it
      // keeps the value the entry started with.
      if (gets[0].dateRefused) return false;
      d.compareTo = initial;
    }

    ConditionParts parts;
    parts.type = d.type;
    parts.field = d.field;
    parts.op = d.op;
    parts.other = d.other;
    switch (parts.type) {
      case 'N': parts.typed = formatNumber(d.compareTo.num()); break;
      case 'D': parts.typed = var2char(rt, d.compareTo); break;
      default: parts.typed = d.compareTo.isText() ? d.compareTo.str() : std::string(); break;
    }
    // The entry still holds the value F3 typed: the record's own value.
    if (d.f3.typed && con.keyboard.lastKey() != key::Esc) {
      if (parts.type == 'C' && rtrimView(parts.typed) == rtrimView(d.f3.keys)) {
        parts.typed = rtrimView(d.f3.value);
        parts.keepLeadingBlanks = true;
      } else if (parts.type == 'N' && parts.typed == formatNumber(valOf(d.f3.keys).num())) {
        parts.typed = d.f3.value;
      }
    }
    std::optional<std::string> text = conditionText(parts);
    if (text) {
      d.text = std::move(*text);
      break;
    }
    // The value holds every string delimiter the evaluator knows: no literal
    // can carry it. Ask again.
    msg(rt, {"A value to compare cannot contain all three of", "the characters  \"  '  and  ]"});
    d.other.clear();
  }

  return true;
}

std::string QuerySession::pickConnector() {
  ScopedWindow window(rt, "ANDOR", 5, 20, 11, 30, normColor());
  const std::vector<MenuPrompt> items = {
      {6, 22, "DONE", ""}, {7, 22, "AND", ""}, {8, 22, "OR ", ""}, {9, 22, "AND NOT", ""}, {10, 22, "OR NOT", ""},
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
