// The 80 x 25 text screen: 4000 bytes, cell (row, column) at byte
// row * 160 + column * 2, character (code page 437) then attribute. It is the
// video memory of the program: the video primitives write it directly and the
// console's own output works on the same bytes; the terminal backend draws it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The screen's glyph table: cp437ToUnicode, unicodeToCp437, cp437ToUtf8 and
// utf8ToCp437 come with this header.
#include "platform/core/cp437.h"

namespace qd {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kScreenBytes = kRows * kCols * 2;

class ScreenBuffer {
 public:
  ScreenBuffer() noexcept;  // blanks in attribute 7

  std::uint8_t* bytes() noexcept { return cells_.data(); }
  const std::uint8_t* bytes() const noexcept { return cells_.data(); }

  // Reads outside the screen give 0; writes outside it are clipped.
  std::uint8_t ch(int row, int col) const noexcept;
  std::uint8_t attr(int row, int col) const noexcept;
  void set(int row, int col, std::uint8_t ch, std::uint8_t attr) noexcept;
  void setChar(int row, int col, std::uint8_t ch) noexcept;
  void setAttr(int row, int col, std::uint8_t attr) noexcept;

  // Text from (row, col) in one attribute, clipped at the end of the row.
  void write(int row, int col, std::string_view text, std::uint8_t attr) noexcept;
  // Blanks in the attribute over a rectangle (inclusive, clipped).
  void clear(int top, int left, int bottom, int right, std::uint8_t attr) noexcept;

  // Save/restore of a region as bytes, row by row, character then attribute.
  // Coordinates are clamped: negative counts as 0, past the screen as 24/79,
  // a bottom above the top as the top, a right left of the left as the left.
  std::string save(int top, int left, int bottom, int right) const;
  void restore(int top, int left, int bottom, int right, std::string_view saved) noexcept;

  // One row as UTF-8 (CP437 glyphs), for tests and diagnostics.
  std::string rowText(int row) const;

 private:
  std::array<std::uint8_t, kScreenBytes> cells_;
};

}  // namespace qd
