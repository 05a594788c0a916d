// Pacing messages to a rate.
#include "mail/rate_pacer.h"

#include <algorithm>
#include <thread>

namespace qd::mail {

// Turns a rate into a gap between starts (20 a minute gives 3 seconds) and holds the caller until
// that gap has passed since the last start; a rate of 0 sets no gap, so nothing waits.
RatePacer::RatePacer(unsigned perMinute) noexcept {
  if (perMinute > 0)
    interval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(60.0 / perMinute));
}

bool RatePacer::awaitTurn(const std::function<bool()>& stop) {
  if (!interval_) return true;
  if (last_) {
    const Clock::time_point due = *last_ + *interval_;
    constexpr auto kNap = std::chrono::milliseconds(200);
    for (Clock::time_point now = Clock::now(); now < due; now = Clock::now()) {
      if (stop && stop()) return false;
      std::this_thread::sleep_for(std::min<Clock::duration>(due - now, kNap));
    }
  }
  // Read after the wait, so a late start pushes the next one back too.
  last_ = Clock::now();
  return true;
}

}  // namespace qd::mail
