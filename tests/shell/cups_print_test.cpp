// The print run to a CUPS printer: a private scheduler with a raw queue whose
// device is a socket the test listens on; the whole run is one job holding
// every letter, each followed by a form feed.
#include <cups/cups.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "shell/shell_fixture.h"
#include "support/cups_test_server.h"

namespace qd::shelltest {
namespace {

using key::Enter;

// Sets (or, with nullptr, unsets) an environment variable for a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class CupsPrintRunTest : public ShellScenario {
 protected:
  void SetUp() override {
    if (::access("/usr/sbin/cupsd", X_OK) != 0 && std::system("command -v cupsd >/dev/null") != 0)
      GTEST_SKIP() << "cupsd is not installed";
    ShellScenario::SetUp();
    server_.emplace();
    ASSERT_TRUE(server_->running()) << server_->why();
    home_.emplace("HOME", server_->base().c_str());  // no lpoptions of the user's
    lpdest_.emplace("LPDEST", nullptr);
    printerEnv_.emplace("PRINTER", nullptr);
    cupsSetServer(nullptr);  // libcups reads CUPS_SERVER afresh
    ASSERT_EQ(0, server_->run("lpadmin -p letters -E -v " + sink_.uri()));
    makeForms({{"REMINDER", kLetter}});
    printerPath = "letters";
  }
  void TearDown() override {
    if (!server_) return;  // skipped
    ShellScenario::TearDown();
    server_.reset();
    cupsSetServer(nullptr);
  }

  test::SocketSink sink_;
  std::optional<test::CupsTestServer> server_;
  std::optional<ScopedEnv> home_, lpdest_, printerEnv_;
};

TEST_F(CupsPrintRunTest, ThreeLettersAreOneJobWithAFormFeedAfterEach) {
  keys({'F'});
  typeText("40");
  keys({Enter, 'S', Enter, 'P', '3', Enter, 'N', 'Q', ' '});  // no viewing
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  const auto jobs = sink_.waitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], expectedLetter(1) + "\f" + expectedLetter(2) + "\f" + expectedLetter(3) + "\f");
}

}  // namespace
}  // namespace qd::shelltest
