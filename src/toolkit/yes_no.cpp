// MESSYN: a question with two choices in a light-bar menu; true when the
// first choice is taken. The optional arguments are read by their count and
// by the type of the second one.
#include <algorithm>

#include "platform/runtime/runtime.h"
#include "platform/ui/menu.h"
#include "toolkit/dialogs.h"
#include "toolkit/windows.h"
#include "video/xbase_number.h"

namespace qd {

namespace {

std::string textOf(const Value& v) { return v.isText() ? v.str() : std::string(); }
double numberOf(const Value& v) { return v.isNum() ? v.num() : 0.0; }

}  // namespace

Value messyn(Runtime& rt, std::span<const Value> args) {
  if (args.empty()) return Value::chr("");
  const std::string question = textOf(args[0]);
  std::string choice1 = "YES", choice2 = "NO";
  double top = 12;
  double left = 35 - static_cast<double>(question.size()) / 2;

  const std::size_t more = args.size() - 1;  // arguments after the question
  if (more >= 2) {
    if (args[1].isText()) {
      choice1 = textOf(args[1]);
      choice2 = textOf(args[2]);
      if (more >= 4) {
        top = numberOf(args[3]);
        left = numberOf(args[4]);
      }
    } else {
      top = numberOf(args[1]);
      left = numberOf(args[2]);
      if (more >= 4) {
        choice1 = textOf(args[3]);
        choice2 = textOf(args[4]);
      }
    }
  }

  const double len1 = static_cast<double>(choice1.size()), len2 = static_cast<double>(choice2.size());
  const double p = 2 + len1 + 2 + len2 + 2;
  const double m = 2 + static_cast<double>(question.size()) + 2;
  const double width = std::max(p, m);
  const double bottom = top + 3;
  const double right = left + width;
  // The two choices, two blanks apart, centred in the box.
  const int c1 = xbaseInt(left + xbaseInt((width - (p - 4)) / 2));
  const int c2 = c1 + static_cast<int>(len1) + 2;

  // Coordinates with a half are used with the fraction dropped.
  const int t = xbaseInt(top), l = xbaseInt(left), b = xbaseInt(bottom), r = xbaseInt(right);
  ScopedWindow window(rt, "MSSG", t, l, b, r);
  rt.console.say(t + 1, l + 1, question);
  // No message line: keep the menu from writing (or blanking) the caller's.
  const int messageRow = rt.console.messageRow();
  rt.console.setMessageRow(0);
  const int choice = menuTo(rt, {{t + 2, c1, choice1, ""}, {t + 2, c2, choice2, ""}}, 1);
  rt.console.setMessageRow(messageRow);
  return Value::logic(choice == 1);
}

bool messyn(Runtime& rt, std::string_view question) {
  const Value args[] = {Value::chr(std::string(question))};
  return messyn(rt, std::span<const Value>(args)).logic();
}

bool messyn(Runtime& rt, std::string_view question, std::string_view choice1,
            std::string_view choice2) {
  const Value args[] = {Value::chr(std::string(question)), Value::chr(std::string(choice1)),
                        Value::chr(std::string(choice2))};
  return messyn(rt, std::span<const Value>(args)).logic();
}

bool messyn(Runtime& rt, std::string_view question, std::string_view choice1,
            std::string_view choice2, double top, double left) {
  const Value args[] = {Value::chr(std::string(question)), Value::chr(std::string(choice1)),
                        Value::chr(std::string(choice2)), Value::num(top, 10, 0),
                        Value::num(left, 10, 0)};
  return messyn(rt, std::span<const Value>(args)).logic();
}

bool messyn(Runtime& rt, std::string_view question, double top, double left) {
  const Value args[] = {Value::chr(std::string(question)), Value::num(top, 10, 0),
                        Value::num(left, 10, 0)};
  return messyn(rt, std::span<const Value>(args)).logic();
}

bool messyn(Runtime& rt, std::string_view question, double top, double left,
            std::string_view choice1, std::string_view choice2) {
  const Value args[] = {Value::chr(std::string(question)), Value::num(top, 10, 0),
                        Value::num(left, 10, 0), Value::chr(std::string(choice1)),
                        Value::chr(std::string(choice2))};
  return messyn(rt, std::span<const Value>(args)).logic();
}

}  // namespace qd
