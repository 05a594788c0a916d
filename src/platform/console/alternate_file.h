// The alternate output file (SET ALTERNATE TO): created on open, written in
// chunks, every write failure (a full disk, say) raised as a run-time error so
// that a short file never passes as a complete one.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/file_descriptor.h"

namespace qd {

class AlternateFile {
 public:
  AlternateFile() = default;
  AlternateFile(const AlternateFile&) = delete;
  AlternateFile& operator=(const AlternateFile&) = delete;
  ~AlternateFile();  // closes; an error at that point can only be reported on stderr

  // Creates (or empties) the file; ".TXT" is added to a name without an
  // extension. Throws OpenError.
  void open(const std::string& name);
  // Writes what is buffered and closes the file (closed even when the
  // write fails). Throws StreamError.
  void close();
  bool isOpen() const noexcept { return fd_.isOpen(); }
  const std::string& path() const noexcept { return path_; }

  // Throws StreamError. Inline: a print run writes every line through it.
  void write(std::string_view bytes) {
    if (!fd_.isOpen()) return;
    if (bytes.size() <= kChunk - buffer_.size()) {
      buffer_.append(bytes);
      if (buffer_.size() == kChunk) flush();
      return;
    }
    writeLong(bytes);
  }
  void flush();  // throws StreamError

  // The name a file is created under: trailing blanks dropped, ".TXT" added
  // when the last path component has no extension.
  static std::string withDefaultExtension(std::string name);

 private:
  static constexpr std::size_t kChunk = 256 * 1024;
  // Fills the buffer up, writes it, and the rest likewise.
  void writeLong(std::string_view bytes);
  // Writes the buffer to fd and empties it, whether or not that succeeds.
  void writeOut(int fd);

  FileDescriptor fd_;
  std::string path_;
  std::string buffer_;
};

}  // namespace qd
