// MLCOUNT / MEMOLINE line breaking.
#include <gtest/gtest.h>

#include "platform/value/memo_lines.h"

namespace qd {
namespace {

using Lines = std::vector<std::string>;

// Each row goes through both memoLines and mlcount. With wrap on, a line breaks after the last
// blank that fits: "one two three" at 8 gives "one two " with its blank kept, then "three". In
// "abcd efgh" at 4 the blank falls just past a full line and is dropped. A closing line end opens
// no further line, but a second one in a row yields an empty line.
TEST(MemoLines, Breaking) {
  struct Case {
    const char* text;
    int len;
    // Decides what 0x8D plus line feed means: joined text when true, a line end when false.
    bool wrap;
    Lines want;
  } cases[] = {
      {"", 79, true, {}},
      {"abc\r\n", 79, true, {"abc"}},
      {"abc\r\n\r\n", 79, true, {"abc", ""}},
      {"a\r\nb", 79, true, {"a", "b"}},
      {"a\nb", 79, true, {"a", "b"}},
      {"one two three", 8, true, {"one two ", "three"}},
      {"abcd efgh", 4, true, {"abcd", "efgh"}},
      {"abcdefghij", 4, true, {"abcd", "efgh", "ij"}},
      {" abcdefg", 4, true, {" abc", "defg"}},  // a blank in column 1 is no break
      {"one \x8D\ntwo", 79, true, {"one two"}},
      {"one \x8D\ntwo", 79, false, {"one ", "two"}},
      {"abcdefghij", 4, false, {"abcd", "efgh", "ij"}},
      {"a\tb", 79, true, {"a   b"}},
      {"x\x8Dy", 79, true, {"x\x8Dy"}},  // a lone 0x8D is an ordinary byte
  };
  for (const auto& c : cases) {
    MemoLayout l;
    l.lineLength = c.len;
    l.wrap = c.wrap;
    EXPECT_EQ(memoLines(c.text, l), c.want) << c.text;
    // The count has to agree with the lines themselves, so empty text counts 0.
    EXPECT_EQ(mlcount(c.text, l), c.want.size()) << c.text;
  }
}

TEST(MemoLines, MemolinePadsAndEnds) {
  MemoLayout l;
  l.lineLength = 8;
  EXPECT_EQ(memoline("one two three", 1, l), "one two ");
  EXPECT_EQ(memoline("one two three", 2, l), "three   ");
  EXPECT_EQ(memoline("one two three", 3, l), "        ");
  EXPECT_EQ(memoline("one two three", 4, l), "");
  l.lineLength = 0;  // nonsense lengths are made sane, not looped on
  EXPECT_EQ(memoline("ab", 1, l), "a");
}

}  // namespace
}  // namespace qd
