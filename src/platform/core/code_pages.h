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

struct LanguageDriver {
  int codePage = 437;          // 0 when the driver names no code page read here
  std::string_view name;       // "Windows ANSI", "Russian MS-DOS", ...
};
// The driver of a header's byte 29: 0 and bytes no writer uses mean code page
// 437, as the program has always read them.
LanguageDriver languageDriver(std::uint8_t byte) noexcept;

class CodePage {
 public:
  // The single-byte code page `number` (437, 850, 1252, ...); nullopt when
  // the system's converter does not know it.
  static std::optional<CodePage> load(int number);

  int number() const noexcept { return number_; }
  // True for 437: text needs no conversion.
  bool isCp437() const noexcept { return number_ == 437; }
  char32_t unicode(std::uint8_t b) const noexcept { return unicode_[b]; }
  std::uint8_t cp437(std::uint8_t b) const noexcept { return cp437_[b]; }
  // Converts n bytes in place into code page 437 (ASCII, the most of any
  // text, is passed over eight bytes at a time).
  void toCp437(char* p, std::size_t n) const noexcept {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      if ((w & 0x8080808080808080ull) == 0) continue;
      for (std::size_t k = i; k < i + 8; ++k) p[k] = static_cast<char>(cp437_[static_cast<unsigned char>(p[k])]);
    }
    for (; i < n; ++i) p[i] = static_cast<char>(cp437_[static_cast<unsigned char>(p[i])]);
  }
  // A memo's text in code page 437, substitutes whole ("EUR", "...").
  std::string toCp437Text(std::string_view text) const;
  std::string toUtf8(std::string_view text) const;

 private:
  int number_ = 437;
  std::array<char32_t, 256> unicode_{};
  std::array<std::uint8_t, 256> cp437_{};
};

}  // namespace qd
