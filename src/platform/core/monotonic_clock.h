// The monotonic clock the console paces itself by, replaceable so that tests
// can step time instead of waiting for it.
#pragma once

#include <chrono>

namespace qd {

class MonotonicClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~MonotonicClock() = default;
  virtual time_point now() const noexcept { return std::chrono::steady_clock::now(); }
  // The real steady clock, shared by everything that is not given another.
  static MonotonicClock& system() noexcept {
    static MonotonicClock clock;
    return clock;
  }
};

}  // namespace qd
