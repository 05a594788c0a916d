// Code page 437 to UTF-8 for print: ASCII (control bytes included) unchanged,
// the upper half through the shared table of the IBM PC character set.
#include "platform/print/cp437_utf8.h"

#include "platform/core/cp437.h"
#include "platform/core/text_encoding.h"

namespace qd::print {

char32_t cp437CodePoint(unsigned char byte) noexcept {
  // Below 128 the screen table shows control codes as glyphs; paper keeps them.
  return byte < 0x80 ? char32_t{byte} : cp437ToUnicode(byte);
}

void appendCp437AsUtf8(std::string& out, std::string_view cp437) { appendEncoded(out, cp437, TextEncoding::Utf8); }

}  // namespace qd::print
