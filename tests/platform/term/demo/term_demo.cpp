// A small program for the terminal end-to-end tests, run in tmux:
//   term_demo screen        draws the demo screen, 'q' ends it
//   term_demo keys          shows every key read as "KEY <n> = <code>."
//   term_demo exit          like keys; 'e' ends normally, 'x' ends through
//                           ProgramExit (code 3), 'c' crashes
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "demo_screen.h"
#include "platform/console/console.h"
#include "platform/print/printer.h"
#include "platform/term/ncurses_terminal.h"

namespace {

int showKeys(qd::Console& con, bool exits) {
  con.screen.clear();
  con.screen.say(0, 0, "READY");
  for (long n = 1;; ++n) {
    int k = con.keyboard.waitKey();
    char line[64];
    std::snprintf(line, sizeof line, "KEY %ld = %d.", n, k);
    con.screen.clear(1, 0, 1, 79);
    con.screen.say(1, 0, line);
    if (!exits) continue;
    if (k == 'e') return 0;
    if (k == 'x') throw qd::ProgramExit{3, "ended by request"};
    if (k == 'c') raise(SIGSEGV);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "screen";
  try {
    auto term = qd::openTerminal();
    qd::Printer printer("/dev/null");
    qd::Console con(*term, printer);
    int rc = 0;
    try {
      if (mode == "screen") {
        qd::demo::drawDemoScreen(con);
        while (con.keyboard.waitKey() != 'q') {
        }
      } else {
        rc = showKeys(con, mode == "exit");
      }
    } catch (const qd::ProgramExit& e) {
      rc = e.code;
    } catch (const qd::TerminalClosed&) {
      rc = 1;
    }
    return rc;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "term_demo: %s\n", e.what());
    return 2;
  }
}
