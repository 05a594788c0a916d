// The DatabaseError a damaged .DBF or .DBT gives: the description names the
// file and says what does not add up.
#pragma once

#include <string>

#include "platform/core/errors.h"

namespace qd::dbf {

[[noreturn]] inline void damaged(const std::string& file, const std::string& what,
                                 SourceLocation w = SourceLocation::current()) {
  throw DatabaseError("Damaged file " + file + ": " + what, w);
}

}  // namespace qd::dbf
