// Whole-file read, write and delete of text files (see files.h). Texts are
// bytes; nothing is converted.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/core/errors.h"
#include "platform/files/file_descriptor.h"
#include "platform/files/files.h"

namespace qd {
namespace {

// The written file keeps the mode of the file it replaces.
bool writeAndSync(int fd, std::string_view text, const struct stat* old) {
  if (old && ::fchmod(fd, old->st_mode & 07777) != 0) return false;
  return writeAll(fd, text) == text.size() && ::fsync(fd) == 0;
}

[[noreturn]] void fail(const char* what, const std::string& file, int err) {
  throw OpenError(what, file, err);
}

}  // namespace

std::string readTextFile(std::string_view name) {
  auto path = findFile(name);
  if (!path) fail("Open error", std::string(name), ENOENT);
  const FileDescriptor fd(::open(path->c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.isOpen()) fail("Open error", *path, errno);
  std::string text;
  const int err = readChunks(fd.get(), [&](std::string_view chunk) { text.append(chunk); });
  if (err != 0) fail("Read error", *path, err);
  return text;
}

void writeTextFile(std::string_view name, std::string_view text) {
  const std::string target = findFile(name).value_or(std::string(name));
  struct stat oldStat {};
  const bool hadOld = ::stat(target.c_str(), &oldStat) == 0;

  // A temporary beside the target, renamed over it once complete.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string temp = target + ".~" + std::to_string(::getpid()) + "_" + std::to_string(stamp);
  if (FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)); fd.isOpen()) {
    if (!writeAndSync(fd.get(), text, hadOld ? &oldStat : nullptr)) {
      const int err = errno;
      fd.reset();
      ::unlink(temp.c_str());
      fail("Write error", target, err);
    }
    fd.reset();
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      const int err = errno;
      ::unlink(temp.c_str());
      fail("Write error", target, err);
    }
    return;
  }
  // The directory refuses new files (the target itself may still be
  // writable): write the file in place.
  const FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.isOpen()) fail("Create error", target, errno);
  if (!writeAndSync(fd.get(), text, nullptr)) fail("Write error", target, errno);
}

bool deleteFile(std::string_view name) {
  auto path = findFile(name);
  if (!path) return false;
  if (::unlink(path->c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  fail("Delete error", *path, errno);
}

}  // namespace qd
