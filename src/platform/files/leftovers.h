// Temporary files a killed program leaves beside the files it was writing,
// removed so that the user never sees them and a new save never collides
// with one. Every file is now written through a temporary named
// ".<name>.~<pid>.<unique>" (atomic_file.h); older runs made "<name>.~new"
// (under the directory's lock) and "<name>.~<pid>_<stamp>".
#pragma once

#include <string>

namespace qd {

// Removes, in `dir`, the temporaries whose writing process no longer runs:
// ".<name>.~<pid>.<unique>" and "<name>.~<pid>_<stamp>". Returns how many
// were removed; failures to remove are left alone.
int removeLeftTemporaries(const std::string& dir = ".");

// The same, and the "*.~new" files as well: the caller holds the
// directory's lock, under which such files were made, so none is being
// written.
int removeLeftTemporariesUnderLock(const std::string& dir = ".");

}  // namespace qd
