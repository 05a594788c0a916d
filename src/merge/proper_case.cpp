// Proper case, byte by byte (code page 437 letters above 127 are separators).
#include "merge/proper_case.h"

namespace qd {
namespace {
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool wordByte(char c) {
  char u = upper(c);
  return (u >= 'A' && u <= 'Z') || u == '\'';
}
}  // namespace

void appendProperCase(std::string& out, std::string_view instring) {
  bool capitaliseNext = true;
  for (char c : instring) {
    if (!wordByte(c)) {
      out.push_back(c);
      capitaliseNext = true;
    } else if (capitaliseNext) {
      out.push_back(upper(c));
      capitaliseNext = false;
    } else {
      out.push_back(lower(c));
    }
  }
}

std::string f_prop_r(std::string_view instring) {
  std::string out;
  out.reserve(instring.size());
  appendProperCase(out, instring);
  return out;
}

}  // namespace qd
