// Names of one file per letter.
#include "printing/name_template.h"

#include "platform/core/cp437.h"
#include "platform/runtime/runtime.h"
#include "platform/value/text.h"

namespace qd::printing {

std::string safeNamePart(std::string_view utf8Value) {
  const std::string_view v = trimBlanks(utf8Value);
  if (v == "." || v == "..") return "_";
  std::string out;
  out.reserve(v.size());
  for (const char ch : v) {
    const auto b = static_cast<unsigned char>(ch);
    const bool unsafe = b < 0x20 || b == 0x7F || std::string_view("/\\:*?\"<>|").find(ch) != std::string_view::npos;
    out += unsafe ? '_' : ch;
  }
  return out;
}

NameTemplate::NameTemplate(Runtime& rt, std::string_view cp437) : values_(rt) {
  bool anyExpression = false;
  std::size_t at = 0;
  while (at < cp437.size()) {
    const std::size_t open = cp437.find_first_of("{}", at);
    if (open == std::string_view::npos) {
      pieces_.push_back({false, cp437ToUtf8(cp437.substr(at))});
      break;
    }
    if (cp437[open] == '}') throw TemplateError("a '}' without its '{'");
    if (open > at) pieces_.push_back({false, cp437ToUtf8(cp437.substr(at, open - at))});
    const std::size_t close = cp437.find_first_of("{}", open + 1);
    if (close == std::string_view::npos || cp437[close] == '{') throw TemplateError("a '{' without its '}'");
    const std::string expr(trimBlanks(cp437.substr(open + 1, close - open - 1)));
    if (expr.empty()) throw TemplateError("an empty {}");
    if (rt.expr.type(expr).starts_with("U"))
      throw TemplateError("{" + cp437ToUtf8(expr) + "} is not an expression over the table's fields");
    // Merged as a one-line letter, the formatter's own way to a value in the
    // table's characters.
    if (expr.find_first_of("\xAE\xAF") != std::string::npos)
      throw TemplateError("{" + cp437ToUtf8(expr) + "}: the placeholder marks cannot stand in a name's expression");
    pieces_.push_back({true, "\xAE" + expr + "\xAF"});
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
  if (line.starts_with("\r\n")) line.remove_prefix(2);
  return std::string(line.substr(0, line.find("\r\n")));  // a memo's first line
}

std::string NameTemplate::nameFor() {
  std::string name;
  for (const Piece& p : pieces_) name += p.expression ? safeNamePart(valueOf(p)) : p.text;
  return name;
}

}  // namespace qd::printing
