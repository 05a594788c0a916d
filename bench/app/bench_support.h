// Shared pieces of the application benchmarks: a clock, the process's peak
// resident memory, the I/O floors (the table read in 64 KB chunks, nothing
// decoded; and in 256 KB chunks by several threads), running a python peer script, and a headless terminal that notes
// when the program first waits at a labelled key.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/term/headless_terminal.h"

namespace qd::bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Peak resident set of this process so far, in MB.
inline double peakRssMb() {
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

// The process's CPU time so far, in milliseconds: in the program itself and
// in the kernel on its behalf (writing a file is mostly the latter).
struct CpuTime {
  double user = 0, system = 0;
};
inline CpuTime cpuTime() {
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
  };
  return {ms(ru.ru_utime), ms(ru.ru_stime)};
}

// Reads the table file in 64 KB chunks from the first record on and looks at
// one byte per record (the delete flag): what any count must at least do.
// Returns the milliseconds taken.
inline double floorRead(const std::string& path, std::uint64_t& deleted) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  unsigned char h[32];
  if (::pread(fd, h, 32, 0) != 32) std::exit(1);
  const std::uint32_t records = h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<std::uint32_t>(h[7]) << 24);
  const unsigned headerLen = h[8] | (h[9] << 8), recordLen = h[10] | (h[11] << 8);
  const auto t0 = Clock::now();
  const std::size_t perChunk = (64 * 1024) / recordLen;
  std::vector<char> buf(perChunk * recordLen);
  deleted = 0;
  for (std::uint32_t first = 0; first < records;) {
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(perChunk, records - first));
    const std::size_t want = static_cast<std::size_t>(n) * recordLen;
    if (::pread(fd, buf.data(), want, headerLen + static_cast<off_t>(first) * recordLen) != static_cast<ssize_t>(want))
      std::exit(1);
    for (std::uint32_t i = 0; i < n; ++i) deleted += buf[static_cast<std::size_t>(i) * recordLen] == '*';
    first += n;
  }
  const double ms = msSince(t0);
  ::close(fd);
  return ms;
}

// The floor of a count split over `threads` threads: the table read in
// chunks of 256 KB (the count's own chunk), each thread taking the next
// chunk not yet taken, one byte per record looked at. Milliseconds.
inline double parallelFloorRead(const std::string& path, int threads) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  unsigned char h[32];
  if (::pread(fd, h, 32, 0) != 32) std::exit(1);
  const std::uint32_t records = h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<std::uint32_t>(h[7]) << 24);
  const unsigned headerLen = h[8] | (h[9] << 8), recordLen = h[10] | (h[11] << 8);
  const std::uint32_t perChunk = std::max<std::uint32_t>(1, (256 * 1024) / recordLen);
  const std::uint32_t chunks = (records + perChunk - 1) / perChunk;
  std::atomic<std::uint32_t> next{0};
  std::atomic<std::uint64_t> deleted{0};
  auto work = [&] {
    std::vector<char> buf(static_cast<std::size_t>(perChunk) * recordLen);
    std::uint64_t d = 0;
    for (std::uint32_t c; (c = next.fetch_add(1)) < chunks;) {
      const std::uint32_t first = c * perChunk;
      const std::uint32_t n = std::min(perChunk, records - first);
      const std::size_t want = static_cast<std::size_t>(n) * recordLen;
      if (::pread(fd, buf.data(), want, headerLen + static_cast<off_t>(first) * recordLen) !=
          static_cast<ssize_t>(want))
        std::exit(1);
      for (std::uint32_t i = 0; i < n; ++i) d += buf[static_cast<std::size_t>(i) * recordLen] == '*';
    }
    deleted += d;
  };
  const auto t0 = Clock::now();
  std::vector<std::thread> helpers;
  for (int i = 1; i < threads; ++i) helpers.emplace_back(work);
  work();
  for (std::thread& t : helpers) t.join();
  const double ms = msSince(t0);
  ::close(fd);
  return ms;
}

// The I/O floor of the run: a file of that many bytes written in 256 KB
// chunks and closed. Returns the milliseconds; the file is removed.
// `durable`: the file flushed to disk before the clock stops (fsync), as
// the program does before it puts a print file in place.
inline double writeFloor(const std::string& path, long long bytes, bool durable = false) {
  std::vector<char> chunk(256 * 1024, 'x');
  const auto t0 = Clock::now();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return -1;
  std::setvbuf(f, nullptr, _IONBF, 0);
  for (long long left = bytes; left > 0; left -= static_cast<long long>(chunk.size()))
    std::fwrite(chunk.data(), 1,
                static_cast<std::size_t>(std::min<long long>(left, static_cast<long long>(chunk.size()))), f);
  if (durable) (void)::fsync(::fileno(f));
  std::fclose(f);
  const double ms = msSince(t0);
  std::remove(path.c_str());
  return ms;
}

inline long long fileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Runs `/usr/bin/python3 <script> <args...>` (a peer in bench/peers) and
// returns the words of the last line it printed: the peer's result and its
// seconds. Empty when it could not run.
inline std::vector<std::string> runPeer(const std::string& script, const std::vector<std::string>& args) {
  std::string cmd = "/usr/bin/python3 '" + script + "'";
  for (const auto& a : args) cmd += " '" + a + "'";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return {};
  std::string last, line;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) {
    line = buf;
    if (line.find_first_not_of(" \r\n") != std::string::npos) last = line;
  }
  if (::pclose(p) != 0) return {};
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < last.size()) {
    const std::size_t j = last.find_first_of(" \r\n", i);
    if (j != i) words.push_back(last.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return words;
}

// A headless terminal for timing screens: keys are given with an optional
// label; a key is handed out only to a waiting read (polls see no type-ahead,
// so every screen is drawn and waits as it would for a person), and the
// moment a labelled key is asked for is noted: the screen before it is then
// on display and ready for input.
class TimingTerminal : public HeadlessTerminal {
 public:
  void script(int key, std::string label = {}) { script_.push_back({key, std::move(label)}); }
  void start() { t0_ = Clock::now(); }

  std::optional<int> readKey(int timeoutMs) override {
    if (timeoutMs == 0 || script_.empty()) {
      if (timeoutMs < 0 && script_.empty()) throw ScriptExhausted{};
      return std::nullopt;
    }
    Step s = std::move(script_.front());
    script_.pop_front();
    if (!s.label.empty()) {
      at_[s.label] = msSince(t0_);
      screens_[s.label] = shown();
    }
    return s.key;
  }

  // Milliseconds from start() to the moment the labelled key was asked for.
  double at(const std::string& label) const {
    auto it = at_.find(label);
    return it == at_.end() ? -1 : it->second;
  }
  // The screen shown when the labelled key was asked for.
  const ScreenBuffer* screenAt(const std::string& label) const {
    auto it = screens_.find(label);
    return it == screens_.end() ? nullptr : &it->second;
  }
  static std::string row(const ScreenBuffer& s, int r) {
    std::string out;
    for (int c = 0; c < kCols; ++c) out.push_back(static_cast<char>(s.ch(r, c)));
    return out;
  }
  static bool has(const ScreenBuffer& s, const std::string& text) {
    for (int r = 0; r < kRows; ++r)
      if (row(s, r).find(text) != std::string::npos) return true;
    return false;
  }

 private:
  struct Step {
    int key;
    std::string label;
  };
  std::deque<Step> script_;
  Clock::time_point t0_ = Clock::now();
  std::map<std::string, double> at_;
  std::map<std::string, ScreenBuffer> screens_;
};

}  // namespace qd::bench
