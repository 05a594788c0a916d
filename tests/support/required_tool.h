// What a test does when a tool it needs is missing: on a developer's machine
// it skips, saying what to install; in CI (CI set, and not "false" or "0")
// it fails, since scripts/setup installs every tool there and a skip would
// hide a broken set-up.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace qd::test {

inline bool runningInCi() {
  const char* ci = std::getenv("CI");
  if (!ci) return false;
  const std::string_view v(ci);
  return !v.empty() && v != "false" && v != "0";
}

}  // namespace qd::test

// Use where GTEST_SKIP() may stand: in a test's body or SetUp().
#define QD_REQUIRE_TOOL(present, tool)                                                     \
  do {                                                                                     \
    if (!(present)) {                                                                      \
      if (::qd::test::runningInCi())                                                       \
        FAIL() << (tool) << " is missing, and CI is set: scripts/setup should install it"; \
      else GTEST_SKIP() << (tool) << " is not installed (scripts/setup installs it)";      \
    }                                                                                      \
  } while (false)
