// The operators of the expression language on Values (see operators.h).
#include "platform/expr/operators.h"

#include <algorithm>
#include <cmath>

#include "platform/core/errors.h"
#include "platform/expr/expr_errors.h"
#include "platform/value/numbers.h"
#include "platform/value/text.h"

namespace qd::expr {
namespace {

[[noreturn]] void mismatch() { throw ExpressionError(kTypeMismatch); }

// Keeps the decimals within 0 to 255: a product of values with 200 and 100 decimals asks for 300
// and gets 255.
int clampDec(int d) noexcept { return d < 0 ? 0 : d > 255 ? 255 : d; }

// The width is worked out from the result itself, so callers choose only the decimals.
Value number(double r, int dec) { return Value::num(r, resultWidth(r), clampDec(dec)); }

// d +/- n days; the empty date stays empty.
Value shiftDate(std::int32_t day, double n, bool minus) {
  // NaN and the infinities hold no whole number of days, so they leave the date unchanged.
  if (day == 0 || !std::isfinite(n)) return Value::date(day);
  double t = std::trunc(n);
  double r = minus ? day - t : day + t;
  // The sum stays a double until this range check has passed, because casting a double outside the
  // int32 range is undefined. Day 10 minus 10 gives 0, which is below 1 and becomes the empty
  // date.
  if (r < 1 || r > 100000000.0) return Value::date(0);
  return Value::date(static_cast<std::int32_t>(r));
}

Value concat(std::string_view a, std::string_view b) {
  // Checked before the buffer is reserved; a sum of exactly kMaxConcat still passes.
  if (a.size() + b.size() > kMaxConcat) throw ExpressionError(kStringOverflow);
  std::string s;
  s.reserve(a.size() + b.size());
  s.append(a).append(b);
  return Value::chr(std::move(s));
}

}  // namespace

// Operand types are tried in turn: two numbers, two texts, then the date pairs; what fits none
// ends in mismatch(). The decimals argument matters to Div and Pow alone. For 1.5 and 2.25, Add
// gives the larger count, 2, and Mul gives 1 + 2 = 3.
Value arithmetic(Op op, const Value& a, const Value& b, int decimals) {
  if (a.isNum() && b.isNum()) {
    double x = a.num(), y = b.num();
    switch (op) {
      case Op::Add: return number(x + y, std::max(a.dec(), b.dec()));
      case Op::Sub: return number(x - y, std::max(a.dec(), b.dec()));
      case Op::Mul: return number(x * y, a.dec() + b.dec());
      case Op::Div: return number(y == 0.0 ? 0.0 : x / y, decimals);
      case Op::Mod: return number(y == 0.0 ? 0.0 : std::fmod(x, y), std::max(a.dec(), b.dec()));
      case Op::Pow: return number(std::pow(x, y), decimals);
      default: mismatch();
    }
  }
  if (a.isText() && b.isText()) {
    if (op == Op::Add) return concat(a.str(), b.str());
    if (op == Op::Sub) {
      // The left text's trailing blanks move to the end of the result.
      std::string_view left = rtrimView(a.str());
      Value v = concat(left, b.str());
      // For "AB  " minus "CD" this adds two blanks to "ABCD", so the length is the same as with
      // "+".
      v.str().append(a.str().size() - left.size(), ' ');
      return v;
    }
    mismatch();
  }
  if (a.isDate() && b.isNum() && (op == Op::Add || op == Op::Sub)) return shiftDate(a.day(), b.num(), op == Op::Sub);
  // Addition works in either order, but a number minus a date is a type mismatch.
  if (a.isNum() && b.isDate() && op == Op::Add) return shiftDate(b.day(), a.num(), false);
  if (a.isDate() && b.isDate()) {
    if (op == Op::Sub) return Value::num(static_cast<double>(a.day()) - b.day(), 10, 0);
    if (op == Op::Add) return Value::date(a.day() == 0 || b.day() == 0 ? 0 : a.day() + b.day());
  }
  mismatch();
}

Value unarySign(Op op, const Value& a) {
  if (!a.isNum()) mismatch();
  if (op == Op::Pos) return a;
  // The operand's width and decimals are kept rather than worked out again as number() does.
  return Value::num(-a.num(), a.width(), a.dec());
}

bool textRelation(Op op, std::string_view a, std::string_view b, bool exact) {
  switch (op) {
    case Op::ExactEq: return identicalText(a, b);
    case Op::Contains: return containsText(a, b);
    default: break;
  }
  int c = compareText(a, b, exact);
  switch (op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Le: return c <= 0;
    case Op::Gt: return c > 0;
    case Op::Ge: return c >= 0;
    default: mismatch();
  }
}

bool relation(Op op, const Value& a, const Value& b, bool exact) {
  if (a.isText() && b.isText()) return textRelation(op, a.str(), b.str(), exact);
  // Must come before the orderedRelation calls, whose default case would treat Contains as >=.
  if (op == Op::Contains) mismatch();
  if (a.isNum() && b.isNum()) return orderedRelation(op, a.num(), b.num());
  if (a.isDate() && b.isDate()) return orderedRelation(op, a.day(), b.day());
  if (a.isLogic() && b.isLogic()) return orderedRelation(op, a.logic() ? 1 : 0, b.logic() ? 1 : 0);
  // NIL can be tested for equality against any type, so 1 = NIL is false and 1 <> NIL is true, but
  // it has no order: NIL < 1 is a mismatch.
  if (a.isUndef() || b.isUndef()) {
    bool same = a.isUndef() && b.isUndef();
    if (op == Op::Eq || op == Op::ExactEq) return same;
    if (op == Op::Ne) return !same;
    mismatch();
  }
  if (a.isArray() && b.isArray() && op == Op::ExactEq) return a.arr() == b.arr();
  mismatch();
}

bool isEmptyValue(const Value& v) noexcept {
  switch (v.kind()) {
    case Kind::Char:
    case Kind::Memo: return isBlankText(v.str());
    case Kind::Num: return v.num() == 0.0;
    case Kind::Date: return v.day() == 0;
    case Kind::Logic: return !v.logic();
    case Kind::Array: return v.size() == 0;
    case Kind::Undef: return true;
  }
  return true;
}

// Unlike relation(), a difference in type is simply no match, so a scan can pass over mixed
// elements without an exception. The element is the left operand of the text comparison and the
// sought value the right one.
bool scanMatches(const Value& e, const Value& x, bool exact) noexcept {
  if (x.isText()) return e.isText() && compareText(e.str(), x.str(), exact) == 0;
  if (x.isNum()) return e.isNum() && e.num() == x.num();
  if (x.isDate()) return e.isDate() && e.day() == x.day();
  if (x.isLogic()) return e.isLogic() && e.logic() == x.logic();
  if (x.isUndef()) return e.isUndef();
  return false;
}

}  // namespace qd::expr
