// The fuzz process's own scratch directory for the files an input becomes,
// removed when the process exits normally.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qd::fuzzreplay {

inline std::string& scratchPath() {
  static std::string path;
  return path;
}

inline void removeScratch() {
  std::error_code ec;
  std::filesystem::remove_all(scratchPath(), ec);
}

inline const std::string& scratchDir() {
  if (scratchPath().empty()) {
    // Under the run's own directory when scripts/fuzz gives one (it removes
    // it at the end, with what killed jobs left); else in memory where
    // possible: appends fsync, which a disk makes slow.
    const char* run = std::getenv("QD_FUZZ_SCRATCH");
    std::string tmpl = run && *run                       ? std::string(run) + "/qdfuzz-XXXXXX"
                       : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/qdfuzz-XXXXXX"
                                                         : "/tmp/qdfuzz-XXXXXX";
    const char* d = ::mkdtemp(tmpl.data());
    scratchPath() = d ? d : "/tmp";
    if (d) std::atexit(removeScratch);
  }
  return scratchPath();
}

}  // namespace qd::fuzzreplay
