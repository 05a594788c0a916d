// Key reading of the modal screens (wait states). Every key a screen reads is
// first offered to the hot keys: a key bound to a procedure runs it inside the
// screen and the wait goes on with the next key.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qd {

class Runtime;
class Console;

// Waits for the next key the screen must handle itself. beforeOffer runs
// before each key is offered to the hot keys (READ assigns the field's
// buffer to its variable there); afterHotKey runs after a hot-key procedure
// ran (to reload and redraw what the procedure may have changed).
int waitStateKey(Runtime& rt, const std::function<void()>& beforeOffer = {},
                 const std::function<void()>& afterHotKey = {});

// WAIT: waits for any key, running hot keys meanwhile; returns it (it is
// also LASTKEY).
int waitAnyKey(Runtime& rt);

// The attribute of a highlighted item: the enhanced colour, or the standard
// one when INTENSITY is off.
unsigned char highlightAttr(const Console& con) noexcept;

// Hides the cursor for the lifetime of the guard and then puts back the
// visibility it found.
class HiddenCursor {
 public:
  explicit HiddenCursor(Console& con) noexcept;
  ~HiddenCursor();
  HiddenCursor(const HiddenCursor&) = delete;
  HiddenCursor& operator=(const HiddenCursor&) = delete;

 private:
  Console& con_;
  bool wasVisible_;
};

// The scoreboard's insert-mode indicator at row 0, column 60, shown only
// with SCOREBOARD on ("Ins" for READ, "<insert>" for the memo editor). The
// cells under it come back when the screen that showed it ends.
class InsertIndicator {
 public:
  InsertIndicator(Console& con, std::string_view onText);
  ~InsertIndicator();
  InsertIndicator(const InsertIndicator&) = delete;
  InsertIndicator& operator=(const InsertIndicator&) = delete;
  // Shows the current insert mode.
  void show();

 private:
  Console& con_;
  std::string on_;
  std::string saved_;
  bool shown_ = false;
};

}  // namespace qd
