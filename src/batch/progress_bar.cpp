// The progress line of a batch run.
#include "batch/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace qd::batch {

namespace {

// Keeps one status line current by overwriting it in place: update() decides whether a redraw is
// due, line() composes the text and wipe() blanks it. They share drawn_, which wipe() clears so
// that the next update draws at once, however recent the last one was.
constexpr auto kRedraw = std::chrono::milliseconds(200);
constexpr int kLineWidth = 79;  // stays inside an 80-column terminal

std::string clock(double seconds) {
  const long s = std::lround(seconds);
  char buf[32];
  // Hours appear only from 3600 seconds on: 3725 gives "1:02:05", 65 gives "1:05".
  if (s >= 3600) std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

}  // namespace

// A total of 0 switches the bar off as well, since there is nothing to measure progress against.
ProgressBar::ProgressBar(std::ostream& err, bool on, std::uint64_t total)
    : err_(err), on_(on && total > 0), total_(total) {}

ProgressBar::~ProgressBar() { wipe(); }

void ProgressBar::wipe() {
  if (!drawn_) return;
  err_ << '\r' << std::string(kLineWidth, ' ') << '\r' << std::flush;
  drawn_ = false;
}

std::string ProgressBar::line(std::uint64_t done, std::uint64_t total, double seconds, int width,
                              std::string_view note) {
  char counts[160];
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  // The test done < total also keeps the unsigned subtraction from wrapping. With 50 of 200 done
  // in 10 seconds the rate is 5, and the remaining 150 give "0:30 left".
  const std::string left = rate > 0 && done < total ? clock(static_cast<double>(total - done) / rate) + " left" : "";
  std::snprintf(counts, sizeof counts, " %llu/%llu %s%s  %.0f/s  %s", static_cast<unsigned long long>(done),
                static_cast<unsigned long long>(total), note.empty() ? "letters" : "", std::string(note).c_str(), rate,
                left.c_str());
  // The bar takes the columns that the brackets and counts leave, but at least 10; the cut to
  // width below handles the overrun this can cause.
  const int barWidth = std::max(10, width - 2 - static_cast<int>(std::char_traits<char>::length(counts)));
  const int filled =
      total ? static_cast<int>(static_cast<double>(barWidth) * static_cast<double>(done) / static_cast<double>(total))
            : 0;
  std::string out = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                    std::string(static_cast<std::size_t>(barWidth - filled), '.') + "]" + counts;
  if (static_cast<int>(out.size()) > width) out.resize(static_cast<std::size_t>(width));
  return out;
}

void ProgressBar::update(std::uint64_t done, std::string_view note) {
  if (!on_) return;
  const auto now = Clock::now();
  // The update that reaches the total is drawn even within the interval, so the line does not stop
  // short of the full count.
  if (drawn_ && now - lastDrawn_ < kRedraw && done < total_) return;
  lastDrawn_ = now;
  drawn_ = true;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string text = line(done, total_, seconds, kLineWidth, note);
  // Padding to the full width covers what a longer earlier line left behind.
  text.resize(kLineWidth, ' ');
  err_ << '\r' << text << std::flush;
}

}  // namespace qd::batch
