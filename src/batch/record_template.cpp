// Making the text of a template for a record.
#include "batch/record_template.h"

#include "batch/batch_errors.h"
#include "batch/commands.h"
#include "platform/core/code_pages.h"
#include "platform/core/cp437_text.h"
#include "platform/core/errors.h"
#include "platform/runtime/runtime.h"
#include "platform/value/dates.h"
#include "platform/value/numbers.h"
#include "platform/value/text.h"

namespace qd::batch {

namespace {

// Where the expression that starts after `open` ends: its '}' outside quotes.
std::size_t closingBrace(std::string_view text, std::size_t open) {
  // Holds the character that ends the current text constant, or 0 outside one. xBase also writes
  // constants as [text], so '[' waits for ']'. In {"a}b"} the first '}' lies inside quotes and is
  // passed over.
  char quote = 0;
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      quote = ']';
    } else if (c == '}') {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string templateExpression(Runtime& rt, const ParsedArgs& args, std::string_view option, std::string_view given,
                               std::string_view expression) {
  char32_t unheld = 0;
  const CodePage& page = rt.expr.textCodePage();
  if (auto recoded = expressionInCodePage(args, expression, page, unheld)) return std::move(*recoded);
  // Equal lengths mean that the expression is the option's whole value, so the message says "it".
  // A piece of a template is shorter by at least its braces, and is quoted within them.
  throw UsageError(
      "--" + std::string(option) + " '" + std::string(given) +
      "': " + (expression.size() == given.size() ? std::string("it") : "{" + std::string(expression) + "}") +
      " holds " + characterName(unheld) + ", which " + codePageLabel(page.number()) + ", the table's, lacks" +
      (expression.size() == given.size() ? "" : "; write such text outside the braces"));
}

// Cuts the text into pieces in reading order: "No {ID}.txt" becomes the literal "No ", the
// compiled expression ID and the literal ".txt". An empty text makes no pieces and renders as an
// empty string.
RecordTemplate::RecordTemplate(Runtime& rt, const ParsedArgs& args, std::string_view option, std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    if (open == std::string_view::npos) {
      pieces_.push_back({utf8TextIn(args, text.substr(at)), nullptr});
      break;
    }
    if (open > at) pieces_.push_back({utf8TextIn(args, text.substr(at, open - at)), nullptr});
    const std::size_t close = closingBrace(text, open);
    if (close == std::string_view::npos)
      throw UsageError("--" + std::string(option) + " '" + std::string(text) + "': a '{' without its '}'");
    // The expression is recoded for the current table before it is compiled, so that table must be
    // open when the template is built.
    const std::string expr = templateExpression(rt, args, option, text, text.substr(open + 1, close - open - 1));
    if (trimBlanks(expr).empty())
      throw UsageError("--" + std::string(option) + " '" + std::string(text) + "': an empty {}");
    try {
      pieces_.push_back({"", rt.expr.compile(expr)});
    } catch (const RuntimeError& e) {
      // The message quotes the piece from the original text, not the recoded expr, so users see
      // what they typed.
      throw UsageError("--" + std::string(option) + " '" + std::string(text) + "': {" +
                       std::string(text.substr(open + 1, close - open - 1)) + "} is not an expression (" + e.rest() +
                       ")");
    }
    hasExpressions_ = true;
    // The scan resumes after the closing brace, so a '{' inside a quoted constant does not open
    // another piece.
    at = close + 1;
  }
}

std::string RecordTemplate::render(Runtime& rt) const {
  std::string out;
  // A piece without a compiled expression is a literal. Both kinds are UTF-8 by now, so they can
  // simply be joined.
  for (const Piece& p : pieces_) out += p.expr ? expressionText(rt, p.expr) : p.literal;
  return out;
}

std::string valueAsText(const Value& v) {
  if (v.isText()) return std::string(trimBlanks(v.str()));
  if (v.isNum()) return std::string(trimBlanks(strOf(v)));
  // Day number 0 gives an empty text and does not go through dtoc.
  if (v.isDate()) return v.day() == 0 ? std::string() : dtoc(v.day());
  if (v.isLogic()) return v.logic() ? ".T." : ".F.";
  // A value of none of the kinds above gives an empty text, not an error.
  return {};
}

std::string expressionText(Runtime& rt, const CompiledRef& e) {
  // A table's text is in its own code page, and so are the values of
  // expressions over it.
  return rt.expr.textCodePage().toUtf8(valueAsText(rt.expr.eval(e)));
}

}  // namespace qd::batch
