// The screen's side of line output: written like a console that scrolls,
// kept as text until the screen is next looked at or drawn.
#include <algorithm>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/console/screen_lines.h"

namespace qd {
namespace {

constexpr int kTabStop = 8;

// The control bytes are all below 14: one compare rules out nearly every byte.
bool isConsoleControl(unsigned char c) noexcept {
  return c < 14 && (c == '\r' || c == '\n' || c == '\b' || c == '\a' || c == '\t');
}

// From `from`, past the bytes that cannot be controls (14 and above), a
// block at a time; stops at or before the first byte below 14 or `limit`.
std::size_t skipPlainBytes(const char* p, std::size_t from, std::size_t limit) noexcept {
  std::size_t j = from;
#ifdef __SSE2__
  const __m128i top = _mm_set1_epi8(13);
  for (; j + 16 <= limit; j += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
    // min(v, 13) == v exactly for the bytes 0-13.
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, top), v)) != 0) break;
  }
#endif
  for (std::uint64_t w; j + 8 <= limit; j += 8) {
    std::memcpy(&w, p + j, 8);
    if ((w - 0x0E0E0E0E0E0E0E0Eull) & ~w & 0x8080808080808080ull) break;
  }
  return j;
}

// The screen as line output writes it: the buffer's rows, and the rows
// scrolled in since the screen was last looked at (see ScrollTail).
struct LineScreen {
  ScreenBuffer& buffer;
  ScrollTail& tail;
  bool& pending;

  // The cells from (row, col) on, n of them to be written as bytes.
  std::uint8_t* cells(int row, int col, int n) noexcept {
    const int firstKept = kRows - tail.rows();
    if (row >= firstKept) return tail.cells(row - firstKept) + col * 2;
    buffer.dropCodePoints(row, col, n);
    return buffer.bytes() + row * kCols * 2 + col * 2;
  }
  // Keeps a run of text as text when it starts a freshly scrolled-in row.
  bool keepText(int row, int col, const std::uint8_t* text, std::size_t n, std::uint8_t attr) noexcept {
    const int firstKept = kRows - tail.rows();
    return row >= firstKept && tail.keepText(row - firstKept, col, text, n, attr);
  }
  void scroll(std::uint8_t attr) noexcept {
    tail.scroll(attr);
    pending = true;
  }
};

// Console-style writing at the cursor: CR to column 0, LF to the start of the
// next row (text files with bare LF line ends show as lines), BS back one,
// TAB to the next stop, BEL rings; other bytes are shown as their glyph. Text
// past column 79 goes on on the next row; below row 24 the screen scrolls.
// Runs of ordinary bytes go straight into the row's cells: a long print run
// passes every line over the screen.
void writeConsole(Screen& owner, LineScreen screen, int& row, int& col, std::string_view bytes, std::uint8_t attr) {
  row = std::clamp(row, 0, kRows - 1);
  col = std::clamp(col, 0, kCols);
  auto newLine = [&] {
    col = 0;
    if (++row >= kRows) {
      screen.scroll(attr);
      row = kRows - 1;
    }
  };
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (!isConsoleControl(c)) {
      if (col >= kCols) newLine();
      const std::size_t limit = std::min(n, i + static_cast<std::size_t>(kCols - col));
      std::size_t j = skipPlainBytes(bytes.data(), i + 1, limit);
      while (j < limit && !isConsoleControl(static_cast<unsigned char>(bytes[j]))) ++j;
      // The run found first, then copied in one simple loop the compiler widens.
      const auto* src = reinterpret_cast<const std::uint8_t*>(bytes.data()) + i;
      const std::size_t run = j - i;
      if (!screen.keepText(row, col, src, run, attr)) {
        std::uint8_t* cell = screen.cells(row, col, static_cast<int>(run));
        for (std::size_t k = 0; k < run; ++k) {
          cell[2 * k] = src[k];
          cell[2 * k + 1] = attr;
        }
      }
      col += static_cast<int>(run);
      i = j;
      continue;
    }
    switch (c) {
      case '\r': col = 0; break;
      case '\n': newLine(); break;
      case '\b':
        if (col > 0) --col;
        break;
      case '\a': owner.beep(); break;
      default: {  // '\t'
        int next = std::min((col / kTabStop + 1) * kTabStop, kCols);
        for (std::uint8_t* cell = screen.cells(row, col, next - col); col < next; ++col, cell += 2) {
          cell[0] = ' ';
          cell[1] = attr;
        }
        break;
      }
    }
    ++i;
  }
}

// Where the replay of `text` may start when the cursor is on the bottom row:
// the rows written before the 25th line feed from the end scroll off the
// screen within the text itself, so only the rest is written out. 0 when
// the text has fewer line feeds, or rings the bell before that point.
std::size_t visibleStart(std::string_view text) noexcept {
  std::size_t at = text.size();
  for (int feeds = 0; feeds < kRows; ++feeds) {
    const void* lf = at == 0 ? nullptr : ::memrchr(text.data(), '\n', at);
    if (!lf) return 0;
    at = static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
  }
  return std::memchr(text.data(), '\a', at) ? 0 : at;
}

}  // namespace

void Screen::applyLines() noexcept {
  replayLines();
  lines_->scrollTail.applyTo(buffer_);
  linesPending_ = false;
}

void Screen::replayLines() noexcept {
  Lines& l = *lines_;
  if (l.text.empty()) return;
  std::string_view text = l.text;
  if (std::clamp(row_, 0, kRows - 1) == kRows - 1) text.remove_prefix(visibleStart(text));
  try {
    writeConsole(*this, LineScreen{buffer_, l.scrollTail, linesPending_}, row_, col_, text, l.textAttr);
  } catch (...) {
    // Only the bell can fail; the text is on the screen either way.
  }
  l.text.clear();
}

void Screen::writeLines(std::string_view a, std::string_view b) {
  Lines& l = *lines_;
  const std::uint8_t attr = standardAttr();
  if (!l.text.empty() && attr != l.textAttr) replayLines();
  l.textAttr = attr;
  l.text.append(a);
  l.text.append(b);
  linesPending_ = true;
  if (l.text.size() >= Lines::kTextLimit) replayLines();
}

}  // namespace qd
