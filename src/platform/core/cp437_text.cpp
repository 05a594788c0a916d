// The substitutes for characters that code page 437 cannot show, and UTF-8
// text converted through them.
#include "platform/core/cp437_text.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/cp437.h"

namespace qd {
namespace {

// Turns UTF-8 text or single code points into CP437, replacing characters that have no usable
// byte. utf8TextToCp437 walks its input with utf8Sequence, reads each malformed byte through
// windows1252ToUnicode, and hands every resulting code point to appendCp437Text. That function and
// cp437TextByte both ask unicodeToCp437 for a byte first and turn to cp437Substitute only when
// none of 128-255 comes back. The tables are constant, so calls share no changing state.
struct Substitute {
  char32_t cp;
  const char* text;
};

// Sorted by code point (looked up by binary search).
constexpr Substitute kSubstitutes[] = {
    {0x00A4, "?"},  {0x00A6, "|"},    {0x00A8, "\""}, {0x00A9, "(C)"}, {0x00AD, ""},     {0x00AE, "(R)"},
    {0x00AF, "-"},  {0x00B3, "3"},    {0x00B4, "'"},  {0x00B8, ","},   {0x00B9, "1"},    {0x00BE, "3/4"},
    {0x00C0, "A"},  {0x00C1, "A"},    {0x00C2, "A"},  {0x00C3, "A"},   {0x00C8, "E"},    {0x00CA, "E"},
    {0x00CB, "E"},  {0x00CC, "I"},    {0x00CD, "I"},  {0x00CE, "I"},   {0x00CF, "I"},    {0x00D0, "D"},
    {0x00D2, "O"},  {0x00D3, "O"},    {0x00D4, "O"},  {0x00D5, "O"},   {0x00D7, "x"},    {0x00D8, "O"},
    {0x00D9, "U"},  {0x00DA, "U"},    {0x00DB, "U"},  {0x00DD, "Y"},   {0x00DE, "TH"},   {0x00E3, "a"},
    {0x00F0, "d"},  {0x00F5, "o"},    {0x00FD, "y"},  {0x00FE, "th"},  {0x02BC, "'"},    {0x02C6, "^"},
    {0x02DC, "~"},  {0x2002, " "},    {0x2003, " "},  {0x2004, " "},   {0x2005, " "},    {0x2006, " "},
    {0x2007, " "},  {0x2008, " "},    {0x2009, " "},  {0x200A, " "},   {0x200B, ""},     {0x200C, ""},
    {0x200D, ""},   {0x200E, ""},     {0x200F, ""},   {0x2010, "-"},   {0x2011, "-"},    {0x2012, "-"},
    {0x2013, "-"},  {0x2014, "-"},    {0x2015, "-"},  {0x2016, "|"},   {0x2018, "'"},    {0x2019, "'"},
    {0x201A, "'"},  {0x201B, "'"},    {0x201C, "\""}, {0x201D, "\""},  {0x201E, "\""},   {0x201F, "\""},
    {0x2020, "+"},  {0x2022, "\xF9"}, {0x2024, "."},  {0x2025, ".."},  {0x2026, "..."},  {0x202F, " "},
    {0x2032, "'"},  {0x2033, "\""},   {0x2035, "'"},  {0x2036, "\""},  {0x2039, "<"},    {0x203A, ">"},
    {0x2044, "/"},  {0x205F, " "},    {0x2060, ""},   {0x20AC, "EUR"}, {0x2122, "(TM)"}, {0x2190, "<-"},
    {0x2192, "->"}, {0x2212, "-"},    {0x2215, "/"},  {0x2260, "<>"},  {0x3000, " "},    {0xFEFF, ""},
};
// The binary search in cp437Substitute can miss rows of an unsorted table, so a row added out of
// order stops the build.
static_assert(std::is_sorted(std::begin(kSubstitutes), std::end(kSubstitutes),
                             [](const Substitute& a, const Substitute& b) { return a.cp < b.cp; }));

// Latin Extended-A (U+0100-U+017F) by its base letter; '?' marks the
// ligatures, which take two letters.
constexpr std::string_view kLatinExtendedA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo??RrRrRrSsSsSsSsTtTtTt"
    "UuUuUuUuUuUuWwYyYZzZzZzs";

// Windows-1252 0x80-0x9F (0 where the code page leaves a byte undefined).
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

char32_t windows1252ToUnicode(unsigned char byte) noexcept {
  if (byte >= 0x80 && byte < 0xA0) {
    char16_t c = kWindows1252[byte - 0x80];
    // Byte 0x81 has a zero entry and gives '?', while 0x80 gives U+20AC.
    return c ? c : U'?';
  }
  // Outside 0x80-0x9F the byte value is already the code point: 0xE9 is U+00E9.
  return byte;
}

// Callers try unicodeToCp437 first: U+00E9 passed straight in gives "?" although it has byte 130.
// The returned view points at static text, so it stays valid.
std::string_view cp437Substitute(char32_t cp) noexcept {
  if (cp >= 0x0300 && cp <= 0x036F) return "";  // combining accents: the base letter stays
  if (cp >= 0xFE00 && cp <= 0xFE0F) return "";  // variation selectors
  if (cp >= 0x0100 && cp <= 0x017F) {
    switch (cp) {
      case 0x0132: return "IJ";
      case 0x0133: return "ij";
      case 0x0152: return "OE";
      case 0x0153: return "oe";
      // The offset from U+0100 picks the letter: U+010D is offset 13, a 'c'.
      default: return kLatinExtendedA.substr(cp - 0x0100, 1);
    }
  }
  const auto* end = std::end(kSubstitutes);
  const auto* it =
      std::lower_bound(std::begin(kSubstitutes), end, cp, [](const Substitute& s, char32_t c) { return s.cp < c; });
  // lower_bound stops at the first row not below cp, which may be another character: U+00A5 lands
  // on the row for U+00A6 and must not take its text.
  if (it != end && it->cp == cp) return it->text;
  return "?";
}

void appendCp437Text(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
    return;
  }
  const int byte = unicodeToCp437(cp);
  // A result below 128 here is a control byte's glyph. U+2190 comes back as 27, which would be an
  // escape code in text, so it goes on to become "<-".
  if (byte >= 128) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  out += cp437Substitute(cp);
}

unsigned char cp437TextByte(char32_t cp) noexcept {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  const int byte = unicodeToCp437(cp);
  if (byte >= 128) return static_cast<unsigned char>(byte);
  const std::string_view sub = cp437Substitute(cp);
  return sub.empty() ? ' ' : static_cast<unsigned char>(sub[0]);
}

std::size_t utf8Sequence(std::string_view utf8, std::size_t i, char32_t& cp) noexcept {
  const auto b = static_cast<unsigned char>(utf8[i]);
  const std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  // The length is checked before any continuation byte is read, so a sequence cut off by the end
  // of the text fails without reading past it.
  bool ok = len > 0 && i + len <= utf8.size();
  for (std::size_t k = 1; ok && k < len; ++k) {
    const auto cb = static_cast<unsigned char>(utf8[i + k]);
    ok = (cb & 0xC0) == 0x80;
    // Each continuation byte adds six bits: E2 82 AC grows from 0x2 to 0x82 to 0x20AC. On failure
    // cp holds a partial value, so callers use it only when the length is not 0.
    cp = (cp << 6) | (cb & 0x3F);
  }
  // The bit patterns alone would accept C0 80 as U+0000, so the decoded value must also need the
  // length it was written in.
  if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
             (cp >= 0xD800 && cp <= 0xDFFF)))
    ok = false;
  return ok ? len : 0;
}

std::string utf8TextToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = 0;
    const std::size_t len = utf8Sequence(utf8, i, cp);
    if (len == 0) {
      appendCp437Text(out, windows1252ToUnicode(static_cast<unsigned char>(utf8[i])));
      // Only one byte is consumed, so whatever follows is decoded afresh: E9 before a space
      // becomes byte 130 and the space survives.
      ++i;
      continue;
    }
    appendCp437Text(out, cp);
    i += len;
  }
  return out;
}

bool isUtf8Text(std::string_view text) noexcept {
  bool beyondAscii = false;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t len = utf8Sequence(text, i, cp);
    if (len == 0) return false;
    beyondAscii = beyondAscii || len > 1;
    i += len;
  }
  // Empty and pure ASCII text also give false, so false does not mean malformed.
  return beyondAscii;
}

}  // namespace qd
