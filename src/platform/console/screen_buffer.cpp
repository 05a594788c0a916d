// The 80 x 25 cell buffer. Its cells are drawn with the code page 437 glyph
// table of platform/core/cp437.h.
#include "platform/console/screen_buffer.h"

#include <algorithm>

#include "platform/core/code_pages.h"
#include "platform/core/cp437.h"
#include "platform/core/cp437_text.h"
#include "platform/value/text.h"

namespace qd {
namespace {

// Holds the screen as two parallel arrays: cells_ has a character byte and an attribute per cell,
// and wide_ has a code point per cell, where 0 means that the byte is what shows. Writing a
// character through set or setChar zeroes the code point, so whoever stores one must do so after
// the byte. Code that writes straight into bytes() bypasses this and has to call dropCodePoints or
// scrollCodePoints, or old characters stay on show over the new bytes. Saving and restoring carry
// both arrays in one string.
bool onScreen(int row, int col) noexcept { return row >= 0 && row < kRows && col >= 0 && col < kCols; }

// Callers check onScreen first: row and col are never negative here.
std::size_t offset(int row, int col) noexcept { return static_cast<std::size_t>(row * kCols * 2 + col * 2); }
// Index into wide_, which has one entry per cell, so it is half the byte offset: row 1, column 2
// is entry 82 but byte 164.
std::size_t cellIndex(int row, int col) noexcept { return static_cast<std::size_t>(row * kCols + col); }

// Lowest byte first: 0x0416 in four bytes becomes 16 04 00 00.
void appendLE(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// The caller makes sure that `bytes` bytes exist from `at` on; nothing is checked here.
std::uint32_t readLE(std::string_view s, std::size_t at, int bytes) noexcept {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= std::uint32_t{static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)])} << (8 * i);
  return v;
}

// The clamping rules of save/restore: negative as 0, past the screen as the
// last row/column, an inverted edge as the opposite one.
struct Region {
  int top, left, bottom, right;
};
// The result holds at least one cell and lies on the screen. Top 10 with bottom 5 becomes row 10
// alone, and left 90 with right 20 becomes column 79 alone.
Region clampRegion(int top, int left, int bottom, int right) noexcept {
  auto clampTo = [](int v, int hi) { return std::clamp(v, 0, hi); };
  Region r{clampTo(top, kRows - 1), clampTo(left, kCols - 1), clampTo(bottom, kRows - 1), clampTo(right, kCols - 1)};
  if (r.bottom < r.top) r.bottom = r.top;
  if (r.right < r.left) r.right = r.left;
  return r;
}

}  // namespace

// Only the byte pairs need filling; wide_ starts as zeros through its own initializer.
ScreenBuffer::ScreenBuffer() noexcept {
  for (std::size_t i = 0; i < cells_.size(); i += 2) {
    cells_[i] = ' ';
    cells_[i + 1] = 7;
  }
}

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
  wide_[cellIndex(row, col)] = 0;
}

// Keeps the cell's attribute, but drops its code point, which would otherwise hide the new byte.
void ScreenBuffer::setChar(int row, int col, std::uint8_t c) noexcept {
  if (!onScreen(row, col)) return;
  cells_[offset(row, col)] = c;
  wide_[cellIndex(row, col)] = 0;
}

char32_t ScreenBuffer::codePoint(int row, int col) const noexcept {
  if (!onScreen(row, col)) return 0;
  const char32_t w = wide_[cellIndex(row, col)];
  return w ? w : cp437ToUnicode(cells_[offset(row, col)]);
}

void ScreenBuffer::setCodePoint(int row, int col, char32_t cp, std::uint8_t a) noexcept {
  if (!onScreen(row, col)) return;
  // Text, not glyphs: a control character or one CP437 shows only by a
  // control byte (☺, ♪) is drawn as itself, never as that byte.
  int b = cp < 0x80 ? static_cast<int>(cp) : unicodeToCp437(cp);
  if (b >= 0x80 && cp437ToUnicode(static_cast<std::uint8_t>(b)) != cp)
    b = -1;  // μ is no µ: only a byte whose glyph it is
  if (b >= 0x80 || (b >= 0x20 && b < 0x7F) || cp < 0x20) {
    set(row, col, static_cast<std::uint8_t>(b), a);
    return;
  }
  set(row, col, cp437TextByte(cp), a);
  // Has to follow set(), which zeroes this entry.
  wide_[cellIndex(row, col)] = cp;
}

int ScreenBuffer::writeText(int row, int col, std::string_view text, std::uint8_t a, const CodePage& cp) noexcept {
  if (cp.isCp437()) {
    write(row, col, text, a);
    return static_cast<int>(text.size());
  }
  int cells = 0;
  auto put = [&](char32_t c) {
    // Counts clipped characters too, so the caller can move its cursor by the full length. "ABCD"
    // from column -2 shows C and D in columns 0 and 1 and returns 4.
    const long at = static_cast<long>(col) + cells++;
    if (row >= 0 && row < kRows && at >= 0 && at < kCols) setCodePoint(row, static_cast<int>(at), c, a);
  };
  if (!cp.isUtf8()) {
    // The lower half of a single-byte page is taken as ASCII; only bytes from 0x80 up go through
    // its table.
    for (const unsigned char b : textBytes(text)) put(b < 0x80 ? static_cast<char32_t>(b) : cp.unicode(b));
    return cells;
  }
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    std::size_t len = utf8Sequence(text, i, c);
    if (len == 0) {  // a stray byte, read as Windows-1252 as everywhere
      const auto b = static_cast<unsigned char>(text[i]);
      c = b < 0x80 ? b : windows1252ToUnicode(b);
      len = 1;
    }
    put(c);
    // Moves on by bytes while put() moves on by one cell: Ж takes two bytes of the text and one
    // column.
    i += len;
  }
  return cells;
}

void ScreenBuffer::dropCodePoints(int row, int col, int n) noexcept {
  if (n <= 0) return;
  // Counts cells through the whole screen, so a run crosses row ends: four cells from row 1,
  // column 78 are entries 158 to 161, the last two in row 2. Parts before or after the screen are
  // cut off.
  const long from = std::max(0L, static_cast<long>(row) * kCols + col);
  const long to = std::min(static_cast<long>(wide_.size()), static_cast<long>(row) * kCols + col + n);
  for (long i = from; i < to; ++i) wide_[static_cast<std::size_t>(i)] = 0;
}

void ScreenBuffer::scrollCodePoints(int rows) noexcept {
  if (rows <= 0) return;
  // Limited to the whole screen, so scrolling by 25 rows or more clears every entry instead of
  // reaching past the array. The cell bytes are not moved here; the caller scrolls those itself.
  const std::size_t shift = static_cast<std::size_t>(std::min(rows, kRows)) * kCols;
  std::move(wide_.begin() + static_cast<long>(shift), wide_.end(), wide_.begin());
  std::fill(wide_.end() - static_cast<long>(shift), wide_.end(), 0);
}

void ScreenBuffer::setAttr(int row, int col, std::uint8_t a) noexcept {
  if (onScreen(row, col)) cells_[offset(row, col) + 1] = a;
}

void ScreenBuffer::write(int row, int col, std::string_view text, std::uint8_t a) noexcept {
  if (row < 0 || row >= kRows) return;
  for (std::size_t i = 0; i < text.size(); ++i) {
    long c = static_cast<long>(col) + static_cast<long>(i);
    // Past the right edge nothing more can show, so the loop ends; left of column 0 it goes on, as
    // later characters may still land on the screen.
    if (c >= kCols) break;
    if (c >= 0) set(row, static_cast<int>(c), static_cast<std::uint8_t>(text[i]), a);
  }
}

std::size_t ScreenBuffer::codePointsAt(std::string_view saved, std::size_t cells) noexcept {
  const std::size_t at = cells * 2;
  // The length is tested first because substr throws when its start lies past the end, which would
  // end the program in a noexcept function. For one cell the mark is looked for at byte 2 and the
  // records begin at byte 6.
  return saved.size() >= at + kCodePointsMark.size() && saved.substr(at, kCodePointsMark.size()) == kCodePointsMark
             ? at + kCodePointsMark.size()
             : std::string_view::npos;
}

void ScreenBuffer::clear(int top, int left, int bottom, int right, std::uint8_t a) noexcept {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kCols - 1);
  // Unlike save and restore, an inverted rectangle clears nothing, since the loops do not run.
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) set(r, c, ' ', a);
}

std::string ScreenBuffer::save(int top, int left, int bottom, int right) const {
  Region g = clampRegion(top, left, bottom, right);
  std::string out;
  out.reserve(static_cast<std::size_t>((g.bottom - g.top + 1) * (g.right - g.left + 1) * 2));
  for (int r = g.top; r <= g.bottom; ++r) {
    const auto* p = cells_.data() + offset(r, g.left);
    out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>((g.right - g.left + 1) * 2));
  }
  bool marked = false;
  std::uint32_t index = 0;
  // A second pass, because the records must come after all the cell bytes. Three cells with one
  // wide character in the middle give 6 bytes, the 4-byte mark and one 6-byte record with index 1.
  for (int r = g.top; r <= g.bottom; ++r) {
    for (int c = g.left; c <= g.right; ++c, ++index) {
      const char32_t w = wide_[cellIndex(r, c)];
      if (!w) continue;
      if (!marked) out.append(kCodePointsMark);
      marked = true;
      // Two bytes are enough: the largest index, on a full screen, is 1999.
      appendLE(out, index, 2);
      appendLE(out, static_cast<std::uint32_t>(w), 4);
    }
  }
  return out;
}

// Expects a region of the size that was saved, as the place of the mark is worked out from the
// number of cells. The bytes go in first, since set() zeroes the code points that the records then
// put back.
void ScreenBuffer::restore(int top, int left, int bottom, int right, std::string_view saved) noexcept {
  Region g = clampRegion(top, left, bottom, right);
  const int width = g.right - g.left + 1;
  std::size_t i = 0;
  for (int r = g.top; r <= g.bottom; ++r) {
    for (int c = g.left; c <= g.right; ++c) {
      if (i + 1 >= saved.size()) return;  // a short text restores what it holds
      set(r, c, static_cast<std::uint8_t>(saved[i]), static_cast<std::uint8_t>(saved[i + 1]));
      i += 2;
    }
  }
  const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(g.bottom - g.top + 1);
  std::size_t at = codePointsAt(saved, cells);
  if (at == std::string_view::npos) return;
  // Takes whole six-byte records only; a cut-off one at the end is ignored.
  for (; at + 6 <= saved.size(); at += 6) {
    const std::uint32_t index = readLE(saved, at, 2);
    const auto cp = static_cast<char32_t>(readLE(saved, at + 2, 4));
    if (index >= cells || cp == 0 || cp > 0x10FFFF) continue;  // not ours: the bytes stand
    // Turns the running index back into a cell: in a region 10 wide, index 23 is two rows down and
    // three columns in.
    const int r = g.top + static_cast<int>(index) / width, c = g.left + static_cast<int>(index) % width;
    // Written directly, so the substitute byte and attribute just restored stay as they were.
    wide_[cellIndex(r, c)] = cp;
  }
}

// Gives all 80 cells, trailing blanks included; the string can be longer than 80 bytes, as a
// character may take several in UTF-8.
std::string ScreenBuffer::rowText(int row) const {
  std::string out;
  if (row < 0 || row >= kRows) return out;
  for (int c = 0; c < kCols; ++c) appendUtf8(out, codePoint(row, c));
  return out;
}

}  // namespace qd
