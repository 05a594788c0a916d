// The console's private state, shared by the source files that implement it
// (screen and keyboard, line output, error policy).
#pragma once

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/console/alternate_file.h"
#include "platform/console/console.h"

namespace qd {

// Decides when a refresh that is not forced may draw: the clock is looked at
// only every kCheckEvery calls, and a frame is drawn at most every kInterval,
// so that output in a tight loop costs a counter increment.
class RefreshThrottle {
 public:
  static constexpr unsigned kCheckEvery = 16;
  static constexpr std::chrono::milliseconds kInterval{33};

  bool due() noexcept {
    if (++calls_ % kCheckEvery != 0) return false;
    auto now = std::chrono::steady_clock::now();
    if (now - last_ < kInterval) return false;
    last_ = now;
    return true;
  }
  void drawn() noexcept { last_ = std::chrono::steady_clock::now(); }

 private:
  unsigned calls_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

struct Console::Impl {
  // ON/OFF settings by T_STAT number - 1 (14 is stored as 13).
  std::array<bool, 19> settings{};
  std::deque<int> typeahead;
  // Hot-key procedures by upper-case name (10 significant characters).
  std::map<std::string, std::function<void()>, std::less<>> procedures;
  // Keys whose procedure is running, so that a key does not re-enter itself.
  std::vector<int> runningHotKeys;
  AlternateFile alternate;
  RefreshThrottle throttle;
};

// The name a procedure is known by: upper case, first 10 characters.
std::string procedureKey(std::string_view name);

}  // namespace qd
