// Output files of the batch commands: the checks on the name, the temporary
// file beside it, and the rename that puts the whole text in place.
#include "batch/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "batch/batch_errors.h"
#include "batch/output_name.h"
#include "platform/files/files.h"
#include "platform/files/output_file.h"

namespace qd::batch {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunk = 256 * 1024;

[[noreturn]] void failed(const std::string& path, const char* what, int err) {
  throw CommandFailure(path + ": " + what + ": " + std::strerror(err));
}

}  // namespace

TextOutput::TextOutput(std::string path, bool force, Runtime& rt) : path_(std::move(path)) {
  if (path_ == "-") {
    toStdout_ = true;
    return;
  }
  checkOutputName(rt, path_, force);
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
  file_.reset(fd);
  temp_ = std::move(tmpl);
  buffer_.reserve(kChunk);
}

TextOutput::~TextOutput() {
  file_.reset();
  if (!temp_.empty() && !committed_) ::unlink(temp_.c_str());
}

void TextOutput::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kChunk) flushBuffer();
}

void TextOutput::flushBuffer() {
  if (writeAll(toStdout_ ? STDOUT_FILENO : file_.get(), buffer_) != buffer_.size())
    failed(toStandardOutput() ? "standard output" : path_, "write error", errno);
  buffer_.clear();
}

void TextOutput::commit() {
  flushBuffer();
  if (toStandardOutput()) return;
  if (::fsync(file_.get()) != 0) failed(path_, "write error", errno);
  if (const int err = file_.close(); err != 0) failed(path_, "write error", err);
  if (::rename(temp_.c_str(), path_.c_str()) != 0) failed(path_, "cannot put the file in place", errno);
  committed_ = true;
}

}  // namespace qd::batch
