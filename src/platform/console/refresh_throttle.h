// When a refresh that is not forced may draw: the clock is looked at only
// every kCheckEvery calls, and a frame is drawn at most every kInterval, so
// output in a tight loop, and a loop that asks whether to show its progress
// for every item, costs a counter increment per call.
#pragma once

#include <chrono>
#include <optional>

#include "platform/core/monotonic_clock.h"

namespace qd {

class RefreshThrottle {
 public:
  static constexpr unsigned kCheckEvery = 16;
  static constexpr std::chrono::milliseconds kInterval{33};

  explicit RefreshThrottle(const MonotonicClock& clock = MonotonicClock::system()) noexcept : clock_(&clock) {}

  // True when a frame is due now; it then counts as drawn. Before the first
  // frame one is always due, however long the machine has been up.
  bool due() noexcept {
    if (++calls_ % kCheckEvery != 0) return false;
    const auto now = clock_->now();
    if (last_ && now - *last_ < kInterval) return false;
    last_ = now;
    return true;
  }
  void drawn() noexcept { last_ = clock_->now(); }

 private:
  const MonotonicClock* clock_;
  unsigned calls_ = 0;
  std::optional<MonotonicClock::time_point> last_;
};

}  // namespace qd
