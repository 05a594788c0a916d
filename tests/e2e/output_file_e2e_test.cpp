// The real quilldoc binary in tmux, printing to a file in a directory that
// holds other tables and texts: a table's name is refused with the reason,
// an existing text is replaced only after "Yes", Esc at "Output to file:"
// gives the run up and leaves the proposed file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/table/work_areas.h"
#include "support/data_table_guard.h"
#include "support/e2e_steps.h"
#include "support/required_tool.h"
#include "support/screen_script.h"
#include "support/tmux_driver.h"

namespace qd {
namespace {

using test::TmuxOptions;
using test::TmuxSession;

const std::string kQuilldoc = QD_BINARY_DIR "/quilldoc";

using test::readFile;

// "Print form letters" for two letters, up to the file name prompt.
void printTwo(TmuxSession& s) {
  s.key("p");
  ASSERT_TRUE(s.waitForText("Print how many (current datafile size is 2) ?"));
  s.type("2");
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("Output to file:"));
}

// Waits until no row shows `text`: a box closed before the next keys go out,
// so they reach the screen that follows it, however slow the machine.
::testing::AssertionResult waitUntilGone(TmuxSession& s, const std::string& text) {
  return s.waitFor(
      [&](const TmuxSession::Screen& rows) {
        return std::none_of(rows.begin(), rows.end(),
                            [&](const std::string& row) { return row.find(text) != std::string::npos; });
      },
      std::chrono::seconds(10), text + " gone");
}

using test::quitFromMenu;

TEST(OutputFileE2E, TablesAreRefusedTextsReplacedOnlyOnYesAndEscGivesUp) {
  QD_REQUIRE_TOOL(TmuxSession::tmuxAvailable(), "tmux");
  test::TempWorkDir dir;
  test::createTable("CUSTOMER.DBF", {test::charField("NAME", 20)},
                    {{Value::chr("ANNA ADAMS")}, {Value::chr("BOB BAKER")}});
  test::ScopedDataTableGuard dataTable("CUSTOMER.DBF");
  test::createTable("PATRONS.dbf", {test::charField("NAME", 20)}, {{Value::chr("CARL CLARK")}});
  const std::string patrons = readFile("PATRONS.dbf");
  test::createTable("FORM.DBF", {test::charField("DESCRIPT", 50), test::memoField("MEMO_ORIG")},
                    {{Value::chr("THANKS"), Value::memo("Dear \xAE"
                                                        "NAME\xAF,")}});
  std::ofstream("QUILLDOC.PRN", std::ios::binary) << "last week's letters";
  std::ofstream("notes.txt", std::ios::binary) << "the user's notes";
  TmuxOptions o;
  o.cwd = dir.path();
  o.env = {"QUILLDOC_PRINTER=" + dir.path() + "/printer.out"};
  TmuxSession s({kQuilldoc, "customer"}, o);
  ASSERT_TRUE(s.waitForText("[Form Letters Utility]"));
  ASSERT_NO_FATAL_FAILURE(test::selectForm(s, "THANKS"));
  s.key("o");
  ASSERT_TRUE(s.waitForText("Output to :FILE"));

  // Esc at the file name: nothing printed, QUILLDOC.PRN as it was.
  printTwo(s);
  s.key("Escape");
  ASSERT_TRUE(waitUntilGone(s, "Output to file:"));
  ASSERT_TRUE(s.waitForText("CURRENT FORM ->THANKS"));
  EXPECT_EQ(readFile("QUILLDOC.PRN"), "last week's letters");

  // A table's name in another case: refused, asked again.
  printTwo(s);
  s.type("patrons.dbf");
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("PATRONS.dbf is a dBASE table."));
  EXPECT_TRUE(s.waitForText("Letters written there would destroy it."));
  s.key("Space");
  ASSERT_TRUE(waitUntilGone(s, "Letters written there would destroy it."));
  ASSERT_TRUE(s.waitForText("Output to file:"));
  // An existing text: "No" (the default) asks for the name again, "Yes" replaces it.
  s.type("notes.txt");
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("notes.txt exists. Replace it ?"));
  s.key("Enter");
  ASSERT_TRUE(waitUntilGone(s, "Replace it ?"));
  ASSERT_TRUE(s.waitForText("Output to file:"));
  EXPECT_EQ(readFile("notes.txt"), "the user's notes");
  s.type("notes.txt");
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("Replace it ?"));
  s.key("y");
  ASSERT_TRUE(s.waitForText("CURRENT FORM ->THANKS"));
  // The main screen shows behind the run's windows: wait for the run itself.
  ASSERT_TRUE(s.waitFor(
      [&](const TmuxSession::Screen&) { return readFile("notes.txt").find("Dear BOB BAKER") != std::string::npos; },
      std::chrono::seconds(10), "both letters in notes.txt"));

  const std::string printed = readFile("notes.txt");
  EXPECT_NE(printed.find("Dear ANNA ADAMS"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Dear BOB BAKER"), std::string::npos) << printed;
  EXPECT_EQ(readFile("PATRONS.dbf"), patrons);
  EXPECT_EQ(readFile("QUILLDOC.PRN"), "last week's letters");
  EXPECT_FALSE(std::filesystem::exists("NOTES.TXT"));
  EXPECT_FALSE(std::filesystem::exists("PATRONS.DBF"));

  ASSERT_NO_FATAL_FAILURE(quitFromMenu(s));
}

// Under a file size limit (ulimit -f) a form save that passes it is not
// killed by SIGXFSZ (the letter lost, the terminal left raw): the write
// fails, "Retry? (Y/N)" says why, N keeps the letter in the editor.
TEST(OutputFileE2E, AFileSizeLimitDoesNotKillAFormSave) {
  QD_REQUIRE_TOOL(TmuxSession::tmuxAvailable(), "tmux");
  test::TempWorkDir dir;
  test::createTable("CUSTOMER.DBF", {test::charField("NAME", 20)}, {{Value::chr("ANNA ADAMS")}});
  test::createTable("FORM.DBF", {test::charField("DESCRIPT", 50), test::memoField("MEMO_ORIG")}, {});
  TmuxOptions o;
  o.cwd = dir.path();
  o.env = {"QUILLDOC_PRINTER=" + dir.path() + "/printer.out"};
  // One block (512 or 1024 bytes, as the shell counts them): FORM.DBT has no room for a long letter.
  TmuxSession s({"/bin/sh", "-c", "ulimit -f 1 && exec " + kQuilldoc + " customer"}, o);
  ASSERT_TRUE(s.waitForText("[Form Letters Utility]"));
  ASSERT_NO_FATAL_FAILURE(test::openNewForm(s, "big"));
  for (int i = 0; i < 30; ++i) s.type("a long letter that does not fit under the limit. ");
  s.keys({"Up", "Left"});
  ASSERT_TRUE(s.waitForText("Line: 18  Col: 34"));
  const std::string before = s.row(24);
  s.key("F10");
  ASSERT_TRUE(s.waitForText("Retry? (Y/N)"));
  EXPECT_TRUE(s.waitForText("File too large"));
  s.key("n");
  ASSERT_TRUE(s.waitForText("The letter was not saved; it stays in the editor."));
  s.key("Space");
  // The editor is back as it was left: the text, the cursor, and the text
  // still counted as changed, so Esc asks before throwing the letter away.
  ASSERT_TRUE(s.waitForText("a long letter that does not fit"));
  ASSERT_TRUE(s.waitForRow(24, before));
  EXPECT_EQ(s.format("#{cursor_y}"), "18");
  s.key("Escape");
  ASSERT_TRUE(s.waitForText("Abandon the changes to this letter ? (Y/N)"));
  s.key("y");
  ASSERT_TRUE(s.waitForText("CURRENT FORM ->"));
  EXPECT_EQ(s.row(0).find("Retry"), std::string::npos) << s.dump();
  ASSERT_NO_FATAL_FAILURE(quitFromMenu(s));
}

}  // namespace
}  // namespace qd
