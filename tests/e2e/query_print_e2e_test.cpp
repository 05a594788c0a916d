// The real quilldoc binary in tmux: build a query from the pick lists, count
// its matches, then print only the matching records to a file.
#include <gtest/gtest.h>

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

// Drives the program through one tmux session as a chain of screens: pick the form, build CITY =
// DAYTON, count it, then print through it. Both tables are written before the session starts, and
// the printed file is read after the print run. Most keys wait for the text of the screen that
// takes them, and a missing screen ends the test, since later keys would land in the wrong place.
const std::string kQuilldoc = QD_BINARY_DIR "/quilldoc";

using test::readFile;

TEST(QueryRoadE2E, BuildCountAndPrintOnlyTheMatchesToAFile) {
  QD_REQUIRE_TOOL(TmuxSession::tmuxAvailable(), "tmux");
  test::TempWorkDir dir;
  // The record that must not match stands between the two that must, so the query has to pass over
  // one and go on.
  test::createTable("CUSTOMER.DBF", {test::charField("NAME", 20), test::charField("CITY", 15)},
                    {{Value::chr("ANNA ADAMS"), Value::chr("DAYTON")},
                     {Value::chr("BOB BAKER"), Value::chr("AKRON")},
                     {Value::chr("CARL CLARK"), Value::chr("DAYTON")}});
  test::ScopedDataTableGuard dataTable("CUSTOMER.DBF");  // checked when the test ends
  test::createTable("FORM.DBF", {test::charField("DESCRIPT", 50), test::memoField("MEMO_ORIG")},
                    {{Value::chr("THANKS"), Value::memo("Dear \xAE"
                                                        "NAME\xAF,")}});
  TmuxOptions o;
  o.cwd = dir.path();
  o.env = {"QUILLDOC_PRINTER=" + dir.path() + "/printer.out"};
  TmuxSession s({kQuilldoc, "customer"}, o);
  ASSERT_TRUE(s.waitForText("[Form Letters Utility]"));

  // The form to print.
  ASSERT_NO_FATAL_FAILURE(test::selectForm(s, "THANKS"));

  // Build Query: CITY = DAYTON (Caps Lock is on, so the letters come as capitals).
  s.key("b");
  ASSERT_TRUE(s.waitForText("[Online Query Builder]"));
  s.key("b");
  ASSERT_TRUE(s.waitForText("[Pick Field]"));
  // NAME is the first field and CITY the second, so one Down reaches CITY.
  s.keys({"Down", "Enter"});
  ASSERT_TRUE(s.waitForText("[Pick Operation]"));
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("VALUE TO COMPARE"));
  s.type("dayton");
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("DONE"));
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("(CITY=\"DAYTON\")"));

  // Count it.
  s.key("c");
  ASSERT_TRUE(s.waitForText("Press a key"));
  EXPECT_TRUE(s.waitForText("         3 records counted"));
  EXPECT_TRUE(s.waitForText("         2 matches found"));
  s.key("Space");
  ASSERT_TRUE(s.waitForText("[Online Query Builder]"));
  s.key("q");
  ASSERT_TRUE(s.waitForText("[Query Active]"));
  ASSERT_TRUE(s.waitForText("Modify Query"));

  // Output to a file, then print with the query.
  s.key("o");
  ASSERT_TRUE(s.waitForText("Output to :FILE"));
  s.key("p");
  ASSERT_TRUE(s.waitForText("Print how many (current datafile size is 3) ?"));
  // Ten is more than the three records, so the limit cannot be what keeps an unwanted letter out
  // of the file.
  s.type("10");
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("Output to file:"));
  // Enter takes the file name as offered, and the letters are then read from QUILLDOC.PRN.
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("Use query condition in selecting records ?"));
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("CURRENT FORM ->THANKS"));

  const std::string printed = readFile(dir.path() + "/QUILLDOC.PRN");
  const std::size_t anna = printed.find("Dear ANNA ADAMS");
  const std::size_t carl = printed.find("Dear CARL CLARK");
  EXPECT_NE(anna, std::string::npos) << printed;
  EXPECT_NE(carl, std::string::npos) << printed;
  // Needs both checks above: npos is the largest size_t, so with Carl's letter missing this
  // comparison alone would still pass.
  EXPECT_LT(anna, carl);
  // Searches for the bare name, so a trace of Bob outside a greeting fails too.
  EXPECT_EQ(printed.find("BOB BAKER"), std::string::npos) << printed;

  s.key("q");
  ASSERT_TRUE(s.waitForText("FORM.DBF and FORM.DBT"));
  s.key("Space");
  ASSERT_TRUE(s.waitForExit());
  EXPECT_EQ(s.exitStatus(), 0);
}

}  // namespace
}  // namespace qd
