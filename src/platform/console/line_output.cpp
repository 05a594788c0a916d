// Line output (? and ??) to every channel that is on: the screen, written like
// a console that scrolls; the printer echo; the alternate file. Also EJECT
// and TYPE.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/console/console_impl.h"
#include "platform/core/errors.h"
#include "platform/print/printer.h"

namespace qd {
namespace {

constexpr int kTabStop = 8;

// Moves the whole screen up one row and blanks the bottom row.
void scrollUp(ScreenBuffer& screen, std::uint8_t attr) {
  constexpr int kRowBytes = kCols * 2;
  std::uint8_t* b = screen.bytes();
  std::copy(b + kRowBytes, b + kScreenBytes, b);
  for (std::uint8_t* p = b + kScreenBytes - kRowBytes; p < b + kScreenBytes; p += 2) {
    p[0] = ' ';
    p[1] = attr;
  }
}

bool isConsoleControl(unsigned char c) noexcept {
  return c == '\r' || c == '\n' || c == '\b' || c == '\a' || c == '\t';
}

// Console-style writing at the cursor: CR to column 0, LF to the start of the
// next row (text files with bare LF line ends show as lines), BS back one,
// TAB to the next stop, BEL rings; other bytes are shown as their glyph. Text
// past column 79 goes on on the next row; below row 24 the screen scrolls.
// Runs of ordinary bytes go straight into the row's cells: a long print run
// passes every line over the screen.
void writeConsole(Console& con, ScreenBuffer& screen, int& row, int& col, std::string_view bytes,
                         std::uint8_t attr) {
  row = std::clamp(row, 0, kRows - 1);
  col = std::clamp(col, 0, kCols);
  auto newLine = [&] {
    col = 0;
    if (++row >= kRows) {
      scrollUp(screen, attr);
      row = kRows - 1;
    }
  };
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (!isConsoleControl(c)) {
      if (col >= kCols) newLine();
      const std::size_t limit = std::min(n, i + static_cast<std::size_t>(kCols - col));
      std::uint8_t* cell = screen.bytes() + (row * kCols + col) * 2;
      std::size_t j = i;
      for (; j < limit && !isConsoleControl(static_cast<unsigned char>(bytes[j])); ++j) {
        cell[0] = static_cast<std::uint8_t>(bytes[j]);
        cell[1] = attr;
        cell += 2;
      }
      col += static_cast<int>(j - i);
      i = j;
      continue;
    }
    switch (c) {
      case '\r': col = 0; break;
      case '\n': newLine(); break;
      case '\b': if (col > 0) --col; break;
      case '\a': con.beep(); break;
      default: {  // '\t'
        int next = (col / kTabStop + 1) * kTabStop;
        while (col < next && col < kCols) screen.set(row, col++, ' ', attr);
        break;
      }
    }
    ++i;
  }
}

}  // namespace

void Console::qqout(std::string_view text) {
  if (setting(Setting::Printer)) printer_.write(text);
  if (setting(Setting::Alternate) && impl_->alternate.isOpen()) impl_->alternate.write(text);
  if (setting(Setting::Console)) writeConsole(*this, screen_, row_, col_, text, standardAttr());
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
    writeConsole(*this, screen_, row_, col_, kLineEnd, standardAttr());
    writeConsole(*this, screen_, row_, col_, text, standardAttr());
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
    if (toScreen) writeConsole(*this, screen_, row_, col_, bytes, standardAttr());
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
