// The real binary in tmux, started from a shell as a user starts it: after
// SIGTERM, after SIGHUP and after a run-time error that ends the program,
// the terminal is given back (normal screen, cursor shown, canonical mode
// and echo on) and the shell's prompt comes back and takes a command.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>

#include "support/damaged_tables.h"
#include "support/data_table_guard.h"
#include "support/required_tool.h"
#include "support/tmux_driver.h"

namespace qd::hardening {
namespace {

using test::TmuxOptions;
using test::TmuxSession;

const std::string kBinary = QD_BINARY_DIR "/quilldoc";

// The first child of a process (the program under the wrapping shell).
int childOf(int pid) {
  for (int tries = 0; tries < 200 && pid > 0; ++tries) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    int child = 0;
    if (in >> child && child > 0) return child;
    ::usleep(25000);
  }
  return -1;
}

class TerminalRestored : public ::testing::Test {
 protected:
  void SetUp() override {
    QD_REQUIRE_TOOL(TmuxSession::tmuxAvailable(), "tmux");
    char tmpl[] = "/tmp/qd-restore-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    test::damaged::writeCustomer(dir_);
    test::damaged::writeForms(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // A shell that runs the program, reports its status and then stays as an
  // interactive shell with a prompt of its own.
  std::unique_ptr<TmuxSession> startFromShell() {
    TmuxOptions o;
    o.cwd = dir_;
    o.env = {"QUILLDOC_PRINTER=" + dir_ + "/printer.out", "PS1=qd-prompt$ "};
    return std::make_unique<TmuxSession>(
        std::vector<std::string>{"/bin/sh", "-c", "\"$0\" CUSTOMER; echo \"quilldoc ended $?\"; exec /bin/sh -i",
                                 kBinary},
        o);
  }

  // The shell is back: status line, prompt, a command typed and answered,
  // and the terminal's modes as a shell needs them.
  void expectShellBack(TmuxSession& s, int status) {
    EXPECT_TRUE(s.waitForText("quilldoc ended " + std::to_string(status)));
    EXPECT_TRUE(s.waitForText("qd-prompt$"));
    s.type("echo answer-$((6*7))");
    s.key("Enter");
    EXPECT_TRUE(s.waitForText("answer-42"));
    EXPECT_TRUE(s.waitForText("echo answer-$((6*7))")) << "what is typed is echoed";
    EXPECT_EQ(s.format("#{alternate_on}"), "0") << "the normal screen is back";
    EXPECT_EQ(s.format("#{cursor_flag}"), "1") << "the cursor is shown";
    const test::TtyModes modes = s.ttyModes();
    EXPECT_TRUE(modes.has("icanon")) << modes.text;
    EXPECT_TRUE(modes.has("echo")) << modes.text;
    EXPECT_TRUE(modes.has("icrnl")) << modes.text;
    EXPECT_TRUE(modes.has("opost")) << modes.text;
  }

  std::string dir_;
};

TEST_F(TerminalRestored, AfterSigtermAndSighup) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGHUP");
    test::DataTableGuard guard(dir_ + "/CUSTOMER.DBF");
    auto s = startFromShell();
    ASSERT_TRUE(s->waitForText("DATAFILE     ->CUSTOMER"));
    const int program = childOf(s->programPid());
    ASSERT_GT(program, 0);
    ASSERT_EQ(::kill(program, sig), 0);
    expectShellBack(*s, 128 + sig);
    EXPECT_TRUE(guard.unchanged());
  }
}

TEST_F(TerminalRestored, AfterARunTimeErrorEndsTheProgram) {
  // The second form's memo points past the end of FORM.DBT: editing it is a
  // database error, which ends the program.
  test::damaged::setMemoPointer(dir_ + "/FORM.DBF", 2, test::damaged::kFormMemo, "       777");
  test::DataTableGuard guard(dir_ + "/CUSTOMER.DBF");
  auto s = startFromShell();
  ASSERT_TRUE(s->waitForText("DATAFILE     ->CUSTOMER"));
  s->key("s");
  ASSERT_TRUE(s->waitForText("SECOND"));
  s->keys({"Down", "Enter"});
  ASSERT_TRUE(s->waitForText("CURRENT FORM ->SECOND"));
  s->key("e");
  expectShellBack(*s, 1);
  EXPECT_TRUE(s->waitForText("Damaged file FORM.DBT")) << "the error is said again on the shell's screen";
  EXPECT_TRUE(guard.unchanged());
}

}  // namespace
}  // namespace qd::hardening
