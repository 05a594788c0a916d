// The terminal's character set and CP437 messages made printable in it.
#include <gtest/gtest.h>

#include "platform/core/terminal_charset.h"

namespace qd {
namespace {

TEST(TerminalCharset, OneByteSetsAreReadThroughIconv) {
  const TerminalCharset latin9 = charsetNamed("ISO-8859-15");
  ASSERT_FALSE(latin9.utf8);
  EXPECT_EQ(latin9.toUnicode[0xA4], U'\u20AC');  // the euro sign of Latin-9
  EXPECT_EQ(latin9.toUnicode[0xE9], U'\u00E9');
  EXPECT_EQ(latin9.byteOf(U'\u00E9'), 0xE9);
  EXPECT_EQ(latin9.byteOf(U'\u2500'), -1);
  EXPECT_TRUE(latin9.canShow(U'A'));
  EXPECT_FALSE(latin9.canShow(U'\u2500'));
  EXPECT_TRUE(charsetNamed("UTF-8").utf8);
  // A name that cannot be used falls back to UTF-8, so utf8 being true does not mean the name was
  // recognised.
  EXPECT_TRUE(charsetNamed("no such set").utf8) << "an unknown set is taken as UTF-8";
  EXPECT_TRUE(charsetNamed("EUC-JP").utf8) << "multi-byte sets are not read a byte at a time";
}

TEST(TerminalCharset, MessagesShowControlBytesAsEscapes) {
  // ESC ]2; up to BEL sets a terminal's title, so the raw bytes would act on the terminal instead
  // of showing. Newline and tab are not escaped.
  const std::string name = "\x1b]2;PWN\x07";
  const TerminalCharset utf8;
  EXPECT_EQ(printableText(" " + name + " has width 0\n Usage\t!", utf8),
            " \\x1B]2;PWN\\x07 has width 0\n Usage\t!");
  EXPECT_EQ(printableText("Caf\x82 \x7f\x9b", utf8), "Caf\xC3\xA9 \\x7F\xC2\xA2");  // CP437 é, ⌂ escaped, ¢
  const TerminalCharset latin1 = charsetNamed("ISO-8859-1");
  // 0xC4 is a line-drawing character with no Latin-1 byte, so it becomes a question mark. 0x9B is
  // the cent sign and goes out as 0xA2; unchanged it would be a C1 control.
  EXPECT_EQ(printableText("Caf\x82 \xC4\x9B", latin1), "Caf\xE9 ?\xA2") << "no C1 or UTF-8 byte on Latin-1";
}

}  // namespace
}  // namespace qd
