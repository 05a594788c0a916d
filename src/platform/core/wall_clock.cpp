// The wall clock, and the moment a test holds it at.
#include "platform/core/wall_clock.h"

#include <atomic>
#include <climits>

namespace qd {
namespace {

constexpr long long kNotHeld = LLONG_MIN;
// Read by every thread that evaluates DATE(); set only by a test.
std::atomic<long long> heldAt{kNotHeld};

}  // namespace

std::time_t wallClockNow() noexcept {
  const long long held = heldAt.load(std::memory_order_relaxed);
  return held == kNotHeld ? std::time(nullptr) : static_cast<std::time_t>(held);
}

HeldWallClock::HeldWallClock(std::time_t at) noexcept
    : previous_(heldAt.exchange(static_cast<long long>(at), std::memory_order_relaxed)) {}

HeldWallClock::~HeldWallClock() { heldAt.store(previous_, std::memory_order_relaxed); }

}  // namespace qd
