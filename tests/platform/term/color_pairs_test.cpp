// Attribute bytes as terminal colours: on 8 colours every combination has
// explicit colours (never the terminal's default pair); without colours dark
// grey is dim and bright is bold.
#include <gtest/gtest.h>

#include <set>

#include "platform/term/color_pairs.h"

namespace qd::term {
namespace {

TEST(ColorPairs, EightColoursSendEveryCombinationAsExplicitColours) {
  std::set<int> used;
  for (int a = 0; a < 128; ++a) {
    const CellLook look = lookOf(static_cast<std::uint8_t>(a), ColorMode::Eight);
    ASSERT_GE(look.pair, 1) << "attribute " << a << " would take the terminal's default colours";
    ASSERT_LE(look.pair, pairCount(ColorMode::Eight));
    const int fg = a & 7, bg = a >> 4;
    const PairColors c = pairColors(look.pair, ColorMode::Eight);
    if (fg == 5 && bg == 5) {  // the one combination without a pair: a blank (or white) on magenta
      EXPECT_EQ(c.bg, cgaToAnsi(5));
      EXPECT_EQ(look.blank, (a & 8) == 0);
    } else {
      EXPECT_EQ(c.fg, cgaToAnsi(fg)) << a;
      EXPECT_EQ(c.bg, cgaToAnsi(bg)) << a;
      EXPECT_FALSE(look.blank);
    }
    EXPECT_EQ(look.bold, (a & 8) != 0) << a;
    used.insert(look.pair);
  }
  EXPECT_EQ(used.size(), 63u);
  const PairColors grey = pairColors(lookOf(7, ColorMode::Eight).pair, ColorMode::Eight);
  EXPECT_EQ(grey.fg, 7);
  EXPECT_EQ(grey.bg, 0);
}

TEST(ColorPairs, MonochromeDimsDarkGreyAndKeepsBrightBold) {
  const struct {
    std::uint8_t attr;
    bool bold, dim, reverse;
  } cases[] = {
      {0x08, false, true, false},   // the dimmed screen, the background pattern
      {0x07, false, false, false},  // normal
      {0x0F, true, false, false},   // bright
      {0x1F, true, false, true},    // bright on a colour
      {0x70, false, false, true},   // a light bar
  };
  for (const auto& c : cases) {
    const CellLook look = lookOf(c.attr, ColorMode::Monochrome);
    EXPECT_EQ(look.bold, c.bold) << int(c.attr);
    EXPECT_EQ(look.dim, c.dim) << int(c.attr);
    EXPECT_EQ(look.reverse, c.reverse) << int(c.attr);
  }
  EXPECT_TRUE(lookOf(0x77, ColorMode::Monochrome).blank) << "grey on grey shows nothing";
}

}  // namespace
}  // namespace qd::term
