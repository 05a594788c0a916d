// What follows each letter, the one place that says it: five line ends in a
// text file (and over the screen), a form feed on the printer. A PDF starts
// every letter on a page of its own instead.
#pragma once

#include <string_view>

namespace qd::printing {

inline constexpr std::string_view kFileLetterEnd = "\r\n\r\n\r\n\r\n\r\n";
inline constexpr std::string_view kPrinterLetterEnd = "\f";

}  // namespace qd::printing
