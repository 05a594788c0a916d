// Proper case, byte by byte, in code page 437: A-Z / a-z and the accented
// letters that have both a capital and a small form there (Ç/ç, Ü/ü, É/é,
// Ä/ä, Å/å, Æ/æ, Ö/ö, Ñ/ñ) change case; the small letters without a capital
// in the code page (â, à, ê, ß, ...) are letters that keep their form.
#include "merge/proper_case.h"

#include <array>

#include "platform/core/cp437.h"
#include "platform/core/cp437_text.h"
#include "platform/core/unicode_case.h"

namespace qd {
namespace {

struct CaseTable {
  std::array<unsigned char, 256> upper{}, lower{};
  std::array<bool, 256> letter{};
};

constexpr CaseTable makeCaseTable() {
  CaseTable t;
  for (int c = 0; c < 256; ++c) {
    t.upper[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c);
    t.lower[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c);
  }
  auto pair = [&t](int up, int low) {
    t.upper[static_cast<std::size_t>(low)] = static_cast<unsigned char>(up);
    t.lower[static_cast<std::size_t>(up)] = static_cast<unsigned char>(low);
    t.letter[static_cast<std::size_t>(up)] = t.letter[static_cast<std::size_t>(low)] = true;
  };
  for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 32);
  pair(0x80, 0x87);  // Ç ç
  pair(0x9A, 0x81);  // Ü ü
  pair(0x90, 0x82);  // É é
  pair(0x8E, 0x84);  // Ä ä
  pair(0x8F, 0x86);  // Å å
  pair(0x92, 0x91);  // Æ æ
  pair(0x99, 0x94);  // Ö ö
  pair(0xA5, 0xA4);  // Ñ ñ
  // Small letters without a capital in the code page: â à ê ë è ï î ì ô ò û ù ÿ á í ó ú ß.
  for (int c :
       {0x83, 0x85, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x93, 0x95, 0x96, 0x97, 0x98, 0xA0, 0xA1, 0xA2, 0xA3, 0xE1})
    t.letter[static_cast<std::size_t>(c)] = true;
  t.letter['\''] = true;  // the apostrophe counts as a letter: O'BRIEN gives O'brien
  return t;
}

constexpr CaseTable kCase = makeCaseTable();

// Unicode letters beyond ASCII; the closing quote counts as an apostrophe.
bool isLetter(char32_t c) noexcept { return c < 0x80 ? kCase.letter[c] : isLetterChar(c) || c == 0x2019; }

}  // namespace

void appendProperCase(std::string& out, std::string_view instring) {
  // Written in place, one table step a byte: a print run calls this for
  // every letter.
  const std::size_t at = out.size();
  out.resize(at + instring.size());
  char* to = out.data() + at;
  bool capitaliseNext = true;
  for (const char ch : instring) {
    const auto c = static_cast<unsigned char>(ch);
    const bool letter = kCase.letter[c];
    *to++ = static_cast<char>(!letter ? c : capitaliseNext ? kCase.upper[c] : kCase.lower[c]);
    capitaliseNext = !letter;
  }
}

void appendProperCaseUtf8(std::string& out, std::string_view utf8) {
  bool capitaliseNext = true;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const std::size_t len = utf8Sequence(utf8, i, c);
    if (len == 0) {  // not UTF-8: the byte as it is, and no letter
      out += utf8[i++];
      capitaliseNext = true;
      continue;
    }
    const bool letter = isLetter(c);
    appendUtf8(out, !letter ? c : capitaliseNext ? upperCaseOf(c) : lowerCaseOf(c));
    capitaliseNext = !letter;
    i += len;
  }
}

std::string f_prop_r(std::string_view instring) {
  std::string out;
  out.reserve(instring.size());
  appendProperCase(out, instring);
  return out;
}

}  // namespace qd
