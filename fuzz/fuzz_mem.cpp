// Fuzz target: restoring memory variables from a .MEM file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/core/errors.h"
#include "platform/memvar/memvars.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::string path = [] {
    char tmpl[] = "/tmp/qdfuzz-mem-XXXXXX";
    const char* d = mkdtemp(tmpl);
    return std::string(d ? d : "/tmp") + "/F.MEM";
  }();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  qd::MemVars vars;
  vars.declarePublic("C_NORMCOL");
  try {
    vars.restore(path, size % 2 == 0);
    for (const auto& n : vars.names("*")) (void)vars.find(n);
  } catch (const qd::RuntimeError&) {
  }
  return 0;
}
