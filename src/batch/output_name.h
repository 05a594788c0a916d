// The checks on an output file name of a batch command: never a dBASE table
// or memo file (by their header bytes), never one of the program's own
// files, never a directory or device (but the null device), and an existing
// file only with --force.
#pragma once

#include <string>

namespace qd {
class Runtime;
}

namespace qd::batch {

// True for the null device (/dev/null, or a link to it): output accepted
// there is thrown away, as a script asking for it means.
bool isNullDevice(const std::string& path);

// The program's own files are those of `rt` (the tables it has open) and the
// library and store of the current directory. Throws CommandFailure naming
// the file and the reason.
void checkOutputName(Runtime& rt, const std::string& path, bool force);

// The name checked, as the file is to be written: an existing file found in
// another case keeps the name it has. "-" (standard output) passes as it is.
std::string checkedOutputPath(Runtime& rt, const std::string& path, bool force);

}  // namespace qd::batch
