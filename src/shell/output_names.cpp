// Which of the program's own files an output file name would replace: the
// name as the alternate output resolves it (".TXT" added) is compared with
// the data table, its memo file, FORM.DBF, FORM.DBT and QUERIES.DBF, by
// directory and by name without regard to case, and by identity when both
// exist (a link or a second spelling of the directory).
#include "shell/output_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/console/alternate_file.h"
#include "platform/files/files.h"
#include "platform/runtime/runtime.h"
#include "platform/value/text.h"

namespace qd {

namespace fs = std::filesystem;

namespace {

fs::path directoryOf(const fs::path& p) {
  std::error_code ec;
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  fs::path canon = fs::weakly_canonical(fs::absolute(dir, ec), ec);
  return ec ? dir.lexically_normal() : canon;
}

bool sameFile(const fs::path& candidate, const fs::path& owned) {
  if (equalIgnoringCase(candidate.filename().string(), owned.filename().string()) &&
      directoryOf(candidate) == directoryOf(owned)) {
    return true;
  }
  std::error_code ec;
  const auto existing = findFile(candidate.string());
  return existing && fs::exists(owned, ec) && fs::equivalent(fs::path(*existing), owned, ec);
}

// The files the program holds open or owns, as paths on disk (or as they
// would be created).
std::vector<fs::path> ownedFiles(Runtime& rt) {
  std::vector<fs::path> files;
  auto addTableFiles = [&](const Table* t) {
    if (!t) return;
    files.emplace_back(t->path());
    const std::string memo = withExtension(t->path(), ".DBT");
    const auto onDisk = findFile(memo);
    files.emplace_back(onDisk ? *onDisk : memo);
  };
  for (int area = 1; area <= WorkAreas::kMaxAreas; ++area) {
    if (const Table* t = rt.areas.table(area)) addTableFiles(t);
  }
  for (std::string_view own : {"FORM.DBF", "FORM.DBT", "QUERIES.DBF"}) {
    const auto onDisk = findFile(own);
    files.emplace_back(onDisk ? *onDisk : std::string(own));
  }
  return files;
}

}  // namespace

std::string alternateFileName(std::string_view name) {
  return AlternateFile::withDefaultExtension(std::string(name));
}

std::optional<std::string> ownedFileFor(Runtime& rt, std::string_view name) {
  const fs::path candidate(alternateFileName(name));
  for (const fs::path& owned : ownedFiles(rt)) {
    if (sameFile(candidate, owned)) return owned.filename().string();
  }
  return std::nullopt;
}

}  // namespace qd
