// Ctrl-C (SIGINT), SIGTERM and SIGHUP held back while a batch run writes its
// output, so that the run can stop between two letters and clean up (the
// temporary file removed, the print job cancelled) before the signal ends
// the program as it would have. No handler, no global state: the signals
// stay pending while blocked, the run asks for them, and they are delivered
// when the object goes (after everything made after it is gone).
#pragma once

#include <signal.h>

namespace qd::batch {

class DeferredSignals {
 public:
  DeferredSignals() noexcept;
  ~DeferredSignals();  // unblocks: a pending signal takes its course now
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;

  // True when one of the signals has arrived.
  bool pending() const noexcept;

 private:
  sigset_t held_{};
  sigset_t before_{};
};

}  // namespace qd::batch
