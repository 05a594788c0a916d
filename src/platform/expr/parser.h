// Parser of the xBase expression language into a compiled tree, with the
// precedence of the classic runtime, from loosest to tightest:
//   .OR.   .AND.   .NOT. / !   = == != <> #   < > <= >= $   + -   * / %
//   ** ^   unary - +   ->  [ ]
// (so "!" covers a whole comparison: ! "" $ "XE" is !("" $ "XE")). Operators
// of one level group from the left. Constant sub-expressions are computed
// once here (CTOD("12/31/89") becomes a date literal).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/expr/expr_engine.h"
#include "platform/expr/syntax_tree.h"

namespace qd::expr {

class Evaluator;

// Deepest tree and deepest nesting accepted; deeper texts are "Expression
// too complex" (a query text is at most 220 characters).
inline constexpr int kMaxHeight = 512;

// Throws ExpressionError ("Syntax error", "Argument error", "Expression too
// complex"). `programs` are the registered functions known now; a call of
// any other unknown name is resolved again when it is evaluated. `folder`
// evaluates constant sub-trees.
NodePtr parse(std::string_view text, const std::unordered_map<std::string, ProgramFunction>& programs,
              Evaluator& folder);

}  // namespace qd::expr
