// Runs one operation under the run-time error policy, through the one Retry
// loop: the error is shown on row 0; open and printer errors offer
// "Retry? (Y/N)" and the operation runs again on Y; a quiet sharing conflict
// gives up; every other error ends the program (the policy throws
// ProgramExit), and so does N unless the caller may give the operation up.
#pragma once

#include "platform/core/retry_loop.h"
#include "platform/runtime/runtime.h"

namespace qd {

// The screen's answer to a failure, for underRetry and for code that takes a
// RetryQuestion.
inline RetryQuestion retryOnScreen(Runtime& rt, RetryRefusal refusal = RetryRefusal::EndsProgram) {
  return [&rt, refusal](const RuntimeError& e) { return rt.errorPolicy.apply(e, refusal); };
}

// True when the operation finally ran; false when it failed quietly or, with
// RetryRefusal::GivesUp, when the user answered N.
template <class Operation>
bool underErrorPolicy(Runtime& rt, Operation&& op, RetryRefusal refusal = RetryRefusal::EndsProgram) {
  return underRetry(op, [&](const RuntimeError& e) { return rt.errorPolicy.apply(e, refusal); });
}

}  // namespace qd
