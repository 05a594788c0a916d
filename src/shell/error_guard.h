// Runs one platform operation under the run-time error policy: the error is
// shown on row 0; open and printer errors offer "Retry? (Y/N)" and the
// operation runs again on Y; a quiet sharing conflict gives up; every other
// error (and N) ends the program (the policy throws ProgramExit).
#pragma once

#include "platform/core/errors.h"
#include "platform/runtime/runtime.h"

namespace qd {

// True when the operation finally ran, false when it failed quietly.
template <class Operation>
bool underErrorPolicy(Runtime& rt, Operation&& op) {
  for (;;) {
    try {
      op();
      return true;
    } catch (const RuntimeError& e) {
      if (!rt.console.applyErrorPolicy(e)) return false;
    }
  }
}

}  // namespace qd
