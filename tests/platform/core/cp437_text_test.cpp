// Text from outside the program as CP437: bytes where CP437 has the glyph,
// the nearest ASCII for typographic characters, nothing for invisible ones,
// "?" for the rest, never a control byte for a glyph of one.
#include <gtest/gtest.h>

#include "platform/core/cp437_text.h"

namespace qd {
namespace {

std::string text(char32_t cp) {
  std::string s;
  appendCp437Text(s, cp);
  return s;
}

TEST(Cp437Text, EachKindOfCharacter) {
  const struct {
    char32_t cp;
    const char* expected;
  } cases[] = {
      {U'a', "a"},         {U'\t', "\t"},       {U'\u00E9', "\x82"},  // é has a byte
      {U'\u00A0', "\xFF"}, {U'\u03B2', "\xE1"},                       // no-break space; β as ß
      {U'\u201C', "\""},   {U'\u201D', "\""},   {U'\u2018', "'"},     {U'\u2019', "'"}, {U'\u2013', "-"},
      {U'\u2014', "-"},    {U'\u2026', "..."},  {U'\u20AC', "EUR"},   {U'\u00C0', "A"}, {U'\u00D5', "O"},
      {U'\u0142', "l"},    {U'\u0160', "S"},  // accented: base letter
      {U'\u0153', "oe"},   {U'\u2122', "(TM)"}, {U'\u200B', ""},      {U'\uFEFF', ""},  {U'\u0301', ""},  // invisible
      {U'\u263A', "?"},    {U'\u2190', "<-"},   {U'\u00A7', "?"},  // control-byte glyphs are not taken
      {U'\u4E2D', "?"},    {U'\u0416', "?"},    {U'\U0001F600', "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.cp), c.expected) << std::hex << static_cast<unsigned>(c.cp);
}

TEST(Cp437Text, Utf8TextWithMalformedBytesKeepsItsLetters) {
  EXPECT_EQ(utf8TextToCp437("\xEF\xBB\xBF\xE2\x80\x9C"
                            "Caf\xC3\xA9\xE2\x80\x9D \xE2\x80\x93 5\xE2\x82\xAC\r\n"),
            "\"Caf\x82\" - 5EUR\r\n");
  // Not UTF-8 after all: Latin-1 / Windows-1252 bytes read as such.
  EXPECT_EQ(utf8TextToCp437("Caf\xE9 \x93"
                            "ok\x94 \x85"),
            "Caf\x82 \"ok\" ...");
  // Overlong and truncated forms are not characters.
  EXPECT_EQ(utf8TextToCp437("\xC0\xAF|\xE2\x82"), "A-|\x83'");
}

}  // namespace
}  // namespace qd
