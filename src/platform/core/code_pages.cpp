// Language-driver bytes and the byte tables of single-byte code pages, built
// once per table from the system's iconv (see code_pages.h).
#include "platform/core/code_pages.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/cp437.h"
#include "platform/core/cp437_text.h"
#include "platform/core/unicode_case.h"
#include "platform/value/text.h"

namespace qd {
namespace {

// Turns a driver byte or a written name into a code page number, and that number into four
// 256-entry tables: Unicode, CP437 byte, upper and lower case. CodePage::load fills the Unicode
// table first, since the case tables are found by searching it through byteOf. The text
// conversions then only read those tables, so a finished CodePage can be used without iconv. UTF-8
// does not fit a byte table, so each conversion branches on it and decodes sequence by sequence,
// reading a byte that starts no valid sequence as Windows-1252 or, when changing case, keeping it.
struct DriverEntry {
  std::uint8_t byte;
  // A 0 here is handed on unchanged by languageDriver, and CodePage::load answers it with nullopt.
  int codePage;
  // Views a string literal, so the name copied into a LanguageDriver stays valid for the whole
  // run.
  std::string_view name;
};

// The language-driver bytes dBASE, FoxPro and Visual FoxPro write. Code page
// 0 marks the multi-byte and Macintosh Greek ones, which are not read.
constexpr DriverEntry kDrivers[] = {
    {0x01, 437, "U.S. MS-DOS"},
    {0x02, 850, "International MS-DOS"},
    {0x03, 1252, "Windows ANSI"},
    {0x04, 10000, "Standard Macintosh"},
    {0x08, 865, "Danish OEM"},
    {0x09, 437, "Dutch OEM"},
    {0x0A, 850, "Dutch OEM"},
    {0x0B, 437, "Finnish OEM"},
    {0x0D, 437, "French OEM"},
    {0x0E, 850, "French OEM"},
    {0x0F, 437, "German OEM"},
    {0x10, 850, "German OEM"},
    {0x11, 437, "Italian OEM"},
    {0x12, 850, "Italian OEM"},
    {0x13, 932, "Japanese Shift-JIS"},
    {0x14, 850, "Spanish OEM"},
    {0x15, 437, "Swedish OEM"},
    {0x16, 850, "Swedish OEM"},
    {0x17, 865, "Norwegian OEM"},
    {0x18, 437, "Spanish OEM"},
    {0x19, 437, "English OEM (Britain)"},
    {0x1A, 850, "English OEM (Britain)"},
    {0x1B, 437, "English OEM (U.S.)"},
    {0x1C, 863, "French OEM (Canada)"},
    {0x1D, 850, "French OEM"},
    {0x1F, 852, "Czech OEM"},
    {0x22, 852, "Hungarian OEM"},
    {0x23, 852, "Polish OEM"},
    {0x24, 860, "Portuguese OEM"},
    {0x25, 850, "Portuguese OEM"},
    {0x26, 866, "Russian OEM"},
    {0x37, 850, "English OEM (U.S.)"},
    {0x40, 852, "Romanian OEM"},
    {0x4D, 936, "Chinese GBK (PRC)"},
    {0x4E, 949, "Korean (ANSI/OEM)"},
    {0x4F, 950, "Chinese Big 5 (Taiwan)"},
    {0x50, 874, "Thai (ANSI/OEM)"},
    {0x57, 1252, "ANSI"},
    {0x58, 1252, "Western European ANSI"},
    {0x59, 1252, "Spanish ANSI"},
    {0x64, 852, "Eastern European MS-DOS"},
    {0x65, 866, "Russian MS-DOS"},
    {0x66, 865, "Nordic MS-DOS"},
    {0x67, 861, "Icelandic MS-DOS"},
    {0x6A, 737, "Greek MS-DOS (437G)"},
    {0x6B, 857, "Turkish MS-DOS"},
    {0x6C, 863, "French-Canadian MS-DOS"},
    {0x78, 950, "Traditional Chinese Windows"},
    {0x79, 949, "Korean Windows"},
    {0x7A, 936, "Chinese Simplified Windows"},
    {0x7B, 932, "Japanese Windows"},
    {0x7C, 874, "Thai Windows"},
    {0x7D, 1255, "Hebrew Windows"},
    {0x7E, 1256, "Arabic Windows"},
    {0x86, 737, "Greek OEM"},
    {0x87, 852, "Slovenian OEM"},
    {0x88, 857, "Turkish OEM"},
    {0x96, 10007, "Russian Macintosh"},
    {0x97, 10029, "Macintosh EE"},
    {0x98, 0, "Greek Macintosh"},
    {0xC8, 1250, "Eastern European Windows"},
    {0xC9, 1251, "Russian Windows"},
    {0xCA, 1254, "Turkish Windows"},
    {0xCB, 1253, "Greek Windows"},
    {0xCC, 1257, "Baltic Windows"},
    {0xF0, kUtf8CodePage, "UTF-8"},
};

// The iconv name of a code page number (Windows numbers the ISO 8859 sets
// 28591-28606 and KOI8 20866 and 21866).
std::string iconvName(int number) {
  // The ISO part is the distance from 28590: 28595 gives "ISO-8859-5".
  if (number >= 28591 && number <= 28606) return "ISO-8859-" + std::to_string(number - 28590);
  switch (number) {
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 10000: return "MACINTOSH";
    case 10007: return "MAC-CYRILLIC";
    case 10029: return "MAC-CENTRALEUROPE";
    default: return "CP" + std::to_string(number);
  }
}

// The name with blanks, '-' and '_' dropped and letters in capitals.
std::string squeezed(std::string_view name) {
  // Line ends go too, so a name read together with its CR LF still matches: "cp-1251\r\n" becomes
  // "CP1251". Only ASCII letters are raised, whatever the locale.
  std::string out;
  for (const char c : name) {
    if (c == ' ' || c == '-' || c == '_' || c == '\t' || c == '\r' || c == '\n') continue;
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
  }
  return out;
}

// The whole string must be digits. Five digits are enough for 65001 and keep the sum at 99999 or
// less, so the int cannot overflow; an empty string is refused rather than read as 0.
std::optional<int> digitsValue(std::string_view s) noexcept {
  if (s.empty() || s.size() > 5) return std::nullopt;
  int v = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

bool startsWith(std::string_view s, std::string_view prefix) noexcept { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

// Goes from exact names to the ISO forms to a prefix with a number. The result is only a
// well-formed number: "CP9999" gives 9999, and CodePage::load decides whether such a page exists.
std::optional<int> codePageNamed(std::string_view name) noexcept {
  // Has to come before squeezed, which keeps these three bytes and would leave them in front of
  // every comparison.
  if (startsWith(name, "\xEF\xBB\xBF")) name.remove_prefix(3);  // a byte-order mark from a Windows editor
  std::string s;
  try {
    s = squeezed(name);
  } catch (...) {
    // The function is noexcept, so a failed allocation in squeezed is answered like an unknown
    // name instead of ending the program.
    return std::nullopt;
  }
  if (s == "UTF8" || s == "65001") return kUtf8CodePage;
  if (s == "KOI8R") return 20866;
  if (s == "KOI8U") return 21866;
  if (s == "LATIN1") return 28591;
  // A view into s, which must stay alive and unchanged while rest is cut down.
  std::string_view rest = s;
  // "ISO-8859-5", and ESRI's "88595" and "8859_5".
  for (const std::string_view iso : {"ISO8859", "8859"}) {
    // Must be tried before the plain number below, or "88595" would come back as code page 88595.
    // Here "8859" is cut off, the part is 5 and the result 28595. Once the prefix matches, a
    // missing part or one outside 1 to 16 ends the search.
    if (startsWith(rest, iso)) {
      const auto part = digitsValue(rest.substr(iso.size()));
      if (part && *part >= 1 && *part <= 16) return 28590 + *part;
      return std::nullopt;
    }
  }
  for (const std::string_view prefix : {"WINDOWS", "ANSI", "OEM", "IBM", "CP", "MS", "DOS"}) {
    // One prefix at most is removed: "WINDOWS1251" leaves "1251", while "MSDOS437" leaves
    // "DOS437", which is not a number and gives nullopt.
    if (startsWith(rest, prefix)) {
      rest.remove_prefix(prefix.size());
      break;
    }
  }
  const auto n = digitsValue(rest);
  if (!n || *n == 0) return std::nullopt;
  return *n;
}

bool isDoubleByte(int number) noexcept {
  return number == 932 || number == 936 || number == 949 || number == 950 || number == 1361;
}

std::string codePageLabel(int number) {
  if (number == kUtf8CodePage) return "UTF-8";
  if (number >= 28591 && number <= 28606) return "ISO-8859-" + std::to_string(number - 28590);
  if (number == 20866) return "KOI8-R";
  if (number == 21866) return "KOI8-U";
  return "code page " + std::to_string(number);
}

LanguageDriver languageDriver(std::uint8_t byte) noexcept {
  // A linear search; a byte without an entry, 0 among them, falls through to 437 below.
  for (const DriverEntry& d : kDrivers)
    if (d.byte == byte) return {d.codePage, d.name};
  return {437, "U.S. MS-DOS"};
}

std::optional<CodePage> CodePage::load(int number) {
  CodePage cp;
  cp.number_ = number;
  for (int b = 0; b < 256; ++b) {
    // Starts every page as CP437 with bytes mapped to themselves. Code page 437 is then complete
    // after the ASCII case loop, and the other pages overwrite what differs.
    cp.unicode_[static_cast<std::size_t>(b)] = cp437ToUnicode(static_cast<std::uint8_t>(b));
    cp.cp437_[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
  }
  for (int b = 0; b < 256; ++b) {
    cp.upper_[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b >= 'a' && b <= 'z' ? b - 32 : b);
    cp.lower_[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b >= 'A' && b <= 'Z' ? b + 32 : b);
  }
  // These two return before iconv is touched, so load(437) cannot come back empty; cp437 and
  // ofCharacters dereference it on that ground.
  if (number == 437 || number == kUtf8CodePage) {
    // UTF-8: the ASCII half is all a byte table can say.
    if (number == kUtf8CodePage)
      for (int b = 0x80; b < 256; ++b) cp.cp437_[static_cast<std::size_t>(b)] = '?';
    return cp;
  }
  if (number <= 0 || isDoubleByte(number)) return std::nullopt;
  // The LE form fixes the byte order and writes no byte-order mark, so each character is exactly
  // four bytes, put together below the same way on any host.
  iconv_t cd = iconv_open("UTF-32LE", iconvName(number).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    unsigned char out[8] = {};
    char* ip = &in;
    auto* op = reinterpret_cast<char*>(out);
    std::size_t il = 1, ol = sizeof out;
    // Resets the converter, so that nothing left by the byte before, such as a failed conversion,
    // affects this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char32_t u = 0xFFFD;  // a byte the code page leaves undefined
    // Exactly four of the eight bytes must be used, that is, one character. An error, no output or
    // two characters leave the byte at U+FFFD.
    if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && ol == sizeof out - 4)
      u = static_cast<char32_t>(std::uint32_t{out[0]} | (std::uint32_t{out[1]} << 8) | (std::uint32_t{out[2]} << 16) |
                                (std::uint32_t{out[3]} << 24));
    if (b < 0x20 || b == 0x7F) u = static_cast<char32_t>(b);  // control codes stay as they are
    cp.unicode_[static_cast<std::size_t>(b)] = u;
    // ASCII bytes stay themselves in CP437 whatever the converter said, which lets toCp437 skip
    // blocks of pure ASCII.
    cp.cp437_[static_cast<std::size_t>(b)] = b < 0x80 ? static_cast<std::uint8_t>(b) : cp437TextByte(u);
  }
  iconv_close(cd);
  for (int b = 0x80; b < 256; ++b) {
    const char32_t u = cp.unicode_[static_cast<std::size_t>(b)];
    // Needs the whole Unicode table, hence a loop of its own. In 1251, byte 0xE0 is U+0430; its
    // capital U+0410 is found at 0xC0, so upper_[0xE0] becomes 0xC0. When the page lacks the other
    // form byteOf gives -1 and the byte keeps mapping to itself.
    const int up = cp.byteOf(upperCaseOf(u)), low = cp.byteOf(lowerCaseOf(u));
    if (up >= 0) cp.upper_[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(up);
    if (low >= 0) cp.lower_[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(low);
  }
  return cp;
}

// Works in place: a character takes at least one byte and gives exactly one, so out never passes i
// and no unread byte is overwritten. The four bytes of "aéb" become three and one blank.
void CodePage::utf8ToCp437Field(char* p, std::size_t n) noexcept {
  const std::string_view text(p, n);
  std::size_t out = 0;
  for (std::size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(p[i]);
    if (b < 0x80) {
      p[out++] = p[i++];
      continue;
    }
    char32_t c = 0;
    std::size_t len = utf8Sequence(text, i, c);
    if (len == 0) {  // a stray byte: read as Windows-1252, as text import reads it
      c = windows1252ToUnicode(b);
      len = 1;
    }
    p[out++] = static_cast<char>(cp437TextByte(c));
    i += len;
  }
  std::memset(p + out, ' ', n - out);
}

namespace {

std::string utf8Case(std::string_view text, char32_t (*change)(char32_t)) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t len = utf8Sequence(text, i, c);
    if (len == 0) {
      out.push_back(text[i++]);
      continue;
    }
    std::string changed;
    appendUtf8(changed, change(c));
    // A changed form of another length is dropped for the original bytes, so the result is exactly
    // as long as the input and a fixed-width field still fits.
    out += changed.size() == len ? std::string_view(changed) : text.substr(i, len);
    i += len;
  }
  return out;
}

}  // namespace

std::string CodePage::upperText(std::string_view text) const {
  if (isUtf8()) return utf8Case(text, upperCaseOf);
  std::string out(text);
  // The cast to unsigned char matters: where char is signed, bytes from 0x80 up would index below
  // the table.
  for (char& c : out) c = static_cast<char>(upper_[static_cast<unsigned char>(c)]);
  return out;
}

std::string CodePage::lowerText(std::string_view text) const {
  if (isUtf8()) return utf8Case(text, lowerCaseOf);
  std::string out(text);
  for (char& c : out) c = static_cast<char>(lower_[static_cast<unsigned char>(c)]);
  return out;
}

// The number is only a label here, but isCp437, isUtf8 and the same-page test in recodeText go by
// it, so it should differ from the numbers of real pages.
CodePage CodePage::ofCharacters(const std::array<char32_t, 128>& upperHalf, int number) {
  CodePage cp = *load(437);
  cp.number_ = number;
  for (int b = 0x80; b < 256; ++b) {
    const char32_t u = upperHalf[static_cast<std::size_t>(b - 0x80)];
    cp.unicode_[static_cast<std::size_t>(b)] = u;
    cp.cp437_[static_cast<std::size_t>(b)] = u == 0xFFFD ? '?' : cp437TextByte(u);
  }
  for (int b = 0x80; b < 256; ++b) {
    const char32_t u = cp.unicode_[static_cast<std::size_t>(b)];
    const int up = cp.byteOf(upperCaseOf(u)), low = cp.byteOf(lowerCaseOf(u));
    cp.upper_[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(up >= 0 ? up : b);
    cp.lower_[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(low >= 0 ? low : b);
  }
  return cp;
}

const CodePage& CodePage::cp437() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const CodePage page = *load(437);
  return page;
}

int CodePage::byteOf(char32_t c) const noexcept {
  if (c < 0x80) return static_cast<int>(c);
  // Several undefined bytes can share U+FFFD; without this test the search would return the first
  // of them as if it held the character.
  if (c == 0xFFFD) return -1;
  for (int b = 0x80; b < 256; ++b)
    if (unicode_[static_cast<std::size_t>(b)] == c) return b;
  return -1;
}

std::string CodePage::toCp437Text(std::string_view text) const {
  if (isUtf8()) return utf8TextToCp437(text);
  std::string out;
  out.reserve(text.size());
  // One byte can give several, so the result may outgrow the reserved size.
  for (const unsigned char b : textBytes(text)) appendCp437Text(out, b < 0x80 ? static_cast<char32_t>(b) : unicode_[b]);
  return out;
}

std::string CodePage::toUtf8(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  if (isUtf8()) {  // kept as it is, but for a stray byte, read as Windows-1252
    for (std::size_t i = 0; i < text.size();) {
      char32_t c = 0;
      const std::size_t len = utf8Sequence(text, i, c);
      if (len == 0) {
        appendUtf8(out, static_cast<unsigned char>(text[i]) < 0x80
                            ? static_cast<char32_t>(text[i])
                            : windows1252ToUnicode(static_cast<unsigned char>(text[i])));
        ++i;
      } else {
        out.append(text.substr(i, len));
        i += len;
      }
    }
    return out;
  }
  for (const unsigned char b : textBytes(text)) appendUtf8(out, b < 0x80 ? static_cast<char32_t>(b) : unicode_[b]);
  return out;
}

bool recodeText(std::string_view text, const CodePage& from, const CodePage& to, std::string& out, char32_t& unheld) {
  out.clear();
  out.reserve(text.size());
  // Equal numbers mean a plain copy, which also carries undefined and stray bytes over unchanged
  // instead of failing on them.
  const bool same = from.number() == to.number();
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80 || same) {
      out.push_back(text[i++]);
      continue;
    }
    char32_t c = 0;
    std::size_t len = 1;
    if (from.isUtf8()) {
      len = utf8Sequence(text, i, c);
      if (len == 0) {
        c = windows1252ToUnicode(b);
        len = 1;
      }
    } else {
      c = from.unicode(b);
    }
    i += len;
    if (to.isUtf8()) {
      appendUtf8(out, c);
      continue;
    }
    // From 1252 to 1251, byte 0x80 is U+20AC and comes out as 0x88; to 850, which has no euro
    // sign, the call stops with U+20AC in unheld. A byte undefined in the source page reaches here
    // as U+FFFD and fails too.
    const int to8 = to.byteOf(c);
    if (to8 < 0) {
      unheld = c;
      return false;
    }
    out.push_back(static_cast<char>(to8));
  }
  return true;
}

std::string characterName(char32_t c) {
  std::string out = "\"";
  appendUtf8(out, c);
  // Enough for eight hex digits: five characters before them, one after and the final zero make
  // 15.
  char code[16];
  std::snprintf(code, sizeof code, "\" (U+%04X)", static_cast<unsigned>(c));
  return out + code;
}

}  // namespace qd
