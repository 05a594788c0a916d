// The terminal's character set from the locale, one-byte sets read through
// iconv, and CP437 messages made printable in it.
#include "platform/core/terminal_charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/core/cp437.h"
#include "platform/core/cp437_text.h"
#include "platform/value/text.h"

namespace qd {
namespace {

bool isUtf8Name(std::string_view n) noexcept {
  std::string lower;
  for (char c : n) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  return lower == "utf-8" || lower == "utf8";
}

// The code point of one byte in the set, or 0 when the set has none for it.
char32_t decodeByte(iconv_t cd, unsigned char b) {
  char in[1] = {static_cast<char>(b)};
  char32_t out[2] = {0, 0};
  char* ip = in;
  char* op = reinterpret_cast<char*>(out);
  std::size_t il = 1, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) return 0;
  return sizeof out - ol == sizeof(char32_t) ? out[0] : 0;
}

}  // namespace

int TerminalCharset::byteOf(char32_t cp) const noexcept {
  if (cp < 0x80) return static_cast<int>(cp);
  if (utf8) return -1;
  for (int b = 0x80; b < 256; ++b)
    if (toUnicode[static_cast<std::size_t>(b)] == cp) return b;
  return -1;
}

TerminalCharset charsetNamed(std::string_view name) {
  TerminalCharset cs;
  if (name.empty() || isUtf8Name(name)) return cs;
  const std::string n(name);
  iconv_t cd = iconv_open("UTF-32LE", n.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return cs;
  TerminalCharset one;
  one.name = n;
  one.utf8 = false;
  for (int b = 0; b < 0x80; ++b) one.toUnicode[static_cast<std::size_t>(b)] = static_cast<char32_t>(b);
  int mapped = 0;
  for (int b = 0x80; b < 256; ++b) {
    const char32_t cp = decodeByte(cd, static_cast<unsigned char>(b));
    one.toUnicode[static_cast<std::size_t>(b)] = cp;
    if (cp) ++mapped;
  }
  iconv_close(cd);
  // A multi-byte set (EUC-JP, GB18030...) decodes few single high bytes: not one we can read a byte at a time.
  if (mapped < 32) return cs;
  return one;
}

TerminalCharset localeCharset() {
  const char* codeset = nl_langinfo(CODESET);
  if (!codeset || std::strcmp(codeset, "ANSI_X3.4-1968") == 0) return {};  // C/POSIX: taken as UTF-8
  return charsetNamed(codeset);
}

std::string printableText(std::string_view cp437, const TerminalCharset& charset) {
  std::string out;
  out.reserve(cp437.size());
  for (const unsigned char b : textBytes(cp437)) {
    if (b == '\n' || b == '\t' || (b >= 0x20 && b < 0x7F)) {
      out.push_back(static_cast<char>(b));
    } else if (b < 0x20 || b == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", b);
      out += esc;
    } else if (charset.utf8) {
      appendUtf8(out, cp437ToUnicode(b));
    } else {
      const int byte = charset.byteOf(cp437ToUnicode(b));
      out.push_back(byte >= 0xA0 ? static_cast<char>(byte) : '?');
    }
  }
  return out;
}

namespace {

// The code point of the well-formed UTF-8 sequence of two to four bytes at
// the start of `s`, and its length; length 0 when there is none.
std::pair<char32_t, std::size_t> utf8At(std::string_view s) noexcept {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  const std::size_t n = lead > 0xF4 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (n == 0 || s.size() < n) return {0, 0};
  char32_t cp = lead & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  const char32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, n};
}

void appendShown(std::string& out, char32_t cp, const TerminalCharset& charset) {
  if (charset.utf8) {
    appendUtf8(out, cp);
    return;
  }
  const int byte = charset.byteOf(cp);
  out.push_back(byte >= 0xA0 ? static_cast<char>(byte) : '?');
}

}  // namespace

std::string printableMessage(std::string_view bytes, const TerminalCharset& charset) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += printableText(bytes.substr(i, 1), charset);
      ++i;
      continue;
    }
    if (const auto [cp, n] = utf8At(bytes.substr(i)); n > 0) {
      if (cp < 0xA0) {  // a C1 control
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\u%04X", static_cast<unsigned>(cp));
        out += esc;
      } else {
        appendShown(out, cp, charset);
      }
      i += n;
      continue;
    }
    appendShown(out, cp437ToUnicode(b), charset);
    ++i;
  }
  return out;
}

}  // namespace qd
