// VAR2CHAR: the text form of a named value, and of a value held directly.
#include "toolkit/value_to_text.h"

#include "platform/runtime/runtime.h"
#include "platform/value/dates.h"
#include "platform/value/numbers.h"
#include "platform/value/text.h"
#include "platform/value/transform.h"

namespace qd {

namespace {

// The template of "9"s that reads as the number's STR() text with its blanks
// removed, point included.
std::string numericTemplate(std::string_view s) {
  const std::size_t point = s.find('.');
  if (point == std::string_view::npos) return std::string(s.size(), '9');
  return std::string(point, '9') + "." + std::string(s.size() - point - 1, '9');
}

}  // namespace

std::string var2char(Runtime&, const Value& value) {
  switch (value.kind()) {
    case Kind::Char: return value.str();
    case Kind::Logic: return value.logic() ? ".T." : ".F.";
    case Kind::Date: return dtoc(value.day());
    case Kind::Num: {
      const std::string s = strOf(value);
      return transform(value, numericTemplate(alltrimView(s)));
    }
    default: return "";  // memo, and names of no known type
  }
}

std::string var2char(Runtime& rt, std::string_view exprText) {
  const std::string type = rt.expr.type(exprText);
  if (type == "C" || type == "D" || type == "N" || type == "L") return var2char(rt, rt.expr.eval(exprText));
  return "";  // memo, undefined
}

}  // namespace qd
