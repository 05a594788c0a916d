// File names made per record for one file per letter: a template such as
// "letters/{TRIM(LAST)}-{RECNO()}.pdf", where each {EXPRESSION} is replaced
// by the value of that xBase expression for the current record, as a
// placeholder's value text (character values without trailing blanks,
// numbers in their STR form, dates by DTOC), blanks around it removed, in
// the table's own characters (a Cyrillic name stays Cyrillic). In a value,
// characters that do not belong in a file name ("/", "\", control bytes,
// and : * ? " < > |, which other systems refuse) become "_", and a value
// that is "." or ".." becomes "_" too, so a record can never name another
// folder. The names are UTF-8.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "merge/letter_formatter.h"

namespace qd::printing {

struct TemplateError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class NameTemplate {
 public:
  // `utf8`: the template in UTF-8. Throws TemplateError for a brace without
  // its partner, an empty {}, no {EXPRESSION} at all, an expression holding
  // a character the table's code page lacks, or one the type probe does not
  // know on the current table.
  NameTemplate(Runtime& rt, std::string_view utf8);

  // The file name for the current record.
  std::string nameFor();

 private:
  struct Piece {
    bool expression = false;
    std::string text;  // literal, or the expression as a one-line letter (UTF-8 both)
  };
  // The value of one expression in UTF-8.
  std::string valueOf(const Piece& p);

  LetterFormatter values_;
  std::vector<Piece> pieces_;
  std::string merged_, utf8_;
  std::vector<OriginalText> originals_;
};

// A value (UTF-8) made safe as part of a file name.
std::string safeNamePart(std::string_view utf8Value);

}  // namespace qd::printing
