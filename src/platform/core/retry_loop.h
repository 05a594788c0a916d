// The one Retry loop of the program: an operation is run again for as long as
// the question asked after each of its failures says so. Who asks, and what
// a refusal means, belongs to the caller: the screen asks "Retry? (Y/N)"
// (ErrorPolicy::apply, wrapped by shell/error_guard.h); a caller
// without a screen passes an answer of its own.
#pragma once

#include <functional>

#include "platform/core/errors.h"

namespace qd {

// Asked after a failure: true runs the operation again, false gives it up.
// It may also throw (the screen's policy ends the program that way).
using RetryQuestion = std::function<bool(const RuntimeError&)>;

// True when the operation ran to its end, false when the question gave it up.
template <class Operation, class Question>
bool underRetry(Operation&& op, Question&& again) {
  for (;;) {
    try {
      op();
      return true;
    } catch (const RuntimeError& e) {
      if (!again(e)) return false;
    }
  }
}

}  // namespace qd
