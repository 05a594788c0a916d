// Holding back the signals that end a batch run until it has cleaned up.
#include "batch/deferred_signals.h"

#include <initializer_list>

namespace qd::batch {

DeferredSignals::DeferredSignals() noexcept {
  sigemptyset(&held_);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held_, s);
  sigprocmask(SIG_BLOCK, &held_, &before_);
}

DeferredSignals::~DeferredSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

bool DeferredSignals::pending() const noexcept {
  sigset_t now;
  if (sigpending(&now) != 0) return false;
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    if (sigismember(&now, s) == 1) return true;
  }
  return false;
}

}  // namespace qd::batch
