// Fuzz target: restoring memory variables from a .MEM file whose bytes are
// the input (checks: tests/support/fuzz_replay_mem.h). Any crash, uncaught
// exception or sanitizer report is a finding.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_replay_mem.h"
#include "fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = qd::fuzzreplay::scratchDir() + "/F.MEM";
  qd::fuzzreplay::replayMemInput({reinterpret_cast<const char*>(data), size}, path);
  return 0;
}
