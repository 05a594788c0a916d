// STR(), VAL(), numeric literals, rounding and numeric field bytes.
#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <random>
#include <string>

#include "platform/value/field_number.h"
#include "platform/value/numbers.h"

namespace qd {
namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed parse
// the caller therefore still gets v and the test goes on.
Value lit(const char* text) {
  Value v;
  EXPECT_TRUE(numberLiteral(text, v)) << text;
  return v;
}

// The width travels with the value. A literal gets ten columns plus its point and decimals, so
// "12.5" takes 12 and "25000.00" takes 13. A field's width is its whole width: 12.5 in 8,2 fills
// exactly eight columns, and 123456 in five columns becomes five asterisks. VAL keeps the width of
// the text it read, but empty text gives a zero ten wide.
TEST(Numbers, StrOfLiteralsAndFields) {
  struct Case {
    Value v;
    const char* want;
  } cases[] = {
      {lit("25000"), "     25000"},
      {lit("12.5"), "        12.5"},
      {lit("5000000000"), " 5000000000"},
      {lit("25000.00"), "     25000.00"},
      {lit(".5"), "         0.5"},
      {fieldNumber(101.127, 11, 3), "    101.127"},
      {fieldNumber(12.5, 8, 2), "   12.50"},
      {fieldNumber(-3, 5, 0), "   -3"},
      {fieldNumber(123456, 5, 0), "*****"},
      {valOf("150"), "150"},
      {valOf(""), "         0"},
      {valOf("12.50"), "12.50"},
      {Value::num(-0.001, 10, 2), "         0.00"},  // no minus sign on a rounded zero
  };
  for (const auto& c : cases) EXPECT_EQ(strOf(c.v), c.want) << c.want;
}

// Decimals of -1 mean none, so 2.5 at length 3 rounds to "  3". A result that is too long fills
// the length with asterisks: -100000 with one decimal needs nine columns and has eight. Before
// that the leading zero is given up, which lets 0.5 fit two columns as ".5".
TEST(Numbers, StrWithLengthAndDecimals) {
  struct Case {
    double n;
    int len, dec;
    const char* want;
  } cases[] = {
      {100000, 5, -1, "*****"}, {-100000, 8, 1, "********"}, {8.995, 6, 2, "  9.00"},
      {2.5, 3, -1, "  3"},      {-2.5, 3, -1, " -3"},        {3.14159, 0, -1, "         3"},  // len <= 0 is 10
      {-0.4, 4, -1, "   0"},    {1234.5, 7, 1, " 1234.5"},   {0.5, 2, 1, ".5"},
  };
  for (const auto& c : cases) EXPECT_EQ(strOf(c.n, c.len, c.dec), c.want) << c.n << " " << c.len;
}

// A number that is exactly some decimal of up to 15 digits (a field value,
// an amount typed in) reads back as that decimal at its own decimals, at
// fewer decimals it rounds half up, and the text never shows "-0".
TEST(Numbers, DecimalsOfFifteenDigitsReadBackAsWritten) {
  // A fixed seed gives the same numbers on every run, so a failure can be repeated.
  std::mt19937_64 gen(42);
  for (int i = 0; i < 20000; ++i) {
    const int dec = static_cast<int>(gen() % 7);
    // Odd rounds stay below a million so that short numbers, which need leading zeros, turn up
    // often. Even rounds go up to fifteen digits, the most a double is sure to give back
    // unchanged.
    const unsigned long long q = gen() % (i % 2 ? 1000000ull : 1000000000000000ull);
    std::string text = std::to_string(q);
    if (dec > 0) {
      // Leaves at least one digit before the point: 5 with three decimals becomes "0005", then
      // "0.005".
      if (text.size() <= static_cast<std::size_t>(dec))
        text.insert(0, static_cast<std::size_t>(dec) + 1 - text.size(), '0');
      text.insert(text.size() - static_cast<std::size_t>(dec), 1, '.');
    }
    // Zero is kept positive because formatFixed shows no sign on it, and an expected "-0.00" would
    // fail.
    const bool negative = i % 3 == 0 && q != 0;
    const double x = std::strtod(text.c_str(), nullptr) * (negative ? -1 : 1);
    // Stops at the first mismatch instead of reporting up to 20000 of them.
    ASSERT_EQ(formatFixed(x, dec), (negative ? "-" : "") + text) << text;
  }
  const struct {
    double x;
    int dec;
    const char* want;
  } cases[] = {
      {0.05, 2, "0.05"},
      {0.05, 1, "0.1"},
      {-0.0, 2, "0.00"},
      {-0.004, 2, "0.00"},
      {0.125, 2, "0.13"},
      {2.675, 2, "2.68"},
      {-12.34, 2, "-12.34"},
      {0.5, 0, "1"},
      {7, 0, "7"},
      {1e15, 0, "1000000000000000"},
      {123456789012345.0, 0, "123456789012345"},
      {1e-20, 2, "0.00"},
      {12.5, 3, "12.500"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatFixed(c.x, c.dec), c.want) << c.x << " at " << c.dec;
}

// The double nearest to 1.005 lies slightly below it, so rounding the binary value would give
// 1.00. The expected 1.01 holds only if the rounding works on the decimal digits. Negative numbers
// mirror this, the half going away from zero.
TEST(Numbers, RoundingIsHalfAwayFromZeroOnDecimalDigits) {
  EXPECT_EQ(formatFixed(8.995, 2), "9.00");
  EXPECT_EQ(formatFixed(1.005, 2), "1.01");
  EXPECT_EQ(formatFixed(-1.005, 2), "-1.01");
  EXPECT_EQ(formatFixed(0.0, 3), "0.000");
  EXPECT_EQ(formatFixed(99.5, 0), "100");
  EXPECT_DOUBLE_EQ(roundDecimal(2.675, 2), 2.68);
  // Negative decimals round to the left of the point: -2 means hundreds, so 1250 is a half and
  // goes up to 1300.
  EXPECT_DOUBLE_EQ(roundDecimal(1250, -2), 1300);
  EXPECT_DOUBLE_EQ(roundDecimal(-1250, -2), -1300);
}

// Leading blanks and tabs are skipped, then reading ends at the first character that cannot
// continue the number. "1.2.3" gives 1.2 with one decimal, and in " - 12" the blank after the sign
// leaves 0.
TEST(Numbers, ValStopsWhereTheNumberEnds) {
  struct Case {
    const char* text;
    double n;
    int dec;
  } cases[] = {
      {"12A12", 12, 0},  {"A1212", 0, 0}, {" - 12", 0, 0}, {" \t-12.5x", -12.5, 1},
      {"1.2.3", 1.2, 1}, {"+7", 7, 0},    {"", 0, 0},
  };
  for (const auto& c : cases) {
    Value v = valOf(c.text);
    EXPECT_DOUBLE_EQ(v.num(), c.n) << c.text;
    EXPECT_EQ(v.dec(), c.dec) << c.text;
  }
}

// Unlike VAL, a literal must be a number from end to end: "1.2.3" is refused here though valOf
// reads 1.2 from it. Exponents are refused too.
TEST(Numbers, LiteralsRejectNonNumbers) {
  Value v;
  EXPECT_FALSE(numberLiteral("", v));
  EXPECT_FALSE(numberLiteral(".", v));
  EXPECT_FALSE(numberLiteral("1e5", v));
  EXPECT_FALSE(numberLiteral("1.2.3", v));
}

TEST(Numbers, FieldBytes) {
  EXPECT_DOUBLE_EQ(parseFieldNumber("   -12.50"), -12.5);
  // A blank field reads as zero, which keeps it apart from an overflowed one, which reads as NaN.
  EXPECT_DOUBLE_EQ(parseFieldNumber("        "), 0.0);
  // Asterisks (an overflowed value) are no number.
  EXPECT_TRUE(std::isnan(parseFieldNumber("*****")));
  EXPECT_TRUE(std::isnan(parseFieldNumber("  ***")));
  // These compare exactly, not within a few units: the parser must reach the same double as the
  // compiler, even with more than fifteen digits or 26 decimals.
  EXPECT_EQ(parseFieldNumber("25000.10"), 25000.10);
  EXPECT_EQ(parseFieldNumber("12345678901234567.5"), 12345678901234567.5);
  EXPECT_EQ(parseFieldNumber("0.00000000000000000000000001"), 1e-26);
}

// The minus sign takes a column as well. Ten digits fit in 10, but -1000000000 needs eleven
// columns and so gets 20, while -999999999 still fits.
TEST(Numbers, ResultWidth) {
  EXPECT_EQ(resultWidth(9999999999.0), 10);
  EXPECT_EQ(resultWidth(10000000000.0), 20);
  EXPECT_EQ(resultWidth(-999999999.0), 10);
  EXPECT_EQ(resultWidth(-1000000000.0), 20);
}

}  // namespace
}  // namespace qd
