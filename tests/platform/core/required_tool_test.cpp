// A test whose tool is missing skips on a developer's machine and fails in
// CI, where a skip would hide a set-up that installed too little.
#include <gtest/gtest.h>

#include "support/required_tool.h"
#include "support/run_binary.h"

namespace qd {
namespace {

// Run only by the test below, in a child of this test program.
TEST(RequiredTool, DISABLED_NeedsAToolThatIsNeverThere) { QD_REQUIRE_TOOL(false, "a tool that is never there"); }

TEST(RequiredTool, MissingSkipsOnADevelopersMachineAndFailsInCi) {
  const std::vector<std::string> args = {"--gtest_also_run_disabled_tests",
                                         "--gtest_filter=RequiredTool.DISABLED_NeedsAToolThatIsNeverThere"};
  struct Case {
    std::vector<std::string> set, unset;
    int code;
    const char* says;
  } cases[] = {
      {{}, {"CI"}, 0, "a tool that is never there is not installed (scripts/setup installs it)"},
      {{"CI=false"}, {}, 0, "[  SKIPPED ]"},
      {{"CI=true"}, {}, 1, "a tool that is never there is missing, and CI is set"},
      {{"CI=1"}, {}, 1, "[  FAILED  ]"},
  };
  for (const Case& c : cases) {
    test::ProcessOptions o;
    o.setEnv = c.set;
    o.unsetEnv = c.unset;
    const auto r = test::runBinary("/proc/self/exe", args, o);
    EXPECT_EQ(r.code, c.code) << (c.set.empty() ? "no CI" : c.set[0]) << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace qd
