// --rate N: at most N messages a minute, spaced evenly (60/N seconds from
// the start of one to the start of the next), so a provider's cap over any
// minute holds. The wait is cut into short naps so that Ctrl-C is seen.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace qd::mail {

class RatePacer {
 public:
  using Clock = std::chrono::steady_clock;
  // No limit when perMinute is 0.
  explicit RatePacer(unsigned perMinute) noexcept;

  // Waits until the next message may start and counts it as started.
  // Returns false at once, counting nothing, when `stop` says so during the
  // wait.
  bool awaitTurn(const std::function<bool()>& stop = {});

 private:
  std::optional<Clock::duration> interval_;
  std::optional<Clock::time_point> last_;
};

}  // namespace qd::mail
