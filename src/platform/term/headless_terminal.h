// Headless backend for tests: keys come from a script, and what the console
// presents is kept as a copy of the cell buffer to read back.
#pragma once

#include <deque>
#include <initializer_list>
#include <string_view>

#include "platform/console/terminal.h"
#include "platform/value/text.h"

namespace qd {

class HeadlessTerminal : public Terminal {
 public:
  // Thrown when a wait for a key finds the script used up, so a test that
  // forgot a key fails instead of hanging.
  struct ScriptExhausted {};

  void feed(std::initializer_list<int> keys) { keys_.insert(keys_.end(), keys); }
  void feed(int key) { keys_.push_back(key); }
  // Each byte of a CP437 text as one key.
  void feedText(std::string_view text) {
    for (const unsigned char c : textBytes(text)) keys_.push_back(c);
  }
  std::size_t pending() const noexcept { return keys_.size(); }
  void setColors(bool on) noexcept { colors_ = on; }
  void setRows(int rows) noexcept { rows_ = rows; }
  int rows() const override { return rows_; }
  // Looking at the scripted keys costs nothing: every look is due.
  int keyLookIntervalMs() const noexcept override { return 0; }

  void present(const ScreenBuffer& screen, int cursorRow, int cursorCol, bool cursorVisible) override {
    shown_ = screen;
    curRow_ = cursorRow;
    curCol_ = cursorCol;
    curOn_ = cursorVisible;
    ++presents_;
  }
  std::optional<int> readKey(int timeoutMs) override {
    if (keys_.empty()) {
      if (timeoutMs < 0) throw ScriptExhausted{};
      return std::nullopt;
    }
    int k = keys_.front();
    keys_.pop_front();
    atKey_ = shown_;
    curOnAtKey_ = curOn_;
    return k;
  }
  bool hasColors() const override { return colors_; }
  void hold(int ms) override { heldMs_ += ms; }
  long heldMs() const noexcept { return heldMs_; }

  const ScreenBuffer& shown() const noexcept { return shown_; }
  // What was shown when the last key was read: a dialog as the user saw it,
  // whatever its closing animation presented afterwards.
  const ScreenBuffer& shownAtKey() const noexcept { return atKey_; }
  bool cursorVisibleAtKey() const noexcept { return curOnAtKey_; }
  int cursorRow() const noexcept { return curRow_; }
  int cursorCol() const noexcept { return curCol_; }
  bool cursorVisible() const noexcept { return curOn_; }
  long presents() const noexcept { return presents_; }

 private:
  std::deque<int> keys_;
  ScreenBuffer shown_;
  ScreenBuffer atKey_;
  int curRow_ = 0, curCol_ = 0;
  bool curOn_ = true;
  bool curOnAtKey_ = true;
  bool colors_ = true;
  int rows_ = kRows;
  long presents_ = 0;
  long heldMs_ = 0;
};

}  // namespace qd
