// The tmux driver's own parsing: capture-pane -e output into cells, and
// cutting UTF-8 rows by column.
#include <gtest/gtest.h>

#include "support/tmux_driver.h"

namespace qd {
namespace {

TEST(TmuxDriver, CapturedEscapesBecomeCells) {
  auto rows = test::parseCapturedCells(
      "\x1b[31m\x1b[44mA\x1b[1;5m\xe2\x94\x80\x1b[0mB\n\x1b[38;5;12m\x1b[48;5;3mC\x1b[39;7mD\n", 4);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), 4u);
  EXPECT_EQ(rows[0][0].text, "A");
  EXPECT_EQ(rows[0][0].fg, 1);
  EXPECT_EQ(rows[0][0].bg, 4);
  EXPECT_FALSE(rows[0][0].bold);
  EXPECT_EQ(rows[0][1].text, "─");
  EXPECT_TRUE(rows[0][1].bold);
  EXPECT_TRUE(rows[0][1].blink);
  EXPECT_EQ(rows[0][2].fg, -1);
  EXPECT_FALSE(rows[0][2].bold);
  EXPECT_EQ(rows[0][3].text, " ");  // padded to the width
  EXPECT_EQ(rows[1][0].fg, 12);
  EXPECT_EQ(rows[1][0].bg, 3);
  EXPECT_EQ(rows[1][1].fg, -1);
  EXPECT_TRUE(rows[1][1].reverse);
  EXPECT_EQ(rows[1][1].bg, 3);  // attributes carry on until changed
}

TEST(TmuxDriver, Utf8RowsAreCutByColumn) {
  EXPECT_EQ(test::utf8Columns("\xe2\x94\x8c\xe2\x94\x80x\xc3\xa9z", 1, 3), "\xe2\x94\x80x\xc3\xa9");
  EXPECT_EQ(test::utf8Columns("abc", 2, 5), "c");
  EXPECT_EQ(test::utf8Columns("abc", 5, 1), "");
}

}  // namespace
}  // namespace qd
