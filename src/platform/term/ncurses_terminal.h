// The real terminal: the 80 x 25 screen drawn with ncursesw (which knows
// every terminal's sequences and sends only what changed) in the locale's
// character set, on 24 rows with one left out; the terminal's bytes read
// here and decoded into the platform's codes; the terminal restored on every
// way out, and a terminal that has gone ending the program.
#pragma once

#include <memory>
#include <string>

#include "platform/console/terminal.h"

namespace qd {

struct NcursesOptions {
  std::string termType;  // "" = $TERM
  int inFd = 0;
  int outFd = 1;
  // Restore the terminal on SIGTERM, SIGHUP, SIGINT and crash signals. Off
  // for tests that open several terminals in one process.
  bool handleSignals = true;
};

class NcursesTerminal final : public Terminal {
 public:
  // Throws std::runtime_error when the terminal cannot be used.
  explicit NcursesTerminal(const NcursesOptions& options = {});
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  // Draws the buffer at the top-left corner; on a terminal of 24 rows one
  // row is left out (viewport.h). A terminal smaller than 80 x 24 shows a
  // one-line request to enlarge it and waits until it is resized.
  void present(const ScreenBuffer& screen, int cursorRow, int cursorCol, bool cursorVisible) override;
  // Waits up to timeoutMs (-1: forever). Resizing redraws the screen.
  std::optional<int> readKey(int timeoutMs) override;
  // The terminal can show colours (NO_COLOR and forced monochrome are the
  // console's business; they only change how cells are rendered here).
  bool hasColors() const override;
  int rows() const override;
  void setMonochrome(bool on) noexcept override;
  void beep() override;
  void hold(int ms) override;
  void setTypedCodePage(const CodePage& cp) override;

  // Ends the screen and gives the terminal back as it was; idempotent.
  void close() noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The terminal main() uses: stdin/stdout under $TERM. Throws
// std::runtime_error when they are not a usable terminal.
std::unique_ptr<Terminal> openTerminal();

}  // namespace qd
