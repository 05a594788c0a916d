// Whole-file read, write and delete of text files (see files.h). Texts are
// bytes; nothing is converted.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/core/errors.h"
#include "platform/files/files.h"

namespace qd {
namespace {

// Writes all of `data` to fd; false (errno set) on failure.
bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The written file keeps the mode of the file it replaces.
bool writeAndSync(int fd, std::string_view text, const struct stat* old) {
  if (old && ::fchmod(fd, old->st_mode & 07777) != 0) return false;
  return writeAll(fd, text) && ::fsync(fd) == 0;
}

[[noreturn]] void fail(const char* what, const std::string& file, int err) {
  throw OpenError(what, file, err);
}

}  // namespace

std::string readTextFile(std::string_view name) {
  auto path = findFile(name);
  if (!path) fail("Open error", std::string(name), ENOENT);
  const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("Open error", *path, errno);
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      fail("Read error", *path, err);
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

void writeTextFile(std::string_view name, std::string_view text) {
  const std::string target = findFile(name).value_or(std::string(name));
  struct stat oldStat {};
  const bool hadOld = ::stat(target.c_str(), &oldStat) == 0;

  // A temporary beside the target, renamed over it once complete.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string temp = target + ".~" + std::to_string(::getpid()) + "_" + std::to_string(stamp);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    if (!writeAndSync(fd, text, hadOld ? &oldStat : nullptr)) {
      const int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      fail("Write error", target, err);
    }
    ::close(fd);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      const int err = errno;
      ::unlink(temp.c_str());
      fail("Write error", target, err);
    }
    return;
  }
  // The directory refuses new files (the target itself may still be
  // writable): write the file in place.
  fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail("Create error", target, errno);
  if (!writeAndSync(fd, text, nullptr)) {
    const int err = errno;
    ::close(fd);
    fail("Write error", target, err);
  }
  ::close(fd);
}

bool deleteFile(std::string_view name) {
  auto path = findFile(name);
  if (!path) return false;
  if (::unlink(path->c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  fail("Delete error", *path, errno);
}

}  // namespace qd
