// Line output (? and ??) to every channel that is on: the screen, written like
// a console that scrolls; the printer echo; the alternate file. Also EJECT
// and TYPE.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/console/console_impl.h"
#include "platform/core/errors.h"
#include "platform/files/file_descriptor.h"
#include "platform/print/printer.h"
#include "platform/value/text.h"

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
void writeConsole(Console& con, LineScreen screen, int& row, int& col, std::string_view bytes,
                  std::uint8_t attr) {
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
      case '\b': if (col > 0) --col; break;
      case '\a': con.beep(); break;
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

void Console::applyScroll() noexcept {
  replayScreenText();
  impl_->scrollTail.applyTo(screen_);
  scrollPending_ = false;
}

void Console::replayScreenText() noexcept {
  Impl& im = *impl_;
  if (im.screenText.empty()) return;
  std::string_view text = im.screenText;
  if (std::clamp(row_, 0, kRows - 1) == kRows - 1) text.remove_prefix(visibleStart(text));
  try {
    writeConsole(*this, LineScreen{screen_, im.scrollTail, scrollPending_}, row_, col_, text, im.screenTextAttr);
  } catch (...) {
    // Only the bell can fail; the text is on the screen either way.
  }
  im.screenText.clear();
}

void Console::writeScreenText(std::string_view a, std::string_view b) {
  // Line output is kept as text and put on the screen when the screen is
  // next looked at or drawn: a print run passes millions of lines over it,
  // and of each long stretch only the last rows are ever seen.
  Impl& im = *impl_;
  const std::uint8_t attr = standardAttr();
  if (!im.screenText.empty() && attr != im.screenTextAttr) replayScreenText();
  im.screenTextAttr = attr;
  im.screenText.append(a);
  im.screenText.append(b);
  scrollPending_ = true;
  if (im.screenText.size() >= Impl::kScreenTextLimit) replayScreenText();
}

void Console::qqout(std::string_view text) { qqout(text, {}); }

void Console::qqout(std::string_view text, std::span<const OriginalText> originals) {
  Impl& im = *impl_;
  if (im.on(Setting::Printer)) printer_.write(text);
  if (im.on(Setting::Alternate)) im.alternate.write(text, originals);
  if (im.on(Setting::Console)) writeScreenText(text, {});
  refresh(false);
}

void Console::qout(std::string_view text) {
  constexpr std::string_view kLineEnd = "\r\n";
  Impl& im = *impl_;
  if (im.on(Setting::Printer)) {
    std::string line;
    line.reserve(text.size() + 2);
    line += kLineEnd;
    line += text;
    printer_.write(line);
  }
  if (im.on(Setting::Alternate)) im.alternate.write(kLineEnd, text);
  if (im.on(Setting::Console)) writeScreenText(kLineEnd, text);
  refresh(false);
}

void Console::setAlternate(const std::string& name, TextEncoding encoding) {
  const std::string trimmed(trimBlanks(name));
  if (trimmed.empty()) {
    closeAlternate();
    return;
  }
  impl_->alternate.open(trimmed, encoding);
}

void Console::closeAlternate() { impl_->alternate.close(); }

void Console::flushAlternate() { impl_->alternate.flush(); }

void Console::discardAlternate() noexcept { impl_->alternate.discard(); }

bool Console::alternateOpen() const noexcept { return impl_->alternate.isOpen(); }

void Console::eject() { printer_.formFeed(); }

void Console::typeFile(const std::string& path, bool toPrinter) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.isOpen()) throw OpenError("Open error", path, errno);
  bool toScreen = setting(Setting::Console);
  auto emit = [&](std::string_view bytes) {
    if (toPrinter) printer_.write(bytes);
    if (toScreen) writeScreenText(bytes, {});
    refresh(false);
  };
  emit("\r\n");
  if (const int err = readChunks(fd.get(), emit); err != 0) throw StreamError("Read error", path, err);
}

}  // namespace qd
