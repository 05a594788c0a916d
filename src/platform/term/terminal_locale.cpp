// Choosing the LC_CTYPE locale for the screen.
#include "platform/term/terminal_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <initializer_list>

namespace qd::term {

TerminalCharset useTerminalCtype() {
  if (std::setlocale(LC_CTYPE, "")) {
    const char* codeset = nl_langinfo(CODESET);
    TerminalCharset cs = localeCharset();
    // The locale's own UTF-8, or a one-byte set the terminal speaks.
    if (!cs.utf8 || (codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0))) return cs;
  }
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name)) return {};
  }
  return {};
}

}  // namespace qd::term
