// The 25-row screen on a terminal of 24 rows: one row is left out. The row
// left out is one that carries no text (blanks, the background pattern, the
// side edges of boxes), so nothing readable is lost; of those, the one left
// out last time when it still qualifies (the screen does not jump as it
// changes), else the lowest. The cursor's row is always shown. Only when
// every row carries text is the bottom row left out (the top row when the
// cursor is on the bottom row).
#pragma once

#include "platform/console/screen_buffer.h"

namespace qd::term {

// The screen row a terminal of terminalRows rows does not show, or -1 when
// it shows all 25. previous: the row left out last time (-1 for none).
int hiddenRow(const ScreenBuffer& screen, int terminalRows, int cursorRow, int previous) noexcept;

// Row r carries no text: only blanks, shades, blocks and vertical lines.
bool rowWithoutText(const ScreenBuffer& screen, int r) noexcept;

// The screen row shown at terminal row t, and the terminal row of screen
// row r (-1 for the hidden one), with `hidden` as hiddenRow gave it.
constexpr int screenRowAt(int t, int hidden) noexcept { return hidden >= 0 && t >= hidden ? t + 1 : t; }
constexpr int terminalRowOf(int r, int hidden) noexcept {
  return hidden < 0 || r < hidden ? r : r == hidden ? -1 : r - 1;
}

}  // namespace qd::term
