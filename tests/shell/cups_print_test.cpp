// The print run to a CUPS printer: a private scheduler with a raw queue whose
// device is a socket the test listens on; the whole run is one job holding
// every letter, each followed by a form feed.
#include <optional>

#include "shell/shell_fixture.h"
#include "support/cups_test_server.h"
#include "support/required_tool.h"

namespace qd::shelltest {
namespace {

using key::Enter;

class CupsPrintRunTest : public ShellScenario {
 protected:
  void SetUp() override {
    QD_REQUIRE_TOOL(test::cupsdInstalled(), "cupsd (package cups)");
    ShellScenario::SetUp();
    queue_.emplace();
    ASSERT_TRUE(queue_->ready()) << queue_->why();
    makeForms({{"REMINDER", kLetter}});
    printerPath = test::CupsTestQueue::kName;
  }
  void TearDown() override {
    if (!queue_) return;  // skipped
    ShellScenario::TearDown();
    queue_.reset();
  }

  std::optional<test::CupsTestQueue> queue_;
};

TEST_F(CupsPrintRunTest, ThreeLettersAreOneJobWithAFormFeedAfterEach) {
  keys({'F'});
  typeText("40");
  keys({Enter, 'S', Enter, 'P', '3', Enter, 'N', 'Q', ' '});  // no viewing
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  const auto jobs = queue_->sink().waitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], expectedLetter(1) + "\f" + expectedLetter(2) + "\f" + expectedLetter(3) + "\f");
}

}  // namespace
}  // namespace qd::shelltest
