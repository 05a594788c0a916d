// The real binary in tmux under the terminal types users have. The keys they
// press by habit or by accident (keypad keys in application mode,
// Alt-letters, modified function keys, sequences nobody defined) type in the
// letter editor what the key shows or nothing, the editor stays open and the
// saved letter holds exactly what was typed; at the main menu they choose
// nothing. At 80 x 24 every screen shows what it needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/table/work_areas.h"
#include "support/case_table.h"
#include "support/e2e_steps.h"
#include "support/required_tool.h"
#include "support/screen_script.h"
#include "support/tmux_driver.h"

namespace qd {
namespace {

using test::TmuxOptions;
using test::TmuxSession;

const std::string kBinary = QD_BINARY_DIR "/quilldoc";

class UserTerminal : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    QD_REQUIRE_TOOL(TmuxSession::tmuxAvailable(), "tmux");
    char tmpl[] = "/tmp/qd-stray-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    test::createTable(dir_ + "/CUSTOMER.DBF", {test::charField("NAME", 20)}, {{Value::chr("ANNA ADAMS")}});
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  TmuxOptions options(int rows = 25) const {
    TmuxOptions o;
    o.rows = rows;
    o.term = GetParam();
    o.cwd = dir_;
    o.env = {"QUILLDOC_PRINTER=" + dir_ + "/printer.out"};
    return o;
  }
  std::string savedLetter() const {
    auto forms = Table::open(dir_ + "/FORM.DBF", OpenMode::ReadOnly);
    if (forms->recCount() != 1) return "<" + std::to_string(forms->recCount()) + " forms>";
    forms->goTo(1);
    return forms->value(1).str();
  }

  std::string dir_;
};

// Keypad keys, Alt-letters, Alt-Backspace, modified function keys and
// made-up sequences, as a terminal sends them.
constexpr const char* kStrayBytes =
    "\x1bOq\x1bOn\x1bOk"  // keypad 1 . + (application mode)
    "\x1b"
    "b"
    "\x1bq\x1bO\x1b\x7f"          // Alt-B, Alt-Q, Alt-O, Alt-Backspace
    "\x1b[1;2P\x1b[15;5~"         // Shift-F1, Ctrl-F5
    "\x1b[1;3A\x1b[99;9x\x1bO5z"  // Alt-Up, two made-up sequences
    "\x1bOM";                     // keypad Enter: a new line

TEST_P(UserTerminal, InTheEditorTheyTypeWhatTheyShowAndTheLetterIsSavedWhole) {
  TmuxSession s({kBinary, "CUSTOMER"}, options(24));
  ASSERT_TRUE(s.waitForText("[Form Letters Utility]"));
  // At the main menu they choose nothing.
  s.bytes(
      "\x1bOp\x1b"
      "b"
      "\x1bq\x1b[1;5P");
  ASSERT_NO_FATAL_FAILURE(test::openNewForm(s, "stray"));
  s.type("Dear Anna");
  s.bytes(kStrayBytes);
  s.type("end");
  ASSERT_TRUE(s.waitForText("Dear Anna1.+"));
  ASSERT_TRUE(s.waitForText("end"));
  EXPECT_TRUE(s.waitForText("F1:HELP")) << "the editor is still open";
  // Esc itself asks before the changes go; N goes on editing.
  s.key("Escape");
  ASSERT_TRUE(s.waitForText("Abandon the changes to this letter ? (Y/N)"));
  s.key("n");
  ASSERT_TRUE(s.waitForText("F1:HELP"));
  s.key("F10");
  ASSERT_TRUE(s.waitForText("CURRENT FORM ->STRAY"));
  ASSERT_NO_FATAL_FAILURE(test::quitFromMenu(s));
  EXPECT_EQ(savedLetter(), "Dear Anna1.+\r\nend");
}

TEST_P(UserTerminal, At80x24EveryScreenShowsWhatItNeeds) {
  TmuxSession s({kBinary, "CUSTOMER"}, options(24));
  ASSERT_TRUE(s.waitForRow(1, "░░░░┌[Form Letters Utility]"));
  ASSERT_TRUE(s.waitForText("DATAFILE     ->CUSTOMER"));
  EXPECT_EQ(s.screen().size(), 24u);
  ASSERT_NO_FATAL_FAILURE(test::openNewForm(s, "short"));
  ASSERT_TRUE(s.waitForRow(0, "┌───── F1:HELP"));
  // The letter fills the text area: the legend and the Line/Col display stay.
  for (int i = 1; i <= 30; ++i) {
    s.type("line " + std::to_string(i));
    s.key("Enter");
  }
  ASSERT_TRUE(s.waitForText("line 30"));
  ASSERT_TRUE(s.waitForRow(23, "└─────Line: 31  Col: 0"));
  EXPECT_TRUE(s.row(0).find("F1:HELP") != std::string::npos) << s.dump();
  s.key("F1");
  ASSERT_TRUE(s.waitForText("........press a key"));
  ASSERT_TRUE(s.waitForText("Help with Creating a Form Letter"));
  s.key("Space");
  s.key("F10");
  ASSERT_TRUE(s.waitForText("CURRENT FORM ->SHORT"));
  ASSERT_NO_FATAL_FAILURE(test::quitFromMenu(s));
}

// Replies a terminal sends to queries (the background colour, a capability,
// an application string) come in among the keys: at the main menu none of
// their letters chooses an item (the "b" of "rgb" would build a query), and
// in the editor none is typed in.
TEST_P(UserTerminal, TerminalRepliesAreNeverTakenAsKeys) {
  TmuxSession s({kBinary, "CUSTOMER"}, options());
  ASSERT_TRUE(s.waitForText("[Form Letters Utility]"));
  const std::string replies =
      "\x1b]11;rgb:0000/0000/0000\x07"                // OSC, ended by BEL
      "\x1b]10;rgb:ffff/ffff/ffff\x1b\\"              // OSC, ended by ST
      "\x1bP1+r636f6c6f7273=323536\x1b\\"             // DCS
      "\x1b_Gi=1;OK\x1b\\\x1b^pm\x1b\\\x1bXsos\x07";  // APC, PM, SOS
  s.bytes(replies);
  ASSERT_NO_FATAL_FAILURE(test::openNewForm(s, "replies"));
  s.type("Dear");
  s.bytes(replies);
  s.type(" Anna");
  ASSERT_TRUE(s.waitForText("Dear Anna"));
  s.key("F10");
  ASSERT_TRUE(s.waitForText("CURRENT FORM ->REPLIES"));
  ASSERT_NO_FATAL_FAILURE(test::quitFromMenu(s));
  EXPECT_EQ(savedLetter(), "Dear Anna");
}

// An arrow key whose bytes arrive apart, as over a slow ssh link: by default
// the program waits long enough for the rest (Down, then Enter, opens
// Create new Form), where a short ESCDELAY takes the ESC alone as Esc (the
// main menu's Quit, whose panel the next bytes close).
TEST_P(UserTerminal, AnArrowKeySplitInTransitIsStillAnArrowUnlessEscdelayIsShort) {
  for (const char* escdelay : {"ESCDELAY=", "ESCDELAY=50"}) {
    TmuxOptions o = options();
    o.env.push_back(escdelay);
    TmuxSession s({kBinary, "CUSTOMER"}, o);
    ASSERT_TRUE(s.waitForText("[Form Letters Utility]"));
    s.bytes("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    s.bytes("[B");
    s.key("Enter");
    if (std::string_view(escdelay) == "ESCDELAY=") {
      EXPECT_TRUE(s.waitForText("Enter a description for the form letter")) << escdelay;
    } else {
      EXPECT_TRUE(s.waitForExit()) << escdelay;
    }
  }
}

// A damaged table whose field name would retitle the terminal window: the
// message that ends the program reaches standard error with the control
// bytes as escapes, and the screen showed them as CP437 glyphs.
TEST(TextForTheTerminal, AFieldNameWithAnEscapeSequenceReachesStandardErrorEscaped) {
  QD_REQUIRE_TOOL(TmuxSession::tmuxAvailable(), "tmux");
  char tmpl[] = "/tmp/qd-escape-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  test::createTable(dir + "/EVIL.DBF", {test::charField("NAME", 10)}, {});
  {
    std::fstream f(dir + "/EVIL.DBF", std::ios::in | std::ios::out | std::ios::binary);
    const char name[11] = {'\x1b', ']', '2', ';', 'P', 'W', 'N', '\x07', 0, 0, 0};
    f.seekp(32);
    f.write(name, 11);
    f.seekp(32 + 16);
    f.put('\0');  // width 0: the table is refused, naming the field
  }
  const std::string err = dir + "/err.txt";
  TmuxOptions o;
  o.cwd = dir;
  TmuxSession s({"/bin/sh", "-c", "exec \"$0\" \"$1\" 2>\"$2\"", kBinary, "EVIL", err}, o);
  ASSERT_TRUE(s.waitForExit());
  EXPECT_NE(s.exitStatus(), 0);
  std::ifstream in(err, std::ios::binary);
  const std::string said((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
  EXPECT_EQ(said.find('\x07'), std::string::npos) << said;
  EXPECT_NE(said.find("\\x1B]2;PWN\\x07"), std::string::npos) << said;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Terms, UserTerminal, ::testing::Values("xterm-256color", "screen"), test::CaseName());

}  // namespace
}  // namespace qd
