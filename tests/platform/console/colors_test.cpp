// The colour setting: pairs to attribute bytes and the five-slot setting text.
#include "platform/console/colors.h"

#include <gtest/gtest.h>

namespace qd {
namespace {

TEST(ColorSetting, PairsGiveAttributeBytes) {
  struct Case {
    const char* pair;
    int attr;
  };
  const Case cases[] = {
      {"W/B", 23},     {"GR+/R", 78}, {"N/W", 112},   {"W+/B", 31},    {"N/BG", 48},  {"W/N", 7},
      {"+w/n", 15},    {"N+", 8},     {"n/w", 112},   {"gr+/r", 78},   {"BG+/N", 11}, {"RB/GR", 0x65},
      {"BR/GR", 0x65}, {"W/B+", 31},  {"W*/B", 0x97}, {"*W+/R", 0xCF}, {"/B", 16},    {"w", 7},
      {" W / B ", 23}, {"15/1", 31},  {"I", 112},     {"U/N", 1},
  };
  for (const Case& c : cases) {
    std::uint8_t a = 0;
    ASSERT_TRUE(ColorSetting::parsePair(c.pair, a)) << c.pair;
    EXPECT_EQ(a, c.attr) << c.pair;
  }
  std::uint8_t a = 0;
  for (const char* bad : {"", "  ", "Q/N", "W/B/R", "W/16", "W-B"})
    EXPECT_FALSE(ColorSetting::parsePair(bad, a)) << bad;
}

TEST(ColorSetting, DefaultAndSlots) {
  ColorSetting c;
  EXPECT_EQ(c.text(), "W/N,N/W,N/N,N/N,N/W");
  EXPECT_EQ(c.attr(ColorSetting::Standard), 7);
  EXPECT_EQ(c.attr(ColorSetting::Enhanced), 112);
  EXPECT_EQ(c.attr(ColorSetting::Unselected), 112);
}

TEST(ColorSetting, SetReturnsThePreviousTextAndEmptyEntriesLeaveSlotsAlone) {
  ColorSetting c;
  EXPECT_EQ(c.set("W/B,GR+/R,,,W/N"), "W/N,N/W,N/N,N/N,N/W");
  EXPECT_EQ(c.text(), "W/B,GR+/R,N/N,N/N,W/N");
  EXPECT_EQ(c.attr(ColorSetting::Standard), 23);
  EXPECT_EQ(c.attr(ColorSetting::Enhanced), 78);
  EXPECT_EQ(c.attr(ColorSetting::Unselected), 7);

  EXPECT_EQ(c.set(",R/W"), "W/B,GR+/R,N/N,N/N,W/N");
  EXPECT_EQ(c.text(), "W/B,R/W,N/N,N/N,W/N");
  EXPECT_EQ(c.attr(ColorSetting::Standard), 23);

  c.set("w/n,n/w,,,+w/n");  // the monochrome scheme, in small letters
  EXPECT_EQ(c.attr(ColorSetting::Standard), 7);
  EXPECT_EQ(c.attr(ColorSetting::Enhanced), 112);
  EXPECT_EQ(c.attr(ColorSetting::Unselected), 15);
  EXPECT_EQ(c.text(), "w/n,n/w,N/N,N/N,+w/n");

  // An entry that is no colour pair leaves its slot alone too; extra entries are ignored.
  c.set("Q/Z,W/B,,,,N/W,N/W");
  EXPECT_EQ(c.text(), "w/n,W/B,N/N,N/N,+w/n");

  // A setting text restores exactly what it was taken from.
  ColorSetting d;
  d.set(c.text());
  EXPECT_EQ(d.text(), c.text());
  for (int s = 0; s < 5; ++s) EXPECT_EQ(d.attr(ColorSetting::Slot(s)), c.attr(ColorSetting::Slot(s)));

  EXPECT_EQ(c.set(""), "w/n,W/B,N/N,N/N,+w/n");  // nothing at all: the defaults
  EXPECT_EQ(c.text(), "W/N,N/W,N/N,N/N,N/W");
}

}  // namespace
}  // namespace qd
