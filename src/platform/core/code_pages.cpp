// Language-driver bytes and the byte tables of single-byte code pages, built
// once per table from the system's iconv (see code_pages.h).
#include "platform/core/code_pages.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "platform/core/cp437.h"
#include "platform/core/cp437_text.h"
#include "platform/value/text.h"

namespace qd {
namespace {

// One row per driver byte. The name views string literals, so the LanguageDriver that
// languageDriver hands out can be kept for as long as the program runs.
struct DriverEntry {
  std::uint8_t byte;
  int codePage;
  std::string_view name;
};

// The language-driver bytes dBASE, FoxPro and Visual FoxPro write. Code page
// 0 marks the multi-byte and Macintosh Greek ones, which are not read.
constexpr DriverEntry kDrivers[] = {
    {0x01, 437, "U.S. MS-DOS"},          {0x02, 850, "International MS-DOS"},
    {0x03, 1252, "Windows ANSI"},        {0x04, 10000, "Standard Macintosh"},
    {0x08, 865, "Danish OEM"},           {0x09, 437, "Dutch OEM"},
    {0x0A, 850, "Dutch OEM"},            {0x0B, 437, "Finnish OEM"},
    {0x0D, 437, "French OEM"},           {0x0E, 850, "French OEM"},
    {0x0F, 437, "German OEM"},           {0x10, 850, "German OEM"},
    {0x11, 437, "Italian OEM"},          {0x12, 850, "Italian OEM"},
    {0x13, 0, "Japanese Shift-JIS"},     {0x14, 850, "Spanish OEM"},
    {0x15, 437, "Swedish OEM"},          {0x16, 850, "Swedish OEM"},
    {0x17, 865, "Norwegian OEM"},        {0x18, 437, "Spanish OEM"},
    {0x19, 437, "English OEM (Britain)"}, {0x1A, 850, "English OEM (Britain)"},
    {0x1B, 437, "English OEM (U.S.)"},   {0x1C, 863, "French OEM (Canada)"},
    {0x1D, 850, "French OEM"},           {0x1F, 852, "Czech OEM"},
    {0x22, 852, "Hungarian OEM"},        {0x23, 852, "Polish OEM"},
    {0x24, 860, "Portuguese OEM"},       {0x25, 850, "Portuguese OEM"},
    {0x26, 866, "Russian OEM"},          {0x37, 850, "English OEM (U.S.)"},
    {0x40, 852, "Romanian OEM"},         {0x4D, 0, "Chinese GBK (PRC)"},
    {0x4E, 0, "Korean (ANSI/OEM)"},      {0x4F, 0, "Chinese Big 5 (Taiwan)"},
    {0x50, 874, "Thai (ANSI/OEM)"},      {0x57, 1252, "ANSI"},
    {0x58, 1252, "Western European ANSI"}, {0x59, 1252, "Spanish ANSI"},
    {0x64, 852, "Eastern European MS-DOS"}, {0x65, 866, "Russian MS-DOS"},
    {0x66, 865, "Nordic MS-DOS"},        {0x67, 861, "Icelandic MS-DOS"},
    {0x6A, 737, "Greek MS-DOS (437G)"},  {0x6B, 857, "Turkish MS-DOS"},
    {0x6C, 863, "French-Canadian MS-DOS"}, {0x78, 0, "Traditional Chinese Windows"},
    {0x79, 0, "Korean Windows"},         {0x7A, 0, "Chinese Simplified Windows"},
    {0x7B, 0, "Japanese Windows"},       {0x7C, 874, "Thai Windows"},
    {0x7D, 1255, "Hebrew Windows"},      {0x7E, 1256, "Arabic Windows"},
    {0x86, 737, "Greek OEM"},            {0x87, 852, "Slovenian OEM"},
    {0x88, 857, "Turkish OEM"},          {0x96, 10007, "Russian Macintosh"},
    {0x97, 10029, "Macintosh EE"},       {0x98, 0, "Greek Macintosh"},
    {0xC8, 1250, "Eastern European Windows"}, {0xC9, 1251, "Russian Windows"},
    {0xCA, 1254, "Turkish Windows"},     {0xCB, 1253, "Greek Windows"},
    {0xCC, 1257, "Baltic Windows"},      {0xF0, 0, "UTF-8"},
};

// The iconv name of a code page number.
std::string iconvName(int number) {
  // The three Macintosh sets are opened by name. Any other number is joined to "CP", so 1252
  // becomes "CP1252", and a number iconv does not know is only found out when iconv_open fails in
  // load.
  switch (number) {
    case 10000: return "MACINTOSH";
    case 10007: return "MAC-CYRILLIC";
    case 10029: return "MAC-CENTRALEUROPE";
    default: return "CP" + std::to_string(number);
  }
}

}  // namespace

LanguageDriver languageDriver(std::uint8_t byte) noexcept {
  // A byte that is listed with code page 0 differs from one that is not listed: 0x13 gives 0,
  // which load refuses, while 0x00 is in no row and falls through to 437.
  for (const DriverEntry& d : kDrivers)
    if (d.byte == byte) return {d.codePage, d.name};
  return {437, "U.S. MS-DOS"};
}

std::optional<CodePage> CodePage::load(int number) {
  CodePage cp;
  cp.number_ = number;
  // Starts from plain CP437, where each byte converts to itself. Page 437 is returned in this
  // state without asking iconv; for other pages the second loop overwrites all 256 entries.
  for (int b = 0; b < 256; ++b) {
    cp.unicode_[static_cast<std::size_t>(b)] = cp437ToUnicode(static_cast<std::uint8_t>(b));
    cp.cp437_[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
  }
  if (number == 437) return cp;
  if (number <= 0) return std::nullopt;
  iconv_t cd = iconv_open("UTF-32LE", iconvName(number).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    unsigned char out[8] = {};
    char* ip = &in;
    auto* op = reinterpret_cast<char*>(out);
    std::size_t il = 1, ol = sizeof out;
    // Puts the converter back in its initial state, so that each byte is decoded on its own and
    // nothing left from the byte before, failed or not, affects it.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char32_t u = 0xFFFD;  // a byte the code page leaves undefined
    // The byte counts only if iconv succeeded and wrote exactly one four-byte unit, leaving 4 of
    // the 8 bytes of out. The code point is put together from little-endian bytes, whatever the
    // machine's own order: 0x80 of CP1252 arrives as AC 20 00 00 and gives U+20AC.
    if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && ol == sizeof out - 4)
      u = static_cast<char32_t>(std::uint32_t{out[0]} | (std::uint32_t{out[1]} << 8) | (std::uint32_t{out[2]} << 16) |
                                (std::uint32_t{out[3]} << 24));
    if (b < 0x20 || b == 0x7F) u = static_cast<char32_t>(b);  // control codes stay as they are
    cp.unicode_[static_cast<std::size_t>(b)] = u;
    // ASCII must map to itself, because toCp437 skips any eight bytes that have no high bit
    // without looking at this table. Higher bytes get one byte each to keep field widths: 0x80 of
    // CP1252 is the euro sign, whose substitute "EUR" is cut to 'E'.
    cp.cp437_[static_cast<std::size_t>(b)] = b < 0x80 ? static_cast<std::uint8_t>(b) : cp437TextByte(u);
  }
  iconv_close(cd);
  return cp;
}

std::string CodePage::toCp437Text(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  // Bytes below 0x80 bypass unicode_, which for page 437 holds the screen glyphs of the control
  // bytes: a line feed looked up there would no longer be a line feed. The result can be longer
  // than the input, as 0x85 of CP1252 becomes the three characters "...".
  for (const unsigned char b : textBytes(text)) appendCp437Text(out, b < 0x80 ? static_cast<char32_t>(b) : unicode_[b]);
  return out;
}

std::string CodePage::toUtf8(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  // The same bypass keeps control codes here. No substitutes are applied, so 0x80 of CP1252 comes
  // out as the euro sign itself, and a byte the page leaves undefined as U+FFFD.
  for (const unsigned char b : textBytes(text)) appendUtf8(out, b < 0x80 ? static_cast<char32_t>(b) : unicode_[b]);
  return out;
}

}  // namespace qd
