// The program never writes the user's data table. DataTableGuard takes the
// bytes and the modification time of a table and of its memo file (the .DBT
// beside it, in whatever case, or its absence) when it is made; unchanged()
// says whether they are still the same, naming what differs. A test checks it
// at the end of a scenario or end-to-end road:
//
//   test::DataTableGuard guard(dir + "/CUSTOMER.DBF");
//   ... run the program ...
//   EXPECT_TRUE(guard.unchanged());
//
// ScopedDataTableGuard does the same check when it goes out of scope.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace qd::test {

class DataTableGuard {
 public:
  explicit DataTableGuard(std::string tablePath) {
    watch(tablePath);
    watch(memoPathOf(tablePath));
  }

  ::testing::AssertionResult unchanged() const {
    std::string why;
    for (const Stamp& s : files_) {
      const Stamp now = stampOf(s.path);
      if (now.exists != s.exists) why += s.path + (s.exists ? " was removed; " : " was created; ");
      else if (now.bytes != s.bytes) why += s.path + " changed its bytes; ";
      else if (now.mtime.tv_sec != s.mtime.tv_sec || now.mtime.tv_nsec != s.mtime.tv_nsec)
        why += s.path + " changed its modification time; ";
    }
    if (why.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the data table was written: " << why;
  }

  // The memo file of a table: the same name with .DBT (the case of the
  // existing file when there is one; upper case otherwise).
  static std::string memoPathOf(const std::string& tablePath) {
    namespace fs = std::filesystem;
    const fs::path p(tablePath);
    std::string stem = p.stem().string();
    const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
      const std::string name = e.path().filename().string();
      if (sameIgnoringCase(name, stem + ".dbt")) return (dir / name).string();
    }
    return (dir / (stem + ".DBT")).string();
  }

 private:
  struct Stamp {
    std::string path;
    bool exists = false;
    std::string bytes;
    timespec mtime{};
  };

  static bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  }

  static Stamp stampOf(const std::string& path) {
    Stamp s;
    s.path = path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.mtime = st.st_mtim;
    std::ifstream in(path, std::ios::binary);
    s.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return s;
  }

  void watch(const std::string& path) { files_.push_back(stampOf(path)); }

  std::vector<Stamp> files_;
};

class ScopedDataTableGuard {
 public:
  explicit ScopedDataTableGuard(std::string tablePath) : guard_(std::move(tablePath)) {}
  ~ScopedDataTableGuard() { EXPECT_TRUE(guard_.unchanged()); }
  ScopedDataTableGuard(const ScopedDataTableGuard&) = delete;
  ScopedDataTableGuard& operator=(const ScopedDataTableGuard&) = delete;
  const DataTableGuard& guard() const noexcept { return guard_; }

 private:
  DataTableGuard guard_;
};

}  // namespace qd::test
