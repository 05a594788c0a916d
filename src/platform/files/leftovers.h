// Temporary files a killed program leaves beside the files it was writing:
// a table or memo file made as "<name>.~new" and renamed into place, a text
// file written as "<name>.~<pid>_<stamp>" and renamed over the old one.
// They are removed at the next start, so that the user never sees them in a
// list and a new save never collides with one.
#pragma once

#include <string>

namespace qd {

// Removes, in `dir`, the "*.~new" files (the caller holds the directory's
// lock, under which such files are made, so none is being written) and the
// "*.~<pid>_<stamp>" files of processes that no longer run. Returns how many
// were removed; failures to remove are left alone.
int removeLeftTemporaries(const std::string& dir = ".");

}  // namespace qd
