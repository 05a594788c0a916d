// The character type locale the screen works in. The environment's LC_CTYPE
// when it is UTF-8 or a one-byte character set (ISO-8859-1...), whose bytes
// the terminal then gets and sends; under the C/POSIX locale, or one that is
// not installed, a UTF-8 locale (C.UTF-8), as today's terminals are UTF-8.
// Only LC_CTYPE is touched, so numbers keep their C formatting.
#pragma once

#include "platform/core/terminal_charset.h"

namespace qd::term {

// Sets LC_CTYPE as above and returns the character set it gives.
TerminalCharset useTerminalCtype();

}  // namespace qd::term
