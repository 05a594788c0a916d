// The progress of a long batch run on a terminal: one line on stderr,
// redrawn a few times a second, with the letters done of the total, the
// rate and the time left; wiped when the run ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace qd::batch {

class ProgressBar {
 public:
  // Draws nothing when `on` is false.
  ProgressBar(std::ostream& err, bool on, std::uint64_t total);
  ~ProgressBar();  // wipes the line
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Wipes the line, so that a message can be written in its place; the
  // next update draws it again.
  void wipe();
  // `note` goes after the counts ("2 skipped 1 failed").
  void update(std::uint64_t done, std::string_view note = {});

  // The line for `done` of `total` after `seconds`, `width` columns wide.
  static std::string line(std::uint64_t done, std::uint64_t total, double seconds, int width,
                          std::string_view note = {});

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& err_;
  bool on_;
  std::uint64_t total_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastDrawn_{};
  bool drawn_ = false;
};

}  // namespace qd::batch
