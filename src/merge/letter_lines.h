// Breaking a form letter into lines at the form width, by the rules of the
// memo line functions (MLCOUNT, MEMOLINE) with tab stops every 4 columns and
// word wrap on: CR LF ends a line (a lone LF is an ordinary byte), the memo
// editor's soft line ends (141 10) are wrapped afresh and show as one blank
// after a word, a word longer than the width is cut.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qd {

inline constexpr int kMinLetterWidth = 5;
inline constexpr int kMaxLetterWidth = 254;

// Every line of the text as MEMOLINE shows it: tabs as blanks, soft line
// ends as one blank or nothing, filled with blanks to exactly `width`.
// No lines for an empty text or a width outside 5-254.
std::vector<std::string> letterLines(std::string_view text, int width);

}  // namespace qd
