// CP437 glyphs on the user's terminal: Unicode under UTF-8; under a one-byte
// set its own characters, line drawing for lines and blocks, ASCII else.
#include <gtest/gtest.h>

#include "platform/term/glyphs.h"

namespace qd::term {
namespace {

TEST(Glyphs, UnderUtf8EveryGlyphIsItsCharacter) {
  const auto t = glyphTable(TerminalCharset{});
  EXPECT_EQ(t[0xC4].ch, U'\u2500');
  EXPECT_EQ(t[0x01].ch, U'\u263A');
  EXPECT_FALSE(t[0xC4].altCharset);
}

TEST(Glyphs, UnderLatin1LinesComeFromTheAlternateSetAndNothingIsUtf8) {
  const auto t = glyphTable(charsetNamed("ISO-8859-1"));
  const struct {
    unsigned char byte;
    char32_t ch;
    bool alt;
  } cases[] = {
      {0x82, U'\u00E9', false},  // é: Latin-1 has it
      {0xC4, U'q', true},        // ─
      {0xCD, U'q', true},        // ═ as a single line
      {0xDA, U'l', true},        // ┌
      {0xB1, U'a', true},        // ▒
      {0xDB, U'0', true},        // █
      {0xF8, U'\u00B0', false},  // ° is Latin-1's
      {0x01, U'o', false},       // ☺
      {0xE0, U'a', false},       // α
      {0xAE, U'\u00AB', false},  // «
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t[c.byte].ch, c.ch) << int(c.byte);
    EXPECT_EQ(t[c.byte].altCharset, c.alt) << int(c.byte);
  }
  for (int b = 0; b < 256; ++b)
    EXPECT_LT(t[static_cast<std::size_t>(b)].ch, 0x100u) << b << ": not a Latin-1 character";
}

}  // namespace
}  // namespace qd::term
