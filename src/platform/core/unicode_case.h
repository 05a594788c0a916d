// Capital and small letters beyond ASCII, for the scripts dBASE tables are
// written in: Latin-1, Latin Extended-A, Greek and Cyrillic. One rule for
// UPPER and LOWER in every code page and for proper case.
#pragma once

namespace qd {

// A letter of those blocks (ASCII letters included).
bool isLetterChar(char32_t c) noexcept;
// Its capital / small form; the character itself when it has none.
char32_t upperCaseOf(char32_t c) noexcept;
char32_t lowerCaseOf(char32_t c) noexcept;

}  // namespace qd
