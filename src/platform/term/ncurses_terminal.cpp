// The ncursesw backend: set-up and shutdown of the screen, drawing the cell
// buffer with colour pairs, reading and decoding keys, resizing.
#include "platform/term/ncurses_terminal.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/console/console.h"
#include "platform/term/color_pairs.h"
#include "platform/term/key_decoder.h"
#include "platform/term/terminal_restore.h"
#include "platform/term/utf8_locale.h"

#undef lines  // term.h defines these as macros
#undef columns

namespace qd {
namespace {

using term::ColorMode;

// Esc alone is told from the start of a key's sequence within this time.
constexpr int kEscDelayMs = 25;
constexpr const char* kTooSmall = "Please enlarge the terminal to at least 80 x 25.";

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
  // What is on the terminal, to send only the cells that changed.
  ScreenBuffer shown;
  bool fullRedraw = true;
  int curRow = 0, curCol = 0;
  bool curVisible = true;
  int cursorState = -1;  // last curs_set() value
  bool open = false;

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

  void defineKeys() {
    auto seqs = term::extraKeySequences();
    for (std::size_t i = 0; i < seqs.size(); ++i)
      define_key(seqs[i].bytes.c_str(), term::kExtraKeyBase + static_cast<int>(i));
  }

  std::string resetBytes() {
    std::string s = capability("sgr0") + capability("op") + capability("cnorm") + capability("rmkx");
    std::string rmcup = capability("rmcup");
    s += rmcup.empty() ? "\r\n" : rmcup;
    return s;
  }

  bool tooSmall() const { return LINES < kRows || COLS < kCols; }

  // Notices a size change while no key is being read (ncurses learns of it
  // only in getch): the terminal's size is asked for directly.
  void checkSize() {
    struct winsize ws{};
    if (ioctl(outFd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
    if (ws.ws_row != LINES || ws.ws_col != COLS) {
      resizeterm(ws.ws_row, ws.ws_col);
      fullRedraw = true;
    }
  }

  void setCursor(int state) {
    if (state != cursorState) {
      curs_set(state);
      cursorState = state;
    }
  }

  void drawCell(int r, int c, std::uint8_t ch, std::uint8_t attr, ColorMode mode) {
    wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(ch)), 0};
    term::CellLook look = term::lookOf(attr, mode);
    attr_t a = A_NORMAL;
    if (look.bold) a |= A_BOLD;
    if (look.blink) a |= A_BLINK;
    if (look.reverse) a |= A_REVERSE;
    if (look.invisible) a |= A_INVIS;
    cchar_t cell;
    setcchar(&cell, text, a, static_cast<short>(look.pair), nullptr);
    mvwadd_wch(stdscr, r, c, &cell);  // ERR at the last cell of an 80 x 25 terminal is expected
  }

  void draw(const ScreenBuffer& screen) {
    if (fullRedraw) {
      werase(stdscr);
      clearok(curscr, TRUE);
    }
    const ColorMode mode = renderMode();
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        std::uint8_t ch = screen.ch(r, c), attr = screen.attr(r, c);
        if (fullRedraw || ch != shown.ch(r, c) || attr != shown.attr(r, c)) drawCell(r, c, ch, attr, mode);
      }
    shown = screen;
    fullRedraw = false;
    if (curVisible) {
      wmove(stdscr, curRow, curCol);
      setCursor(1);
    } else {
      setCursor(0);
    }
    wnoutrefresh(stdscr);
    doupdate();
  }

  // The terminal's input has gone (hung up, closed): nothing can be read again.
  bool inputGone() const {
    pollfd p{inFd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLIN);
  }

  // A read that failed: the end of the program when the terminal is gone,
  // otherwise (a signal interrupted it) a short pause before reading again.
  void readFailed() const {
    if (inputGone()) throw ProgramExit{1, "The terminal was closed."};
    napms(10);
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
      wtimeout(stdscr, 250);
      wint_t ch = 0;
      if (wget_wch(stdscr, &ch) == ERR && inputGone()) throw ProgramExit{1, "The terminal was closed."};
      checkSize();
    }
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
  term::useUtf8Ctype();

  termios saved{};
  const bool isTty = tcgetattr(options.inFd, &saved) == 0;
  m.restore = std::make_unique<term::TerminalRestore>(options.inFd, isTty ? &saved : nullptr, options.outFd);
  if (options.handleSignals) m.restore->install();

  int inCopy = dup(options.inFd), outCopy = dup(options.outFd);
  m.in = inCopy >= 0 ? fdopen(inCopy, "r") : nullptr;
  m.out = outCopy >= 0 ? fdopen(outCopy, "w") : nullptr;
  if (!m.in || !m.out) {
    if (m.in) std::fclose(m.in); else if (inCopy >= 0) ::close(inCopy);
    if (m.out) std::fclose(m.out); else if (outCopy >= 0) ::close(outCopy);
    throw std::runtime_error("cannot open the terminal");
  }
  const char* type = options.termType.empty() ? nullptr : options.termType.c_str();
  m.screen = newterm(type, m.out, m.in);
  if (!m.screen) {
    std::fclose(m.in);
    std::fclose(m.out);
    const char* name = type ? type : std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use the terminal type \"") + (name ? name : "") + "\"");
  }
  // A terminal that cannot put the cursor where it wants (TERM=dumb) would
  // show one garbled line instead of the screen.
  if (const char* cup = tigetstr(const_cast<char*>("cup")); cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(m.screen);
    m.screen = nullptr;
    std::fclose(m.in);
    std::fclose(m.out);
    m.in = m.out = nullptr;
    const char* name = type ? type : std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use the terminal type \"") + (name ? name : "") +
                             "\": it cannot move the cursor");
  }
  m.open = true;
  set_term(m.screen);
  raw();  // Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z are keys of the program
  noecho();
  nonl();  // Enter arrives as 13
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  set_escdelay(kEscDelayMs);
  m.defineKeys();
  m.setUpColors();
  m.noColor = noColorRequested();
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
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    wtimeout(stdscr, wait);
    wint_t ch = 0;
    int rc = wget_wch(stdscr, &ch);
    if (rc == ERR) {
      if (timeoutMs >= 0) return std::nullopt;
      m.readFailed();
      continue;
    }
    std::optional<int> key;
    if (rc == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) {
        m.redrawAfterResize();
        continue;
      }
      key = term::decodeFunctionKey(static_cast<int>(ch));
    } else {
      key = term::decodeCharacter(static_cast<char32_t>(ch));
    }
    if (key) return key;
    // A key without a platform code, or a character without a CP437 byte: ignored.
  }
}

bool NcursesTerminal::hasColors() const { return impl_->colors != ColorMode::Monochrome; }

void NcursesTerminal::setMonochrome(bool on) noexcept {
  if (impl_->monochrome != on) impl_->fullRedraw = true;
  impl_->monochrome = on;
}

void NcursesTerminal::beep() {
  if (impl_->open) ::beep();
}

std::unique_ptr<Terminal> openTerminal() {
  if (!isatty(0) || !isatty(1)) throw std::runtime_error("the program needs a terminal (stdin and stdout)");
  return std::make_unique<NcursesTerminal>();
}

}  // namespace qd
