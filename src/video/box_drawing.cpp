// BXX: a framed box with a filled interior and an optional shadow, drawn
// straight into the screen buffer. The box covers every cell of its
// rectangle, so it hides what lay beneath, including most of its shadow.
#include <algorithm>
#include <optional>

#include "platform/runtime/runtime.h"
#include "video/video.h"

namespace qd {

namespace {

struct BoxArgs {
  int top, left, bottom, right;
  std::optional<int> attr;        // else the standard colour
  std::optional<int> shadowPos;   // else no shadow
  std::optional<int> shadowAttr;  // else light grey on black
};

// Keypad direction of the shadow: 1 lower left, 3 lower right, 7 upper left,
// 9 upper right; anything else leaves it under the box.
void shadowShift(int pos, int& dRow, int& dCol) noexcept {
  dRow = 0;
  dCol = 0;
  switch (pos) {
    case 1:
      dRow = 1;
      dCol = -1;
      break;
    case 3:
      dRow = 1;
      dCol = 1;
      break;
    case 7:
      dRow = -1;
      dCol = -1;
      break;
    case 9:
      dRow = -1;
      dCol = 1;
      break;
    default: break;
  }
}

void drawShadow(ScreenBuffer& screen, int t, int l, int b, int r, int pos, std::uint8_t attr) {
  int dRow, dCol;
  shadowShift(pos, dRow, dCol);
  t += dRow;
  b += dRow;
  l += dCol;
  r += dCol;
  if (t < 0 || l < 0) return;  // a shadow starting off the screen is not drawn at all
  for (int row = t; row <= std::min(b, kRows - 1); ++row) {
    for (int col = l; col <= std::min(r, kCols - 1); ++col) screen.setAttr(row, col, attr);
  }
}

void drawBox(Runtime& rt, const BoxArgs& a) {
  ScreenBuffer& screen = rt.screen.buffer();
  const int t = a.top, l = a.left, b = a.bottom, r = a.right;
  const auto attr = static_cast<std::uint8_t>(a.attr ? (*a.attr & 0xFF) : rt.screen.standardAttr());

  if (a.shadowPos) {
    const auto shAttr = static_cast<std::uint8_t>(a.shadowAttr ? (*a.shadowAttr & 0xFF) : 7);
    drawShadow(screen, t, l, b, r, *a.shadowPos, shAttr);
  }

  // Frame positions 1-9.
  auto f = [](int pos) { return static_cast<std::uint8_t>(kDefaultFrame[static_cast<std::size_t>(pos - 1)]); };

  // Corners in this order: where they coincide the later one wins.
  screen.set(t, l, f(1), attr);
  screen.set(t, r, f(3), attr);
  screen.set(b, l, f(7), attr);
  screen.set(b, r, f(5), attr);
  const int colFrom = std::max(l + 1, 0), colTo = std::min(r - 1, kCols - 1);
  if (r - l >= 2) {
    for (int col = colFrom; col <= colTo; ++col) screen.set(t, col, f(6), attr);
    for (int col = colFrom; col <= colTo; ++col) screen.set(b, col, f(6), attr);
  }
  if (b - t >= 2) {
    for (int row = std::max(t + 1, 0); row <= std::min(b - 1, kRows - 1); ++row) {
      screen.set(row, l, f(4), attr);
      screen.set(row, r, f(4), attr);
      if (r - l >= 2) {
        for (int col = colFrom; col <= colTo; ++col) screen.set(row, col, f(9), attr);
      }
    }
  }
}

}  // namespace

void bxx(Runtime& rt, int top, int left, int bottom, int right) { drawBox(rt, {top, left, bottom, right, {}, {}, {}}); }

void bxx(Runtime& rt, int top, int left, int bottom, int right, int attr) {
  drawBox(rt, {top, left, bottom, right, attr, {}, {}});
}

void bxx(Runtime& rt, int top, int left, int bottom, int right, int attr, int shadowPos) {
  drawBox(rt, {top, left, bottom, right, attr, shadowPos, {}});
}

void bxx(Runtime& rt, int top, int left, int bottom, int right, int attr, int shadowPos, int shadowAttr) {
  drawBox(rt, {top, left, bottom, right, attr, shadowPos, shadowAttr});
}

}  // namespace qd
