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
    // In memory where possible: appends fsync, which a disk makes slow.
    std::string tmpl = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/qdfuzz-XXXXXX" : "/tmp/qdfuzz-XXXXXX";
    const char* d = ::mkdtemp(tmpl.data());
    scratchPath() = d ? d : "/tmp";
    if (d) std::atexit(removeScratch);
  }
  return scratchPath();
}

}  // namespace qd::fuzzreplay
