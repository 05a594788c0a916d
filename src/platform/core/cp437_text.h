// Text from outside the program (typed at the keyboard, pasted, read from a
// UTF-8 or other-code-page file) as code page 437 text. A character with a
// CP437 byte of its own becomes that byte; the common typographic characters
// without one become their nearest ASCII (curly quotes straight, dashes "-",
// the ellipsis "...", accented letters their base letter, the euro sign
// "EUR"); invisible ones (zero-width spaces, the byte-order mark, combining
// accents) are dropped, and anything else becomes "?" so that nothing
// disappears unseen. This is the one table of such substitutes: the keyboard,
// text import and code-page conversion all use it.
#pragma once

#include <string>
#include <string_view>

namespace qd {

// Appends the CP437 form of one code point to out: ASCII (control codes
// included) as itself, a character with a CP437 glyph byte of 128-255 as
// that byte, otherwise its substitute. The glyphs CP437 shows for control
// bytes (☺, ♪, ←, §...) are not taken: as text they would be control codes.
void appendCp437Text(std::string& out, char32_t cp);

// The substitute of a code point that has no CP437 text byte: a short ASCII
// text, "" for invisible characters, "?" for everything else.
std::string_view cp437Substitute(char32_t cp) noexcept;

// The one CP437 byte of a code point, for text that must keep its width (the
// fixed-width fields of a table in another code page): its CP437 text byte
// as appendCp437Text gives it, else the first character of its substitute
// ("EUR" gives "E"), a blank for an invisible one.
unsigned char cp437TextByte(char32_t cp) noexcept;

// The length of the well-formed UTF-8 sequence at utf8[i] (i within the
// text) and its code point in cp; 0 when it is malformed (a stray byte, a
// cut sequence, an overlong form, a surrogate).
std::size_t utf8Sequence(std::string_view utf8, std::size_t i, char32_t& cp) noexcept;

// UTF-8 text as CP437 text through appendCp437Text. A malformed byte is read
// as the Windows-1252 / Latin-1 character of that byte (a file that is not
// UTF-8 after all keeps its letters).
std::string utf8TextToCp437(std::string_view utf8);

// True when the text is well-formed UTF-8 with at least one character
// beyond ASCII: what today's editors write. A CP437 or Windows-1252 text
// with letters above 127 is almost never valid UTF-8.
bool isUtf8Text(std::string_view text) noexcept;

// The character a byte 0x80-0xFF stands for in Windows-1252 (Latin-1 with
// the typographic characters in 0x80-0x9F); "?" for its undefined bytes.
char32_t windows1252ToUnicode(unsigned char byte) noexcept;

}  // namespace qd
