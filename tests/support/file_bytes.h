// A file's bytes as they are, for tests that check what the program wrote.
// One copy for every test binary.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qd::test {

// The whole file ("" when it cannot be read).
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace qd::test
