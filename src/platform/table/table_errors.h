// The DatabaseError a damaged or unreadable .DBF, .DBT or .FPT gives: the
// description names the file and says what does not add up, or what in it
// is not supported.
#pragma once

#include <string>

#include "platform/core/errors.h"

namespace qd::dbf {

[[noreturn]] inline void damaged(const std::string& file, const std::string& what,
                                 SourceLocation w = SourceLocation::current()) {
  throw DatabaseError("Damaged file " + file + ": " + what, w);
}

[[noreturn]] inline void unsupported(const std::string& file, const std::string& what,
                                     SourceLocation w = SourceLocation::current()) {
  throw DatabaseError("Cannot read " + file + ": " + what + " is not supported", w);
}

}  // namespace qd::dbf
