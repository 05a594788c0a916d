// The alternate output file: POSIX writes with the errors checked, buffered
// so that a long print run to a file costs few system calls.
#include "platform/console/alternate_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/core/errors.h"
#include "platform/core/terminal_charset.h"
#include "platform/value/text.h"

namespace qd {

// Output gathers in buffer_ and reaches the descriptor through flush(), which close() and the
// destructor rely on too. A failed flush keeps the unwritten tail and leaves the file open, so a
// retry carries on where the write stopped. The destructor can't let that error escape, so it
// prints it and drops the rest.
AlternateFile::~AlternateFile() {
  if (!fd_.isOpen()) return;
  try {
    close();
  } catch (const RuntimeError& e) {
    std::fprintf(stderr, "%s\n", printableText(e.message(), localeCharset()).c_str());
    discard();
  }
}

std::string AlternateFile::withDefaultExtension(std::string name) {
  name.resize(rtrimView(name).size());
  auto slash = name.find_last_of('/');
  std::string_view base =
      slash == std::string::npos ? std::string_view(name) : std::string_view(name).substr(slash + 1);
  // Only the last path component counts: "v1.0/list" becomes "v1.0/list.TXT", while "list."
  // already has a dot and stays as it is.
  if (base.find('.') == std::string_view::npos) name += ".TXT";
  return name;
}

void AlternateFile::open(const std::string& name, TextEncoding encoding) {
  if (fd_.isOpen()) close();
  std::string path = withDefaultExtension(name);
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.isOpen()) throw OpenError("Create error", path, errno);
  // The members change only after a successful create; an earlier file has been flushed and closed
  // by then either way.
  fd_ = std::move(fd);
  path_ = std::move(path);
  encoding_ = encoding;
  buffer_.clear();
  buffer_.reserve(kChunk);
}

void AlternateFile::flush() {
  if (!fd_.isOpen() || buffer_.empty()) return;
  const std::size_t done = writeAll(fd_.get(), buffer_);
  if (done == buffer_.size()) {
    buffer_.clear();
    return;
  }
  const int err = errno;
  buffer_.erase(0, done);  // kept for a retry
  throw OpenError("Write error", path_, err);
}

void AlternateFile::close() {
  if (!fd_.isOpen()) return;
  flush();
  if (const int err = fd_.close(); err != 0) throw OpenError("Write error", path_, err);
}

void AlternateFile::discard() noexcept {
  fd_.reset();
  buffer_.clear();
}

}  // namespace qd
