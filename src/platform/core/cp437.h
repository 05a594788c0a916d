// Code page 437, the character set of the PC text screen: the glyph of every
// byte as a Unicode code point and the conversions between CP437 text and
// UTF-8. One table serves the screen, the keyboard and the printer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qd {

// CP437 byte -> Unicode code point (box drawing, shades, arrows, the graphic
// glyphs of bytes 0-31, 127 as a house).
char32_t cp437ToUnicode(std::uint8_t b) noexcept;
// Unicode code point -> CP437 byte; -1 when the character has none.
int unicodeToCp437(char32_t c) noexcept;
std::string cp437ToUtf8(std::string_view cp437);
// The screen's glyph round trip: characters without a CP437 byte are
// dropped. Text typed or read from files goes through cp437_text.h instead.
std::string utf8ToCp437(std::string_view utf8);

// Appends the UTF-8 form of one code point to out.
void appendUtf8(std::string& out, char32_t cp);

}  // namespace qd
