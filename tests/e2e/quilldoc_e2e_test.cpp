// The real quilldoc binary in tmux: the first run in a directory (main menu,
// form library created, Quit's panel, the terminal given back), creating a
// form with a field placeholder and the date, the lines start-up ends with
// (on standard error, once the terminal is given back) and the command-line
// texts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/table/work_areas.h"
#include "support/e2e_steps.h"
#include "support/required_tool.h"
#include "support/screen_script.h"
#include "support/tmux_driver.h"

namespace qd {
namespace {

using test::TmuxOptions;
using test::TmuxSession;

// Runs the program in a new directory for each test and checks the screen, the files left behind
// and the exit status. The fixture records the customer table's bytes and modification time before
// the program starts and compares them after the test, so every scenario also checks that the
// table was left alone. Tests that reach the menu quit through it; the start-up tests wait for the
// exit and then look at what is left in the window.
#define REQUIRE_TMUX() QD_REQUIRE_TOOL(TmuxSession::tmuxAvailable(), "tmux")

const std::string kBinary = QD_BINARY_DIR "/quilldoc";

// A directory with a small customer table, removed afterwards.
class QuilldocE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/qd-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    test::createTable(dir_ + "/CUSTOMER.DBF",
                      {test::charField("NAME", 20), test::charField("CITY", 15), test::memoField("NOTES")},
                      {{Value::chr("ANNA ADAMS"), Value::chr("DAYTON"), Value::memo("first")},
                       {Value::chr("BOB BAKER"), Value::chr("AKRON"), Value::memo("")}});
    table_ = test::readFile(dir_ + "/CUSTOMER.DBF");
    struct stat st {};
    ::stat((dir_ + "/CUSTOMER.DBF").c_str(), &st);
    // Kept next to the bytes because rewriting the table with the same content would change only
    // the time.
    mtime_ = st.st_mtim;
  }
  void TearDown() override {
    EXPECT_EQ(test::readFile(dir_ + "/CUSTOMER.DBF"), table_) << "the data table was changed";
    struct stat st {};
    ::stat((dir_ + "/CUSTOMER.DBF").c_str(), &st);
    EXPECT_EQ(st.st_mtim.tv_sec, mtime_.tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, mtime_.tv_nsec);
    // With an error_code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  TmuxOptions options() const {
    TmuxOptions o;
    // The tests name the table without a path, so the program has to start where it lies; FORM.DBF
    // is created here too.
    o.cwd = dir_;
    o.env = {"QUILLDOC_PRINTER=" + dir_ + "/printer.out"};
    return o;
  }

  std::string dir_;

 private:
  std::string table_;
  timespec mtime_{};
};

TEST_F(QuilldocE2E, FirstRunShowsTheMainMenuAndCreatesTheFormLibrary) {
  REQUIRE_TMUX();
  // Lower case on purpose: the file is CUSTOMER.DBF, and the name must still be found.
  TmuxSession s({kBinary, "customer"}, options());
  ASSERT_TRUE(s.waitForText("[Form Letters Utility]"));
  ASSERT_TRUE(s.waitForText("DATAFILE     ->CUSTOMER"));
  const auto screen = s.screen();
  // rfind with position 0 tests only the start of the row, so the menu's left edge is checked as
  // well as its text.
  EXPECT_EQ(screen[2].rfind("░░░░│   Select form", 0), 0u) << s.dump();  // (UTF-8 rows)
  EXPECT_NE(screen[1].find("[No Query    ]"), std::string::npos) << s.dump();
  EXPECT_NE(screen[7].find("Form width : 80"), std::string::npos) << s.dump();
  EXPECT_NE(screen[8].find("Output to :PRINTER"), std::string::npos) << s.dump();
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/FORM.DBF"));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/FORM.DBT"));
  ASSERT_NO_FATAL_FAILURE(test::quitFromMenu(s));
}

TEST_F(QuilldocE2E, CreateAFormWithAFieldPlaceholderAndTheDate) {
  REQUIRE_TMUX();
  TmuxSession s({kBinary, "CUSTOMER"}, options());
  ASSERT_TRUE(s.waitForText("[Form Letters Utility]"));
  ASSERT_NO_FATAL_FAILURE(test::openNewForm(s, "thank you"));
  s.type("Dear ");
  // F2 offers the fields and Enter takes the first, NAME. Answering y to the format question puts
  // the ▌ in front of the name, which is stored as the byte DD.
  s.key("F2");
  ASSERT_TRUE(s.waitForText("Press ESCAPE to abandon"));
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("proper format ?"));
  s.key("y");
  ASSERT_TRUE(s.waitForText("Dear «▌NAME»"));
  s.type(",");
  s.key("Enter");
  s.type("Date: ");
  s.key("F3");
  // The expression itself goes into the letter, not today's date, so the saved text is the same on
  // any day.
  ASSERT_TRUE(s.waitForText("Date: «DTOC(date())»"));
  s.key("F10");
  ASSERT_TRUE(s.waitForText("CURRENT FORM ->THANK YOU"));
  ASSERT_NO_FATAL_FAILURE(test::quitFromMenu(s));

  // Read after the program has quit, so this shows what reached the disk.
  auto forms = Table::open(dir_ + "/FORM.DBF", OpenMode::ReadOnly);
  ASSERT_EQ(forms->recCount(), 1u);
  forms->goTo(1);
  // Fields count from 0, so 1 is the memo. Enter is stored as CR LF. The literal is split before
  // DTOC because D is a hex digit and would be read as part of the \xAE escape.
  EXPECT_EQ(forms->value(1).str(),
            "Dear \xAE\xDDNAME\xAF,\r\nDate: \xAE"
            "DTOC(date())\xAF");
}

TEST_F(QuilldocE2E, NoTableHereGivesTheUsageLineOnTheRestoredTerminal) {
  REQUIRE_TMUX();
  // The fixture's own directory holds CUSTOMER.DBF, so the case of no table needs a directory
  // below it.
  std::filesystem::create_directory(dir_ + "/empty");
  TmuxOptions o = options();
  o.cwd = dir_ + "/empty";
  TmuxSession s({kBinary}, o);
  ASSERT_TRUE(s.waitForExit());
  EXPECT_EQ(s.exitStatus(), 2);
  EXPECT_TRUE(s.waitForText(" Usage : QUILLDOC  <dbf>"));
  // tmux reports 0 when the pane shows its normal screen, so the usage line was not left on the
  // full-screen display.
  EXPECT_EQ(s.format("#{alternate_on}"), "0");
}

TEST_F(QuilldocE2E, WhatStartUpEndsWithGoesToStandardErrorAfterTheTerminal) {
  REQUIRE_TMUX();
  // With the library already there, FORM names a real table and must be refused for its name. The
  // first case also shows that the list of tables leaves it out.
  test::createTable(dir_ + "/FORM.DBF", {test::charField("DESCRIPT", 50), test::memoField("MEMO_ORIG")}, {});
  const struct {
    const char* table;
    std::string said;
  } cases[] = {
      {"NOSUCH", " No table NOSUCH here, nor NOSUCH.dbf.\n Tables here: CUSTOMER.DBF\n Usage : QUILLDOC  <dbf>\n"},
      {"FORM",
       " FORM is the name of QUILLDOC's form library: choose another data table.\n"
       " Usage : QUILLDOC  <dbf>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string err = dir_ + "/err.txt";
    // The shell gets the binary as $0, the table as $1 and the error file as $2. Only standard
    // error is redirected, and exec puts the program in the shell's place, so the exit status is
    // its own.
    TmuxSession s({"/bin/sh", "-c", "exec \"$0\" \"$1\" 2>\"$2\"", kBinary, c.table, err}, options());
    ASSERT_TRUE(s.waitForExit());
    EXPECT_EQ(s.exitStatus(), 2);
    // Compares the whole file, so a stray control sequence would fail too. The redirection empties
    // the file on each run, so the second case does not see the first one's lines.
    EXPECT_EQ(test::readFile(err), c.said) << "plain lines, after the full-screen display is gone";
    EXPECT_EQ(s.format("#{alternate_on}"), "0");
  }
}

TEST_F(QuilldocE2E, HelpAndVersionPrintAndExitZero) {
  REQUIRE_TMUX();
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    TmuxSession s({kBinary, option}, options());
    ASSERT_TRUE(s.waitForExit());
    EXPECT_EQ(s.exitStatus(), 0);
    // The help's last lines stay in the window: the commands for scripts.
    EXPECT_TRUE(s.waitForText(std::string(option) == "--help" ? "Commands for scripts and cron" : "quilldoc 1."));
  }
}

}  // namespace
}  // namespace qd
