// The direct video primitives on the headless screen: ATT, BXX (shapes,
// frames, shadows), PRNT, the attribute bytes of the colour pairs.
#include <gtest/gtest.h>

#include "support/toolkit_fixture.h"
#include "video/video.h"

namespace qd {
namespace {

using VideoTest = testing::ToolkitFixture;

// Draws on the fixture's in-memory screen and checks the resulting cells one by one, character and
// attribute separately. The usual path is to paint a known pattern, keep a copy from snapshot(),
// call a primitive through rt(), and compare the cells inside and outside the target area. The
// snapshot must be taken before the draw call, since it supplies the expected values for cells
// that should keep their text or colour. Shapes, shadow positions and colour strings are driven by
// case tables, so a new case is usually just a new row.
constexpr std::uint8_t kTL = 0xDA, kH = 0xC4, kTR = 0xBF, kV = 0xB3, kBR = 0xD9, kBL = 0xC0;

TEST_F(VideoTest, AttRecoloursKeepingTextAndIgnoresAnInvertedRectangle) {
  paintPattern();
  const std::string before = snapshot();
  att(rt(), 5, 3, 4, 10, 0x4E);   // top below bottom: nothing
  att(rt(), 2, 12, 2, 11, 0x4E);  // left right of right: nothing
  EXPECT_EQ(snapshot(), before);

  att(rt(), 1, 2, 3, 4, 0x1F);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const bool inside = r >= 1 && r <= 3 && c >= 2 && c <= 4;
      // The snapshot holds two bytes per cell, character then attribute, in rows of 80 cells,
      // hence 160 bytes a row. Row 1, column 2 is at 1 * 160 + 2 * 2 = 164, with its attribute at
      // 165.
      const std::size_t at = static_cast<std::size_t>(r * 160 + c * 2);
      // The cast to an unsigned byte matters for codes above 0x7F, which would turn negative where
      // char is signed and never match.
      EXPECT_EQ(screen().ch(r, c), static_cast<std::uint8_t>(before[at])) << r << "," << c;
      EXPECT_EQ(screen().attr(r, c), inside ? 0x1F : static_cast<std::uint8_t>(before[at + 1])) << r << "," << c;
    }
  }
}

TEST_F(VideoTest, AttWithAFillRefillsTheCells) {
  paintPattern();
  // Both corners are inclusive, so 0,0 to 24,79 covers the whole screen.
  att(rt(), 0, 0, 24, 79, 8, "\xB1");
  EXPECT_EQ(screen().ch(0, 0), 0xB1);
  EXPECT_EQ(screen().ch(24, 79), 0xB1);
  EXPECT_EQ(screen().attr(12, 40), 8);

  att(rt(), 3, 3, 3, 5, 0x70, "");  // empty fill: character code 0
  EXPECT_EQ(screen().ch(3, 4), 0);
  EXPECT_EQ(screen().attr(3, 4), 0x70);
}

// Each cell of a box, written as the position (1-9) of the frame it takes:
// 1 3 7 5 the corners, 6 the top and bottom edges, 4 the sides, 9 inside.
struct BoxShapeCase {
  int top, left, bottom, right;
  std::vector<std::string> rows;  // the box's rows, left to right
};

TEST_F(VideoTest, BoxShapesUseTheFramePositions) {
  const BoxShapeCase cases[] = {
      {5, 5, 5, 5, {"5"}},                                 // 1 x 1: the last corner wins
      {5, 5, 5, 9, {"76665"}},                             // one row
      {5, 5, 8, 5, {"3", "4", "4", "5"}},                  // one column
      {5, 5, 6, 6, {"13", "75"}},                          // 2 x 2: corners only
      {5, 5, 8, 9, {"16663", "49994", "49994", "76665"}},  // top edge 6, left edge 4
  };
  for (const auto& c : cases) {
    // Each case starts from a blank screen, because the checks for untouched neighbours below
    // expect spaces and the previous box would still be there.
    screen().clear(0, 0, 24, 79, 7);
    bxx(rt(), c.top, c.left, c.bottom, c.right, 0x1E);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      std::string expected;
      // The digits count from 1 and the frame string from 0, so '5', the bottom right corner,
      // reads index 4.
      for (const char pos : c.rows[i]) expected += kDefaultFrame[static_cast<std::size_t>(pos - '1')];
      EXPECT_EQ(cells(screen(), c.top + static_cast<int>(i), c.left, static_cast<int>(c.rows[i].size())), expected)
          << c.top << "," << c.left << "," << c.bottom << "," << c.right << " row " << i;
    }
    EXPECT_EQ(screen().attr(c.bottom, c.right), 0x1E);
    EXPECT_EQ(screen().ch(c.top, c.left - 1), ' ');  // nothing outside
    EXPECT_EQ(screen().ch(c.bottom + 1, c.left), ' ');
  }
}

TEST_F(VideoTest, BoxWithoutAttributeUsesTheStandardColourAndTheDefaultFrame) {
  rt().screen.setColor("W/B,GR+/R");
  paintPattern();
  bxx(rt(), 2, 3, 5, 8);
  // The box is drawn over a painted pattern, so the blank expected at 3,5 shows that the inside is
  // cleared and not just framed.
  EXPECT_EQ(screen().ch(2, 3), kTL);
  EXPECT_EQ(screen().ch(2, 4), kH);
  EXPECT_EQ(screen().ch(2, 8), kTR);
  EXPECT_EQ(screen().ch(3, 3), kV);
  EXPECT_EQ(screen().ch(3, 5), ' ');
  EXPECT_EQ(screen().ch(5, 3), kBL);
  EXPECT_EQ(screen().ch(5, 8), kBR);
  for (int r = 2; r <= 5; ++r)
    for (int c = 3; c <= 8; ++c) EXPECT_EQ(screen().attr(r, c), 23);
  // Four and five arguments draw no shadow.
  EXPECT_NE(screen().attr(6, 2), 7);
}

// One shadow position and the offset of its rectangle from the box, in rows and columns.
struct ShadowCase {
  int position;
  int dRow, dCol;  // where the visible strip lies; 0,0 for none
};

TEST_F(VideoTest, ShadowFollowsTheKeypadAndKeepsTheTextBeneath) {
  // Positions follow the numeric keypad: 1 is below left, 3 below right, 7 above left and 9 above
  // right. 0 and the middle key 5 give no shadow.
  const ShadowCase cases[] = {{1, 1, -1}, {3, 1, 1}, {7, -1, -1}, {9, -1, 1}, {0, 0, 0}, {5, 0, 0}};
  const int t = 5, l = 10, b = 8, r = 20;
  for (const auto& c : cases) {
    paintPattern();
    const std::string before = snapshot();
    bxx(rt(), t, l, b, r, 0x1F, c.position);
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kCols; ++col) {
        const std::size_t at = static_cast<std::size_t>(row * 160 + col * 2);
        const bool inBox = row >= t && row <= b && col >= l && col <= r;
        // The shadow is the box's own rectangle moved by one row and one column. For position 3 it
        // spans rows 6 to 9 and columns 11 to 21, of which row 9 and column 21 stay visible. The
        // box has to be tested first, since the two rectangles overlap.
        const bool inShadow =
            (c.dRow || c.dCol) && row >= t + c.dRow && row <= b + c.dRow && col >= l + c.dCol && col <= r + c.dCol;
        if (inBox) {
          EXPECT_EQ(screen().attr(row, col), 0x1F);
        } else if (inShadow) {
          EXPECT_EQ(screen().attr(row, col), 7) << "pos " << c.position << " " << row << "," << col;
          EXPECT_EQ(screen().ch(row, col), static_cast<std::uint8_t>(before[at]));
        } else {
          EXPECT_EQ(screen().attr(row, col), static_cast<std::uint8_t>(before[at + 1]))
              << "pos " << c.position << " " << row << "," << col;
        }
      }
    }
  }
}

TEST_F(VideoTest, ShadowPositionOneStripsAlongTheLeftAndBelow) {
  paintPattern();
  bxx(rt(), 3, 10, 6, 30, 0x1F, 1);
  // The box covers rows 3 to 6 and columns 10 to 30, so its shadow covers rows 4 to 7 and columns
  // 9 to 29. The two cells checked last lie just beyond the ends of the strips.
  for (int row = 4; row <= 7; ++row) EXPECT_EQ(screen().attr(row, 9), 7) << row;
  for (int col = 9; col <= 29; ++col) EXPECT_EQ(screen().attr(7, col), 7) << col;
  EXPECT_NE(screen().attr(3, 9), 7);
  EXPECT_NE(screen().attr(7, 30), 7);
}

TEST_F(VideoTest, ShadowStartingOffTheScreenIsNotDrawnAtAll) {
  paintPattern();
  const std::string before = snapshot();
  // Clipping would leave column 4 shaded in rows 0 to 2, so the loop below tells a dropped shadow
  // from a clipped one.
  bxx(rt(), 0, 5, 3, 10, 0x1F, 7);         // would start at row -1
  bxx(rt(), 10, 0, 12, 6, 0x1F, 1, 0x70);  // would start at column -1
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const bool inBox = (row <= 3 && col >= 5 && col <= 10) || (row >= 10 && row <= 12 && col <= 6);
      if (inBox) continue;
      EXPECT_EQ(screen().attr(row, col),
                static_cast<std::uint8_t>(before[static_cast<std::size_t>(row * 160 + col * 2 + 1)]))
          << row << "," << col;
    }
  }
}

TEST_F(VideoTest, ShadowAttributeAndClippingAtTheScreenEdge) {
  // The shadow would span rows 21 to 25 and columns 71 to 80. What is left of it on the screen
  // lies wholly under the box, so the box's attribute must survive.
  bxx(rt(), 20, 70, 24, 79, 0x1F, 3, 0x08);  // the shadow runs off the bottom right
  EXPECT_EQ(screen().attr(21, 79), 0x1F);
  bxx(rt(), 2, 2, 4, 4, 0x1F, 3, 0x08);
  EXPECT_EQ(screen().attr(5, 5), 0x08);
  EXPECT_EQ(screen().attr(3, 5), 0x08);
}

TEST_F(VideoTest, PrntRunsOnIntoTheNextRowAndIsClippedAtTheEnd) {
  // Row 0 has five cells left from column 75, so the remaining three letters go to the start of
  // row 1.
  prnt(rt(), 0, 75, "ABCDEFGH", 0x4F);
  EXPECT_EQ(cells(screen(), 0, 75, 5), "ABCDE");
  EXPECT_EQ(cells(screen(), 1, 0, 3), "FGH");
  EXPECT_EQ(screen().attr(1, 2), 0x4F);
  EXPECT_EQ(screen().attr(1, 3), 7);

  const std::string before = snapshot();
  prnt(rt(), 5, 5, "", 0x4F);
  EXPECT_EQ(snapshot(), before);

  prnt(rt(), 24, 78, "XYZ", 0x4F);  // past the last cell: clipped
  EXPECT_EQ(cells(screen(), 24, 78, 2), "XY");
  // The letter that does not fit must not wrap round to the top left cell.
  EXPECT_EQ(screen().ch(0, 0), ' ');
}

// A colour string and the attributes expected from its first, second and fifth pairs; the third
// and fourth are left empty in the cases.
struct PairCase {
  const char* colours;
  int standard, enhanced, unselected;
};

TEST_F(VideoTest, AttributesOfTheColourPairs) {
  const PairCase cases[] = {
      {"W/B,GR+/R,,,W/N", 23, 78, 7},
      {"w/n,n/w,,,+w/n", 7, 112, 15},
      {"N/W,W+/B,,,N/BG", 112, 31, 48},
      {"N+/N,W+/N,,,GR+/N", 8, 15, 14},
  };
  for (const auto& c : cases) {
    rt().screen.setColor(c.colours);
    // An attribute is background * 16 + foreground, and a plus adds 8 to the foreground. GR+/R
    // gives 4 * 16 + 6 + 8 = 78. The second case shows that lower case and a leading plus are
    // accepted too.
    EXPECT_EQ(standard(rt()), c.standard) << c.colours;
    EXPECT_EQ(enhanced(rt()), c.enhanced) << c.colours;
    EXPECT_EQ(unselected(rt()), c.unselected) << c.colours;
  }
}

}  // namespace
}  // namespace qd
