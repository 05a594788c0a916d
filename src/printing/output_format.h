// The kind of file a name asks for: a name ending in ".pdf" (in any case)
// gets a PDF, any other name text.
#pragma once

#include <string_view>

namespace qd::printing {

enum class LetterFormat { Text, Pdf };

inline LetterFormat formatForName(std::string_view path) noexcept {
  if (path.size() < 4) return LetterFormat::Text;
  const std::string_view ext = path.substr(path.size() - 4);
  auto is = [&](std::size_t i, char c) { return ext[i] == c || ext[i] == c - 'a' + 'A'; };
  return ext[0] == '.' && is(1, 'p') && is(2, 'd') && is(3, 'f') ? LetterFormat::Pdf : LetterFormat::Text;
}

}  // namespace qd::printing
