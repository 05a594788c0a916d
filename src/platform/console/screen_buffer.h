// The 80 x 25 text screen: 4000 bytes, cell (row, column) at byte
// row * 160 + column * 2, character (code page 437) then attribute. It is the
// video memory of the program: the video primitives write it directly and the
// console's own output works on the same bytes; the terminal backend draws it.
// A cell may also show a character code page 437 lacks (Cyrillic, Greek, Ł,
// €: text of a table in another code page): it keeps that code point beside
// the bytes, its byte being the code page 437 substitute, so code that reads
// bytes still reads text. Saved regions carry such cells after their bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The screen's glyph table: cp437ToUnicode, unicodeToCp437, cp437ToUtf8 and
// utf8ToCp437 come with this header.
#include "platform/core/cp437.h"

namespace qd {

class CodePage;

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

  // The character a cell shows (0 outside the screen).
  char32_t codePoint(int row, int col) const noexcept;
  // A cell by its character: one code page 437 has is stored as its byte,
  // any other beside its substitute byte.
  void setCodePoint(int row, int col, char32_t cp, std::uint8_t attr) noexcept;
  // Text of a code page from (row, col) in one attribute, a cell a
  // character (a UTF-8 character of several bytes is one cell), clipped at
  // the end of the row. Returns the number of characters (cells) the text
  // holds, clipped or not.
  int writeText(int row, int col, std::string_view text, std::uint8_t attr, const CodePage& cp) noexcept;
  // For writers straight into bytes(): the n cells from (row, col) on (on
  // through the next rows) show their bytes again.
  void dropCodePoints(int row, int col, int n) noexcept;
  // The characters beyond code page 437 move up with rows that scroll up by
  // `rows`; the rows scrolled in have none.
  void scrollCodePoints(int rows) noexcept;
  // Blanks in the attribute over a rectangle (inclusive, clipped).
  void clear(int top, int left, int bottom, int right, std::uint8_t attr) noexcept;

  // Save/restore of a region as bytes, row by row, character then attribute.
  // Coordinates are clamped: negative counts as 0, past the screen as 24/79,
  // a bottom above the top as the top, a right left of the left as the left.
  // When cells of the region show characters code page 437 lacks, the bytes
  // are followed by kCodePointsMark and, per such cell, its index in the
  // region (2 bytes) and its code point (4 bytes), little-endian; restore
  // takes them back. A region of code page 437 cells is its bytes alone.
  std::string save(int top, int left, int bottom, int right) const;
  void restore(int top, int left, int bottom, int right, std::string_view saved) noexcept;

  // One row as UTF-8 (the characters shown), for tests and diagnostics.
  std::string rowText(int row) const;

  static constexpr std::string_view kCodePointsMark{"\0U+\0", 4};
  // Where the cells beyond code page 437 of a saved region begin: after
  // its bytes (`cells` of them), when the mark follows them; else npos.
  static std::size_t codePointsAt(std::string_view saved, std::size_t cells) noexcept;

 private:
  std::array<std::uint8_t, kScreenBytes> cells_;
  // The code point of each cell that shows one code page 437 lacks, else 0.
  std::array<char32_t, kRows * kCols> wide_{};
};

}  // namespace qd
