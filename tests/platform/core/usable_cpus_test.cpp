// The CPUs a count may use: the affinity mask and the cgroup quota, not
// the machine's core count; and the thread counts a user may ask for.
#include "platform/core/usable_cpus.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <optional>
#include <string_view>

namespace qd {
namespace {

TEST(UsableCpusTest, QuotaTextsGiveTheirCpusRoundedUp) {
  const struct {
    std::string_view text;
    std::optional<int> cpus;
  } cases[] = {
      {"max 100000", std::nullopt}, {"200000 100000", 2},       {"150000 100000", 2},     {"50000 100000", 1},
      {"1000 100000", 1},           {"", std::nullopt},         {"100000", std::nullopt}, {"-1 100000", std::nullopt},
      {"100000 0", std::nullopt},   {"x 100000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(cpusFromQuota(c.text), c.cpus) << '"' << c.text << '"';
}

TEST(UsableCpusTest, ThreadCountsAreWholeNumbersInRange) {
  const struct {
    std::string_view text;
    std::optional<int> n;
  } cases[] = {
      {"1", 1},
      {"8", 8},
      {"256", 256},
      {"0", std::nullopt},
      {"257", std::nullopt},
      {"", std::nullopt},
      {"-2", std::nullopt},
      {"+2", std::nullopt},
      {" 2", std::nullopt},
      {"2x", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseThreadCount(c.text), c.n) << '"' << c.text << '"';
}

// A thread held to one CPU (as taskset does it) may use one, whatever the
// machine has.
TEST(UsableCpusTest, FollowsTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  const int all = usableCpus();
  EXPECT_GE(all, 1);
  EXPECT_LE(all, CPU_COUNT(&saved));
  std::size_t first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(usableCpus(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

}  // namespace
}  // namespace qd
