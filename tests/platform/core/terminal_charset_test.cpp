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
  const std::string name = "\x1b]2;PWN\x07";
  const TerminalCharset utf8;
  EXPECT_EQ(printableText(" " + name + " has width 0\n Usage\t!", utf8), " \\x1B]2;PWN\\x07 has width 0\n Usage\t!");
  EXPECT_EQ(printableText("Caf\x82 \x7f\x9b", utf8), "Caf\xC3\xA9 \\x7F\xC2\xA2");  // CP437 é, ⌂ escaped, ¢
  const TerminalCharset latin1 = charsetNamed("ISO-8859-1");
  EXPECT_EQ(printableText("Caf\x82 \xC4\x9B", latin1), "Caf\xE9 ?\xA2") << "no C1 or UTF-8 byte on Latin-1";
}

// A message mixing a name given in UTF-8 with CP437 text from a file.
TEST(TerminalCharset, MixedMessagesKeepUtf8AndShowCp437AndEscapeControls) {
  const TerminalCharset utf8, latin1 = charsetNamed("ISO-8859-1");
  struct Case {
    std::string bytes, onUtf8, onLatin1;
  } cases[] = {
      {"M\xC3\xBCnchen.txt: no form 'GR\x9A\xE1"
       "E'",
       "M\xC3\xBCnchen.txt: no form 'GR\xC3\x9C\xC3\x9F"
       "E'",
       "M\xFCnchen.txt: no form 'GR\xDC\xDF"
       "E'"},
      {"\x1B[2J\x07 \xC2\x9B"
       "31m",
       "\\x1B[2J\\x07 \\u009B31m", "\\x1B[2J\\x07 \\u009B31m"},  // CSI, in ESC and C1 form
      {"cut \xE2\x82", "cut \xCE\x93\xC3\xA9", "cut ?\xE9"},     // a UTF-8 sequence cut short is CP437
      {"\xF5\x80\x80\x80", "\xE2\x8C\xA1\xC3\x87\xC3\x87\xC3\x87", "?\xC7\xC7\xC7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printableMessage(c.bytes, utf8), c.onUtf8) << c.bytes;
    EXPECT_EQ(printableMessage(c.bytes, latin1), c.onLatin1) << c.bytes;
  }
}

}  // namespace
}  // namespace qd
