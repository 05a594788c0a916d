// CP437 text in and out of the encodings of text files.
#include "platform/core/text_encoding.h"

#include "platform/core/cp437.h"
#include "platform/core/cp437_text.h"
#include "platform/value/text.h"

namespace qd {

// Matches encoding names and converts text between CP437 and the two encodings a text file may
// use. Cp437 is a plain copy in both directions, so bytes change only for Utf8. Writing goes
// through appendEncoded, which adds to the caller's string and leaves what is already there;
// encodeText wraps it for a single text, and decodeText is the way back.
std::optional<TextEncoding> textEncodingNamed(std::string_view name) noexcept {
  auto is = [name](std::string_view want) {
    if (name.size() != want.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
      if (c != want[i]) return false;
    }
    return true;
  };
  if (is("cp437") || is("437") || is("ibm437")) return TextEncoding::Cp437;
  if (is("utf-8") || is("utf8")) return TextEncoding::Utf8;
  return std::nullopt;
}

void appendEncoded(std::string& out, std::string_view cp437, TextEncoding enc) {
  if (enc == TextEncoding::Cp437) {
    out.append(cp437);
    return;
  }
  for (const unsigned char byte : textBytes(cp437)) {
    if (byte < 0x80) out.push_back(static_cast<char>(byte));  // most of a letter: no table look-up
    else appendUtf8(out, cp437ToUnicode(byte));
  }
}

void appendEncoded(std::string& out, std::string_view cp437, TextEncoding enc,
                   std::span<const OriginalText> originals) {
  if (enc == TextEncoding::Cp437 || originals.empty()) {
    appendEncoded(out, cp437, enc);
    return;
  }
  std::size_t pos = 0;
  for (const OriginalText& o : originals) {
    // A skipped entry loses no text: pos stays put, so its bytes go out through the table with the
    // next gap or the tail. With 10 bytes and a stretch at 3 of length 2, bytes 0-2 are encoded,
    // utf8 is written, and bytes 5-9 follow.
    if (o.at < pos || o.at + o.len > cp437.size()) continue;  // not a stretch of this text
    appendEncoded(out, cp437.substr(pos, o.at - pos), enc);
    out += o.utf8;
    pos = o.at + o.len;
  }
  appendEncoded(out, cp437.substr(pos), enc);
}

std::string encodeText(TextEncoding enc, std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() + (enc == TextEncoding::Utf8 ? cp437.size() / 8 : 0));
  appendEncoded(out, cp437, enc);
  return out;
}

std::string decodeText(TextEncoding enc, std::string_view bytes) {
  return enc == TextEncoding::Cp437 ? std::string(bytes) : utf8TextToCp437(bytes);
}

}  // namespace qd
