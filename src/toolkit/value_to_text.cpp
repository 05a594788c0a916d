// VAR2CHAR: the text form of a named value, and of a value held directly.
#include "toolkit/value_to_text.h"

#include "platform/runtime/runtime.h"

namespace qd {

namespace {

// A scratch variable for formatting a value through the expression engine's
// own DTOC, STR and TRANSFORM; m-> keeps a field of that name out of the way.
constexpr std::string_view kScratch = "V2C__TMP";
constexpr std::string_view kScratchRef = "m->V2C__TMP";

// The template of "9"s that reads as the number's STR() text with its blanks
// removed, point included.
std::string numericTemplate(const std::string& s) {
  const std::size_t point = s.find('.');
  if (point == std::string::npos) return std::string(s.size(), '9');
  return std::string(point, '9') + "." + std::string(s.size() - point - 1, '9');
}

}  // namespace

std::string var2char(Runtime& rt, const Value& value) {
  switch (value.kind()) {
    case Kind::Char: return value.str();
    case Kind::Logic: return value.logic() ? ".T." : ".F.";
    case Kind::Num:
    case Kind::Date: {
      MemVars::Scope scope(rt.vars);
      rt.vars.declarePrivate(kScratch) = value;
      const std::string ref(kScratchRef);
      if (value.isDate()) return rt.expr.eval("DTOC(" + ref + ")").str();
      const std::string s = rt.expr.eval("ALLTRIM(STR(" + ref + "))").str();
      return rt.expr.eval("TRANSFORM(" + ref + ", \"" + numericTemplate(s) + "\")").str();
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
