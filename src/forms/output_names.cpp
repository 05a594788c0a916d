// Which of the program's own files an output file name would replace: the
// name as the alternate output resolves it (".TXT" added) is compared with
// the data table, its memo file, FORM.DBF, FORM.DBT and QUERIES.DBF, by
// directory and by name without regard to case, and by identity when both
// exist (a link or a second spelling of the directory).
#include "forms/output_names.h"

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
// would be created), with what they are to the user.
struct Owned {
  fs::path path;
  std::string role;
};

std::vector<Owned> ownedFiles(Runtime& rt) {
  std::vector<Owned> files;
  for (int area = 1; area <= WorkAreas::kMaxAreas; ++area) {
    const Table* t = rt.areas.table(area);
    if (!t) continue;
    const std::string alias = rt.areas.alias(area);
    const bool library = alias == "FORM", queries = alias == "QUERIES";
    files.push_back({t->path(), library   ? "holds QUILLDOC's form library"
                                : queries ? "holds QUILLDOC's saved queries"
                                          : "is the data table the letters are merged with"});
    if (const auto memo = findFile(withExtension(t->path(), ".DBT"))) {
      files.push_back({*memo, library ? "holds the letters of QUILLDOC's form library"
                                      : "is the memo file of " + fs::path(t->path()).filename().string()});
    }
  }
  // Not open (yet), but the program's all the same.
  const std::pair<std::string_view, std::string_view> own[] = {
      {"FORM.DBF", "holds QUILLDOC's form library"},
      {"FORM.DBT", "holds the letters of QUILLDOC's form library"},
      {"QUERIES.DBF", "holds QUILLDOC's saved queries"},
  };
  for (const auto& [name, role] : own) {
    const auto onDisk = findFile(name);
    files.push_back({onDisk ? *onDisk : std::string(name), std::string(role)});
  }
  return files;
}

}  // namespace

std::string alternateFileName(std::string_view name) { return AlternateFile::withDefaultExtension(std::string(name)); }

std::optional<OwnedFile> ownedFileFor(Runtime& rt, std::string_view name) {
  const fs::path candidate(alternateFileName(name));
  for (const Owned& owned : ownedFiles(rt)) {
    if (sameFile(candidate, owned.path)) return OwnedFile{owned.path.filename().string(), owned.role};
  }
  return std::nullopt;
}

}  // namespace qd
