// The rows line output scrolled in that are not in the screen buffer yet.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/console/screen_buffer.h"

namespace qd {

// The rows that line output scrolled in and that are not in the screen
// buffer yet: the bottom `rows` rows of the screen as a console shows it, in
// a ring (a row that scrolls off the top of a full ring is reused for the
// new bottom row). The rows above them are the buffer's rows moved up by
// `rows`. A row scrolled in is only marked blank, and a line written from
// its first column is only kept as text: cells are filled when a row is
// written otherwise or moved into the buffer. So a print run's lines that
// scroll off before the screen is drawn cost a copy of their text.
class ScrollTail {
 public:
  static constexpr int kRowBytes = kCols * 2;

  int rows() const noexcept { return rows_; }

  // The cells of the i-th kept row, from the top, filled in.
  std::uint8_t* cells(int i) noexcept {
    Row& r = ring_[static_cast<std::size_t>(slot(i))];
    if (r.state != State::Cells) fill(r, r.cells.data());
    r.state = State::Cells;
    return r.cells.data();
  }

  // Text written at column 0 of the i-th kept row when nothing has been
  // written to it since it scrolled in: kept as text. False otherwise.
  bool keepText(int i, int col, const std::uint8_t* text, std::size_t n, std::uint8_t attr) noexcept {
    Row& r = ring_[static_cast<std::size_t>(slot(i))];
    if (col != 0 || r.state != State::Blank || n > static_cast<std::size_t>(kCols)) return false;
    std::memcpy(r.text.data(), text, n);
    r.length = static_cast<std::uint8_t>(n);
    r.textAttr = attr;
    r.state = State::Text;
    return true;
  }

  // One more row scrolled in at the bottom, blank in the attribute.
  void scroll(std::uint8_t attr) noexcept {
    if (rows_ < kRows) ++rows_;
    else head_ = (head_ + 1) % kRows;
    Row& r = ring_[static_cast<std::size_t>(slot(rows_ - 1))];
    r.state = State::Blank;
    r.blankAttr = attr;
  }

  // Moves the buffer up and the kept rows in under it; the ring is then empty.
  void applyTo(ScreenBuffer& screen) noexcept {
    std::uint8_t* b = screen.bytes();
    const int keep = kRows - rows_;
    screen.scrollCodePoints(rows_);
    if (keep > 0) std::memmove(b, b + rows_ * kRowBytes, static_cast<std::size_t>(keep * kRowBytes));
    for (int i = 0; i < rows_; ++i) {
      Row& r = ring_[static_cast<std::size_t>(slot(i))];
      std::uint8_t* to = b + (keep + i) * kRowBytes;
      if (r.state == State::Cells) std::memcpy(to, r.cells.data(), kRowBytes);
      else fill(r, to);
    }
    rows_ = 0;
    head_ = 0;
  }

 private:
  enum class State : std::uint8_t { Blank, Text, Cells };
  struct Row {
    State state = State::Blank;
    std::uint8_t blankAttr = 7;
    std::uint8_t textAttr = 7;
    std::uint8_t length = 0;
    std::array<std::uint8_t, kCols> text{};
    std::array<std::uint8_t, kRowBytes> cells{};
  };

  int slot(int i) const noexcept { return (head_ + i) % kRows; }

  // The cells of a row kept as blank or as text.
  static void fill(const Row& r, std::uint8_t* to) noexcept {
    const int textEnd = r.state == State::Text ? r.length : 0;
    for (int c = 0; c < textEnd; ++c) {
      to[2 * c] = r.text[static_cast<std::size_t>(c)];
      to[2 * c + 1] = r.textAttr;
    }
    for (int c = textEnd; c < kCols; ++c) {
      to[2 * c] = ' ';
      to[2 * c + 1] = r.blankAttr;
    }
  }

  std::array<Row, kRows> ring_{};
  int rows_ = 0;
  int head_ = 0;
};

}  // namespace qd
