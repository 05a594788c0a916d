// Line breaking of letter texts: widths, hard and soft line ends, tabs,
// word wrap and cut words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "merge/letter_lines.h"

namespace qd {
namespace {

// Cuts as well as fills, since resize() works both ways: "abc" at 10 gains seven blanks, but an
// entry longer than its width would lose its tail, so table lines must fit their width.
std::string pad(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// An empty list in lines means no line at all, while {""} would mean one line of blanks.
struct Case {
  const char* what;
  std::string text;
  int width;
  std::vector<std::string> lines;  // unpadded; padded to width when compared
};

TEST(LetterLines, BreaksAsTheMemoLineFunctions) {
  // Only the pair of byte 141 and a line feed is a soft line end; the table also has each byte
  // alone, where it stays in the text.
  const std::string soft = "\x8D\n";
  // Tabs depend on the column they land in: in "abcd\tefgh" at width 5 the tab would run from
  // column 4 to 8, past the edge, so it moves down, fills columns 0 to 3 and leaves room for just
  // "e".
  const Case cases[] = {
      {"empty text", "", 10, {}},
      {"one short line", "abc", 10, {"abc"}},
      {"final hard line end adds no line", "abc\r\n", 10, {"abc"}},
      {"empty line between hard ends", "abc\r\n\r\nd", 10, {"abc", "", "d"}},
      {"two hard ends at the end", "abc\r\n\r\n", 10, {"abc", ""}},
      {"wrap after the last blank that fits", "The quick brown fox", 10, {"The quick", "brown fox"}},
      {"blank at the overflow is taken up", "abcde fgh", 5, {"abcde", "fgh"}},
      {"blank at the very end is taken up", "abcde ", 5, {"abcde"}},
      {"word longer than the width is cut", "abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
      {"blank at the first position is no break point", " abcdefg", 5, {" abcd", "efg"}},
      {"tab to the next multiple of 4", "a\tb", 10, {"a   b"}},
      {"tab at the start", "\tx", 10, {"    x"}},
      {"tab at the break starts the next line", "abcd\tefgh", 5, {"abcd", "    e", "fgh"}},
      {"soft line end after a word shows as a blank", "Dear" + soft + "John", 20, {"Dear John"}},
      {"soft line end after a blank shows as nothing", "Dear " + soft + "John", 20, {"Dear John"}},
      {"soft line end at a line start shows as nothing", soft + "John", 20, {"John"}},
      {"text re-wraps across soft line ends", "aaa bbb" + soft + "ccc ddd", 8, {"aaa bbb", "ccc ddd"}},
      {"soft line end is a break point", "aaa bbb" + soft + "ccc", 8, {"aaa bbb", "ccc"}},
      {"blank then soft line end both taken up", "abcd " + soft + "efg", 5, {"abcd", "efg"}},
      {"lone line feed and carriage return are ordinary", "a\nb\rc", 10, {"a\nb\rc"}},
      {"lone 141 is ordinary",
       "a\x8D"
       "b",
       10,
       {"a\x8D"
        "b"}},
      {"smallest width", "abcdef", 5, {"abcde", "f"}},
      {"largest width", std::string(300, 'x'), 254, {std::string(254, 'x'), std::string(46, 'x')}},
      {"width 4 gives nothing", "abc", 4, {}},
      {"width 255 gives nothing", "abc", 255, {}},
      {"width 0 gives nothing", "abc", 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (const auto& l : c.lines) expected.push_back(pad(l, static_cast<std::size_t>(c.width)));
    // Comparing whole vectors also catches a missing or extra line.
    EXPECT_EQ(expected, letterLines(c.text, c.width)) << c.what;
  }
}

TEST(LetterLines, EveryLineIsExactlyTheWidth) {
  std::string text;
  // Multiples of 7 end in a tab and multiples of 13 add a hard line end, so i = 0 gives both and i
  // = 13 a blank before the line end.
  for (int i = 0; i < 200; ++i) text += "word" + std::to_string(i) + (i % 7 ? " " : "\t") + (i % 13 ? "" : "\r\n");
  // 5 and 254 are the narrowest and widest widths that give lines.
  for (int width : {5, 17, 80, 254})
    for (const auto& line : letterLines(text, width)) ASSERT_EQ(static_cast<std::size_t>(width), line.size());
}

}  // namespace
}  // namespace qd
