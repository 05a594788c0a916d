// F_PROP_R: a name in proper case, the first letter of each word a capital
// and the rest small letters.
#pragma once

#include <string>
#include <string_view>

namespace qd {

// Same length as the input. A-Z, a-z and the code page 437 accented letters
// with both forms (JOSÉ NUÑEZ gives José Nuñez) change case; other accented
// letters and the apostrophe count as letters (O'BRIEN gives O'brien); every
// other byte starts a new word.
std::string f_prop_r(std::string_view instring);

// The same, appended to `out` (no string of its own: a print run calls it
// for every letter).
void appendProperCase(std::string& out, std::string_view instring);

// The same rule for UTF-8 text (the original characters of a table in
// another code page, for UTF-8 output): ASCII exactly as above; the letters
// of Latin-1, Latin Extended-A, Greek and Cyrillic are letters and change
// case where they have both forms (ŁUKASZ gives Łukasz, ИВАН gives Иван);
// the closing quote ’ counts as an apostrophe.
void appendProperCaseUtf8(std::string& out, std::string_view utf8);

}  // namespace qd
