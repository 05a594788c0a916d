// Parsing of GET/SAY pictures.
#include "platform/ui/picture.h"

#include "platform/value/text.h"

namespace qd {

Picture Picture::parse(std::string_view picture) {
  Picture p;
  std::string_view tmpl = picture;
  // Without a leading '@' the whole text is the template, blanks included. "@S12! 999" splits at
  // its first blank into functions "S12!" and template "999"; any later blanks stay in the
  // template.
  if (!picture.empty() && picture.front() == '@') {
    std::size_t blank = picture.find(' ');
    std::string_view functions = picture.substr(1, blank == std::string_view::npos ? picture.npos : blank - 1);
    tmpl = blank == std::string_view::npos ? std::string_view{} : picture.substr(blank + 1);
    for (std::size_t i = 0; i < functions.size(); ++i) {
      const char f = upperChar(functions[i]);
      switch (f) {
        case '!': p.upper = true; break;
        case 'K': p.clearFirst = true; break;
        case 'R': p.literalsShown = true; break;
        case 'S': {
          int n = 0;
          while (i + 1 < functions.size() && functions[i + 1] >= '0' && functions[i + 1] <= '9') {
            // Stops adding digits once n reaches 10000, so n stays at most 99999 and cannot
            // overflow; the extra digits are still consumed. "@S" without digits gives 0.
            if (n < 10000) n = n * 10 + (functions[i + 1] - '0');
            ++i;
          }
          p.scrollWidth = n;
          break;
        }
        default: break;  // @B @C @X @Z @D @E @( only change TRANSFORM output
      }
    }
  }
  p.tmpl = std::string(tmpl);
  return p;
}

// Case matters here, unlike for the function letters: 'a' or 'x' is a literal.
bool templateInput(char t) noexcept {
  switch (t) {
    case '9':
    case '#':
    case 'A':
    case 'N':
    case 'X':
    case '!':
    case 'L':
    case 'Y': return true;
    default: return false;
  }
}

}  // namespace qd
