// A small program for the toolkit's end-to-end test, run in tmux: draws the
// demo background, then 'o' opens the exploding window "mm", 'c' closes it,
// 'q' ends.
#include <cstdio>
#include <exception>

#include "platform/term/ncurses_terminal.h"
#include "toolkit_demo_screen.h"

int main() {
  try {
    auto term = qd::openTerminal();
    qd::Runtime rt(*term, "/dev/null");
    qd::inittes(rt);
    qd::demo::drawToolkitBackground(rt);
    rt.screen.showCursor(false);
    bool open = false;
    for (;;) {
      const int k = rt.keyboard.waitKey();
      if (k == 'q') return 0;
      if (k == 'o' && !open) {
        qd::demo::openDemoWindow(rt);
        open = true;
      } else if (k == 'c' && open) {
        qd::demo::closeDemoWindow(rt);
        open = false;
      }
    }
  } catch (const qd::TerminalClosed&) {
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "toolkit_demo: %s\n", e.what());
    return 2;
  }
}
