// The alternate output file: POSIX writes with the errors checked, buffered
// so that a long print run to a file costs few system calls.
#include "platform/console/alternate_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/core/errors.h"
#include "platform/value/text.h"

namespace qd {

AlternateFile::~AlternateFile() {
  if (!fd_.isOpen()) return;
  try {
    close();
  } catch (const RuntimeError& e) {
    std::fprintf(stderr, "%s\n", e.description().c_str());
  }
}

std::string AlternateFile::withDefaultExtension(std::string name) {
  name.resize(rtrimView(name).size());
  auto slash = name.find_last_of('/');
  std::string_view base = slash == std::string::npos ? std::string_view(name)
                                                     : std::string_view(name).substr(slash + 1);
  if (base.find('.') == std::string_view::npos) name += ".TXT";
  return name;
}

void AlternateFile::open(const std::string& name) {
  if (fd_.isOpen()) close();
  std::string path = withDefaultExtension(name);
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.isOpen()) throw OpenError("Create error", path, errno);
  fd_ = std::move(fd);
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

void AlternateFile::writeOut(int fd) {
  const bool whole = writeAll(fd, buffer_) == buffer_.size();
  const int err = errno;
  buffer_.clear();  // lost either way; the error says so
  if (!whole) throw StreamError("Write error", path_, err);
}

void AlternateFile::flush() {
  if (fd_.isOpen()) writeOut(fd_.get());
}

void AlternateFile::close() {
  if (!fd_.isOpen()) return;
  FileDescriptor fd = std::move(fd_);  // closed however the write ends
  writeOut(fd.get());
  if (const int err = fd.close(); err != 0) throw StreamError("Write error", path_, err);
}

}  // namespace qd
