// The print run's "Output to file:" prompt: the name is asked until it names
// a file letters may go to. The program's own files, dBASE tables and memo
// files (by their header bytes, whatever their names) and anything that is
// not an ordinary file (a directory, a FIFO, a device) are refused with the
// reason; an existing file is replaced only when the user says so. An
// existing name in another case is that file, not a new one beside it.
#pragma once

#include <optional>
#include <string>

namespace qd {

class Runtime;

// The path to create or replace; "" when the name was cleared to blanks (no
// file: the letters only pass over the screen); nothing after Esc, which
// gives up the run. Nothing is created or changed on disk here.
std::optional<std::string> askOutputFile(Runtime& rt);

}  // namespace qd
