// The alternate output file: POSIX writes with the errors checked, buffered
// so that a long print run to a file costs few system calls.
#include "platform/console/alternate_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/core/errors.h"

namespace qd {
namespace {

[[noreturn]] void writeFailed(const std::string& path, int err) {
  throw OtherError("Write error " + path + " (" + std::to_string(err) + ")");
}

}  // namespace

AlternateFile::~AlternateFile() {
  if (fd_ < 0) return;
  try {
    close();
  } catch (const RuntimeError& e) {
    std::fprintf(stderr, "%s\n", e.description().c_str());
  }
}

std::string AlternateFile::withDefaultExtension(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  auto slash = name.find_last_of('/');
  std::string_view base = slash == std::string::npos ? std::string_view(name)
                                                     : std::string_view(name).substr(slash + 1);
  if (base.find('.') == std::string_view::npos) name += ".TXT";
  return name;
}

void AlternateFile::open(const std::string& name) {
  if (fd_ >= 0) close();
  std::string path = withDefaultExtension(name);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw OpenError("Create error", path, errno);
  fd_ = fd;
  path_ = std::move(path);
  buffer_.clear();
  buffer_.reserve(kChunk);
}

void AlternateFile::writeLong(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), kChunk - buffer_.size());
    buffer_.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
    if (buffer_.size() == kChunk) flush();
  }
}

void AlternateFile::flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      buffer_.clear();  // lost either way; the error says so
      writeFailed(path_, err);
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void AlternateFile::close() {
  if (fd_ < 0) return;
  int fd = fd_;
  std::string path = path_;
  try {
    flush();
  } catch (...) {
    ::close(fd);
    fd_ = -1;
    buffer_.clear();
    throw;
  }
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) writeFailed(path, errno);
}

}  // namespace qd
