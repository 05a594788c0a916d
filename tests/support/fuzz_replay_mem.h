// One input of the .MEM fuzz target (fuzz/fuzz_mem.cpp), also replayed by
// the regression tests: the bytes are written to `path` and restored into a
// set of variables holding C_NORMCOL (additive for inputs of even length),
// then every variable is looked up. The platform's errors for a damaged file
// are the expected outcome; anything else escapes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/core/errors.h"
#include "platform/memvar/memvars.h"

namespace qd::fuzzreplay {

inline void replayMemInput(std::string_view in, const std::string& path) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(in.data(), 1, in.size(), f);
    std::fclose(f);
  }
  MemVars vars;
  vars.declarePublic("C_NORMCOL");
  try {
    vars.restore(path, in.size() % 2 == 0);
    for (const auto& n : vars.names("*")) (void)vars.find(n);
  } catch (const RuntimeError&) {
  }
}

}  // namespace qd::fuzzreplay
