// Text comparisons (EXACT off and on), trims, case, SOUNDEX, AT, STRTRAN.
#include <gtest/gtest.h>

#include <string>

#include "platform/value/text.h"

namespace qd {
namespace {

enum class Rel { Eq, Lt, Le, Gt, Ge };

// Derives each relation from the sign of a single compareText call, so the tables below also check
// that the relations agree with one another.
bool rel(Rel r, std::string_view a, std::string_view b, bool exact) {
  int c = compareText(a, b, exact);
  switch (r) {
    case Rel::Eq: return c == 0;
    case Rel::Lt: return c < 0;
    case Rel::Le: return c <= 0;
    case Rel::Gt: return c > 0;
    case Rel::Ge: return c >= 0;
  }
  // Reached only by a value outside the enumerators; every path must return something.
  return false;
}

// With EXACT off the right-hand text sets how much is compared. "12345" equals "123" but not the
// other way round, and an empty right side equals everything, so "J" <= "" holds and "J" > "" does
// not. Blanks at the end of the right side count: "123" is not equal to "123  ".
TEST(Text, ComparisonsWithExactOff) {
  struct Case {
    const char* a;
    Rel r;
    const char* b;
    bool want;
  } cases[] = {
      {"12345", Rel::Eq, "123", true},     {"123", Rel::Eq, "12345", false}, {"123", Rel::Eq, "", true},
      {"", Rel::Eq, "123", false},         {"123", Rel::Eq, "123  ", false}, {"abc  ", Rel::Eq, "abc", true},
      {"AAA", Rel::Lt, "AA", false},       {"AAA", Rel::Le, "AA", true},     {"AAA", Rel::Ge, "AA", true},
      {"AAA", Rel::Gt, "AA", false},       {"J", Rel::Le, "", true},         {"J", Rel::Gt, "", false},
      {"", Rel::Lt, "AAA", true},          {"", Rel::Ge, "AAA", false},      {"abc", Rel::Eq, "ABC", false},
      {"\xAE", Rel::Gt, "z", true},  // unsigned bytes
      {"EDWARD    ", Rel::Eq, "ED", true},
  };
  for (const auto& c : cases) EXPECT_EQ(rel(c.r, c.a, c.b, false), c.want) << c.a << " vs " << c.b;
  // Built with a count because a zero byte in a plain literal would end the string and leave it
  // empty.
  EXPECT_TRUE(compareText(std::string(1, '\0'), " ", false) < 0);
}

// With EXACT on a shared beginning is no longer enough, so "AAA" is now greater than "AA".
// Trailing blanks are ignored on both sides, even when their numbers differ.
TEST(Text, ComparisonsWithExactOn) {
  struct Case {
    const char* a;
    Rel r;
    const char* b;
    bool want;
  } cases[] = {
      {"12345", Rel::Eq, "123", false}, {"abc  ", Rel::Eq, "abc", true}, {"abc", Rel::Eq, "abc   ", true},
      {"123", Rel::Eq, "", false},      {"AAA", Rel::Gt, "AA", true},    {"abc  ", Rel::Eq, "abc ", true},
  };
  for (const auto& c : cases) EXPECT_EQ(rel(c.r, c.a, c.b, true), c.want) << c.a << " vs " << c.b;
}

// The text sought comes first. Positions count from 1, which leaves 0 for not found, and an empty
// search text is found nowhere.
TEST(Text, ContainsAndAt) {
  EXPECT_TRUE(containsText("ED", "FRED"));
  EXPECT_FALSE(containsText("ed", "FRED"));
  EXPECT_FALSE(containsText("", "abc"));
  EXPECT_EQ(atPosition("c", "abcabc"), 3u);
  EXPECT_EQ(atPosition("x", "abc"), 0u);
  EXPECT_EQ(atPosition("", "abc"), 0u);
}

TEST(Text, BlankAndTrims) {
  EXPECT_TRUE(isBlankText(""));
  EXPECT_TRUE(isBlankText(" \t\r\n"));
  EXPECT_FALSE(isBlankText(std::string(1, '\0')));
  EXPECT_EQ(rtrimView("  a b  "), "  a b");
  EXPECT_EQ(rtrimView("a\t"), "a\t");
  // Every length and every place of the last other byte, over the
  // eight-byte steps.
  for (std::size_t len = 0; len <= 19; ++len)
    for (std::size_t last = 0; last <= len; ++last) {
      // The part to keep is the first last bytes, and the rest is blanks. With last at 0 the whole
      // string is blank and must trim to nothing.
      std::string s(len, ' ');
      // Sets every third byte only, so blanks remain inside the kept part and must survive the
      // trim.
      for (std::size_t i = 0; i < last; i += 3) s[i] = 'x';
      // The final kept byte is a zero byte or 0xA0, two values a careless eight-byte test could
      // take for a blank.
      if (last > 0) s[last - 1] = last % 2 ? '\0' : '\xA0';
      EXPECT_EQ(rtrimView(s), s.substr(0, last)) << len << " " << last;
    }
  EXPECT_EQ(ltrimView(" \t\r\na "), "a ");
  // The two ends differ: tabs go on the left, but only blanks go on the right.
  EXPECT_EQ(alltrimView(" \tU\t"), "U\t");
  // A typed entry or a name: blanks only, both ends.
  EXPECT_EQ(trimBlanks("  a b  "), "a b");
  EXPECT_EQ(trimBlanks(" \ta\t "), "\ta\t");
  EXPECT_EQ(trimBlanks(std::string(40, ' ')), "");
}

TEST(Text, CaseChangesAsciiOnly) {
  EXPECT_EQ(upperText("abc\x84z"), "ABC\x84Z");
  EXPECT_EQ(lowerText("ABC\x8E"), "abc\x8E");
  // Takes a key code rather than a byte, so codes below 0 or above 255 have to come back
  // unchanged.
  EXPECT_EQ(upperKey('q'), 'Q');
  EXPECT_EQ(upperKey(-9), -9);        // F10
  EXPECT_EQ(upperKey(0x161), 0x161);  // a code past the byte range
  EXPECT_TRUE(equalIgnoringCase("Queries.dbf", "QUERIES.DBF"));
  EXPECT_FALSE(equalIgnoringCase("\x84", "\x8E"));  // only ASCII letters fold
  EXPECT_FALSE(equalIgnoringCase("ab", "abc"));
}

// Letters with the same code in a row count once, the first letter included: in "Pfister" the f
// shares the P's code and vanishes. An h between them separates the two: "Ashcraft" codes both s
// and c as 2, giving A226 once cut to four characters. Short codes are filled with zeros, other
// characters are skipped, and text without letters gives "0000".
TEST(Text, Soundex) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"Smith", "S530"},     {"Harbour", "H616"}, {"Hello", "H400"},   {"Aardwaark", "A636"},
      {"Ashcraft", "A226"},  {"", "0000"},        {"1234", "0000"},    {"  smith  ", "S530"},
      {"S-m-i-t-h", "S530"}, {"Lee", "L000"},     {"Pfister", "P236"},
  };
  for (const auto& c : cases) EXPECT_EQ(soundex(c.in), c.want) << c.in;
}

// The fourth argument is the first occurrence to replace and the fifth how many, with -1 for no
// limit. Start 2 and count 1 change only the second point.
TEST(Text, Strtran) {
  EXPECT_EQ(strtran("AA", "A", ""), "");
  EXPECT_EQ(strtran("a.b.c.d", ".", "-"), "a-b-c-d");
  EXPECT_EQ(strtran("a.b.c.d", ".", "-", 2), "a.b-c-d");
  EXPECT_EQ(strtran("a.b.c.d", ".", "-", 2, 1), "a.b-c.d");
  EXPECT_EQ(strtran("abc", "", "x"), "abc");
  // The last argument limits the result's size: 100 letters doubled make 200, over the 150
  // allowed, so it throws.
  EXPECT_THROW(strtran(std::string(100, 'a'), "a", "bb", 1, -1, 150), std::length_error);
}

}  // namespace
}  // namespace qd
