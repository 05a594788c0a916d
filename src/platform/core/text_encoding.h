// The encodings of the text files the program writes and reads: code page
// 437, in which it keeps every text (the default), or UTF-8, for today's
// editors, mail and PDF tools. In UTF-8 the bytes below 128 stay as they are
// (line ends, tabs and form feeds keep their meaning as control characters)
// and the upper half becomes the code page's characters; text read back
// goes through the one table of substitutes (cp437_text.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qd {

enum class TextEncoding { Cp437, Utf8 };

// "cp437" (also "437", "ibm437") or "utf-8" ("utf8"), in any case.
std::optional<TextEncoding> textEncodingNamed(std::string_view name) noexcept;

// Appends the CP437 text to out in the encoding.
void appendEncoded(std::string& out, std::string_view cp437, TextEncoding enc);
std::string encodeText(TextEncoding enc, std::string_view cp437);

// Text in the encoding as CP437.
std::string decodeText(TextEncoding enc, std::string_view bytes);

}  // namespace qd
