// Day numbers, DTOC/CTOD in mm/dd/yy with epoch 1900, DTOS.
#include <gtest/gtest.h>

#include "platform/value/dates.h"

namespace qd {
namespace {

// Dates are held as day numbers, with 0 standing for an empty or invalid date, and the text forms
// are checked by converting to and from them. Impossible dates must give 0, not roll over into the
// next month.
TEST(Dates, DayNumbers) {
  EXPECT_EQ(julianDay(2000, 1, 1), 2451545);
  EXPECT_EQ(julianDay(1989, 12, 31), 2447892);
  EXPECT_EQ(julianDay(2000, 2, 30), 0);
  EXPECT_EQ(julianDay(1900, 2, 29), 0);
  // January 1 is 2451545, and 59 days later (31 + 28) is February 29.
  EXPECT_EQ(julianDay(2000, 2, 29), 2451604);
  CivilDate c = civilDate(2451604);
  EXPECT_EQ(c.year, 2000);
  EXPECT_EQ(c.month, 2);
  EXPECT_EQ(c.day, 29);
  EXPECT_EQ(civilDate(0).year, 0);
}

TEST(Dates, DtocAndDtos) {
  EXPECT_EQ(dtoc(julianDay(1989, 12, 31)), "12/31/89");
  EXPECT_EQ(dtoc(julianDay(2024, 3, 5)), "03/05/24");
  EXPECT_EQ(dtoc(julianDay(2024, 3, 5), true), "03/05/2024");
  EXPECT_EQ(dtoc(0), "  /  /  ");
  EXPECT_EQ(dtos(julianDay(2024, 3, 5)), "20240305");
  EXPECT_EQ(dtos(0), "        ");
}

TEST(Dates, Ctod) {
  struct Case {
    const char* text;
    int y, m, d;
  } cases[] = {
      {"12/31/89", 1989, 12, 31},   {"1/2/3", 1903, 1, 2},
      {"01/02/99", 1999, 1, 2},     {"x 3-4-05", 1905, 3, 4},
      {"12/31/1989", 1989, 12, 31}, {"02/29/00", 1900, 0, 0},
      {"02/30/89", 0, 0, 0},        {"13/01/89", 0, 0, 0},
      {"00/10/89", 0, 0, 0},        {"", 0, 0, 0},
      {"        ", 0, 0, 0},        {"  /  /  ", 0, 0, 0},
      {"12/31", 0, 0, 0},           {"99999999999/1/1", 0, 0, 0},
  };
  for (const auto& c : cases) {
    // A month of 0 marks a row that must give 0, so the 1900 beside 02/29/00 is unused.
    std::int32_t want = c.m ? julianDay(c.y, c.m, c.d) : 0;
    EXPECT_EQ(ctod(c.text), want) << c.text;
  }
  // The epoch starts a hundred-year window, 1950 to 2049 here, so 49 becomes 2049 and 50 stays
  // 1950.
  EXPECT_EQ(ctod("01/01/49", 1950), julianDay(2049, 1, 1));
  EXPECT_EQ(ctod("01/01/50", 1950), julianDay(1950, 1, 1));
}

TEST(Dates, FieldBytes) {
  EXPECT_EQ(dateFromDtos("19891231"), julianDay(1989, 12, 31));
  EXPECT_EQ(dateFromDtos("        "), 0);
  EXPECT_EQ(dateFromDtos("19891301"), 0);
  EXPECT_EQ(dateFromDtos("1989"), 0);
  for (const char* raw :
       {"19891231", "20000229", "19000229", "00000101", "00010101", "19891300", "1989 231", "        ", "99991231"}) {
    EXPECT_EQ(isDtosDate(raw), dateFromDtos(raw) != 0) << raw;
    // Eight bytes leave no room for a terminator, so the string below is built with an explicit
    // length.
    char text[8];
    dtocFromDtos(raw, text);
    EXPECT_EQ(std::string(text, 8), dtoc(dateFromDtos(raw))) << raw;
  }
  EXPECT_NE(today(), 0);
}

}  // namespace
}  // namespace qd
