// Named windows: the grow and shrink sequences frame by frame, the saved
// screen and colour put back exactly, CLS.
#include <gtest/gtest.h>

#include "support/toolkit_fixture.h"
#include "toolkit/windows.h"
#include "video/video.h"

namespace qd {
namespace {

using WindowsTest = testing::ToolkitFixture;

// Checks windows at two levels: growFrames and shrinkSteps as plain lists of rectangles, then
// makewind, killwind and ScopedWindow by what they leave on the screen. makewind keeps the cells
// beneath and the former colour under the window's name, and killwind puts both back. growWindow
// and shrinkWindow call a given function after each frame, which lets the tests look at the steps
// in between. The public variable XPLODE switches the animation. Snapshots hold 160 bytes a row,
// each cell's character before its attribute.
constexpr std::uint8_t kTL = 0xDA, kTR = 0xBF, kBR = 0xD9, kBL = 0xC0;

// Frame k reaches k rows and 2k columns out from the centre, and the list ends before 2k reaches
// half the width. For mm the centre is 12,40 and the half is 39, so k runs from 0 to 19: 20
// frames. For columns 30 to 50 the half is 10, so k stops at 4.
TEST(WindowFrames, GrowSequencesOfTheProgramsWindows) {
  const auto mm = growFrames({1, 1, 23, 79});
  ASSERT_EQ(mm.size(), 20u);
  EXPECT_EQ(mm[0], (CellRect{12, 40, 12, 40}));
  EXPECT_EQ(mm[1], (CellRect{11, 38, 13, 42}));
  EXPECT_EQ(mm[2], (CellRect{10, 36, 14, 44}));
  EXPECT_EQ(mm[11], (CellRect{1, 18, 23, 62}));
  EXPECT_EQ(mm[12], (CellRect{1, 16, 23, 64}));  // rows clamped to the window
  EXPECT_EQ(mm[19], (CellRect{1, 2, 23, 78}));

  const auto minute = growFrames({9, 30, 11, 50});
  ASSERT_EQ(minute.size(), 5u);
  EXPECT_EQ(minute[0], (CellRect{10, 40, 10, 40}));
  EXPECT_EQ(minute[1], (CellRect{9, 38, 11, 42}));
  EXPECT_EQ(minute[4], (CellRect{9, 32, 11, 48}));

  // An even height and width: the centre between cells, each frame drawn at
  // the cells its halves fall in.
  const auto gval = growFrames({10, 9, 13, 70});
  ASSERT_EQ(gval.size(), 16u);
  EXPECT_EQ(gval[0], (CellRect{11, 39, 11, 39}));
  EXPECT_EQ(gval[1], (CellRect{10, 37, 12, 41}));
  // The centre is 11.5,39.5 and halves are rounded down. k = 2 gives rows 9.5 to 13.5, which
  // become 10 (clamped) and 13, and columns 35.5 to 43.5, which become 35 and 43.
  EXPECT_EQ(gval[2], (CellRect{10, 35, 13, 43}));  // rows clamped
}

// A step takes one row off top and bottom and four columns off left and right. The columns are not
// clamped: after ten steps the left is 1 + 40 = 41 and the right 79 - 40 = 39, so whoever draws
// the step must allow for a right edge that has passed the left.
TEST(WindowFrames, ShrinkSequenceOfMm) {
  const auto steps = shrinkSteps({1, 1, 23, 79});
  ASSERT_EQ(steps.size(), 10u);
  EXPECT_EQ(steps[0], (CellRect{2, 5, 22, 75}));
  EXPECT_EQ(steps[1], (CellRect{3, 9, 21, 71}));
  EXPECT_EQ(steps[9], (CellRect{11, 41, 13, 39}));
  // Rows stop shrinking once they would meet: three rows never shrink, four
  // shrink once.
  for (const auto& s : shrinkSteps({9, 30, 11, 50})) {
    EXPECT_EQ(s.top, 9);
    EXPECT_EQ(s.bottom, 11);
  }
  const auto gval = shrinkSteps({10, 9, 13, 70});
  ASSERT_GE(gval.size(), 2u);
  // Rows 10 to 13 become 11 to 12. One more step would put the top below the bottom, so from here
  // on just the columns move.
  EXPECT_EQ(gval[0], (CellRect{11, 13, 12, 66}));
  EXPECT_EQ(gval[1], (CellRect{11, 17, 12, 62}));
}

// Every frame drawn while "mm" grows, checked on the buffer right after it is
// drawn: the corners sit where the sequence says, in the window's colour.
TEST_F(WindowsTest, GrowDrawsEachFrameIntoTheBuffer) {
  rt().screen.setColor("W/B");
  const auto frames = growFrames({1, 1, 23, 79});
  std::size_t k = 0;
  growWindow(rt(), {1, 1, 23, 79}, standard(rt()), [&] {
    // Checked before the list is indexed, so a surplus frame cannot read past its end. A failed
    // ASSERT leaves the lambda alone; the growing goes on.
    ASSERT_LT(k, frames.size());
    const CellRect f = frames[k++];
    const int t = f.top, l = f.left, b = f.bottom, r = f.right;
    // In the first frame the four corners fall on one cell, and the bottom right one is what
    // remains there.
    if (t == b && l == r) {
      EXPECT_EQ(screen().ch(t, l), kBR);
    } else {
      EXPECT_EQ(screen().ch(t, l), kTL) << k;
      EXPECT_EQ(screen().ch(t, r), kTR) << k;
      EXPECT_EQ(screen().ch(b, l), kBL) << k;
      EXPECT_EQ(screen().ch(b, r), kBR) << k;
    }
    // W/B is attribute 23: blue background 1 * 16 plus white 7.
    EXPECT_EQ(screen().attr(t, l), 23);
    // The lowest frame ends at row 23, so b + 1 is at most 24, the last row of the screen.
    EXPECT_EQ(screen().attr(b + 1, l), 7) << "nothing below the frame yet";
  });
  EXPECT_EQ(k, 20u);
}

TEST_F(WindowsTest, OpenAndCloseWithExplodingPutsEverythingBack) {
  inittes(rt());
  rt().screen.setColor("GR+/B,W/R");
  const std::string colourBefore = rt().screen.color();
  paintPattern();
  const std::string before = snapshot();

  makewind(rt(), "mm", 1, 1, 23, 79, "W/B,GR+/R,,,W/N");
  EXPECT_EQ(rt().screen.color().substr(0, 3), "W/B");

  // The window: frame and blank interior in its standard colour, its shadow
  // one row down and one column left in light grey on black.
  EXPECT_EQ(screen().ch(1, 1), kTL);
  EXPECT_EQ(screen().ch(23, 79), kBR);
  EXPECT_EQ(screen().ch(12, 40), ' ');
  EXPECT_EQ(screen().attr(12, 40), 23);
  EXPECT_EQ(screen().attr(24, 0), 7);
  // 24 * 160 is the character byte of row 24, column 0. The shadow recolours a cell and keeps its
  // character.
  EXPECT_EQ(screen().ch(24, 0), static_cast<std::uint8_t>(before[24 * 160]));
  EXPECT_EQ(screen().attr(2, 0), 7);
  // The shadow starts one row below the window's top, so row 1 of column 0 still has the pattern's
  // colour.
  EXPECT_NE(screen().attr(1, 0), 7);

  killwind(rt(), "mm");
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(rt().screen.color(), colourBefore);
  EXPECT_FALSE(windowOpen(rt(), "mm"));
}

// Each shrinking step of "mm": what stays is the kept inner rectangle of the
// window, the rest of the region is the screen beneath again.
TEST_F(WindowsTest, ShrinkKeepsOnlyTheInnerRectangleAtEachStep) {
  rt().vars.declarePublic("XPLODE") = Value::logic(false);  // open at once
  paintPattern();
  const std::string before = snapshot();
  makewind(rt(), "mm", 1, 1, 23, 79, "W/B");
  const std::string window = snapshot();
  const std::string saved = rt().windows.find("mm")->beneath;

  const auto steps = shrinkSteps({1, 1, 23, 79});
  std::size_t k = 0;
  shrinkWindow(rt(), saved, {1, 1, 23, 79}, [&] {
    const CellRect keep = steps[k++];
    const int t = keep.top, b = keep.bottom;
    const int l = keep.left, r = std::max(keep.left, keep.right);  // clamped
    for (int row = 0; row < kRows; ++row) {
      for (int col = 0; col < kCols; ++col) {
        const bool kept = row >= t && row <= b && col >= l && col <= r;
        const std::string& expect = kept ? window : before;
        // The shadow lies outside the kept rectangles, so it must be gone from the first step on.
        const std::size_t at = static_cast<std::size_t>(row * 160 + col * 2);
        ASSERT_EQ(screen().ch(row, col), static_cast<std::uint8_t>(expect[at])) << k << ": " << row << "," << col;
        ASSERT_EQ(screen().attr(row, col), static_cast<std::uint8_t>(expect[at + 1])) << k << ": " << row << "," << col;
      }
    }
  });
  EXPECT_EQ(k, 10u);
  // After the last step column 41 of rows 11 to 13 still shows the window; killwind puts these
  // cells back too.
  killwind(rt(), "mm");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(WindowsTest, EveryExplosionFrameReachesTheTerminalPacedAndTypeAheadIsKept) {
  rt().vars.declarePublic("XPLODE") = Value::logic(true);
  // feed queues the keys at the terminal. The waits between frames must not read them, which the
  // pending count confirms after the window has closed.
  term.feed({'a', 'b'});
  // Both counters run on, so each check uses the difference from a value noted just before.
  long presents = term.presents(), held = term.heldMs();
  makewind(rt(), "mm", 1, 1, 23, 79, "W/B");
  EXPECT_GE(term.presents() - presents, 20) << "each of the 20 growing boxes is drawn";
  EXPECT_GE(term.heldMs() - held, 20) << "and seen";
  EXPECT_LT(term.heldMs() - held, 100) << "the whole explosion well under 100 ms";
  presents = term.presents();
  held = term.heldMs();
  killwind(rt(), "mm");
  EXPECT_GE(term.presents() - presents, 10);
  EXPECT_GT(term.heldMs() - held, 0);
  EXPECT_LT(term.heldMs() - held, 100);
  EXPECT_EQ(term.pending(), 2u) << "keys typed ahead are still there";
  // Keys in the program's own type-ahead buffer: no frame waits.
  rt().keyboard.stuff("x");
  held = term.heldMs();
  makewind(rt(), "fMINUTE", 9, 30, 11, 50, "W/B");
  killwind(rt(), "fMINUTE");
  EXPECT_EQ(term.heldMs(), held);
  // The stuffed key comes out ahead of a and b, which were queued at the terminal earlier.
  EXPECT_EQ(rt().keyboard.inkey(), 'x');
}

TEST_F(WindowsTest, WithoutAColourTheWindowUsesThePopUpColour) {
  rt().vars.declarePublic("XPLODE") = Value::logic(true);
  // The two colours differ in their first pair so that the result tells them apart: W/B would give
  // 0x17, N/BG gives 3 * 16 + 0 = 0x30.
  rt().vars.declarePublic("C_NORMCOL") = Value::chr("W/B,GR+/R,,,W/N");
  rt().vars.declarePublic("C_POPCOL") = Value::chr("N/BG,N/W,,,BG+/N");
  makewind(rt(), "fMINUTE", 9, 30, 11, 50);
  EXPECT_EQ(standard(rt()), 0x30);
  EXPECT_EQ(screen().attr(10, 40), 0x30);
  killwind(rt(), "fMINUTE");
}

TEST_F(WindowsTest, OnlyTheFirstSevenCharactersOfTheNameCountInEitherCase) {
  rt().vars.declarePublic("XPLODE") = Value::logic(false);
  paintPattern();
  const std::string before = snapshot();
  // The name counts as show_qu, which SHOW_QUE and SHOW_QUEXX share once case is ignored, so all
  // the calls here mean one window.
  makewind(rt(), "show_quer", 5, 5, 10, 40, "W/B");
  EXPECT_TRUE(windowOpen(rt(), "SHOW_QUE"));
  killwind(rt(), "SHOW_QUEXX");
  EXPECT_FALSE(windowOpen(rt(), "show_quer"));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(WindowsTest, WindowAtColumnZeroSavesFromColumnZeroAndHasNoShadow) {
  rt().vars.declarePublic("XPLODE") = Value::logic(true);
  paintPattern();
  const std::string before = snapshot();
  makewind(rt(), "f_ltr", 2, 0, 6, 20, "W/B");
  // Window rows 2 to 6 and the row below make 6 rows of 21 cells at 2 bytes, 252 bytes in all.
  std::string expected;  // rows 2-7, columns 0-20
  for (int row = 2; row <= 7; ++row) expected += before.substr(static_cast<std::size_t>(row * 160), 21 * 2);
  EXPECT_EQ(rt().windows.find("f_ltr")->beneath, expected);
  // Row 7 is where a shadow would fall, so its attributes must still be the pattern's.
  for (int col = 0; col <= 20; ++col) {
    EXPECT_EQ(screen().attr(7, col), static_cast<std::uint8_t>(before[static_cast<std::size_t>(7 * 160 + col * 2 + 1)]))
        << col;
  }
  killwind(rt(), "f_ltr");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(WindowsTest, NestedWindowsCloseInReverseOrder) {
  inittes(rt());
  paintPattern();
  const std::string before = snapshot();
  const std::string colour = rt().screen.color();
  makewind(rt(), "help_w", 2, 5, 22, 75);
  // Taken with help_w open, because closing GVAL must bring back this picture and not the bare
  // pattern. GVAL lies inside help_w: closed the other way round, it would put cells of a window
  // already gone back on the screen.
  const std::string afterFirst = snapshot();
  makewind(rt(), "GVAL", 10, 9, 13, 70, "W/R");
  killwind(rt(), "GVAL");
  EXPECT_EQ(snapshot(), afterFirst);
  killwind(rt(), "help_w");
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(rt().screen.color(), colour);
}

// A scoped window closes at the end of its scope or at close(), and stays
// open when an error leaves the scope.
TEST_F(WindowsTest, AScopedWindowClosesWhenItsScopeEndsButNotOnAnError) {
  inittes(rt());
  paintPattern();
  const std::string before = snapshot();
  {
    ScopedWindow outer(rt(), "help_w", 2, 5, 22, 75);
    const std::string afterOuter = snapshot();
    {
      const ScopedWindow inner(rt(), "GVAL", 10, 9, 13, 70, "W/R");
      EXPECT_TRUE(windowOpen(rt(), "GVAL"));
    }
    EXPECT_FALSE(windowOpen(rt(), "GVAL"));
    EXPECT_EQ(snapshot(), afterOuter);
    // The destructor still runs at the closing brace; after close() it must leave the screen
    // alone, which the check behind the block confirms.
    outer.close();
    EXPECT_EQ(snapshot(), before);
  }
  EXPECT_EQ(snapshot(), before);

  try {
    // The throw unwinds through the destructor of w, which has to tell this from an ordinary end
    // of scope and leave the window in place.
    const ScopedWindow w(rt(), "MSSG", 5, 5, 10, 40);
    throw std::runtime_error("an error under the window");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(windowOpen(rt(), "MSSG"));
  EXPECT_NE(snapshot(), before);
}

TEST_F(WindowsTest, ClosingAWindowThatIsNotOpenChangesNothing) {
  inittes(rt());
  paintPattern();
  const std::string before = snapshot();
  const std::string colour = rt().screen.color();
  // With no saved cells or colour under this name there is nothing to put back, so screen and
  // colour both have to stay as they are.
  killwind(rt(), "never");
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(rt().screen.color(), colour);
}

// Without arguments cls fills with blanks in the current standard colour, here 23. An attribute
// replaces that colour for the call, and a character replaces the blank.
TEST_F(WindowsTest, ClsClearsAndPaints) {
  rt().screen.setColor("W/B");
  paintPattern();
  cls(rt());
  EXPECT_EQ(screen().ch(0, 0), ' ');
  EXPECT_EQ(screen().attr(24, 79), 23);

  cls(rt(), 8, "\xB0");
  for (int r : {0, 12, 24})
    for (int c : {0, 40, 79}) {
      EXPECT_EQ(screen().ch(r, c), 0xB0);
      EXPECT_EQ(screen().attr(r, c), 8);
    }

  cls(rt(), 0x4F);
  EXPECT_EQ(screen().ch(5, 5), ' ');
  EXPECT_EQ(screen().attr(5, 5), 0x4F);
}

}  // namespace
}  // namespace qd
