// The keyboard of a run: the type-ahead buffer (INKEY, LASTKEY, NEXTKEY,
// KEYBOARD), the lock states (insert, Caps Lock), hot keys bound to named
// procedures, and the key look of long work.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console/screen.h"
#include "platform/console/terminal.h"
#include "platform/core/monotonic_clock.h"

namespace qd {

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

class Keyboard {
 public:
  // The screen is drawn before every wait for a key.
  Keyboard(Terminal& term, Screen& screen, const MonotonicClock& clock = MonotonicClock::system());
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // INKEY(seconds): seconds < 0 returns at once (0 when no key); 0 waits for
  // a key; > 0 waits at most that long. Draws the screen before waiting.
  // Sets LASTKEY when a key is taken. Never runs hot keys.
  int inkey(double seconds = -1);
  int waitKey() { return inkey(0); }
  int lastKey() const noexcept { return lastKey_; }
  void setLastKey(int k) noexcept { lastKey_ = k; }
  int nextKey();  // peek without taking it; 0 when none
  // True while keys wait in the program's own type-ahead buffer.
  bool keysWaiting() const noexcept { return !typeahead_.empty(); }
  // Whether long work should look at the keyboard now (nextKey), between
  // two of its items: when keys wait in the type-ahead, at the first look,
  // and then once the terminal's look interval has passed since the last
  // (a frame on a real terminal, so Esc still answers within a frame).
  bool keyLookDue() noexcept;
  // CLEAR TYPEAHEAD: empties the buffer (keys not yet read from the terminal stay there).
  void clearTypeahead() { typeahead_.clear(); }
  // KEYBOARD text: empties the buffer, then queues each byte (";" as 13).
  // The buffer holds at most the type-ahead size (at least one key); stuffed
  // keys are taken before the terminal's and are not changed by Caps Lock.
  void stuff(std::string_view keys);
  void pushKey(int code);  // appends one key code to the buffer
  int typeahead() const noexcept { return typeaheadSize_; }
  void setTypeahead(int n) noexcept { typeaheadSize_ = n; }

  // Insert mode of field and memo editing (READINSERT) is bit 7 of the lock flags.
  bool insertMode() const noexcept { return lockFlags_ & 0x80; }
  void setInsertMode(bool on) noexcept { lockFlags_ = on ? (lockFlags_ | 0x80) : (lockFlags_ & 0x7F); }
  // The keyboard flag byte: 0x80 insert, 0x40 Caps Lock, 0x20 Num, 0x10 Scroll.
  std::uint8_t lockFlags() const noexcept { return lockFlags_; }
  void setLockFlags(std::uint8_t f) noexcept { lockFlags_ = f; }

  // Hot keys and the procedures they may name.
  HotKeys& hotKeys() noexcept { return hotKeys_; }
  void registerProcedure(std::string_view name, std::function<void()> fn);
  bool hasProcedure(std::string_view name) const;
  // Wait states call this with each key they read: runs the procedure bound
  // to the key and returns true, or returns false when none is bound.
  bool runHotKey(int key);

 private:
  Terminal& term_;
  Screen& screen_;
  const MonotonicClock& clock_;
  std::deque<int> typeahead_;
  int typeaheadSize_ = 50;
  int lastKey_ = 0;
  std::uint8_t lockFlags_ = 0;
  HotKeys hotKeys_;
  // Hot-key procedures by upper-case name (10 significant characters).
  std::map<std::string, std::function<void()>, std::less<>> procedures_;
  // Keys whose procedure is running, so that a key does not re-enter itself.
  std::vector<int> runningHotKeys_;
  // Empty until the first look, which is always due.
  std::optional<MonotonicClock::time_point> lastKeyLook_;
};

}  // namespace qd
