// A Windows-1251 table (python3-dbf's) in the real binary in tmux: the tag
// browser shows the Cyrillic names as written, and a Cyrillic value typed
// into the query builder selects its record alone.
#include <gtest/gtest.h>

#include "interop/interop_util.h"
#include "support/e2e_steps.h"
#include "support/required_tool.h"
#include "support/screen_script.h"
#include "support/tmux_driver.h"

namespace qd {
namespace {

using test::TmuxOptions;
using test::TmuxSession;

const std::string kQuilldoc = QD_BINARY_DIR "/quilldoc";

// The tables of every code page python3-dbf writes, made in a folder of the
// test's own where the program runs.
class LanguagesTmuxE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    QD_REQUIRE_TOOL(TmuxSession::tmuxAvailable(), "tmux");
    QD_REQUIRE_TOOL(pythonHas("dbf"), "python3-dbf");
    const RunResult made = run(std::string(kPython) + " " + QD_SOURCE_DIR + "/tests/support/language_tables.py .");
    ASSERT_EQ(made.status, 0) << made.out;
  }
  TmuxOptions options() const {
    TmuxOptions o;
    o.cwd = dir.path();
    return o;
  }

  test::TempWorkDir dir;
};

TEST_F(LanguagesTmuxE2E, TheTagBrowserShowsCyrillicAndATypedCyrillicValueSelectsItsRecord) {
  TmuxSession s({kQuilldoc, "ru"}, options());
  ASSERT_TRUE(s.waitForText("[Form Letters Utility]"));

  s.key("t");
  ASSERT_TRUE(s.waitForText("SPACE to tag"));
  EXPECT_TRUE(s.waitForText("ИВАН"));
  EXPECT_TRUE(s.waitForText("Москва"));
  EXPECT_TRUE(s.waitForText("€ EURO"));
  s.key("Down");
  s.key("Space");  // ПЁТР tagged
  EXPECT_TRUE(s.waitForText("TAGGED"));
  EXPECT_TRUE(s.waitForText("√"));
  s.key("Escape");
  ASSERT_TRUE(s.waitForText("[Form Letters Utility]"));

  ASSERT_NO_FATAL_FAILURE(test::countFirstFieldEqualTo(s, "ИВАН", "ИВАН", "(NAME=\"ИВАН\")",
                                                       "         5 records counted", "         1 matches found"));
  ASSERT_NO_FATAL_FAILURE(test::quitFromMenu(s));
}

// A UTF-8 table (LibreOffice's way: language byte 0, UTF-8 in its .cpg):
// its names show as characters, a cell each, in the tag browser, and a
// value typed beyond ASCII selects its record.
TEST_F(LanguagesTmuxE2E, AUtf8TableShowsItsCharactersInTheTagBrowser) {
  TmuxSession s({kQuilldoc, "lo_utf8"}, options());
  ASSERT_TRUE(s.waitForText("[Form Letters Utility]"));
  s.key("t");
  ASSERT_TRUE(s.waitForText("SPACE to tag"));
  EXPECT_TRUE(s.waitForText("Иван"));
  EXPECT_TRUE(s.waitForText("Łukasz"));
  EXPECT_TRUE(s.waitForText("€ Ωμέγα"));
  s.key("Escape");
  ASSERT_TRUE(s.waitForText("[Form Letters Utility]"));

  // A value typed in UTF-8 selects its record: the table's bytes are UTF-8.
  // Caps Lock is on: the ASCII letters come small.
  ASSERT_NO_FATAL_FAILURE(
      test::countFirstFieldEqualTo(s, "ŁUK", "Łuk", "(NAME=\"Łuk\")", "", "         1 matches found"));
  ASSERT_NO_FATAL_FAILURE(test::quitFromMenu(s));
}

// The screen's editor over a Windows-1251 table, whose library is made
// UTF-8: Russian and é typed into a letter are kept as typed (é is no
// character of the table's code page), and the letter is edited again with
// them on the screen.
TEST_F(LanguagesTmuxE2E, TheEditorTypesAnyCharacterIntoAUtf8Library) {
  TmuxSession s({kQuilldoc, "ru"}, options());
  ASSERT_TRUE(s.waitForText("[Form Letters Utility]"));
  ASSERT_NO_FATAL_FAILURE(test::openNewForm(s, "cafe"));
  s.type("Caf\xC3\xA9 Дорогой");
  ASSERT_TRUE(s.waitForText("Café Дорогой"));
  s.key("F2");  // a field placeholder: its marks in the letter
  ASSERT_TRUE(s.waitForText("Use"));
  s.key("Enter");
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("«▌NAME»"));
  s.key("F10");
  ASSERT_TRUE(s.waitForText("CURRENT FORM ->CAFE"));
  s.key("e");  // edit it again: the characters come back
  ASSERT_TRUE(s.waitForText("Café Дорогой«▌NAME»"));
  s.key("Escape");
  ASSERT_TRUE(s.waitForText("[Form Letters Utility]"));
  ASSERT_NO_FATAL_FAILURE(test::quitFromMenu(s));
  EXPECT_EQ(test::readFile(dir.path() + "/FORM.CPG"), "UTF-8\r\n");
  const RunResult exported = run(std::string(kQuilldoc) + " forms export cafe -");
  EXPECT_EQ(exported.out, "Café Дорогой«▌NAME»");
}

}  // namespace
}  // namespace qd
