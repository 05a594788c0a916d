// ATT and PRNT: recolouring (and refilling) a rectangle and writing a text
// with one attribute, straight into the screen buffer.
#include <algorithm>

#include "platform/runtime/runtime.h"
#include "platform/value/text.h"
#include "video/video.h"

namespace qd {

namespace {

// Paints attributes (and, when fill is given, characters) over the
// rectangle; rows and columns off the screen are skipped.
void paint(Runtime& rt, int top, int left, int bottom, int right, int attr, const std::string_view* fill) {
  ScreenBuffer& screen = rt.screen.buffer();
  const auto a = static_cast<std::uint8_t>(attr & 0xFF);
  const auto ch = static_cast<std::uint8_t>(fill && !fill->empty() ? (*fill)[0] : 0);
  const int t = std::max(top, 0), b = std::min(bottom, kRows - 1);
  const int l = std::max(left, 0), r = std::min(right, kCols - 1);
  for (int row = t; row <= b; ++row) {
    for (int col = l; col <= r; ++col) {
      if (fill) {
        screen.set(row, col, ch, a);
      } else {
        screen.setAttr(row, col, a);
      }
    }
  }
}

}  // namespace

void att(Runtime& rt, int top, int left, int bottom, int right, int attr) {
  paint(rt, top, left, bottom, right, attr, nullptr);
}

void att(Runtime& rt, int top, int left, int bottom, int right, int attr, std::string_view fill) {
  paint(rt, top, left, bottom, right, attr, &fill);
}

void prnt(Runtime& rt, int row, int col, std::string_view text, int attr) {
  // The cells are consecutive in the buffer, so a text past column 79 goes on
  // at the start of the next row; bytes before the first or after the last
  // cell are dropped.
  ScreenBuffer& screen = rt.screen.buffer();
  std::uint8_t* cells = screen.bytes();
  const auto a = static_cast<std::uint8_t>(attr & 0xFF);
  long offset = static_cast<long>(row) * kCols * 2 + static_cast<long>(col) * 2;
  screen.dropCodePoints(row, col, static_cast<int>(std::min<std::size_t>(text.size(), kScreenBytes)));
  for (const unsigned char c : textBytes(text)) {
    if (offset >= kScreenBytes) break;
    if (offset >= 0) {
      cells[offset] = c;
      cells[offset + 1] = a;
    }
    offset += 2;
  }
}

}  // namespace qd
