// The 80 x 25 cell buffer. Its cells are drawn with the code page 437 glyph
// table of platform/core/cp437.h.
#include "platform/console/screen_buffer.h"

#include <algorithm>

#include "platform/core/cp437.h"

namespace qd {
namespace {

bool onScreen(int row, int col) noexcept { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

// Callers check onScreen first: row and col are never negative here.
std::size_t offset(int row, int col) noexcept { return static_cast<std::size_t>(row * kCols * 2 + col * 2); }

// The clamping rules of save/restore: negative as 0, past the screen as the
// last row/column, an inverted edge as the opposite one.
struct Region {
  int top, left, bottom, right;
};
// The result holds at least one cell, so save and restore can index it unchecked. For example,
// (-3, 70, 30, 60) becomes rows 0 to 24 of column 70 alone.
Region clampRegion(int top, int left, int bottom, int right) noexcept {
  auto clampTo = [](int v, int hi) { return std::clamp(v, 0, hi); };
  Region r{clampTo(top, kRows - 1), clampTo(left, kCols - 1), clampTo(bottom, kRows - 1),
           clampTo(right, kCols - 1)};
  if (r.bottom < r.top) r.bottom = r.top;
  if (r.right < r.left) r.right = r.left;
  return r;
}

}  // namespace

ScreenBuffer::ScreenBuffer() noexcept {
  for (std::size_t i = 0; i < cells_.size(); i += 2) {
    cells_[i] = ' ';
    cells_[i + 1] = 7;
  }
}

// A stored 0 looks the same as a position outside the screen.
std::uint8_t ScreenBuffer::ch(int row, int col) const noexcept {
  return onScreen(row, col) ? cells_[offset(row, col)] : 0;
}

std::uint8_t ScreenBuffer::attr(int row, int col) const noexcept {
  return onScreen(row, col) ? cells_[offset(row, col) + 1] : 0;
}

void ScreenBuffer::set(int row, int col, std::uint8_t c, std::uint8_t a) noexcept {
  if (!onScreen(row, col)) return;
  cells_[offset(row, col)] = c;
  cells_[offset(row, col) + 1] = a;
}

void ScreenBuffer::setChar(int row, int col, std::uint8_t c) noexcept {
  if (onScreen(row, col)) cells_[offset(row, col)] = c;
}

void ScreenBuffer::setAttr(int row, int col, std::uint8_t a) noexcept {
  if (onScreen(row, col)) cells_[offset(row, col) + 1] = a;
}

// A negative column cuts off the start of the text: "ABCD" at column -2 shows "CD" in columns 0
// and 1. The sum is made in long before it is compared with the row's width.
void ScreenBuffer::write(int row, int col, std::string_view text, std::uint8_t a) noexcept {
  if (row < 0 || row >= kRows) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    long c = static_cast<long>(col) + static_cast<long>(i);
    if (c >= kCols) break;
    if (c >= 0) set(row, static_cast<int>(c), static_cast<std::uint8_t>(text[i]), a);
  }
}

// Edges are clipped here, not clamped as in clampRegion: a rectangle that is inverted or wholly
// outside the screen leaves the loops nothing to do, where save would still take a cell.
void ScreenBuffer::clear(int top, int left, int bottom, int right, std::uint8_t a) noexcept {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kCols - 1);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) set(r, c, ' ', a);
}

// Cells of a row are adjacent in the buffer, so each row's part is copied in one piece. A region
// of 2 rows by 10 columns gives 40 bytes.
std::string ScreenBuffer::save(int top, int left, int bottom, int right) const {
  Region g = clampRegion(top, left, bottom, right);
  std::string out;
  out.reserve(static_cast<std::size_t>((g.bottom - g.top + 1) * (g.right - g.left + 1) * 2));
  for (int r = g.top; r <= g.bottom; ++r) {
    const auto* p = cells_.data() + offset(r, g.left);
    out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>((g.right - g.left + 1) * 2));
  }
  return out;
}

// The saved bytes carry no dimensions, so the region must have the shape it was saved with;
// another width would wrap the cells at the wrong places.
void ScreenBuffer::restore(int top, int left, int bottom, int right, std::string_view saved) noexcept {
  Region g = clampRegion(top, left, bottom, right);
  std::size_t i = 0;
  for (int r = g.top; r <= g.bottom; ++r) {
    for (int c = g.left; c <= g.right; ++c) {
      // A cell needs both its bytes, so an odd last byte is ignored.
      if (i + 1 >= saved.size()) return;  // a short text restores what it holds
      set(r, c, static_cast<std::uint8_t>(saved[i]), static_cast<std::uint8_t>(saved[i + 1]));
      i += 2;
    }
  }
}

// Trailing blanks are kept, and glyphs outside ASCII take several bytes, so the length in bytes is
// not a column count. A row outside the screen gives an empty string.
std::string ScreenBuffer::rowText(int row) const {
  std::string out;
  if (row < 0 || row >= kRows) return out;
  for (int c = 0; c < kCols; ++c) appendUtf8(out, cp437ToUnicode(cells_[offset(row, c)]));
  return out;
}

}  // namespace qd
