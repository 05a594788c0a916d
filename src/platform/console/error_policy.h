// The run-time error policy of the screen: the message on row 0, then the end
// of the program or, for open and printer errors, the question of the one
// Retry loop (platform/core/retry_loop.h), "Retry? (Y/N)".
#pragma once

#include <string>

#include "platform/console/keyboard.h"
#include "platform/console/screen.h"
#include "platform/console/settings.h"

namespace qd {

class RuntimeError;

// Ends the program: thrown by the error policy (and Quit), caught in main.
struct ProgramExit {
  int code = 0;
  // The run-time error that ended the program, for main to repeat on the
  // restored terminal (the screen that showed it is gone by then); "" otherwise.
  std::string message = {};
};

// What N at "Retry? (Y/N)" does: ends the program (the run-time policy), or
// gives up the one operation that failed (a save the editor still holds, a
// print run's output), the program going on.
enum class RetryRefusal { EndsProgram, GivesUp };

class ErrorPolicy {
 public:
  ErrorPolicy(Screen& screen, Keyboard& keyboard, Settings& settings)
      : screen_(screen), keyboard_(keyboard), settings_(settings) {}

  // Printer echo and alternate output off, row 0 blanked, the message at
  // row 0. Open and printer errors then ask "Retry? (Y/N)" at row 0, column
  // 65 (type-ahead is discarded first): Y blanks row 0, switches the echo
  // back as it was and returns true; N throws ProgramExit, or with GivesUp
  // puts back row 0 and the echo as they were and returns false. A sharing
  // conflict returns false and shows nothing. Other errors draw the screen
  // and throw ProgramExit{1, message}.
  bool apply(const RuntimeError& e, RetryRefusal refusal = RetryRefusal::EndsProgram);
  // The question alone, for `message`: true for Y, false for N; either way
  // the echo is back as it was, and N puts back the cells row 0 had.
  bool askRetry(const std::string& message);

 private:
  Screen& screen_;
  Keyboard& keyboard_;
  Settings& settings_;
};

}  // namespace qd
