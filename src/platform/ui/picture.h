// A GET/SAY picture: optional @-functions ("@!", "@K", "@R", "@S<n>", ...),
// then a blank, then a template ("999", "!!!", "(999) 999-9999", ...).
#pragma once

#include <string>
#include <string_view>

namespace qd {

struct Picture {
  bool upper = false;          // @!  every character upper-cased
  bool clearFirst = false;     // @K  the first typed character clears the field
  bool literalsShown = false;  // @R  template literals shown, not stored
  int scrollWidth = 0;         // @S<n>  seen through n columns (0: whole)
  std::string tmpl;            // "" when none

  static Picture parse(std::string_view picture);
};

// Template characters that take input (everything else is a literal).
bool templateInput(char t) noexcept;

}  // namespace qd
