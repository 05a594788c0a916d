// The encodings of the text files the program writes and reads: code page
// 437, in which it keeps every text (the default), or UTF-8, for today's
// editors, mail and PDF tools. In UTF-8 the bytes below 128 stay as they are
// (line ends, tabs and form feeds keep their meaning as control characters)
// and the upper half becomes the code page's characters; text read back
// goes through the one table of substitutes (cp437_text.h).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qd {

enum class TextEncoding { Cp437, Utf8 };

// "cp437" (also "437", "ibm437") or "utf-8" ("utf8"), in any case.
std::optional<TextEncoding> textEncodingNamed(std::string_view name) noexcept;

// Appends the CP437 text to out in the encoding.
void appendEncoded(std::string& out, std::string_view cp437, TextEncoding enc);
std::string encodeText(TextEncoding enc, std::string_view cp437);

// A stretch of CP437 text that stands for characters of another code page
// (a field value of such a table, merged into a letter): in UTF-8 those
// characters themselves are written in its place, also the ones CP437 has
// no glyph for and shows by a substitute.
struct OriginalText {
  std::size_t at = 0;  // the stretch: bytes at .. at+len of the CP437 text
  std::size_t len = 0;
  std::string utf8;  // the characters it stands for
};

// As appendEncoded, each of `originals` (in order, not overlapping, within
// the text) written as its UTF-8 characters when the encoding is UTF-8; CP437
// keeps the text's own bytes.
void appendEncoded(std::string& out, std::string_view cp437, TextEncoding enc, std::span<const OriginalText> originals);

// Text in the encoding as CP437.
std::string decodeText(TextEncoding enc, std::string_view bytes);

}  // namespace qd
