// When a refresh that is not forced may draw: the clock is looked at only
// every kCheckEvery calls, and a frame is drawn at most every kInterval, so
// output in a tight loop, and a loop that asks whether to show its progress
// for every item, costs a counter increment per call.
#pragma once

#include <chrono>

namespace qd {

class RefreshThrottle {
 public:
  static constexpr unsigned kCheckEvery = 16;
  static constexpr std::chrono::milliseconds kInterval{33};

  // True when a frame is due now; it then counts as drawn.
  bool due() noexcept {
    if (++calls_ % kCheckEvery != 0) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kInterval) return false;
    last_ = now;
    return true;
  }
  void drawn() noexcept { last_ = std::chrono::steady_clock::now(); }

 private:
  unsigned calls_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace qd
