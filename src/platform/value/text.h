// Texts the xBase way: the comparisons with SET EXACT off and on, the
// substring test, EMPTY for texts, the trims, case changes of ASCII letters
// only, SOUNDEX, AT and STRTRAN. Texts are CP437 byte strings compared by
// unsigned byte code, case-sensitively.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace qd {

// The relational comparison behind = <> < <= > >=: negative, 0 or positive.
// EXACT off: bytes compared over the shorter length; on a tie a longer LEFT
// text counts as equal (so "12345" = "123" and "123" = ""), a longer right
// one makes left smaller. EXACT on: trailing blanks of the longer text are
// dropped down to the other's length first, then a longer text is greater.
int compareText(std::string_view a, std::string_view b, bool exact) noexcept;
// ==: the same length and the same bytes, trailing blanks included.
inline bool identicalText(std::string_view a, std::string_view b) noexcept { return a == b; }
// a $ b: a occurs in b; an empty a never does.
bool containsText(std::string_view a, std::string_view b) noexcept;
// AT(a, b): 1-based position of a in b, 0 when absent or a is empty.
std::size_t atPosition(std::string_view a, std::string_view b) noexcept;

// The bytes of a text as their codes 0-255, for a loop over them.
inline std::span<const unsigned char> textBytes(std::string_view s) noexcept {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// EMPTY() of a text: only blanks, TABs, CRs and LFs (or nothing).
bool isBlankText(std::string_view s) noexcept;

// RTRIM/TRIM: trailing blanks only. LTRIM: leading blank/TAB/CR/LF.
// ALLTRIM: both.
std::string_view rtrimView(std::string_view s) noexcept;
std::string_view ltrimView(std::string_view s) noexcept;
inline std::string_view alltrimView(std::string_view s) noexcept { return ltrimView(rtrimView(s)); }
// Nothing but blanks (spaces), or nothing: an entry left as it was offered.
inline bool isBlank(std::string_view s) noexcept { return s.find_first_not_of(' ') == std::string_view::npos; }
// Blanks (spaces only) off both ends: a name or an entry typed into a field.
std::string_view trimBlanks(std::string_view s) noexcept;

// UPPER/LOWER change a-z / A-Z only; bytes of 128 and above pass unchanged.
std::string upperText(std::string_view s);
std::string lowerText(std::string_view s);
inline char upperChar(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
// The same for a key code (an int that may be any key, not only a byte).
inline int upperKey(int c) noexcept { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// The same text but for the case of ASCII letters (file and alias names).
bool equalIgnoringCase(std::string_view a, std::string_view b) noexcept;
// The same CP437 text but for the case of its letters, the accented ones
// that have both forms in the code page included (é and É, ü and Ü): a
// description a user gives names the form however he types it.
bool equalIgnoringLetterCase(std::string_view a, std::string_view b) noexcept;

// SOUNDEX(): a letter and 3 digits ("0000" without letters); only ASCII
// letters count, H W Y and vowels code 0 and separate equal codes.
std::string soundex(std::string_view s);
// The same code written to out[4], with nothing allocated (a count's
// leaves work it out for every record).
void soundexCode(std::string_view s, char* out4) noexcept;
// The Soundex digit of an upper-case letter A-Z ('0': a vowel, H, W or Y).
inline char soundexDigit(char upperLetter) noexcept {
  //                                     ABCDEFGHIJKLMNOPQRSTUVWXYZ
  static constexpr char kDigits[] = "01230120022455012623010202";
  return kDigits[upperLetter - 'A'];
}

// STRTRAN(s, find, repl, start, count): replaces the occurrences of `find`
// from the start-th (1-based) on, `count` of them (negative: all). Throws
// std::length_error when the result would grow past `limit`.
std::string strtran(std::string_view s, std::string_view find, std::string_view repl, long start = 1, long count = -1,
                    std::size_t limit = std::string::npos);

}  // namespace qd
