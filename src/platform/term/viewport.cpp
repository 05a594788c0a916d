// Choosing the row a 24-row terminal leaves out.
#include "platform/term/viewport.h"

namespace qd::term {
namespace {

// Finds the screen row that costs least to leave out when the terminal is too short. A row
// qualifies by its character codes alone, never its colours, and a single cell with any other
// character rules it out.
bool textless(std::uint8_t ch) noexcept {
  switch (ch) {
    case 0x00:
    case 0x20:
    case 0xFF:  // blanks
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xDB:  // shades, full block
    case 0xB3:
    case 0xBA:  // vertical lines
      return true;
    default: return false;
  }
}

}  // namespace

bool rowWithoutText(const ScreenBuffer& screen, int r) noexcept {
  for (int c = 0; c < kCols; ++c)
    if (!textless(screen.ch(r, c))) return false;
  return true;
}

int hiddenRow(const ScreenBuffer& screen, int terminalRows, int cursorRow, int previous) noexcept {
  if (terminalRows >= kRows) return -1;
  // The range test comes first, so a previous of -1 fails before a cell is read.
  auto candidate = [&](int r) { return r >= 0 && r < kRows && r != cursorRow && rowWithoutText(screen, r); };
  if (candidate(previous)) return previous;
  for (int r = kRows - 1; r >= 0; --r)
    if (candidate(r)) return r;
  return cursorRow == kRows - 1 ? 0 : kRows - 1;
}

}  // namespace qd::term
