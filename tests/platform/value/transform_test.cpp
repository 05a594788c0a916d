// TRANSFORM() with numeric templates, text pictures and @-functions.
#include <gtest/gtest.h>

#include "platform/value/dates.h"
#include "platform/value/numbers.h"
#include "platform/value/transform.h"

namespace qd {
namespace {

// The template sets width and decimals, whatever the value carries: 1.5 in "9999" rounds to 2. A
// number too large turns the digit places into asterisks but keeps the point, as in "****.**". A
// comma with no digit before it becomes a blank, so 15 in "99,999" still fills six columns.
TEST(Transform, NumericTemplates) {
  struct Case {
    double n;
    const char* pic;
    const char* want;
  } cases[] = {
      {15, "9999", "  15"},
      {1.5, "9999", "   2"},
      {-15, "9999", " -15"},
      {15000, "9999", "****"},
      {1500, "99,999", " 1,500"},
      {15, "99,999", "    15"},
      {25000, "9999999999.99", "     25000.00"},
      {0, "9999999999.99", "         0.00"},
      {-3.5, "9999999999.99", "        -3.50"},
      {12345.678, "9999.99", "****.**"},
      {12.5, "99.99", "12.50"},
      {7, "999", "  7"},
      {42, "$$$$", "$$42"},
      {42, "****", "**42"},
      {0.5, ".99", ".50"},
      {3, "Total: 99", "Total:  3"},
      {0, "@Z 999", "   "},
      {15, "@B 9999", "15  "},
      {-15, "@( 9999", "(15)"},
  };
  for (const auto& c : cases) EXPECT_EQ(transform(Value::num(c.n, 10, 2), c.pic), c.want) << c.n << " " << c.pic;
}

// Without a template the value's own STR text is used. "@B" then moves the blanks behind the
// digits, and the ten columns stay.
TEST(Transform, NumberWithoutTemplateIsStr) {
  EXPECT_EQ(transform(fieldNumber(12.5, 8, 2), ""), "   12.50");
  EXPECT_EQ(transform(Value::integer(7), "@B"), "7         ");
}

// With "@R" the other characters of the picture are inserted, so no digit of "5551234" is lost.
// Without it they replace text: in "XX-X" the hyphen takes the place of the c.
TEST(Transform, TextPictures) {
  struct Case {
    const char* s;
    const char* pic;
    const char* want;
  } cases[] = {
      {"hello world", "@!", "HELLO WORLD"},
      {"Hallo   ", "!!!!!", "HALLO"},
      {"abc", "@R !!!!", "ABC "},
      {"5551234", "@R 999-9999", "555-1234"},
      {"abcdef", "@S3", "abc"},
      {"abcdef", "@!S4", "ABCD"},
      {"ab\x84", "@!", "AB\x84"},
      {"abcd", "XX-X", "ab-d"},
      {"abc", "", "abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(transform(Value::chr(c.s), c.pic), c.want) << c.s << " " << c.pic;
}

// Day number 0 is the empty date, which keeps its slashes. The picture "Y" switches a logical from
// T and F to Y and N.
TEST(Transform, DatesAndLogicals) {
  EXPECT_EQ(transform(Value::date(julianDay(1989, 12, 31)), ""), "12/31/89");
  EXPECT_EQ(transform(Value::date(0), "@D"), "  /  /  ");
  EXPECT_EQ(transform(Value::logic(true), ""), "T");
  EXPECT_EQ(transform(Value::logic(false), "Y"), "N");
}

}  // namespace
}  // namespace qd
