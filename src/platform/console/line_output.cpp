// Line output (? and ??) to every channel that is on: the screen, written like
// a console that scrolls; the printer echo; the alternate file. Also EJECT
// and TYPE.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/console/console_impl.h"
#include "platform/core/errors.h"
#include "platform/print/printer.h"

namespace qd {
namespace {

constexpr int kTabStop = 8;

// The control bytes are all below 14: one compare rules out nearly every byte.
bool isConsoleControl(unsigned char c) noexcept {
  return c < 14 && (c == '\r' || c == '\n' || c == '\b' || c == '\a' || c == '\t');
}

// The screen as line output writes it: the buffer's rows, and the rows
// scrolled in since the screen was last looked at (see ScrollTail).
struct LineScreen {
  ScreenBuffer& buffer;
  ScrollTail& tail;
  bool& pending;

  std::uint8_t* cells(int row, int col) noexcept {
    const int firstKept = kRows - tail.rows();
    std::uint8_t* r = row >= firstKept ? tail.cells(row - firstKept) : buffer.bytes() + row * kCols * 2;
    return r + col * 2;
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
      std::size_t j = i + 1;
      // Eight bytes at a time while none of them is below 14 (no control).
      for (std::uint64_t w; j + 8 <= limit; j += 8) {
        std::memcpy(&w, bytes.data() + j, 8);
        if ((w - 0x0E0E0E0E0E0E0E0Eull) & ~w & 0x8080808080808080ull) break;
      }
      while (j < limit && !isConsoleControl(static_cast<unsigned char>(bytes[j]))) ++j;
      // The run found first, then copied in one simple loop the compiler widens.
      const auto* src = reinterpret_cast<const std::uint8_t*>(bytes.data()) + i;
      const std::size_t run = j - i;
      if (!screen.keepText(row, col, src, run, attr)) {
        std::uint8_t* cell = screen.cells(row, col);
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
        for (std::uint8_t* cell = screen.cells(row, col); col < next; ++col, cell += 2) {
          cell[0] = ' ';
          cell[1] = attr;
        }
        break;
      }
    }
    ++i;
  }
}

}  // namespace

void Console::applyScroll() const noexcept {
  // The screen as shown is what the console holds: settling it changes no cell a caller can see.
  impl_->scrollTail.applyTo(const_cast<ScreenBuffer&>(screen_));
  scrollPending_ = false;
}


void Console::qqout(std::string_view text) {
  if (setting(Setting::Printer)) printer_.write(text);
  if (setting(Setting::Alternate) && impl_->alternate.isOpen()) impl_->alternate.write(text);
  if (setting(Setting::Console)) writeConsole(*this, LineScreen{screen_, impl_->scrollTail, scrollPending_}, row_, col_, text, standardAttr());
  refresh(false);
}

void Console::qout(std::string_view text) {
  constexpr std::string_view kLineEnd = "\r\n";
  if (setting(Setting::Printer)) {
    std::string line;
    line.reserve(text.size() + 2);
    line += kLineEnd;
    line += text;
    printer_.write(line);
  }
  if (setting(Setting::Alternate) && impl_->alternate.isOpen()) {
    impl_->alternate.write(kLineEnd);
    impl_->alternate.write(text);
  }
  if (setting(Setting::Console)) {
    // The CR LF first, without the byte walk: column 0 of the next row.
    LineScreen screen{screen_, impl_->scrollTail, scrollPending_};
    row_ = std::clamp(row_, 0, kRows - 1) + 1;
    col_ = 0;
    if (row_ >= kRows) {
      screen.scroll(standardAttr());
      row_ = kRows - 1;
    }
    if (!text.empty()) writeConsole(*this, screen, row_, col_, text, standardAttr());
  }
  refresh(false);
}

void Console::setAlternate(const std::string& name) {
  std::string trimmed = name;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  std::size_t first = trimmed.find_first_not_of(' ');
  trimmed = first == std::string::npos ? std::string() : trimmed.substr(first);
  if (trimmed.empty()) {
    closeAlternate();
    return;
  }
  impl_->alternate.open(trimmed);
}

void Console::closeAlternate() { impl_->alternate.close(); }

bool Console::alternateOpen() const noexcept { return impl_->alternate.isOpen(); }

void Console::eject() { printer_.formFeed(); }

void Console::typeFile(const std::string& path, bool toPrinter) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw OpenError("Open error", path, errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  bool toScreen = setting(Setting::Console);
  auto emit = [&](std::string_view bytes) {
    if (toPrinter) printer_.write(bytes);
    if (toScreen) writeConsole(*this, LineScreen{screen_, impl_->scrollTail, scrollPending_}, row_, col_, bytes, standardAttr());
    refresh(false);
  };
  emit("\r\n");
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw OtherError("Read error " + path + " (" + std::to_string(errno) + ")");
    }
    if (n == 0) break;
    emit(std::string_view(buf, static_cast<std::size_t>(n)));
  }
}

}  // namespace qd
