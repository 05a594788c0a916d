// Whole-file read, write and delete of text files (see files.h). Texts are
// bytes; nothing is converted.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/errors.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_descriptor.h"
#include "platform/files/files.h"

namespace qd {
namespace {

[[noreturn]] void fail(const char* what, const std::string& file, int err) { throw OpenError(what, file, err); }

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
  try {
    writeFileAtomically(target, text);
    return;
  } catch (const OpenError& e) {
    // Only a folder that refuses new files (the target itself may still be
    // writable) lets the file be written in place.
    if (e.description() != "Create error" || !folderRefusesFiles(e.osError())) throw;
  }
  const FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.isOpen()) fail("Create error", target, errno);
  if (writeAll(fd.get(), text) != text.size() || ::fsync(fd.get()) != 0) fail("Write error", target, errno);
}

bool deleteFile(std::string_view name) {
  auto path = findFile(name);
  if (!path) return false;
  if (::unlink(path->c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  fail("Delete error", *path, errno);
}

}  // namespace qd
