// Parts of the program kept in shared objects of their own and loaded only
// by the runs that need them (the screen's terminal backend, which brings
// ncursesw): found beside the program as it is installed (bin/../lib/
// quilldoc/) or as it is built (the same folder), never by a path from the
// environment.
#pragma once

#include <string>

namespace qd {

// The address of `symbol` in the part `file` (e.g. "quilldoc-screen.so"),
// which stays loaded for the rest of the run. Throws std::runtime_error
// naming the part when it cannot be found or lacks the symbol.
void* loadPartSymbol(const std::string& file, const char* symbol);

}  // namespace qd
