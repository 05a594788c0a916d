// Choosing a UTF-8 LC_CTYPE for the screen.
#include "platform/term/utf8_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <initializer_list>

namespace qd::term {
namespace {
// Tries the environment's LC_CTYPE first, then three fixed names, taking a locale when nl_langinfo
// reports UTF-8 after the switch; on failure the last locale that could be set stays in force.
bool ctypeIsUtf8() {
  const char* cs = nl_langinfo(CODESET);
  return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}
}  // namespace

bool useUtf8Ctype() {
  if (std::setlocale(LC_CTYPE, "") && ctypeIsUtf8()) return true;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) && ctypeIsUtf8()) return true;
  }
  return false;
}

}  // namespace qd::term
