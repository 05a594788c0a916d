// Code page 437 to UTF-8 for the print spooler. It uses the glyph table of
// platform/core/cp437.h for the upper half, but unlike the screen the bytes
// below 128 are plain ASCII on paper: line ends, tabs and the form feed keep
// their meaning as control characters.
#pragma once

#include <string>
#include <string_view>

namespace qd::print {

// The Unicode code point printed for a CP437 byte.
char32_t cp437CodePoint(unsigned char byte) noexcept;

// Appends the UTF-8 form of the CP437 text to out.
void appendCp437AsUtf8(std::string& out, std::string_view cp437);

}  // namespace qd::print
