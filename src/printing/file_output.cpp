// The temporary beside the output file, and the rename that puts it in place.
#include "printing/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/core/errors.h"

namespace qd::printing {

FileOutput::FileOutput(std::string path) : path_(std::move(path)) {
  if (path_ == "-") {
    toStdout_ = true;
    return;
  }
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  temp_ = path_ + ".~" + std::to_string(::getpid()) + "_" + std::to_string(stamp);
  fd_.reset(::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd_.isOpen()) {
    const int err = errno;
    temp_.clear();
    throw OpenError("Create error", path_, err);
  }
  // The file keeps the mode of the one it replaces.
  struct stat old {};
  if (::stat(path_.c_str(), &old) == 0) ::fchmod(fd_.get(), old.st_mode & 07777);
  buffer_.reserve(kChunk);
}

FileOutput::~FileOutput() { discard(); }

void FileOutput::flush() {
  if (buffer_.empty()) return;
  const int fd = toStdout_ ? STDOUT_FILENO : fd_.get();
  const std::size_t done = writeAll(fd, buffer_);
  if (done == buffer_.size()) {
    buffer_.clear();
    return;
  }
  const int err = errno;
  buffer_.erase(0, done);  // kept for a retry
  throw OpenError("Write error", toStdout_ ? std::string("standard output") : path_, err);
}

void FileOutput::commit() {
  flush();
  if (toStdout_) return;
  if (temp_.empty()) return;
  if (::fsync(fd_.get()) != 0) throw OpenError("Write error", path_, errno);
  if (const int err = fd_.close(); err != 0) throw OpenError("Write error", path_, err);
  if (::rename(temp_.c_str(), path_.c_str()) != 0) throw OpenError("Write error", path_, errno);
  temp_.clear();
}

bool FileOutput::commitWritten() noexcept {
  buffer_.clear();
  if (toStdout_ || temp_.empty()) return false;
  fd_.reset();
  if (::rename(temp_.c_str(), path_.c_str()) != 0) {
    discard();
    return false;
  }
  temp_.clear();
  return true;
}

void FileOutput::discard() noexcept {
  buffer_.clear();
  fd_.reset();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace qd::printing
