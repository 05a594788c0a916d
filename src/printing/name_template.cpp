// Names of one file per letter.
#include "printing/name_template.h"

#include "platform/core/code_pages.h"
#include "platform/runtime/runtime.h"
#include "platform/value/text.h"

namespace qd::printing {

// Splits a template once into literal and expression pieces, then builds a name per record by
// merging each expression and joining the results in order. Malformed templates are refused in the
// constructor, so nameFor() works on checked pieces. Values pass through safeNamePart() but
// literal text does not: a slash written in the template stays, while one from a record becomes an
// underscore.
std::string safeNamePart(std::string_view utf8Value) {
  const std::string_view v = trimBlanks(utf8Value);
  if (v == "." || v == "..") return "_";
  std::string out;
  out.reserve(v.size());
  for (const char ch : v) {
    const auto b = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up pass unchanged, so multi-byte UTF-8 characters stay whole; AC/DC becomes
    // AC_DC.
    const bool unsafe = b < 0x20 || b == 0x7F || std::string_view("/\\:*?\"<>|").find(ch) != std::string_view::npos;
    out += unsafe ? '_' : ch;
  }
  return out;
}

NameTemplate::NameTemplate(Runtime& rt, std::string_view utf8) : values_(rt) {
  // Each {EXPRESSION} is merged as a one-line UTF-8 letter, so its text
  // constants keep their characters on the way to the table's code page.
  values_.setLetterEncoding(TextEncoding::Utf8);
  bool anyExpression = false;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::size_t open = utf8.find_first_of("{}", at);
    if (open == std::string_view::npos) {
      pieces_.push_back({false, std::string(utf8.substr(at))});
      break;
    }
    if (utf8[open] == '}') throw TemplateError("a '}' without its '{'");
    if (open > at) pieces_.push_back({false, std::string(utf8.substr(at, open - at))});
    // Looking for either brace catches nesting: in {A{B} the next brace found is another '{',
    // which is refused.
    const std::size_t close = utf8.find_first_of("{}", open + 1);
    if (close == std::string_view::npos || utf8[close] == '{') throw TemplateError("a '{' without its '}'");
    const std::string expr(trimBlanks(utf8.substr(open + 1, close - open - 1)));
    if (expr.empty()) throw TemplateError("an empty {}");
    // These marks wrap the expression in its piece below, so one inside it would confuse where the
    // placeholder ends.
    if (expr.find("\u00AB") != std::string::npos || expr.find("\u00BB") != std::string::npos)
      throw TemplateError("{" + expr + "}: the placeholder marks cannot stand in a name's expression");
    std::string inPage;
    char32_t unheld = 0;
    if (!recodeText(expr, *CodePage::load(kUtf8CodePage), rt.expr.textCodePage(), inPage, unheld))
      throw TemplateError("{" + expr + "} holds " + characterName(unheld) + ", which " +
                          codePageLabel(rt.expr.textCodePage().number()) +
                          ", the table's, lacks; write such text outside the braces");
    // The probe gets the text in the table's code page, while the piece keeps the UTF-8 text that
    // values_ was set to read.
    if (rt.expr.type(inPage).starts_with("U"))
      throw TemplateError("{" + expr + "} is not an expression over the table's fields");
    pieces_.push_back({true, "\u00AB" + expr + "\u00BB"});
    anyExpression = true;
    at = close + 1;
  }
  if (!anyExpression) throw TemplateError("no {EXPRESSION}: every letter would get the same name");
}

std::string NameTemplate::valueOf(const Piece& p) {
  merged_.clear();
  originals_.clear();
  values_.merge(p.text, 254, merged_, &originals_);
  utf8_.clear();
  appendEncoded(utf8_, merged_, TextEncoding::Utf8, originals_);
  std::string_view line = utf8_;
  // A merged line begins with its CR LF; left in place, the search below would stop at 0 and give
  // an empty value.
  if (line.starts_with("\r\n")) line.remove_prefix(2);
  return std::string(line.substr(0, line.find("\r\n")));  // a memo's first line
}

std::string NameTemplate::nameFor() {
  std::string name;
  for (const Piece& p : pieces_) name += p.expression ? safeNamePart(valueOf(p)) : p.text;
  return name;
}

}  // namespace qd::printing
