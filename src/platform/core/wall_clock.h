// The wall clock today's date is read from (DATE(), the date a table's
// header records). A test may hold it at one moment, so that a run crossing
// midnight or a month's end still sees a single date.
#pragma once

#include <ctime>

namespace qd {

// Now on the wall clock: the system's, or the moment a HeldWallClock holds.
std::time_t wallClockNow() noexcept;

// While one lives, wallClockNow() returns `at`; the previous holder's moment
// comes back when it ends.
class HeldWallClock {
 public:
  explicit HeldWallClock(std::time_t at) noexcept;
  ~HeldWallClock();
  HeldWallClock(const HeldWallClock&) = delete;
  HeldWallClock& operator=(const HeldWallClock&) = delete;

 private:
  long long previous_;
};

}  // namespace qd
