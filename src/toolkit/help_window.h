// Help windows in the program's style, the one the letter editor's F1 opens:
// the window "help_w" over rows 2-23, columns 5-75 in the pop-up colours, a
// title and lines at column 12 on the rows they name, "  ........press a
// key" at row 22; any key closes it and the screen beneath comes back.
#pragma once

#include <span>
#include <string_view>

namespace qd {

class Runtime;

struct HelpLine {
  int row;  // 3 (the title) to 21
  std::string_view text;
};

void helpWindow(Runtime& rt, std::span<const HelpLine> lines);

}  // namespace qd
