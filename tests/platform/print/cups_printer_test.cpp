// Printing through a private CUPS scheduler to a raw queue whose device is a
// socket the test listens on: the bytes that arrive are the bytes sent.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/errors.h"
#include "platform/print/cups_sink.h"
#include "platform/print/printer.h"
#include "support/cups_test_server.h"
#include "support/required_tool.h"

namespace qd {
namespace {

using test::CupsTestQueue;
using test::ScopedEnv;
using test::SocketSink;

// Runs Printer against a real CUPS scheduler and compares what reaches the listening sockets with
// what was written. Each fixture test gets its own queue, server and sink from CupsTestQueue, so a
// test may stop, restart or reconfigure them freely. Text goes in as CP437 and comes out as UTF-8;
// write opens a job when needed and endJob closes it, after which waitForJobs collects the result.
// The readiness rule is also tested by itself, without a server.
class CupsPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Checked before the queue is built, since emplace needs cupsd to start the scheduler.
    QD_REQUIRE_TOOL(test::cupsdInstalled(), "cupsd (package cups)");
    queue_.emplace();
    ASSERT_TRUE(queue_->ready()) << queue_->why();
  }
  void TearDown() override { queue_.reset(); }

  test::CupsTestServer& server() { return queue_->server(); }
  SocketSink& sink() { return queue_->sink(); }

  std::optional<CupsTestQueue> queue_;
};

TEST_F(CupsPrinterTest, RunIsOneJobOfUtf8TextWithFormFeeds) {
  Printer p("letters");
  EXPECT_FALSE(p.jobOpen());
  p.write("\r\nDear Ren\x82,");                  // é
  p.write("\r\n\xAE\xDDNAME\xAF \xB0\xC9\xCD");  // « ▌ » ░ ╔ ═
  p.formFeed();
  p.write("\r\nSecond letter\tends");
  p.formFeed();
  EXPECT_TRUE(p.jobOpen());
  p.endJob();
  EXPECT_FALSE(p.jobOpen());

  p.write("\r\nNext run");
  p.endJob();

  auto jobs = sink().waitForJobs(2);
  ASSERT_EQ(2u, jobs.size());
  // Two form feeds fall inside one job: formFeed ends a page, endJob ends the job. The write after
  // endJob opens a second one by itself.
  EXPECT_EQ(
      "\r\nDear Ren\xC3\xA9,"
      "\r\n\xC2\xAB\xE2\x96\x8CNAME\xC2\xBB \xE2\x96\x91\xE2\x95\x94\xE2\x95\x90"
      "\f\r\nSecond letter\tends\f",
      jobs[0]);
  EXPECT_EQ("\r\nNext run", jobs[1]);
}

TEST_F(CupsPrinterTest, LongRunArrivesWholeAndInOrder) {
  Printer p("letters");
  std::string expected;
  // Each letter is 233 bytes plus the digits of its number once converted, 47092 bytes in all,
  // mostly from the 70 line characters that grow from one byte to three.
  for (int i = 1; i <= 200; ++i) {
    std::string letter = "\r\nLetter " + std::to_string(i) + " to M\x81ller";  // ü
    letter += "\r\n" + std::string(70, '\xC4');                                // ─
    p.write(letter);
    p.formFeed();
    expected += "\r\nLetter " + std::to_string(i) + " to M\xC3\xBCller\r\n";
    for (int k = 0; k < 70; ++k) expected += "\xE2\x94\x80";
    expected += "\f";
  }
  p.endJob();
  auto jobs = sink().waitForJobs(1);
  ASSERT_EQ(1u, jobs.size());
  // Sizes are compared first, and the contents with EXPECT_TRUE, so that a failure does not print
  // the whole text twice.
  EXPECT_EQ(expected.size(), jobs[0].size());
  EXPECT_TRUE(expected == jobs[0]);
}

// An empty name asks for the default destination: the server's own, unless LPDEST names another.
// Printer without an argument takes QUILLDOC_PRINTER instead. Each ScopedEnv ends with its block,
// so the settings do not mix.
TEST_F(CupsPrinterTest, DefaultDestinationFollowsServerThenLpdest) {
  SocketSink other;
  ASSERT_EQ(0, server().run("lpadmin -p other -E -v " + other.uri()));
  ASSERT_EQ(0, server().run("lpadmin -d letters"));
  {
    Printer p("");
    EXPECT_TRUE(p.ready());
    p.write("to the server's default");
    p.endJob();
  }
  {
    ScopedEnv lpdest("LPDEST", "other");
    Printer p("");
    p.write("to LPDEST");
    p.endJob();
  }
  {
    ScopedEnv named("QUILLDOC_PRINTER", "other");
    Printer p;
    EXPECT_EQ("other", p.destination());
    p.write("to QUILLDOC_PRINTER");
    p.endJob();
  }
  auto jobs = sink().waitForJobs(1);
  ASSERT_EQ(1u, jobs.size());
  EXPECT_EQ("to the server's default", jobs[0]);
  auto otherJobs = other.waitForJobs(2);
  ASSERT_EQ(2u, otherJobs.size());
  EXPECT_EQ("to LPDEST", otherJobs[0]);
  EXPECT_EQ("to QUILLDOC_PRINTER", otherJobs[1]);
}

// One Printer is asked repeatedly, so ready() has to query the server afresh each time. A stopped
// queue and a queue that rejects jobs both count as not ready.
TEST_F(CupsPrinterTest, ReadyFollowsQueueState) {
  Printer p("letters");
  EXPECT_TRUE(p.ready());
  ASSERT_EQ(0, server().run("cupsdisable letters"));
  EXPECT_FALSE(p.ready());
  ASSERT_EQ(0, server().run("cupsenable letters"));
  EXPECT_TRUE(p.ready());
  ASSERT_EQ(0, server().run("cupsreject letters"));
  EXPECT_FALSE(p.ready());
  ASSERT_EQ(0, server().run("cupsaccept letters"));
  EXPECT_TRUE(p.ready());

  ASSERT_EQ(0, server().run("cupsdisable letters"));
  EXPECT_FALSE(p.ready());
  // An empty reason with ready() false means the destination exists; a text is given when it could
  // not be found.
  EXPECT_EQ(p.notReadyReason(), "") << "there, but not ready";
  ASSERT_EQ(0, server().run("cupsenable letters"));

  // A destination that is not there is said to be missing, not "not ready".
  Printer missing("nosuchqueue"), none("");
  EXPECT_FALSE(missing.ready());
  EXPECT_EQ(missing.notReadyReason(), "there is no CUPS destination 'nosuchqueue'");
  EXPECT_FALSE(none.ready()) << "no default destination is set";
  EXPECT_EQ(none.notReadyReason(), "no default CUPS destination is set");
}

TEST_F(CupsPrinterTest, NoServerIsNotReadyAndAFailedWriteCanBeRetried) {
  Printer p("letters");
  {
    std::string missing = server().base() + "/run/missing.sock";
    ScopedEnv env("CUPS_SERVER", missing.c_str());
    // libcups remembers its server; passing null makes it look at CUPS_SERVER again, which has
    // just changed.
    cupsSetServer(nullptr);
    EXPECT_FALSE(p.ready());
    EXPECT_EQ(p.notReadyReason(), "the CUPS server " + missing + " cannot be reached");
    EXPECT_THROW(p.write("lost?"), PrinterError);
    EXPECT_FALSE(p.jobOpen());
  }
  // Needed a second time now that the environment is restored, or libcups would go on using the
  // missing socket.
  cupsSetServer(nullptr);
  // The failed write left nothing behind; the retry prints it once.
  p.write("lost?");
  p.endJob();
  auto jobs = sink().waitForJobs(1);
  ASSERT_EQ(1u, jobs.size());
  // Had the failed write kept its text, the retry would have printed it twice.
  EXPECT_EQ("lost?", jobs[0]);
}

TEST_F(CupsPrinterTest, ServerLostMidRunLosesNothingOnRetry) {
  Printer p("letters");
  std::string first(40000, 'a'), second(40000, 'b');
  p.write(first);  // two chunks already on their way to the spooler
  // The restart breaks the connection that carries the open job, so the next write fails part way
  // through a run.
  ASSERT_TRUE(server().restart());
  cupsSetServer(nullptr);
  EXPECT_THROW(p.write(second), PrinterError);
  EXPECT_TRUE(p.jobOpen()) << "the run goes on after the error";
  p.write(second);  // the retry sends the whole run again, in a new job
  p.endJob();
  auto jobs = sink().waitForJobs(1);
  ASSERT_EQ(1u, jobs.size()) << "the broken job must not print";
  // The first 40000 bytes come from what Printer kept of the run, and the second 40000 appear once
  // although they were written twice: a write that throws does not add its text to the run.
  EXPECT_TRUE(jobs[0] == first + second) << jobs[0].size() << " bytes";
}

TEST_F(CupsPrinterTest, UnknownDestinationFailsAsPrinterError) {
  Printer p("nosuchqueue");
  EXPECT_THROW(p.write("x"), PrinterError);
  EXPECT_FALSE(p.jobOpen());
  EXPECT_NO_THROW(p.endJob());  // nothing open, nothing to do
}

// Reasons form a comma-separated list, and one entry ending in "-error" is enough to make the
// destination not ready, as with cover-open-error after a mere report. Warnings and reports do not
// count, nor does "error-recovery", where the word is not the ending. Empty attributes mean not
// ready.
TEST(CupsReadinessRule, StateAcceptingAndReasons) {
  struct Case {
    const char* state;
    const char* accepting;
    const char* reasons;
    bool ready;
  } cases[] = {
      {"3", "true", "none", true},
      {"4", "true", "", true},
      {"5", "true", "paused", false},
      {"3", "false", "none", false},
      {"3", "true", "media-empty-error", false},
      {"3", "true", "toner-low-report,cover-open-error", false},
      {"3", "true", "toner-low-warning,connecting-to-device", true},
      {"3", "true", "error-recovery", true},
      {"", "", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.ready, print::cupsDestinationReady(c.state, c.accepting, c.reasons))
        << c.state << " " << c.accepting << " " << c.reasons;
}

}  // namespace
}  // namespace qd
