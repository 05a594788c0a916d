// The memo editor's text model: wrapping rules, soft returns, edits that
// re-wrap their paragraph.
#include <gtest/gtest.h>

#include "platform/ui/memo_document.h"

namespace qd {
namespace {

std::vector<std::string> lines(const MemoDocument& d) {
  std::vector<std::string> out;
  MemoDocument::LineRef r;
  do out.emplace_back(d.lineText(r));
  while (d.nextLine(r));
  return out;
}

struct WrapCase {
  const char* text;
  int len;
  std::vector<std::string> expected;
};

TEST(MemoDocument, WrapRules) {
  const WrapCase cases[] = {
      {"hello world", 5, {"hello ", "world"}},    // a blank at the break stays on the line
      {"hello world", 8, {"hello ", "world"}},    // after the last blank that fits
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},  // no blank: cut at the length
      {" abcdefgh", 4, {" abc", "defg", "h"}},    // a blank in the first column does not count
      {"ab  cd", 2, {"ab ", " c", "d"}},          // only the one blank is taken
      {"one\r\ntwo", 10, {"one", "two"}},         // hard returns end paragraphs
      {"one\r\n\r\n", 10, {"one", "", ""}},
      {"soft \x8D\nreturn", 20, {"soft return"}},  // soft returns re-flow
      {"lf\nonly", 10, {"lf", "only"}},
      {"a\tb", 10, {"a   b"}},
      {"", 10, {""}},
  };
  for (const WrapCase& c : cases) {
    MemoDocument d(c.text, c.len, 4);
    EXPECT_EQ(lines(d), c.expected) << c.text;
  }
}

TEST(MemoDocument, TextPutsSoftReturnsAtWrapPoints) {
  MemoDocument d("the quick brown fox\r\njumps", 10, 4);
  EXPECT_EQ(d.text(), "the quick \x8D\nbrown fox\r\njumps");
  MemoDocument again(d.text(), 10, 4);
  EXPECT_EQ(again.text(), d.text());
}

TEST(MemoDocument, EditsRewrapTheirParagraph) {
  using L = std::vector<std::string>;
  MemoDocument d("aaaa bb cc", 7, 4);
  EXPECT_EQ(lines(d), (L{"aaaa bb ", "cc"}));
  d.erase(0, 0, 5);
  EXPECT_EQ(lines(d), (L{"bb cc"}));
  MemoDocument::Pos p = d.insert({0, 0}, "xx ");
  EXPECT_EQ(p.off, 3);
  EXPECT_EQ(lines(d), (L{"xx bb ", "cc"}));
  p = d.split({0, 3});
  EXPECT_EQ(p.par, 1);
  EXPECT_EQ(d.text(), "xx \r\nbb cc");
  d.joinNext(0);
  EXPECT_EQ(d.text(), "xx bb \x8D\ncc");

  // An edit on a line can pull a word back onto the line before it.
  MemoDocument e("aaaa bbbbb", 7, 4);
  EXPECT_EQ(lines(e), (L{"aaaa ", "bbbbb"}));
  e.erase(0, 5, 8);
  EXPECT_EQ(lines(e), (L{"aaaa bb"}));
}

TEST(MemoDocument, PositionsAndLines) {
  MemoDocument d("hello world again\r\nx", 6, 4);  // "hello " "world " "again" / "x"
  EXPECT_EQ(d.lineNumber({1, 0}), 4);
  MemoDocument::Pos p{0, 6};  // a wrap point belongs to the next line
  EXPECT_EQ(d.lineOf(p).line, 1);
  EXPECT_EQ(d.columnOf(p), 0);
  EXPECT_EQ(d.posAt({0, 0}, 40).off, 5);   // clamped to the wrapped line
  EXPECT_EQ(d.posAt({0, 2}, 40).off, 17);  // a paragraph's last line reaches its end
}

}  // namespace
}  // namespace qd
