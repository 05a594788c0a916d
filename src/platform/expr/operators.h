// The operators of the expression language on Values: arithmetic with the
// xBase width/decimals of the result, text concatenation and "-", date
// arithmetic, and the relations with SET EXACT. Type errors throw
// ExpressionError("Type mismatch").
#pragma once

#include <string_view>

#include "platform/expr/syntax_tree.h"
#include "platform/value/value.h"

namespace qd::expr {

// Longest text "+" and "-" may build.
inline constexpr std::size_t kMaxConcat = std::size_t{1} << 20;

// x op y for numbers, day numbers or logicals (as 0/1); op is a relation
// other than $ (== is = for them).
template <typename T>
bool orderedRelation(Op op, T x, T y) noexcept {
  switch (op) {
    case Op::Eq:
    case Op::ExactEq: return x == y;
    case Op::Ne: return x < y || x > y;  // false for NaN (a field of asterisks), as = is
    case Op::Lt: return x < y;
    case Op::Le: return x <= y;
    case Op::Gt: return x > y;
    default: return x >= y;  // Ge
  }
}

// Add Sub Mul Div Mod Pow. Division and remainder by zero give 0.
Value arithmetic(Op op, const Value& a, const Value& b, int decimals);
// Neg / Pos of a number.
Value unarySign(Op op, const Value& a);
// Eq ExactEq Ne Lt Le Gt Ge Contains.
bool relation(Op op, const Value& a, const Value& b, bool exact);
bool textRelation(Op op, std::string_view a, std::string_view b, bool exact);
// EMPTY(): blank text, 0, the empty date, .F., NIL, an empty array.
bool isEmptyValue(const Value& v) noexcept;
// ASCAN's match of an element: texts by "=" under EXACT, numbers, dates and
// logicals by value, NIL finds NIL; arrays never match.
bool scanMatches(const Value& element, const Value& x, bool exact) noexcept;

}  // namespace qd::expr
