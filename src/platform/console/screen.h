// The screen of a run: the 80 x 25 cell buffer, the colour setting, the
// cursor, positioned output (SAY, CLEAR, boxes), the text line output passes
// over it, and the throttled drawing on the terminal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/console/colors.h"
#include "platform/console/refresh_throttle.h"
#include "platform/console/screen_buffer.h"
#include "platform/console/settings.h"
#include "platform/console/terminal.h"
#include "platform/core/code_pages.h"
#include "platform/core/monotonic_clock.h"

namespace qd {

class Screen {
 public:
  Screen(Terminal& term, const Settings& settings, const MonotonicClock& clock = MonotonicClock::system());
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // The cells as the screen shows them: rows that line output scrolled in
  // are moved into the buffer before anyone else looks at it. So a reference
  // kept from here sees line output (?, ??, TYPE) only once buffer() is
  // called again: take it afresh after any line output.
  ScreenBuffer& buffer() noexcept {
    settleLines();
    return buffer_;
  }
  Terminal& terminal() noexcept { return term_; }
  // The screen rows the terminal shows: 25, or 24 with one left out.
  int terminalRows() const { return term_.rows(); }

  // Colour setting; setColor returns the previous text.
  std::string color() const { return colors_.text(); }
  std::string setColor(std::string_view spec) { return colors_.set(spec); }
  std::uint8_t standardAttr() const noexcept { return colors_.attr(ColorSetting::Standard); }
  std::uint8_t enhancedAttr() const noexcept { return colors_.attr(ColorSetting::Enhanced); }
  std::uint8_t unselectedAttr() const noexcept { return colors_.attr(ColorSetting::Unselected); }
  // True on a terminal with colours, false without them, with NO_COLOR set
  // or when monochrome is forced.
  bool colorDisplay() const noexcept;
  void forceMonochrome(bool on) noexcept {
    mono_ = on;
    term_.setMonochrome(on);
  }

  // The code page of the run's text (the data table's, 437 until told):
  // say() draws text in it, a cell a character, and typed characters come
  // as its bytes. Glyphs of code page 437 (frames, shades, the placeholder
  // marks) are written to the screen buffer as bytes instead.
  const CodePage& textCodePage() const noexcept { return textCodePage_; }
  void setTextCodePage(const CodePage& cp);

  // Positioned output (@ r,c SAY) in the standard colour (or an attribute);
  // moves the cursor after the text.
  void say(int row, int col, std::string_view text);
  void say(int row, int col, std::string_view text, std::uint8_t attr);
  // say() of the program's own text in code page 437 glyphs (frames, the
  // placeholder marks), whatever the run's code page.
  void sayGlyphs(int row, int col, std::string_view cp437);
  // CLEAR / @ t,l CLEAR TO b,r in the standard colour; the cursor goes to (t,l).
  void clear(int top = 0, int left = 0, int bottom = kRows - 1, int right = kCols - 1);
  // @ t,l TO b,r: single-line frame, or a horizontal line when t == b.
  void box(int top, int left, int bottom, int right);
  // Sounds the terminal's bell when BELL is on.
  void beep();

  void setCursor(int row, int col) noexcept {
    settleLines();
    row_ = row;
    col_ = col;
  }
  // The cursor; looking at it settles pending line output as buffer() does.
  int row() noexcept {
    settleLines();
    return row_;
  }
  int col() noexcept {
    settleLines();
    return col_;
  }
  void showCursor(bool on) noexcept { cursorOn_ = on; }
  bool cursorVisible() const noexcept { return cursorOn_; }
  // SET MESSAGE TO row (0 = none), used by menus.
  int messageRow() const noexcept { return messageRow_; }
  void setMessageRow(int r) noexcept { messageRow_ = r; }

  // Draws the screen on the terminal: at most ~30 times a second unless
  // forced (the clock is looked at only every few calls, so calling this in
  // a tight loop is cheap); waits for keys force it. Line output, say, clear
  // and box call it themselves. Code that shows something before long work
  // without a key wait (a please-wait box) forces it.
  void refresh(bool force = false);
  // One frame of an animation (the exploding windows): drawn now and kept
  // on view for `holdMs`, unless keys are waiting (type-ahead never waits
  // for the animation).
  void animationFrame(int holdMs, bool keysWaiting);
  // The throttle's answer to refresh(false): true when a frame is due now
  // (and counted as drawn). A loop that shows progress for every item
  // formats and writes its cells only when a frame is due, then forces the
  // refresh, so the display costs a counter increment per item.
  bool frameDue() noexcept { return throttle_.due(); }

  // Line output's text for the screen, written like a console that scrolls
  // (a then b): kept as text and put on the screen lazily, when the screen
  // or the cursor is next drawn or looked at (a print run passes millions
  // of lines over it, and of each long stretch only the last rows are seen).
  void writeLines(std::string_view a, std::string_view b);

 private:
  struct Lines;
  void settleLines() noexcept {
    if (linesPending_) applyLines();
  }
  void applyLines() noexcept;
  void replayLines() noexcept;

  Terminal& term_;
  const Settings& settings_;
  ScreenBuffer buffer_;
  CodePage textCodePage_ = CodePage::cp437();
  ColorSetting colors_;
  int row_ = 0, col_ = 0;
  bool cursorOn_ = true;
  bool mono_ = false;
  int messageRow_ = 0;
  RefreshThrottle throttle_;
  bool linesPending_ = false;
  std::unique_ptr<Lines> lines_;
};

}  // namespace qd
