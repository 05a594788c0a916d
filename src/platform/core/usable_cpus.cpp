// The CPUs the process may use, from the kernel's own records of it: the
// affinity mask and the cgroup's CPU quota (v2 cpu.max, or v1
// cpu.cfs_quota_us over cpu.cfs_period_us), so a container limited to two
// CPUs on a large machine counts with two threads, not with the machine's.
#include "platform/core/usable_cpus.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qd {
namespace {

std::optional<long long> wholeNumber(std::string_view text) {
  long long n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

std::string firstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

int affinityCpus() {
  // A mask large enough for any machine; CPU_COUNT_S counts what is set.
  constexpr std::size_t kCpus = 4096;
  cpu_set_t* set = CPU_ALLOC(kCpus);
  if (!set) return 1;
  const std::size_t size = CPU_ALLOC_SIZE(kCpus);
  int n = 0;
  if (sched_getaffinity(0, size, set) == 0) n = CPU_COUNT_S(size, set);
  CPU_FREE(set);
  return std::max(1, n);
}

std::optional<int> cpusFromV1(const std::string& dir) {
  const auto quota = wholeNumber(firstLine(dir + "/cpu.cfs_quota_us"));
  const auto period = wholeNumber(firstLine(dir + "/cpu.cfs_period_us"));
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  return static_cast<int>(std::max<long long>(1, (*quota + *period - 1) / *period));
}

// The lowest quota on the way from the process's cgroup up to the root.
std::optional<int> cgroupCpus() {
  std::ifstream in("/proc/self/cgroup");
  std::optional<int> least;
  auto lower = [&](std::optional<int> n) {
    if (n && (!least || *n < *least)) least = n;
  };
  std::string line;
  while (std::getline(in, line)) {
    // "0::/path" (v2) or "N:cpu,cpuacct:/path" (v1).
    const auto c1 = line.find(':');
    const auto c2 = c1 == std::string::npos ? std::string::npos : line.find(':', c1 + 1);
    if (c2 == std::string::npos) continue;
    const std::string controllers = line.substr(c1 + 1, c2 - c1 - 1);
    std::string path = line.substr(c2 + 1);
    const bool v2 = controllers.empty();
    std::string root;
    if (v2) {
      root = "/sys/fs/cgroup";
    } else {
      std::istringstream names(controllers);
      std::string name;
      bool cpu = false;
      while (std::getline(names, name, ',')) cpu = cpu || name == "cpu";
      if (!cpu) continue;
      root = "/sys/fs/cgroup/" + controllers;
    }
    for (;;) {
      lower(v2 ? cpusFromQuota(firstLine(root + path + "/cpu.max")) : cpusFromV1(root + path));
      if (path.empty() || path == "/") break;
      const auto slash = path.rfind('/');
      path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
  }
  return least;
}

}  // namespace

std::optional<int> cpusFromQuota(std::string_view cpuMax) {
  const auto blank = cpuMax.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const auto quota = wholeNumber(cpuMax.substr(0, blank));
  const auto period = wholeNumber(cpuMax.substr(blank + 1));
  if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
  return static_cast<int>(std::max<long long>(1, (*quota + *period - 1) / *period));
}

int usableCpus() {
  int n = affinityCpus();
  if (const auto quota = cgroupCpus()) n = std::min(n, *quota);
  return std::clamp(n, 1, kMaxThreads);
}

std::optional<int> parseThreadCount(std::string_view text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto n = wholeNumber(text);
  if (!n || *n < 1 || *n > kMaxThreads) return std::nullopt;
  return static_cast<int>(*n);
}

}  // namespace qd
