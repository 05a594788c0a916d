// Puts the terminal back the way the program found it on every way out that
// skips the normal shutdown: SIGTERM, SIGHUP, SIGINT, a crash signal, exit()
// without unwinding. The bytes to send and the terminal modes are prepared
// while the terminal is opened, so the signal handler only has to call
// tcsetattr() and write(), which are safe there.
#pragma once

#include <termios.h>

#include <string>

namespace qd::term {

class TerminalRestore {
 public:
  // modesFd: the terminal's input, saved: its modes before the screen was
  // set up (nullptr when it is not a terminal); outFd: where the screen goes.
  TerminalRestore(int modesFd, const termios* saved, int outFd);
  ~TerminalRestore();  // uninstalls the handlers
  TerminalRestore(const TerminalRestore&) = delete;
  TerminalRestore& operator=(const TerminalRestore&) = delete;

  // Installs the handlers, before ncurses starts (it then leaves SIGINT and
  // SIGTERM to us instead of catching them to exit with status 1). The
  // signals' previous handlers run after the restore (a crash reporter keeps
  // working); a signal that was ignored (SIGHUP under nohup) stays ignored.
  void install();
  // Arms the handlers once the screen is set up, with the bytes that undo it
  // (leave the alternate screen, show the cursor, plain attributes, keypad off).
  void arm(std::string resetBytes);
  // After a normal shutdown the handlers have nothing left to do.
  void disarm() noexcept;

  // What the handlers run: modes back, reset bytes out. Safe in a signal handler.
  void restoreNow() const noexcept;

 private:
  int modesFd_;
  bool haveModes_;
  int outFd_;
  termios modes_{};
  std::string resetBytes_;
  bool installed_ = false;
};

}  // namespace qd::term
