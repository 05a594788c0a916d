// The console: positioned output, boxes, the cursor, the ON/OFF settings, the
// keyboard buffer (INKEY, LASTKEY, NEXTKEY, stuffing, Caps Lock) and the
// throttled drawing of the screen on the terminal.
#include "platform/console/console.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/console/console_impl.h"
#include "platform/print/printer.h"
#include "platform/value/text.h"

namespace qd {
namespace {

// Output calls change cells in the screen buffer, move the cursor and ask for an unforced refresh,
// which the throttle may skip; a forced refresh, as before a waiting inkey(), brings the terminal
// up to date. Keys are taken from the type-ahead queue first and from the terminal only when it is
// empty. Caps Lock is applied once, as a key is read from the terminal, so stuffed keys keep their
// case.
constexpr std::uint8_t kCapsLockBit = 0x40;

// While Caps Lock is on, letters typed at the terminal arrive in the other case.
int applyCapsLock(int key, std::uint8_t flags) noexcept {
  if (!(flags & kCapsLockBit)) return key;
  if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
  if (key >= 'A' && key <= 'Z') return key - 'A' + 'a';
  return key;
}

}  // namespace

// Settings not listed here start off, since the array is zero-initialised.
Console::Console(Terminal& term, Printer& printer, const MonotonicClock& clock)
    : impl_(std::make_unique<Impl>()), term_(term), printer_(printer), clock_(clock), throttle_(clock) {
  // The runtime's defaults.
  for (Setting s : {Setting::Bell, Setting::Console, Setting::Cursor, Setting::Escape, Setting::Exclusive,
                    Setting::Intensity, Setting::Scoreboard})
    impl_->settings[settingIndex(static_cast<int>(s))] = true;
}

Console::~Console() = default;

bool Console::colorDisplay() const noexcept {
  if (mono_ || !term_.hasColors()) return false;
  // NO_COLOR counts only when it is set and not empty.
  const char* noColor = std::getenv("NO_COLOR");
  return !(noColor && *noColor);
}

void Console::say(int row, int col, std::string_view text) { say(row, col, text, standardAttr()); }

void Console::sayGlyphs(int row, int col, std::string_view cp437) {
  screen().write(row, col, cp437, standardAttr());
  row_ = row;
  // The sum is made in long and capped at kCols, one past the last cell: 10 characters at column
  // 75 leave col_ at 80, and refresh() clamps that for drawing.
  col_ = static_cast<int>(std::min<long>(static_cast<long>(col) + static_cast<long>(cp437.size()), kCols));
  refresh(false);
}

void Console::setTextCodePage(const CodePage& cp) {
  textCodePage_ = cp;
  term_.setTypedCodePage(cp);
}

void Console::say(int row, int col, std::string_view text, std::uint8_t attr) {
  // The cursor advances by the cell count writeText() returns, not by the byte length of the text.
  const int cells = screen().writeText(row, col, text, attr, textCodePage_);
  row_ = row;
  col_ = static_cast<int>(std::min<long>(static_cast<long>(col) + cells, kCols));
  refresh(false);
}

void Console::clear(int top, int left, int bottom, int right) {
  screen().clear(top, left, bottom, right, standardAttr());
  row_ = std::clamp(top, 0, kRows - 1);
  col_ = std::clamp(left, 0, kCols - 1);
  refresh(false);
}

void Console::box(int top, int left, int bottom, int right) {
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  const std::uint8_t a = standardAttr();
  constexpr std::uint8_t kH = 0xC4, kV = 0xB3;
  // A box one row high or one column wide is drawn as a plain line, because corners would
  // overwrite each other; a single cell gets the horizontal stroke.
  if (top == bottom) {
    for (int c = left; c <= right; ++c) screen().set(top, c, kH, a);
  } else if (left == right) {
    for (int r = top; r <= bottom; ++r) screen().set(r, left, kV, a);
  } else {
    for (int c = left + 1; c < right; ++c) {
      screen().set(top, c, kH, a);
      screen().set(bottom, c, kH, a);
    }
    for (int r = top + 1; r < bottom; ++r) {
      screen().set(r, left, kV, a);
      screen().set(r, right, kV, a);
    }
    screen().set(top, left, 0xDA, a);
    screen().set(top, right, 0xBF, a);
    screen().set(bottom, left, 0xC0, a);
    screen().set(bottom, right, 0xD9, a);
  }
  refresh(false);
}

void Console::beep() {
  if (setting(Setting::Bell)) term_.beep();
}

bool Console::setting(Setting s) const noexcept { return setting(static_cast<int>(s)); }

bool Console::setting(int number) const noexcept {
  // Numbers outside 1-19 read as off instead of indexing past the array.
  if (number < 1 || number > 19) return false;
  return impl_->settings[settingIndex(number)];
}

void Console::set(Setting s, bool on) {
  int n = static_cast<int>(s);
  bool& slot = impl_->settings[settingIndex(n)];
  // Leaving alternate output puts what is buffered on disk, so the file can
  // be read back while it is still open.
  if (s == Setting::Alternate && slot && !on) impl_->alternate.flush();
  // Assigned last, so that when the flush throws, Alternate still reads as on.
  slot = on;
}

// ---- keyboard ----

int Console::inkey(double seconds) {
  auto& q = impl_->typeahead;
  // A queued key is returned at once, whatever `seconds` says and without a refresh.
  if (!q.empty()) {
    lastKey_ = q.front();
    q.pop_front();
    return lastKey_;
  }
  std::optional<int> key;
  // NaN is caught here because it would pass through the comparisons below and reach the cast to
  // int, which is undefined for it.
  if (seconds < 0 || std::isnan(seconds)) {
    refresh(false);
    key = term_.readKey(0);
  } else {
    refresh(true);
    if (seconds == 0) {
      while (!key) key = term_.readKey(-1);
    } else {
      // Capped at the largest int, and rounded up below so that a tiny wait such as 0.0001 s
      // becomes 1 ms rather than 0.
      double ms = std::min(seconds * 1000.0, 2147483647.0);
      key = term_.readKey(static_cast<int>(std::ceil(ms)));
    }
  }
  // A timeout leaves lastKey_ at the previous key.
  if (!key) return 0;
  lastKey_ = applyCapsLock(*key, lockFlags_);
  return lastKey_;
}

int Console::nextKey() {
  auto& q = impl_->typeahead;
  if (q.empty()) {
    // The key is queued with its case already settled, so the next inkey() returns this same key
    // and doesn't swap it again.
    if (auto key = term_.readKey(0)) q.push_back(applyCapsLock(*key, lockFlags_));
  }
  return q.empty() ? 0 : q.front();
}

bool Console::keyLookDue() noexcept {
  if (!impl_->typeahead.empty()) return true;
  const auto now = clock_.now();
  // The first look is due at once; with an interval of 50 ms, a look 30 ms after the last one is
  // refused and doesn't move the mark.
  if (lastKeyLook_ && now - *lastKeyLook_ < std::chrono::milliseconds(term_.keyLookIntervalMs()))
    return false;
  lastKeyLook_ = now;
  return true;
}

void Console::clearTypeahead() { impl_->typeahead.clear(); }

void Console::keyboard(std::string_view keys) {
  impl_->typeahead.clear();
  // A semicolon stands for Enter: "AB;" queues 65, 66, 13.
  for (const unsigned char c : textBytes(keys)) pushKey(c == ';' ? 13 : c);
}

void Console::pushKey(int code) {
  // The buffer holds at most the type-ahead size (one key at the least).
  auto capacity = static_cast<std::size_t>(std::max(typeahead_, 1));
  // Keys beyond the capacity are dropped, and the earlier ones stay.
  if (impl_->typeahead.size() < capacity) impl_->typeahead.push_back(code);
}

// ---- drawing ----

void Console::animationFrame(int holdMs) {
  refresh(true);
  // A key already queued skips the hold, so it needn't wait for the animation.
  if (impl_->typeahead.empty()) term_.hold(holdMs);
}

void Console::refresh(bool force) {
  if (!force && !throttle_.due()) return;
  // Forced draws restart the interval too, so an unforced one doesn't follow right behind.
  throttle_.drawn();
  const ScreenBuffer& shown = screen();  // first: it settles the cursor too
  term_.present(shown, std::clamp(row_, 0, kRows - 1), std::clamp(col_, 0, kCols - 1),
                cursorOn_ && setting(Setting::Cursor));
}

}  // namespace qd
