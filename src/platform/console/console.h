// The console: the screen buffer and the colour setting, the cursor, the
// ON/OFF settings, the keyboard (type-ahead, INKEY/LASTKEY/NEXTKEY, stuffing,
// lock states), hot keys bound to named procedures, the line output channels
// (screen, printer echo, alternate file) and the run-time error policy.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console/colors.h"
#include "platform/console/refresh_throttle.h"
#include "platform/console/screen_buffer.h"
#include "platform/console/terminal.h"
#include "platform/core/code_pages.h"
#include "platform/core/monotonic_clock.h"
#include "platform/core/text_encoding.h"

namespace qd {

class Printer;
class RuntimeError;

// Numbers as the environment text and T_STAT use them (14 repeats 13).
enum class Setting {
  Alternate = 1, Bell, Century, Confirm, Console, Cursor, Deleted, Delimiters, Escape, Exact,
  Exclusive, Fixed, Intensity, Intensity2, Printer, Scoreboard, Softseek, Unique, Wrap
};

// Ends the program: thrown by the error policy (and Quit), caught in main.
struct ProgramExit {
  int code = 0;
  // The run-time error that ended the program, for main to repeat on the
  // restored terminal (the screen that showed it is gone by then); "" otherwise.
  std::string message = {};
};

// What N at "Retry? (Y/N)" does: ends the program (the run-time policy), or
// gives up the one operation that failed (a save the editor still holds, a
// print run's output), the program going on.
enum class RetryRefusal { EndsProgram, GivesUp };

// Hot keys (SET KEY n TO proc): ordered; a new key is appended, reassigning
// keeps its place, removing closes the gap.
class HotKeys {
 public:
  void set(int key, std::string_view procName);  // "" removes
  void remove(int key);
  const std::string* find(int key) const noexcept;
  const std::vector<std::pair<int, std::string>>& entries() const noexcept { return entries_; }
 private:
  std::vector<std::pair<int, std::string>> entries_;
};

class Console {
 public:
  Console(Terminal& term, Printer& printer,
          const MonotonicClock& clock = MonotonicClock::system());
  ~Console();

  // The screen as a console shows it: rows that line output scrolled in
  // are moved into the buffer before anyone else looks at it. So a reference
  // kept from here sees line output (?, ??, TYPE) only once screen() is
  // called again: take it afresh after any line output.
  ScreenBuffer& screen() noexcept {
    settleScroll();
    return screen_;
  }
  Terminal& terminal() noexcept { return term_; }
  // The screen rows the terminal shows: 25, or 24 with one left out.
  int terminalRows() const { return term_.rows(); }
  Printer& printer() noexcept { return printer_; }

  // Colour setting; setColor returns the previous text.
  std::string color() const { return colors_.text(); }
  std::string setColor(std::string_view spec) { return colors_.set(spec); }
  std::uint8_t standardAttr() const noexcept { return colors_.attr(ColorSetting::Standard); }
  std::uint8_t enhancedAttr() const noexcept { return colors_.attr(ColorSetting::Enhanced); }
  std::uint8_t unselectedAttr() const noexcept { return colors_.attr(ColorSetting::Unselected); }
  // True on a terminal with colours, false without them, with NO_COLOR set
  // or when monochrome is forced.
  bool colorDisplay() const noexcept;
  void forceMonochrome(bool on) noexcept { mono_ = on; term_.setMonochrome(on); }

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
    settleScroll();
    row_ = row;
    col_ = col;
  }
  // The cursor; looking at it settles pending line output as screen() does.
  int row() noexcept {
    settleScroll();
    return row_;
  }
  int col() noexcept {
    settleScroll();
    return col_;
  }
  void showCursor(bool on) noexcept { cursorOn_ = on; }
  bool cursorVisible() const noexcept { return cursorOn_; }

  bool setting(Setting s) const noexcept;
  bool setting(int number) const noexcept;  // false outside 1-19
  void set(Setting s, bool on);
  bool readExit() const noexcept { return readExit_; }
  void setReadExit(bool on) noexcept { readExit_ = on; }
  // Insert mode of field and memo editing (READINSERT) is bit 7 of the lock flags.
  bool insertMode() const noexcept { return lockFlags_ & 0x80; }
  void setInsertMode(bool on) noexcept { lockFlags_ = on ? (lockFlags_ | 0x80) : (lockFlags_ & 0x7F); }
  // The keyboard flag byte: 0x80 insert, 0x40 Caps Lock, 0x20 Num, 0x10 Scroll.
  std::uint8_t lockFlags() const noexcept { return lockFlags_; }
  void setLockFlags(std::uint8_t f) noexcept { lockFlags_ = f; }
  int typeahead() const noexcept { return typeahead_; }
  void setTypeahead(int n) noexcept { typeahead_ = n; }
  // SET MESSAGE TO row (0 = none), used by menus.
  int messageRow() const noexcept { return messageRow_; }
  void setMessageRow(int r) noexcept { messageRow_ = r; }

  // INKEY(seconds): seconds < 0 returns at once (0 when no key); 0 waits for
  // a key; > 0 waits at most that long. Draws the screen before waiting.
  // Sets LASTKEY when a key is taken. Never runs hot keys.
  int inkey(double seconds = -1);
  int waitKey() { return inkey(0); }
  int lastKey() const noexcept { return lastKey_; }
  void setLastKey(int k) noexcept { lastKey_ = k; }
  int nextKey();  // peek without taking it; 0 when none
  // Whether long work should look at the keyboard now (nextKey), between
  // two of its items: when keys wait in the type-ahead, at the first look,
  // and then once the terminal's look interval has passed since the last
  // (a frame on a real terminal, so Esc still answers within a frame).
  bool keyLookDue() noexcept;
  // CLEAR TYPEAHEAD: empties the buffer (keys not yet read from the terminal stay there).
  void clearTypeahead();
  // KEYBOARD text: empties the buffer, then queues each byte (";" as 13).
  // The buffer holds at most the type-ahead size (at least one key); stuffed
  // keys are taken before the terminal's and are not changed by Caps Lock.
  void keyboard(std::string_view keys);
  void pushKey(int code);  // appends one key code to the buffer

  // Hot keys and the procedures they may name.
  HotKeys& hotKeys() noexcept { return hotKeys_; }
  void registerProcedure(std::string_view name, std::function<void()> fn);
  bool hasProcedure(std::string_view name) const;
  // Wait states call this with each key they read: runs the procedure bound
  // to the key and returns true, or returns false when none is bound.
  bool runHotKey(int key);

  // Line output (? and ??) to every channel that is on: the screen (scrolling
  // like a console, unless CONSOLE is off), the printer (PRINTER on), the
  // alternate file (ALTERNATE on with a file open).
  void qout(std::string_view text);   // CR LF, then text
  void qqout(std::string_view text);  // text only
  // qqout, the alternate file given the original characters of the text's
  // stretches in `originals` where it is UTF-8 (the other channels take the
  // CP437 text).
  void qqout(std::string_view text, std::span<const OriginalText> originals);
  // SET ALTERNATE TO name: creates the file, replacing one of that name
  // (".TXT" added to a name without an extension; blanks around the name
  // dropped); "" closes it. Throws OpenError. The file gets the bytes as
  // written (CP437, CR LF line ends, no end-of-file mark), or their UTF-8
  // form when `encoding` says so. Writes are buffered and reach the file at
  // SET ALTERNATE OFF and at closing; a write that fails (disk full, file
  // too large) throws OpenError "Write error" and keeps what it could not
  // write, for flushAlternate() to try again.
  void setAlternate(const std::string& name, TextEncoding encoding = TextEncoding::Cp437);
  void closeAlternate();
  void flushAlternate();
  // Closes the alternate file without writing what is still buffered.
  void discardAlternate() noexcept;
  bool alternateOpen() const noexcept;
  // EJECT: form feed to the printer (whether printer echo is on or not).
  // Switching printer echo off does not end the print job: the print run
  // calls printer().endJob() when its output is finished.
  void eject();
  // TYPE file [TO PRINTER]: the file's text, from a new line, to the screen
  // (unless CONSOLE is off) and to the printer. Throws OpenError.
  void typeFile(const std::string& path, bool toPrinter);

  // Draws the screen on the terminal: at most ~30 times a second unless
  // forced (the clock is looked at only every few calls, so calling this in
  // a tight loop is cheap); waits for keys force it. Line output, say, clear
  // and box call it themselves. Code that shows something before long work
  // without a key wait (a please-wait box) forces it.
  void refresh(bool force = false);
  // One frame of an animation (the exploding windows): drawn now and kept
  // on view for `hold`, unless keys are waiting: type-ahead is never read
  // here and never waits for the animation.
  void animationFrame(int holdMs);
  // The throttle's answer to refresh(false): true when a frame is due now
  // (and counted as drawn). A loop that shows progress for every item
  // formats and writes its cells only when a frame is due, then forces the
  // refresh, so the display costs a counter increment per item.
  bool frameDue() noexcept { return throttle_.due(); }

  // The run-time error policy, the question of the one Retry loop
  // (platform/core/retry_loop.h): printer echo and alternate output off, row
  // 0 blanked, the message at row 0. Open and printer errors then ask
  // "Retry? (Y/N)" at row 0, column 65 (type-ahead is discarded first): Y
  // blanks row 0, switches the echo back as it was and returns true; N
  // throws ProgramExit, or with GivesUp puts back row 0 and the echo as they
  // were and returns false. A sharing conflict returns false and shows
  // nothing. Other errors draw the screen and throw ProgramExit{1, message}.
  bool applyErrorPolicy(const RuntimeError& e, RetryRefusal refusal = RetryRefusal::EndsProgram);
  // The question alone, for `message`: true for Y, false for N; either way
  // the echo is back as it was, and N puts back the cells row 0 had.
  bool askRetry(const std::string& message);

 private:
  struct Impl;
  // Line output reaches the screen lazily (a print run passes millions of
  // lines over it): its text is kept, then written out, and the rows it
  // scrolls in are kept aside and moved into the buffer in one step, when
  // the screen or the cursor is next drawn or looked at.
  void settleScroll() noexcept {
    if (scrollPending_) applyScroll();
  }
  void applyScroll() noexcept;
  void writeScreenText(std::string_view a, std::string_view b);
  void replayScreenText() noexcept;

  std::unique_ptr<Impl> impl_;
  bool scrollPending_ = false;
  Terminal& term_;
  Printer& printer_;
  ScreenBuffer screen_;
  CodePage textCodePage_ = CodePage::cp437();
  ColorSetting colors_;
  HotKeys hotKeys_;
  int row_ = 0, col_ = 0;
  bool cursorOn_ = true;
  bool mono_ = false;
  bool readExit_ = false;
  std::uint8_t lockFlags_ = 0;
  int typeahead_ = 50;
  int messageRow_ = 0;
  int lastKey_ = 0;
  // Inline here (not in Impl): frameDue is asked once per record.
  const MonotonicClock& clock_;
  RefreshThrottle throttle_;
  // Empty until the first look, which is always due.
  std::optional<MonotonicClock::time_point> lastKeyLook_;
};

}  // namespace qd
