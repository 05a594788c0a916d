// Positioned output, boxes, the cursor and the throttled drawing of the
// screen on the terminal.
#include "platform/console/screen.h"

#include <algorithm>
#include <cstdlib>

#include "platform/console/screen_lines.h"

namespace qd {

// Positioned output writes cells through buffer(), moves the cursor where the command calls for it
// and ends in an unforced refresh, which the throttle usually turns away. The order matters:
// buffer() first settles pending line output, which may scroll rows and move the cursor, so row_
// and col_ are set only afterwards. The cursor may be stored off the screen; refresh clamps it for
// drawing.
Screen::Screen(Terminal& term, const Settings& settings, const MonotonicClock& clock)
    : term_(term), settings_(settings), throttle_(clock), lines_(std::make_unique<Lines>()) {}

// Defined here because the unique_ptr needs the complete Lines type to delete it, and the header
// only declares that type.
Screen::~Screen() = default;

bool Screen::colorDisplay() const noexcept {
  if (mono_ || !term_.hasColors()) return false;
  const char* noColor = std::getenv("NO_COLOR");
  // An empty NO_COLOR counts as not set.
  return !(noColor && *noColor);
}

void Screen::setTextCodePage(const CodePage& cp) {
  textCodePage_ = cp;
  term_.setTypedCodePage(cp);
}

void Screen::say(int row, int col, std::string_view text) { say(row, col, text, standardAttr()); }

void Screen::say(int row, int col, std::string_view text, std::uint8_t attr) {
  const int cells = buffer().writeText(row, col, text, attr, textCodePage_);
  row_ = row;
  // The sum is made in long so that a huge column cannot overflow. Ten cells from column 75 give
  // 85, stored as 80, one past the last column; refresh then shows the cursor at 79.
  col_ = static_cast<int>(std::min<long>(static_cast<long>(col) + cells, kCols));
  refresh(false);
}

void Screen::sayGlyphs(int row, int col, std::string_view cp437) {
  buffer().write(row, col, cp437, standardAttr());
  row_ = row;
  col_ = static_cast<int>(std::min<long>(static_cast<long>(col) + static_cast<long>(cp437.size()), kCols));
  refresh(false);
}

void Screen::clear(int top, int left, int bottom, int right) {
  buffer().clear(top, left, bottom, right, standardAttr());
  row_ = std::clamp(top, 0, kRows - 1);
  col_ = std::clamp(left, 0, kCols - 1);
  refresh(false);
}

void Screen::box(int top, int left, int bottom, int right) {
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  const std::uint8_t a = standardAttr();
  constexpr std::uint8_t kH = 0xC4, kV = 0xB3;
  ScreenBuffer& b = buffer();
  // A single cell, with both pairs of edges equal, also comes here and gets the horizontal line
  // glyph.
  if (top == bottom) {
    for (int c = left; c <= right; ++c) b.set(top, c, kH, a);
  } else if (left == right) {
    for (int r = top; r <= bottom; ++r) b.set(r, left, kV, a);
  } else {
    for (int c = left + 1; c < right; ++c) {
      b.set(top, c, kH, a);
      b.set(bottom, c, kH, a);
    }
    for (int r = top + 1; r < bottom; ++r) {
      b.set(r, left, kV, a);
      b.set(r, right, kV, a);
    }
    // The edge loops leave out the corners, which are set here; a frame two cells wide and high
    // consists of these four alone.
    b.set(top, left, 0xDA, a);
    b.set(top, right, 0xBF, a);
    b.set(bottom, left, 0xC0, a);
    b.set(bottom, right, 0xD9, a);
  }
  refresh(false);
}

void Screen::beep() {
  if (settings_.on(Setting::Bell)) term_.beep();
}

void Screen::animationFrame(int holdMs, bool keysWaiting) {
  refresh(true);
  if (!keysWaiting) term_.hold(holdMs);
}

void Screen::refresh(bool force) {
  // A forced call does not reach due(), so it leaves the call counter alone; drawn() still records
  // its time, and unforced frames keep their distance from it.
  if (!force && !throttle_.due()) return;
  throttle_.drawn();
  const ScreenBuffer& shown = buffer();  // first: it settles the cursor too
  term_.present(shown, std::clamp(row_, 0, kRows - 1), std::clamp(col_, 0, kCols - 1),
                cursorOn_ && settings_.on(Setting::Cursor));
}

}  // namespace qd
