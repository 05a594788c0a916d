// The printer's CP437 to UTF-8 table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/print/cp437_utf8.h"

namespace qd::print {
namespace {

// Checks the byte-to-character table in two halves: ASCII must come out as it went in, and the
// upper 128 codes must map to distinct characters, with some glyphs spelled out in UTF-8.
std::string utf8(std::string_view cp437) {
  std::string out;
  appendCp437AsUtf8(out, cp437);
  return out;
}

TEST(Cp437Utf8, AsciiAndControlBytesPassUnchanged) {
  std::string ascii;
  // The string is built byte by byte because it starts with NUL, which has to pass through as
  // well.
  for (int b = 0; b < 128; ++b) ascii.push_back(static_cast<char>(b));
  EXPECT_EQ(ascii, utf8(ascii));
}

TEST(Cp437Utf8, UpperHalfIsDistinctNonAsciiCharacters) {
  std::set<char32_t> seen;
  for (int b = 128; b < 256; ++b) {
    char32_t cp = cp437CodePoint(static_cast<unsigned char>(b));
    // From 0xA0 up excludes ASCII and the control codes 0x80 to 0x9F.
    EXPECT_GE(cp, 0xA0u) << b;
    seen.insert(cp);
  }
  // A set drops duplicates, so 128 entries mean no two bytes share a character.
  EXPECT_EQ(128u, seen.size());
}

TEST(Cp437Utf8, KnownGlyphs) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {0x80, "\xC3\x87"},      // Ç
      {0x82, "\xC3\xA9"},      // é
      {0x9E, "\xE2\x82\xA7"},  // ₧
      {0xAE, "\xC2\xAB"},      // «
      {0xAF, "\xC2\xBB"},      // »
      {0xB0, "\xE2\x96\x91"},  // ░
      {0xC4, "\xE2\x94\x80"},  // ─
      {0xC9, "\xE2\x95\x94"},  // ╔
      {0xDD, "\xE2\x96\x8C"},  // ▌
      {0xE1, "\xC3\x9F"},      // ß
      {0xFB, "\xE2\x88\x9A"},  // √
      {0xFF, "\xC2\xA0"},      // no-break space
  };
  for (const auto& c : cases) EXPECT_EQ(c.utf8, utf8(std::string(1, static_cast<char>(c.byte)))) << int(c.byte);
}

}  // namespace
}  // namespace qd::print
