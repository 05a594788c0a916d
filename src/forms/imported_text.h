// A text file taken into the library as a form: the screen's "Import a text
// file" and `quilldoc forms import` make the same form of the same file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qd {

struct ImportedText {
  std::string text;         // what the form holds
  std::size_t cutAt = 0;    // where a Ctrl-Z ended the file (characters kept)
  std::size_t leftOut = 0;  // characters after the Ctrl-Z, left out; 0 for none
};

// The form made of a file's text (already in code page 437): cut at its
// first Ctrl-Z, the end mark of a DOS text file (the memo file could not
// keep one either: it ends a memo there), and every line end, LF as Linux
// editors write it, a lone CR as old Macs did, made the library's CR LF, so
// the letter keeps its lines.
ImportedText importedFormText(std::string_view text);

}  // namespace qd
