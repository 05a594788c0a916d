// A text with {EXPR} pieces, made for each record: the literal text as the
// user gave it and each piece the trimmed value of an xBase expression for
// the current record (a number as STR() gives it, a date as DTOC()), in
// UTF-8. The expressions are compiled once, when the template is read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/options.h"
#include "platform/expr/expr_engine.h"

namespace qd {
class Runtime;
}

namespace qd::batch {

class RecordTemplate {
 public:
  RecordTemplate() = default;
  // `option` names the option in messages. The literal text is read as
  // UTF-8 (or in the encoding of --encoding), the expressions as textIn
  // reads them. Throws UsageError for a '{' without its '}' or an
  // expression that does not compile.
  RecordTemplate(Runtime& rt, const ParsedArgs& args, std::string_view option, std::string_view text);

  bool hasExpressions() const noexcept { return hasExpressions_; }
  // Throws RuntimeError when an expression fails on the current record.
  std::string render(Runtime& rt) const;

 private:
  struct Piece {
    std::string literal;  // UTF-8
    CompiledRef expr;     // or this
  };
  std::vector<Piece> pieces_;
  bool hasExpressions_ = false;
};

// An expression of an option's value (`given`), its text constants put in
// the code page of the current table; a character that code page lacks is a
// UsageError naming it (the expression could never make it).
std::string templateExpression(Runtime& rt, const ParsedArgs& args, std::string_view option, std::string_view given,
                               std::string_view expression);

// The text of a value (in the table's code page) as a template or an
// expression gives it:
// trimmed text, a number as STR() trimmed, a date as DTOC(), .T./.F.
std::string valueAsText(const Value& v);

// An xBase expression's value for the current record as UTF-8 text (the
// table's own characters, whatever its code page).
std::string expressionText(Runtime& rt, const CompiledRef& e);

}  // namespace qd::batch
