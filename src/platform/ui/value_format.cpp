// Value texts of the modal screens.
#include "platform/ui/value_format.h"

#include "platform/value/dates.h"
#include "platform/value/numbers.h"

namespace qd {

// Picks the text by the value's kind; a number's width and decimals come from the value itself, so
// equal numbers can give different texts.
std::string displayText(const Value& v, bool century) {
  switch (v.kind()) {
    case Kind::Char: return v.str();
    case Kind::Num: return strOf(v);
    case Kind::Date: return dtoc(v.day(), century);
    case Kind::Logic: return v.logic() ? "T" : "F";
    case Kind::Memo: return "<Memo>";
    default: return {};
  }
}

bool blankDateText(std::string_view text) noexcept {
  // Empty text has no digit, so it is blank too.
  for (char c : text)
    if (c >= '0' && c <= '9') return false;
  return true;
}

}  // namespace qd
