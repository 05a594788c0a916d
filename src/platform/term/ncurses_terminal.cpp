// The ncursesw backend: set-up and shutdown of the screen, drawing the cell
// buffer with colour pairs and the glyph table (through the 24-row viewport
// where needed), reading the input with poll/read into the key decoder,
// resizing, hang-up.
#include "platform/term/ncurses_terminal.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <stdexcept>

#include "platform/console/console.h"
#include "platform/files/file_descriptor.h"
#include "platform/term/color_pairs.h"
#include "platform/term/escape_delay.h"
#include "platform/term/glyphs.h"
#include "platform/term/key_decoder.h"
#include "platform/term/terminal_locale.h"
#include "platform/term/terminal_restore.h"
#include "platform/term/viewport.h"

#undef lines  // term.h defines these as macros
#undef columns

namespace qd {
namespace {

using term::ColorMode;

// A wait for a key looks at the terminal's size at least this often.
constexpr int kMaxWaitSliceMs = 500;
constexpr const char* kTooSmall = "Please enlarge the terminal to at least 80 x 24.";
constexpr const char* kClosed = "The terminal was closed.";
// Below this the screen cannot be shown; with one row less than the
// screen's 25 one row is left out (viewport.h).
constexpr int kMinRows = kRows - 1;

// A terminfo string capability, or "" when the terminal has none.
std::string capability(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}

bool noColorRequested() {
  const char* v = std::getenv("NO_COLOR");
  return v && *v;
}

}  // namespace

struct NcursesTerminal::Impl {
  FILE* in = nullptr;
  FILE* out = nullptr;
  SCREEN* screen = nullptr;
  int inFd = 0, outFd = 1;
  std::unique_ptr<term::TerminalRestore> restore;
  ColorMode colors = ColorMode::Monochrome;  // what the terminal can do
  bool monochrome = false;                   // forced by the program
  bool noColor = false;                      // NO_COLOR in the environment
  bool hasDim = false;                       // the terminal has a dim attribute
  std::array<term::Glyph, 256> glyphs{};
  TerminalCharset charset;  // for the characters beyond code page 437     // how each CP437 byte is drawn here
  // What is on the terminal, to send only the cells that changed.
  ScreenBuffer shown;       // the last screen presented
  ScreenBuffer onTerminal;  // what each terminal row shows
  int hidden = -1;          // the screen row a 24-row terminal leaves out
  bool fullRedraw = true;
  int curRow = 0, curCol = 0;
  bool curVisible = true;
  int cursorState = -1;  // last curs_set() value
  bool open = false;
  term::KeyDecoder decoder;
  std::optional<CodePage> typed;  // the decoder's typed code page
  // Esc alone is told from the start of a key's sequence within this time.
  int escDelayMs = term::kDefaultEscapeDelayMs;
  std::deque<int> keys;  // decoded, not yet read
  std::chrono::steady_clock::time_point lastInput{};

  ColorMode renderMode() const { return monochrome || noColor ? ColorMode::Monochrome : colors; }

  void setUpColors() {
    if (!has_colors() || start_color() == ERR) return;
    if (COLORS >= 16 && COLOR_PAIRS > 128) {
      colors = ColorMode::Sixteen;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
      colors = ColorMode::Eight;
    } else {
      return;
    }
    // Pair 0 is the terminal's own default colours, whatever they are: told
    // so, ncurses sends every other pair's colours explicitly instead of
    // assuming the default is white on black and leaving white out. With 8
    // colours pair 0 (which cannot be changed) stands for light grey on
    // black, and the other 63 combinations fill pairs 1-63.
    assume_default_colors(-1, -1);
    for (int p = 1; p <= term::pairCount(colors); ++p) {
      term::PairColors c = term::pairColors(p, colors);
      init_pair(static_cast<short>(p), static_cast<short>(c.fg), static_cast<short>(c.bg));
    }
  }

  // Bytes for the terminal outside ncurses' drawing (which has flushed its own by then).
  void send(const std::string& bytes) const noexcept {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(outFd, bytes.data() + done, bytes.size() - done);
      if (n <= 0 && errno != EINTR) return;
      if (n > 0) done += static_cast<std::size_t>(n);
    }
  }

  // The terminal's own key sequences (terminfo) for the decoder.
  static std::vector<term::KeySequence> terminfoKeys() {
    std::vector<term::KeySequence> out;
    for (const std::string& name : term::terminfoKeyCapabilities()) {
      std::string seq = capability(name.c_str());
      if (seq.size() > 1 && seq[0] == '\x1b') out.push_back({seq, term::terminfoCapabilityKey(name)});
    }
    return out;
  }

  std::string resetBytes() {
    std::string s = capability("sgr0") + capability("op") + capability("cnorm") + capability("rmkx");
    std::string rmcup = capability("rmcup");
    s += rmcup.empty() ? "\r\n" : rmcup;
    return s;
  }

  bool tooSmall() const { return LINES < kMinRows || COLS < kCols; }

  // Notices a size change while no key is being read (ncurses learns of it
  // only in getch): the terminal's size is asked for directly.
  // True when the size changed.
  bool checkSize() {
    struct winsize ws {};
    if (ioctl(outFd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    if (ws.ws_row == LINES && ws.ws_col == COLS) return false;
    resizeterm(ws.ws_row, ws.ws_col);
    fullRedraw = true;
    return true;
  }

  void setCursor(int state) {
    if (state != cursorState) {
      curs_set(state);
      cursorState = state;
    }
  }

  // `cp`: the cell's character when it is one code page 437 lacks, else 0.
  void drawCell(int r, int c, std::uint8_t ch, char32_t cp, std::uint8_t attr, ColorMode mode) {
    term::CellLook look = term::lookOf(attr, mode);
    const term::Glyph g = look.blank ? term::Glyph{} : cp ? term::glyphOf(cp, charset) : glyphs[ch];
    wchar_t text[2] = {static_cast<wchar_t>(g.ch), 0};
    attr_t a = g.altCharset ? A_ALTCHARSET : A_NORMAL;
    if (look.bold) a |= A_BOLD;
    if (look.dim && hasDim) a |= A_DIM;
    if (look.blink) a |= A_BLINK;
    if (look.reverse) a |= A_REVERSE;
    if (look.invisible) a |= A_INVIS;
    cchar_t cell;
    setcchar(&cell, text, a, static_cast<short>(look.pair), nullptr);
    mvwadd_wch(stdscr, r, c, &cell);  // ERR at the last cell of an 80 x 25 terminal is expected
  }

  void draw(const ScreenBuffer& cells) {
    if (fullRedraw) {
      werase(stdscr);
      clearok(curscr, TRUE);
    }
    const ColorMode mode = renderMode();
    const int rows = std::min(LINES, kRows);
    hidden = term::hiddenRow(cells, rows, curRow, hidden);
    for (int t = 0; t < rows; ++t) {
      const int r = term::screenRowAt(t, hidden);
      for (int c = 0; c < kCols; ++c) {
        std::uint8_t ch = cells.ch(r, c), attr = cells.attr(r, c);
        const char32_t cp = cells.codePoint(r, c);
        if (fullRedraw || ch != onTerminal.ch(t, c) || attr != onTerminal.attr(t, c) ||
            cp != onTerminal.codePoint(t, c)) {
          drawCell(t, c, ch, cp == cp437ToUnicode(ch) ? 0 : cp, attr, mode);
          onTerminal.set(t, c, ch, attr);
          if (cp != cp437ToUnicode(ch)) onTerminal.setCodePoint(t, c, cp, attr);
        }
      }
    }
    shown = cells;
    fullRedraw = false;
    if (curVisible) {
      wmove(stdscr, term::terminalRowOf(curRow, hidden), curCol);
      setCursor(1);
    } else {
      setCursor(0);
    }
    wnoutrefresh(stdscr);
    doupdate();
  }

  // Reads what the terminal sent within waitMs (-1: until something comes)
  // into the decoder. False when nothing came. A terminal that has gone
  // (hung up, closed: poll reports POLLHUP or POLLERR, a read gives 0 or
  // EIO) throws TerminalClosed; a signal (a resize) ends the wait early.
  bool readInput(int waitMs) {
    pollfd p{inFd, POLLIN, 0};
    const int rc = poll(&p, 1, waitMs);
    if (rc < 0) {
      if (errno != EINTR && errno != EAGAIN) throw TerminalClosed{kClosed};
      return false;  // a signal: the caller looks at the size
    }
    if (rc == 0) return false;
    if (p.revents & POLLNVAL) throw TerminalClosed{kClosed};
    if (!(p.revents & POLLIN)) throw TerminalClosed{kClosed};  // POLLHUP/POLLERR alone
    char buf[512];
    const ssize_t n = ::read(inFd, buf, sizeof buf);
    if (n > 0) {
      decoder.feed(std::string_view(buf, static_cast<std::size_t>(n)), keys);
      lastInput = std::chrono::steady_clock::now();
      return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    throw TerminalClosed{kClosed};  // end of input, EIO
  }

  // The next key, waiting up to timeoutMs (-1: forever). A sequence or
  // character that has begun is given the escape delay to complete.
  std::optional<int> nextKey(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const auto start = Clock::now();
    for (bool first = true;; first = false) {
      if (!keys.empty()) {
        int k = keys.front();
        keys.pop_front();
        return k;
      }
      const auto now = Clock::now();
      const long long since = duration_cast<milliseconds>(now - lastInput).count();
      if (decoder.pending() && since >= escDelayMs) {
        decoder.delayOver(keys);
        continue;
      }
      long long wait = kMaxWaitSliceMs;  // the size is looked at between slices
      if (timeoutMs >= 0) {
        const long long left = timeoutMs - duration_cast<milliseconds>(now - start).count();
        if (!first && left <= 0) return std::nullopt;
        wait = std::clamp<long long>(left, 0, kMaxWaitSliceMs);
      }
      if (decoder.pending()) wait = std::min<long long>(wait, escDelayMs - since);
      readInput(static_cast<int>(wait));
      if (checkSize()) redrawAfterResize();
    }
  }

  // Shows the request to enlarge the terminal until it is large enough;
  // keys typed meanwhile are dropped (nothing of the screen could be seen).
  void waitForSize() {
    while (tooSmall()) {
      werase(stdscr);
      mvwaddnstr(stdscr, 0, 0, kTooSmall, COLS);
      setCursor(0);
      wnoutrefresh(stdscr);
      doupdate();
      readInput(250);
      keys.clear();
      checkSize();
    }
    decoder.delayOver(keys);
    keys.clear();
    fullRedraw = true;
  }

  void redrawAfterResize() {
    fullRedraw = true;
    if (tooSmall()) waitForSize();
    draw(shown);
  }

  void close() noexcept {
    if (!open) return;
    open = false;
    if (restore) restore->disarm();
    set_term(screen);
    send(capability("rmkx"));
    endwin();
    delscreen(screen);
    screen = nullptr;
    if (in) std::fclose(in);
    if (out) std::fclose(out);
    in = out = nullptr;
    restore.reset();  // puts back the signal handlers that were there before
  }
};

NcursesTerminal::NcursesTerminal(const NcursesOptions& options) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.inFd = options.inFd;
  m.outFd = options.outFd;
  const TerminalCharset charset = term::useTerminalCtype();
  m.glyphs = term::glyphTable(charset);
  m.charset = charset;

  termios saved{};
  const bool isTty = tcgetattr(options.inFd, &saved) == 0;
  m.restore = std::make_unique<term::TerminalRestore>(options.inFd, isTty ? &saved : nullptr, options.outFd);
  if (options.handleSignals) m.restore->install();

  // The streams and the ncurses screen are owned here until the terminal
  // is usable: a failure on the way gives back whatever was made.
  struct StreamCloser {
    void operator()(FILE* f) const noexcept { std::fclose(f); }
  };
  struct ScreenEnder {
    void operator()(SCREEN* s) const noexcept {
      endwin();
      delscreen(s);
    }
  };
  auto stream = [](int fd, const char* mode) {
    FileDescriptor copy(dup(fd));
    std::unique_ptr<FILE, StreamCloser> f(copy.isOpen() ? fdopen(copy.get(), mode) : nullptr);
    if (f) copy.release();  // the stream closes it now
    return f;
  };
  auto in = stream(options.inFd, "r");
  auto out = stream(options.outFd, "w");
  if (!in || !out) throw std::runtime_error("cannot open the terminal");
  const char* type = options.termType.empty() ? nullptr : options.termType.c_str();
  const char* name = type ? type : std::getenv("TERM");
  const std::string refusal = std::string("cannot use the terminal type \"") + (name ? name : "") + "\"";
  std::unique_ptr<SCREEN, ScreenEnder> screen(newterm(type, out.get(), in.get()));
  if (!screen) throw std::runtime_error(refusal);
  // A terminal that cannot put the cursor where it wants (TERM=dumb) would
  // show one garbled line instead of the screen.
  if (const char* cup = tigetstr(const_cast<char*>("cup")); cup == nullptr || cup == reinterpret_cast<char*>(-1))
    throw std::runtime_error(refusal + ": it cannot move the cursor");
  m.in = in.release();
  m.out = out.release();
  m.screen = screen.release();
  m.open = true;
  set_term(m.screen);
  raw();  // Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z are keys of the program
  noecho();
  nonl();  // Enter arrives as 13
  // Keys are read and decoded here, not by ncurses (which would hand on
  // a sequence it does not know as Esc and loose letters); the keypad is
  // put into application mode all the same, as the decoder reads both.
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  typeahead(-1);  // draw every frame even while keys are waiting
  m.send(capability("smkx"));
  m.escDelayMs = term::escapeDelayMs(std::getenv("ESCDELAY"));
  m.decoder = term::KeyDecoder(Impl::terminfoKeys(), term::InputCharset{charset.utf8, charset.toUnicode});
  m.setUpColors();
  m.noColor = noColorRequested();
  m.hasDim = !capability("dim").empty();
  m.restore->arm(m.resetBytes());
}

NcursesTerminal::~NcursesTerminal() { close(); }

void NcursesTerminal::close() noexcept { impl_->close(); }

void NcursesTerminal::present(const ScreenBuffer& screen, int cursorRow, int cursorCol, bool cursorVisible) {
  Impl& m = *impl_;
  if (!m.open) return;
  m.curRow = cursorRow;
  m.curCol = cursorCol;
  m.curVisible = cursorVisible;
  m.checkSize();
  if (m.tooSmall()) m.waitForSize();
  m.draw(screen);
}

std::optional<int> NcursesTerminal::readKey(int timeoutMs) {
  Impl& m = *impl_;
  if (!m.open) return std::nullopt;
  return m.nextKey(timeoutMs);
}

int NcursesTerminal::rows() const { return impl_->open ? std::clamp(LINES, kMinRows, kRows) : kRows; }

bool NcursesTerminal::hasColors() const { return impl_->colors != ColorMode::Monochrome; }

void NcursesTerminal::setMonochrome(bool on) noexcept {
  if (impl_->monochrome != on) impl_->fullRedraw = true;
  impl_->monochrome = on;
}

void NcursesTerminal::hold(int ms) {
  Impl& m = *impl_;
  if (!m.open || !m.keys.empty() || m.decoder.pending()) return;
  pollfd p{m.inFd, POLLIN, 0};
  poll(&p, 1, ms);  // input, or the terminal gone, ends the frame early; nothing is read
}

void NcursesTerminal::setTypedCodePage(const CodePage& cp) {
  impl_->typed = cp;
  impl_->decoder.setTypedCodePage(&*impl_->typed);
}

void NcursesTerminal::beep() {
  if (impl_->open) ::beep();
}

std::unique_ptr<Terminal> openTerminal() {
  if (!isatty(0) || !isatty(1)) throw std::runtime_error("the program needs a terminal (stdin and stdout)");
  return std::make_unique<NcursesTerminal>();
}

}  // namespace qd
