// The code pages of dBASE and FoxPro tables. Byte 29 of a table's header (the
// language driver) names the code page its text is written in; the program
// works in code page 437, so text of any other single-byte code page is
// converted into CP437 with the substitutes of typed text (cp437_text.h) for
// characters CP437 has no glyph for: a field byte for byte (it keeps its
// width: a substitute's first character), a memo with whole substitutes.
// The Unicode of each byte is kept too, for output that wants the original
// characters.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace qd {

// UTF-8, as Windows numbers it: the code page of tables that LibreOffice
// and GDAL export, named by a .cpg file.
inline constexpr int kUtf8CodePage = 65001;

struct LanguageDriver {
  int codePage = 437;     // 0 when the driver names no code page read here
  std::string_view name;  // "Windows ANSI", "Russian MS-DOS", ...
};
// The driver of a header's byte 29: 0 and bytes no writer uses mean code page
// 437, as the program has always read them.
LanguageDriver languageDriver(std::uint8_t byte) noexcept;

// The code page a name gives, in the spellings that .cpg files (GDAL, ESRI,
// QGIS) and users write: "1251", "CP1251", "cp-1251", "windows-1251",
// "ANSI 1251", "OEM 866", "IBM866", "UTF-8", "UTF8", "65001", "88591",
// "8859_5", "ISO-8859-5", "KOI8-R", in any case, blanks around ignored.
// nullopt for a name that is none of these.
std::optional<int> codePageNamed(std::string_view name) noexcept;
// The code pages of two bytes a character (932, 936, 949, 950, 1361): their
// tables cannot be read byte by byte.
bool isDoubleByte(int number) noexcept;
// A code page for messages: "code page 1251", "UTF-8".
std::string codePageLabel(int number);

class CodePage {
 public:
  // The single-byte code page `number` (437, 850, 1252, ...); nullopt when
  // the system's converter does not know it.
  static std::optional<CodePage> load(int number);
  // Code page 437, the program's own.
  static const CodePage& cp437();
  // A code page of one's own: bytes 0-127 ASCII, each byte 128-255 the
  // character given for it (0xFFFD: none). The screen edits a UTF-8 letter
  // in one made for it (its characters, the marks at their code page 437
  // bytes), a character a byte, as the editor's code expects.
  static CodePage ofCharacters(const std::array<char32_t, 128>& upperHalf, int number);

  int number() const noexcept { return number_; }
  // True for 437: text needs no conversion.
  bool isCp437() const noexcept { return number_ == 437; }
  // UTF-8: a character takes one to four bytes; unicode() and cp437() are
  // those of its ASCII bytes only.
  bool isUtf8() const noexcept { return number_ == kUtf8CodePage; }
  char32_t unicode(std::uint8_t b) const noexcept { return unicode_[b]; }
  // The byte of a character in a single-byte code page (ASCII as itself),
  // -1 when it has none. Not for UTF-8.
  int byteOf(char32_t c) const noexcept;
  std::uint8_t cp437(std::uint8_t b) const noexcept { return cp437_[b]; }
  // Converts n bytes in place into code page 437 (ASCII, the most of any
  // text, is passed over eight bytes at a time).
  // A UTF-8 text keeps its width too: each character becomes one byte, the
  // bytes it frees at the end blanks.
  void toCp437(char* p, std::size_t n) const noexcept {
    if (isUtf8()) return utf8ToCp437Field(p, n);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      if ((w & 0x8080808080808080ull) == 0) continue;
      for (std::size_t k = i; k < i + 8; ++k) p[k] = static_cast<char>(cp437_[static_cast<unsigned char>(p[k])]);
    }
    for (; i < n; ++i) p[i] = static_cast<char>(cp437_[static_cast<unsigned char>(p[i])]);
  }
  // UPPER and LOWER of a byte: the letters of the code page that have both
  // forms there (Cyrillic, Greek, Polish...), ASCII alone in code page 437
  // (as the program has always changed case there) and in UTF-8.
  std::uint8_t upper(std::uint8_t b) const noexcept { return upper_[b]; }
  std::uint8_t lower(std::uint8_t b) const noexcept { return lower_[b]; }
  const std::uint8_t* upperBytes() const noexcept { return upper_.data(); }
  const std::uint8_t* lowerBytes() const noexcept { return lower_.data(); }
  // Whether case changes byte by byte (every code page but UTF-8).
  bool caseByBytes() const noexcept { return !isUtf8(); }
  // UPPER / LOWER of a text; in UTF-8 character by character, where both
  // forms take as many bytes.
  std::string upperText(std::string_view text) const;
  std::string lowerText(std::string_view text) const;

  // A memo's text in code page 437, substitutes whole ("EUR", "...").
  std::string toCp437Text(std::string_view text) const;
  std::string toUtf8(std::string_view text) const;

 private:
  static void utf8ToCp437Field(char* p, std::size_t n) noexcept;
  int number_ = 437;
  std::array<char32_t, 256> unicode_{};
  std::array<std::uint8_t, 256> cp437_{};
  std::array<std::uint8_t, 256> upper_{}, lower_{};
};

// Text written in code page `from` as the bytes of `to` (a character a
// byte in a single-byte code page, UTF-8 as UTF-8). False when `to` cannot
// hold one of its characters: the first such is put in `unheld`, and `out`
// is left incomplete.
bool recodeText(std::string_view text, const CodePage& from, const CodePage& to, std::string& out, char32_t& unheld);
// A character for a message: "€" (U+20AC), in UTF-8.
std::string characterName(char32_t c);

}  // namespace qd
