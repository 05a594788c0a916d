// Condition texts of the query builder (see condition_text.h).
#include "query/condition_text.h"

#include <cmath>
#include <cstdio>

namespace qd {

std::optional<std::string> quoteLiteral(std::string_view text) {
  std::string t(text);
  if (t.find('"') == std::string::npos) return "\"" + t + "\"";
  if (t.find('\'') == std::string::npos) return "'" + t + "'";
  // A bracket literal ends at the first ']'; an opening bracket inside is harmless.
  if (t.find(']') == std::string::npos) return "[" + t + "]";
  return std::nullopt;
}

std::string formatNumber(double n) {
  // The picture's field holds 10 integer digits and 2 decimals; the entry
  // that produces the number never exceeds it. Round half away from zero as
  // the picture does.
  double r = std::round(std::fabs(n) * 100.0) / 100.0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", r);
  std::string s = buf;
  if (n < 0 && r != 0.0) s.insert(0, "-");
  if (s.size() > 13) return std::string(10, '*') + "." + std::string(2, '*');
  return s;
}

std::optional<std::string> conditionText(const ConditionParts& p) {
  const std::string& f = p.field;
  const std::string& g = p.other;
  switch (p.type) {
    case 'C': {
      if (!g.empty()) {
        if (p.op == "$") return "(" + g + "$" + f + ")";
        if (p.op == "QL") return "(QLIKE(" + f + "," + g + "))";
        return "(" + f + p.op + g + ")";
      }
      std::string v(p.keepLeadingBlanks && !isBlank(p.typed) ? rtrimView(p.typed) : trimBlanks(p.typed));
      if (v.empty() && p.op == "=") return "(EMPTY(" + f + "))";
      if (v.empty() && p.op == "<>") return "(!EMPTY(" + f + "))";
      std::optional<std::string> lit = quoteLiteral(v);
      if (!lit) return std::nullopt;
      if (p.op == "$") return "(" + *lit + "$" + f + ")";
      if (p.op == "QL") return "(QLIKE(" + f + "," + *lit + "))";
      return "(" + f + p.op + *lit + ")";
    }
    case 'N': return "(" + f + p.op + (g.empty() ? p.typed : g) + ")";
    case 'D':
      if (!g.empty()) return "(" + f + p.op + g + ")";
      return "(" + f + p.op + "CTOD(\"" + p.typed + "\"))";
    case 'L':
      if (!g.empty()) return "(" + f + "=" + g + ")";
      return p.typed == "T" ? "(" + f + ")" : "(!" + f + ")";
    default: return std::nullopt;
  }
}

}  // namespace qd
