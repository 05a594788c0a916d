// The console of a run: the roles of the terminal made together (the ON/OFF
// settings, the screen, the keyboard, the line output and the error policy).
// The runtime holds one and hands out each role by itself.
#pragma once

#include "platform/console/error_policy.h"
#include "platform/console/keyboard.h"
#include "platform/console/line_output.h"
#include "platform/console/screen.h"
#include "platform/console/settings.h"
#include "platform/console/terminal.h"
#include "platform/core/monotonic_clock.h"

namespace qd {

class Printer;

struct Console {
  Console(Terminal& term, Printer& printer, const MonotonicClock& clock = MonotonicClock::system())
      : screen(term, settings, clock),
        keyboard(term, screen, clock),
        output(screen, printer, settings),
        errorPolicy(screen, keyboard, settings) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Settings settings;
  Screen screen;
  Keyboard keyboard;
  LineOutput output;
  ErrorPolicy errorPolicy;
};

}  // namespace qd
