// Output files of the batch commands: the checks on the name, the temporary
// file beside it, and the rename that puts the whole text in place.
#include "batch/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "batch/batch_errors.h"
#include "platform/files/files.h"
#include "platform/value/text.h"

namespace qd::batch {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunk = 256 * 1024;

[[noreturn]] void failed(const std::string& path, const char* what, int err) {
  throw CommandFailure(path + ": " + what + ": " + std::strerror(err));
}

// The first bytes of a dBASE table: a known version byte, a plausible date
// of last update, a header of at least one field and a record length.
bool looksLikeTable(const std::string& path) {
  unsigned char h[32];
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t n = ::read(fd, h, sizeof h);
  ::close(fd);
  if (n < static_cast<ssize_t>(sizeof h)) return false;
  static constexpr unsigned char kVersions[] = {0x02, 0x03, 0x04, 0x05, 0x30, 0x31, 0x32, 0x43, 0x63,
                                                0x7B, 0x83, 0x8B, 0x8E, 0xB3, 0xCB, 0xE5, 0xF5, 0xFB};
  if (std::find(std::begin(kVersions), std::end(kVersions), h[0]) == std::end(kVersions)) return false;
  const unsigned headerLen = h[8] | (h[9] << 8), recordLen = h[10] | (h[11] << 8);
  return h[2] >= 1 && h[2] <= 12 && h[3] >= 1 && h[3] <= 31 && headerLen >= 33 && recordLen >= 1;
}

// A memo file (.DBT): named so, whatever the case.
bool looksLikeMemo(const std::string& path) { return equalIgnoringCase(extension(path), ".dbt"); }

fs::path directoryOf(const fs::path& p) {
  std::error_code ec;
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  const fs::path canon = fs::weakly_canonical(fs::absolute(dir, ec), ec);
  return ec ? dir.lexically_normal() : canon;
}

// The program's own file that `path` would replace, or "".
std::string ownFileAt(const fs::path& path, const std::vector<std::string>& own) {
  std::error_code ec;
  for (const std::string& o : own) {
    const fs::path owned(o);
    if (equalIgnoringCase(path.filename().string(), owned.filename().string()) && directoryOf(path) == directoryOf(owned))
      return owned.filename().string();
    if (fs::exists(path, ec) && fs::exists(owned, ec) && fs::equivalent(path, owned, ec)) return owned.filename().string();
  }
  return {};
}

void checkName(const std::string& path, bool force, const std::vector<std::string>& own) {
  if (const std::string mine = ownFileAt(path, own); !mine.empty())
    throw CommandFailure(path + ": QUILLDOC keeps its own data in " + mine + "; give another name for the output");
  // An existing file of this name in another case is the same file to a
  // DOS program, and to anyone who copies the directory there.
  const std::optional<std::string> existing = findFile(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw CommandFailure(path + ": not a regular file");
  if (!existing) return;
  if (looksLikeTable(*existing) || looksLikeMemo(*existing))
    throw CommandFailure(*existing + ": a dBASE file; letters written there would destroy it");
  if (!force) throw CommandFailure(*existing + ": the file exists (--force replaces it)");
}

}  // namespace

std::vector<std::string> ownFiles(const std::string& dataTablePath) {
  std::vector<std::string> files;
  auto add = [&](const std::string& name) {
    const auto onDisk = findFile(name);
    files.push_back(onDisk ? *onDisk : name);
  };
  if (!dataTablePath.empty()) {
    files.push_back(dataTablePath);
    add(withExtension(dataTablePath, ".DBT"));
  }
  for (const char* name : {"FORM.DBF", "FORM.DBT", "QUERIES.DBF"}) add(name);
  return files;
}

TextOutput::TextOutput(std::string path, bool force, const std::vector<std::string>& own) : path_(std::move(path)) {
  if (path_ == "-") {
    fd_ = 1;
    return;
  }
  checkName(path_, force, own);
  // A name found in another case is replaced under the name it has.
  if (const auto existing = findFile(path_)) path_ = *existing;
  const fs::path target(path_);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) failed(path_, "cannot create the file", errno);
  // mkstemp makes the file private; the output gets the mode a new file
  // gets here, or the one of the file it replaces.
  struct stat st {};
  mode_t mode;
  if (::stat(path_.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  fd_ = fd;
  temp_ = std::move(tmpl);
  buffer_.reserve(kChunk);
}

TextOutput::~TextOutput() {
  if (fd_ > 1) ::close(fd_);
  if (!temp_.empty() && !committed_) ::unlink(temp_.c_str());
}

void TextOutput::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kChunk) flushBuffer();
}

void TextOutput::flushBuffer() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed(toStandardOutput() ? "standard output" : path_, "write error", errno);
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void TextOutput::commit() {
  flushBuffer();
  if (toStandardOutput()) return;
  if (::fsync(fd_) != 0) failed(path_, "write error", errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) failed(path_, "write error", errno);
  if (::rename(temp_.c_str(), path_.c_str()) != 0) failed(path_, "cannot put the file in place", errno);
  committed_ = true;
}

}  // namespace qd::batch
