// The character set of the user's terminal as the locale names it, and CP437
// text put into it: UTF-8 (also under the C locale, as today's terminals
// are), or a one-byte set such as ISO-8859-1 or -15, KOI8-R or CP1252, whose
// bytes are known through iconv. Messages for standard output and error go
// through printableText, so that no control byte read from a file reaches
// the terminal raw.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qd {

struct TerminalCharset {
  std::string name = "UTF-8";  // as nl_langinfo(CODESET) names it
  bool utf8 = true;
  // One-byte sets: the character of each byte (0: none; bytes below 128 are ASCII).
  std::array<char32_t, 256> toUnicode{};
  // One-byte sets: the byte that stands for a character, -1 when the set
  // has none (ASCII for code points below 128).
  int byteOf(char32_t cp) const noexcept;
  // The terminal can show the character (UTF-8: every one).
  bool canShow(char32_t cp) const noexcept { return utf8 || byteOf(cp) >= 0; }
};

// A one-byte character set by its iconv name; UTF-8 when the name is
// UTF-8, unknown to iconv, or a set of more than one byte a character.
TerminalCharset charsetNamed(std::string_view name);

// The locale's LC_CTYPE character set (setlocale(LC_CTYPE, "") must have
// run): UTF-8, or a one-byte set; the C/POSIX locale and multi-byte sets
// other than UTF-8 count as UTF-8.
TerminalCharset localeCharset();

// CP437 text for a line of standard output or error: the program's line
// ends and tabs kept, every other control byte (0-31, 127) shown as \xNN,
// the other bytes as their CP437 glyph in the charset (UTF-8, or the byte of
// a one-byte set, "?" where it has none). So the C1 bytes 128-159 of a
// terminal's set never occur either.
std::string printableText(std::string_view cp437, const TerminalCharset& charset);

// The same for a message that mixes words given on the command line or in
// the environment (UTF-8, as the locale gives them) with text read from
// files (CP437): a well-formed UTF-8 sequence is its character, any other
// byte above 127 its CP437 glyph; control bytes, C1 characters included,
// are shown as escapes (\xNN, \u00NN).
std::string printableMessage(std::string_view bytes, const TerminalCharset& charset);

}  // namespace qd
