// Case-insensitive file lookup, DOS wildcard matching, directory search and
// path helpers (see files.h).
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "platform/files/files.h"
#include "platform/value/text.h"

namespace qd {
namespace {

// Case-insensitive order with byte order breaking ties: stable whatever the
// order readdir() returns.
bool dosNameLess(const std::string& a, const std::string& b) noexcept {
  // Upper-cased bytes decide first, compared as unsigned so that bytes from 0x80 up sort after
  // ASCII. If one name is a prefix of the other, the shorter comes first: "AB" before "abc".
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(upperChar(a[i]));
    const auto y = static_cast<unsigned char>(upperChar(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Reached only by names equal but for case: "SALES.DBF" sorts before "Sales.dbf", because 'A'
  // (65) is below 'a' (97).
  return a < b;
}

enum class Want { Directory, File, Any };

// stat() follows symbolic links, so a link counts as what it points to and a dangling link is no
// match, even for Want::Any.
bool isKind(const std::string& path, Want want) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  switch (want) {
    case Want::Directory: return S_ISDIR(st.st_mode);
    case Want::File: return S_ISREG(st.st_mode);
    default: return true;
  }
}

// unique_ptr calls its deleter only for a non-null pointer, so a failed opendir() never reaches
// closedir().
struct DirCloser {
  void operator()(DIR* d) const noexcept { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// A directory that cannot be opened gives the same empty list as one without entries; callers
// cannot tell the two apart.
std::vector<std::string> entriesOf(const std::string& dir) {
  std::vector<std::string> names;
  DirHandle d(::opendir(dir.empty() ? "." : dir.c_str()));
  if (!d) return names;
  while (const dirent* e = ::readdir(d.get())) {
    std::string_view n(e->d_name);
    if (n == "." || n == "..") continue;
    // The name must be copied here, since the next readdir() may overwrite the buffer that `n`
    // points into.
    names.emplace_back(n);
  }
  std::sort(names.begin(), names.end(), dosNameLess);
  return names;
}

std::string join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

// Resolves one component inside `dir`: the exact name when it exists with
// the wanted kind, else the first case-insensitive match of that kind.
std::optional<std::string> resolveComponent(const std::string& dir, std::string_view comp, Want want) {
  std::string exact = join(dir, comp);
  // Trying the exact name first avoids reading the directory and lets it win over a variant that
  // sorts earlier.
  if (isKind(exact, want)) return exact;
  for (const auto& n : entriesOf(dir)) {
    if (!equalIgnoringCase(n, comp)) continue;
    std::string candidate = join(dir, n);
    if (isKind(candidate, want)) return candidate;
  }
  return std::nullopt;
}

// Resolves a directory path component by component; "" is the current one.
std::optional<std::string> resolveDirectory(std::string_view path) {
  // An empty string is a successful result here, the current directory; failure is nullopt.
  // Callers must test the optional, not the string.
  if (path.empty()) return std::string();
  std::string dir;
  std::size_t pos = 0;
  if (path.front() == '/') {
    dir = "/";
    pos = 1;
  }
  while (pos < path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view comp = path.substr(pos, slash - pos);
    // For the last component `slash` is path.size(), so this moves past the end and stops the
    // loop. "/srv//Data/" yields "srv", an empty component that is skipped, then "Data".
    pos = slash + 1;
    if (comp.empty()) continue;
    if (comp == "." || comp == "..") {
      // Dot components are appended unresolved, because entriesOf() leaves them out. ".." is not
      // folded away either, so the system applies it after following any symbolic link.
      dir = join(dir, comp);
      continue;
    }
    auto next = resolveComponent(dir, comp, Want::Directory);
    if (!next) return std::nullopt;
    dir = std::move(*next);
  }
  return dir;
}

// Splits "a/b/c.txt" into "a/b/" and "c.txt".
std::pair<std::string_view, std::string_view> splitDir(std::string_view path) noexcept {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {std::string_view(), path};
  // The slash stays with the directory part, so "/c.txt" gives "/" and not "", which would mean
  // the current directory.
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

bool globMatch(std::string_view p, std::string_view n) noexcept {
  // Iterative matcher with one backtrack point for the last '*'.
  std::size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || upperChar(p[pi]) == upperChar(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      // The star matches nothing at first; its place in the pattern and in the name is kept for a
      // retry.
      starP = pi++;
      starN = ni;
    } else if (starP != std::string_view::npos) {
      // On a mismatch the last star takes one more character and matching restarts behind it. With
      // "*.dbf" and "a.b.dbf" the star grows to "a", fails at 'b' against 'd', and succeeds once
      // it holds "a.b".
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) noexcept {
  if (globMatch(pattern, name)) return true;
  // DOS: "X.*" also matches "X" when the name has no extension at all.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
    return globMatch(pattern.substr(0, pattern.size() - 2), name);
  return false;
}

namespace {

std::optional<std::string> findOfKind(std::string_view name, Want want) {
  if (name.empty()) return std::nullopt;
  std::string exact(name);
  if (isKind(exact, want)) return exact;
  auto [dirPart, filePart] = splitDir(name);
  // A name ending in '/' has no last component to match, so only the exact test above can find it.
  if (filePart.empty()) return std::nullopt;
  auto dir = resolveDirectory(dirPart);
  if (!dir) return std::nullopt;
  return resolveComponent(*dir, filePart, want);
}

}  // namespace

std::optional<std::string> findFile(std::string_view name) { return findOfKind(name, Want::File); }

std::optional<std::string> findEntry(std::string_view name) { return findOfKind(name, Want::Any); }

bool fileExists(std::string_view name) { return findFile(name).has_value(); }

std::vector<std::string> directorySearch(std::string_view pattern) {
  std::vector<std::string> found;
  auto [dirPart, filePattern] = splitDir(pattern);
  if (filePattern.empty()) return found;
  auto dir = resolveDirectory(dirPart);
  if (!dir) return found;
  const bool showHidden = filePattern.front() == '.';
  for (auto& n : entriesOf(*dir)) {
    if (n.front() == '.' && !showHidden) continue;
    if (!wildcardMatch(filePattern, n)) continue;
    // The stat() call comes last, so only names that passed the pattern cost one. It also has to
    // precede the move of `n` below.
    if (!isKind(join(*dir, n), Want::File)) continue;
    found.push_back(std::move(n));
  }
  return found;  // already in dosNameLess order
}

std::string_view baseName(std::string_view path) noexcept {
  std::string_view file = splitDir(path).second;
  const std::size_t dot = file.rfind('.');
  // Only the last dot counts, so "a.tar.gz" gives "a.tar". A leading dot starts a hidden name, not
  // an extension: ".profile" comes back whole. The result points into the caller's `path`.
  return (dot == std::string_view::npos || dot == 0) ? file : file.substr(0, dot);
}

std::string_view extension(std::string_view path) noexcept {
  std::string_view file = splitDir(path).second;
  const std::size_t dot = file.rfind('.');
  return (dot == std::string_view::npos || dot == 0) ? std::string_view() : file.substr(dot);
}

std::string withExtension(std::string_view path, std::string_view ext) {
  std::string_view ownExt = extension(path);
  // "data/sales.dbf" is 14 characters and its extension 4, so the first 10, "data/sales", are
  // kept. `ext` is appended as given and must bring its own dot.
  std::string out(path.substr(0, path.size() - ownExt.size()));
  out += ext;
  return out;
}

}  // namespace qd
