// Proper case, byte by byte (code page 437 letters above 127 are separators).
#include "merge/proper_case.h"

namespace qd {

void appendProperCase(std::string& out, std::string_view instring) {
  // Written in place, one branch-free step a byte: a print run calls this
  // for every letter.
  const std::size_t at = out.size();
  out.resize(at + instring.size());
  char* to = out.data() + at;
  bool capitaliseNext = true;
  for (const char c : instring) {
    const char folded = static_cast<char>(c | 0x20);
    const bool letter = folded >= 'a' && folded <= 'z';
    const char cased = capitaliseNext ? static_cast<char>(c & ~0x20) : folded;
    *to++ = letter ? cased : c;
    capitaliseNext = !letter && c != '\'';  // the apostrophe counts as a letter
  }
}

std::string f_prop_r(std::string_view instring) {
  std::string out;
  out.reserve(instring.size());
  appendProperCase(out, instring);
  return out;
}

}  // namespace qd
