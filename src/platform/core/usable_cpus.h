// How many threads a count may use: the CPUs this process may run on (its
// affinity mask and its cgroup's CPU quota), and a thread count asked for
// by the user (--threads N, QUILLDOC_THREADS).
#pragma once

#include <optional>
#include <string_view>

namespace qd {

// The most threads a count is ever split over, whatever is asked.
inline constexpr int kMaxThreads = 256;

// The CPUs the process may use now: the affinity mask's CPUs (taskset,
// cpusets), lowered to the CPU quota of its cgroup and of every cgroup
// above it (a quota of 1.5 CPUs gives 2). At least 1.
int usableCpus();

// The CPUs a cgroup v2 "cpu.max" text allows ("max 100000": no limit;
// "150000 100000": 2); nothing when there is no limit or the text is not
// one. Rounded up, at least 1.
std::optional<int> cpusFromQuota(std::string_view cpuMax);

// A thread count given as text: a whole number from 1 to kMaxThreads,
// nothing else (no blanks, signs or suffixes).
std::optional<int> parseThreadCount(std::string_view text);

}  // namespace qd
