// The fuzz inputs kept in the source tree, read by the tests that replay
// them: the crashing inputs of tests/fixtures/fuzz/<target>/ and the seed
// corpora of fuzz/corpus/<target>/.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/file_bytes.h"

namespace qd::hardening {

// The files of a directory under the source tree, in name order (hidden
// ones left out).
inline std::vector<std::filesystem::path> filesUnder(const std::filesystem::path& relative) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(QD_SOURCE_DIR) / relative, ec))
    if (e.is_regular_file() && e.path().filename().string()[0] != '.') out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The kept crashing inputs of a fuzz target.
inline std::vector<std::filesystem::path> keptInputs(const std::string& target) {
  return filesUnder(std::filesystem::path("tests") / "fixtures" / "fuzz" / target);
}

inline std::string bytesOf(const std::filesystem::path& p) { return test::readFile(p); }

}  // namespace qd::hardening
