// End to end on a real terminal: the demo program runs in tmux, opens the
// exploding window "mm" over a patterned screen and closes it again; what
// tmux shows afterwards is the screen from before, text and colours, and
// matches the headless buffer of the same drawing.
#include <gtest/gtest.h>

#include "demo/toolkit_demo_screen.h"
#include "platform/term/headless_terminal.h"
#include "support/required_tool.h"
#include "support/tmux_driver.h"

namespace qd {
namespace {

using test::TmuxCell;
using test::TmuxSession;

bool sameCells(const std::vector<std::vector<TmuxCell>>& a, const std::vector<std::vector<TmuxCell>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t r = 0; r < a.size(); ++r) {
    if (a[r].size() != b[r].size()) return false;
    for (std::size_t c = 0; c < a[r].size(); ++c) {
      const TmuxCell &x = a[r][c], &y = b[r][c];
      if (x.text != y.text || x.fg != y.fg || x.bg != y.bg || x.bold != y.bold || x.blink != y.blink ||
          x.reverse != y.reverse)
        return false;
    }
  }
  return true;
}

TEST(WindowTmux, OpeningAndClosingLeavesTheScreenBeneathAsBefore) {
  QD_REQUIRE_TOOL(TmuxSession::tmuxAvailable(), "tmux");
  TmuxSession s({QD_TOOLKIT_DEMO});

  // The same drawing headless, row by row as text.
  HeadlessTerminal headless;
  Runtime expected(headless, "/dev/null");
  demo::drawToolkitBackground(expected);
  const ScreenBuffer& base = expected.screen.buffer();

  ASSERT_TRUE(s.waitForRow(24, "BASE:"));
  const auto before = s.screen();
  const auto beforeCells = s.cells();
  ASSERT_EQ(before.size(), 25u) << s.dump();
  for (int r = 0; r < kRows; ++r) EXPECT_EQ(before[static_cast<std::size_t>(r)], base.rowText(r)) << "row " << r;

  s.key("o");
  ASSERT_TRUE(s.waitForText("WINDOW OPEN"));
  const auto open = s.screen();
  EXPECT_NE(open[demo::kWinTop].find("\u250C"), std::string::npos) << s.dump();     // ┌
  EXPECT_NE(open[demo::kWinBottom].find("\u2518"), std::string::npos) << s.dump();  // ┘

  s.key("c");
  ASSERT_TRUE(s.waitFor([&](const TmuxSession::Screen& scr) { return scr == before; }, std::chrono::seconds(10),
                        "the screen from before the window"));
  EXPECT_TRUE(sameCells(s.cells(), beforeCells)) << s.dump();

  s.key("q");
  EXPECT_TRUE(s.waitForExit());
  EXPECT_EQ(s.exitStatus(), 0);
}

}  // namespace
}  // namespace qd
