// Fuzz target: probing, compiling and evaluating an expression text against a
// small table and a few variables (checks: tests/support/fuzz_replay_expr.h).
// Any crash, hang, uncaught exception or sanitizer report is a finding.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_replay_expr.h"
#include "fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  static const std::string table = qd::fuzzreplay::writeExprFixtureTable(qd::fuzzreplay::scratchDir());
  qd::fuzzreplay::replayExprInput({reinterpret_cast<const char*>(data), size}, table);
  return 0;
}
