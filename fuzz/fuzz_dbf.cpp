// Fuzz target: opening, reading and appending to a table whose .DBF and .DBT
// bytes come from the input (layout and checks: tests/support/fuzz_replay_dbf.h).
// Any crash, uncaught exception or sanitizer report is a finding.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_replay_dbf.h"
#include "fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string base = qd::fuzzreplay::scratchDir() + "/T";
  qd::fuzzreplay::replayTableInput({reinterpret_cast<const char*>(data), size}, base);
  return 0;
}
