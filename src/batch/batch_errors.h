// The two ways a batch command fails, with the exit status each gives:
// a command line that cannot be carried out as written (2), and a failure
// while it runs (1: a missing form, a refused expression, a damaged or
// unwritable file). The message says what went wrong and names the file.
#pragma once

#include <stdexcept>
#include <string>

namespace qd::batch {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct CommandFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace qd::batch
