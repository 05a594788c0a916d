// The screen's terminal backend as a part of its own (quilldoc-screen.so):
// ncursesw is loaded with it, only by a run that opens the screen, never by
// a batch command.
#include "parts/screen_part.h"

#include "platform/term/ncurses_terminal.h"

extern "C" [[gnu::visibility("default")]] qd::Terminal* quilldoc_open_screen() { return qd::openTerminal().release(); }
