// The character type locale the screen needs: UTF-8, since ncursesw shows
// every non-ASCII cell (box drawing included) as a blank under a locale that
// is not. Only LC_CTYPE is touched, so numbers keep their C formatting.
#pragma once

namespace qd::term {

// Takes the environment's LC_CTYPE when it is UTF-8, otherwise C.UTF-8 (or
// another UTF-8 locale that exists). False when none could be set.
bool useUtf8Ctype();

}  // namespace qd::term
