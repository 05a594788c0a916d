// A text file made a form (see imported_text.h).
#include "forms/imported_text.h"

namespace qd {

// Copies a file's text into a form, stopping at the first Ctrl-Z and writing each line end as CR
// LF.
ImportedText importedFormText(std::string_view text) {
  ImportedText out;
  if (const auto eof = text.find('\x1A'); eof != std::string_view::npos) {
    out.cutAt = eof;
    // For "abc" and a final Ctrl-Z this is 4 - 3 - 1 = 0, the same as without one.
    out.leftOut = text.size() - eof - 1;
    text = text.substr(0, eof);
  }
  out.text.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out.text += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out.text += "\r\n";
    } else {
      out.text += c;
    }
  }
  return out;
}

}  // namespace qd
