// MLCOUNT / MEMOLINE line breaking of a memo text at a line length:
// CR LF (or a lone LF) ends a line; a soft return (0x8D 0x0A) is ignored when
// wrapping (the text re-flows) and ends a line otherwise; a TAB moves to the
// next multiple of the tab size. Wrapping, when a character would pass the
// line length: a blank ends the line and is dropped; otherwise the line ends
// after the last earlier blank (not one in the first column), else the word
// is cut at the length. Without wrapping the line is cut at the length.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qd {

struct MemoLayout {
  int lineLength = 79;
  int tabSize = 4;
  bool wrap = true;
};

// The lines (TABs expanded to blanks, not padded). An empty text has none;
// a final line break does not open another line.
std::vector<std::string> memoLines(std::string_view text, MemoLayout layout = {});

// MLCOUNT(): the number of lines.
inline std::size_t mlcount(std::string_view text, MemoLayout layout = {}) { return memoLines(text, layout).size(); }
// MEMOLINE(): line n (1-based) padded with blanks to the line length; all
// blanks for the line after the last, "" beyond.
std::string memoline(std::string_view text, long n, MemoLayout layout = {});

}  // namespace qd
