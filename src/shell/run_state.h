// The state of one run of the form-letter workbench (FORML): what the main
// menu sets up and the editor, the form library flows and the print run read
// and change. One object, created by the main menu and handed on by
// reference. Values that expressions must see by name are not kept here but
// in the runtime's memory variables (QUERY_EXP, TAG): one owner per value.
#pragma once

#include <string>

#include "forms/form_store.h"
#include "platform/value/text.h"
#include "platform/value/value.h"

namespace qd {

class CodePage;

// Where the print run sends the letters.
enum class LetterOutput { Printer, File };

// The main menu's text for it, padded so that the menu line keeps its width.
inline std::string_view outputLabel(LetterOutput o) { return o == LetterOutput::Printer ? "PRINTER" : "FILE   "; }

struct FormlState {
  Value f_field;                                           // array of field names offered for insertion
  Value f_fdescr;                                          // array of texts shown for them (same order)
  std::string dbf_alias;                                   // alias of the data table, to reselect it
  std::string curr_form = std::string(kDescriptLen, ' ');  // blank: no form
  std::string tempform;                                    // working copy of a form's text
  // While a letter of a UTF-8 library is edited: the code page tempform is
  // in (one made for the letter); else nothing, code page 437.
  const CodePage* letterPage = nullptr;
  int width = 80;  // the form width, 0-999 as typed in the menu
  LetterOutput output = LetterOutput::Printer;
  int menu_sele = 1;  // last main-menu choice
  int standard = 7;   // attribute of the status texts

  bool formIsCurrent() const { return !isBlank(curr_form); }
  bool toPrinter() const { return output == LetterOutput::Printer; }
};

}  // namespace qd
