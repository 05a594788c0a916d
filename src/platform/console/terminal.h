// The backend the console draws on and reads keys from: the real terminal
// (ncursesw) or the headless one of the tests.
#pragma once

#include <optional>
#include <string>

#include "platform/console/screen_buffer.h"

namespace qd {

class CodePage;

// Thrown by a backend whose terminal has gone (hung up, closed) while it
// waits for a key: nothing can be shown or read any more. What follows is
// the program's business (it ends, saying `message` once the terminal is
// put back).
struct TerminalClosed {
  std::string message;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the buffer (the backend diffs against what it showed last).
  virtual void present(const ScreenBuffer& screen, int cursorRow, int cursorCol, bool cursorVisible) = 0;
  // The next key in the platform's key codes, waiting up to timeoutMs
  // (-1: forever, 0: poll). std::nullopt when none arrived. Typed letters
  // come as typed; the console applies Caps Lock. Throws TerminalClosed.
  virtual std::optional<int> readKey(int timeoutMs) = 0;
  virtual bool hasColors() const = 0;
  // The rows the terminal shows of the 25-row screen: 25, or 24 when one
  // row is left out (the screen adapts where it can, as the form editor does).
  virtual int rows() const { return kRows; }
  // How long after one look at the keyboard the next one between items of
  // long work (a print run's letters) is due, in milliseconds: a real
  // terminal's look is a system call, so it is made about once a frame; a
  // backend whose look costs nothing (the headless one) says 0: every time.
  virtual int keyLookIntervalMs() const noexcept { return 33; }
  // Renders attributes as grey/white/bold/reverse instead of colours.
  virtual void setMonochrome(bool) noexcept {}
  virtual void beep() {}
  // Keeps what was presented on view for up to ms milliseconds (a frame of
  // an animation), at once over when a key arrives; keys are not read.
  virtual void hold(int ms) { (void)ms; }
  // The code page typed characters are given in from now on (the data
  // table's): a character it holds comes as its byte, another as the
  // substitute of typed text. Code page 437 until told.
  virtual void setTypedCodePage(const CodePage& cp) { (void)cp; }
};

}  // namespace qd
