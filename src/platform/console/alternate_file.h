// The alternate output file (SET ALTERNATE TO): created on open, written in
// chunks, every write failure (a full disk, a file too large) raised as a
// run-time error so that a short file never passes as a complete one. A
// failed write keeps what it could not write: flush() again (a retry once
// there is room) loses nothing, discard() gives the file up.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/core/text_encoding.h"
#include "platform/files/file_descriptor.h"

namespace qd {

class AlternateFile {
 public:
  AlternateFile() = default;
  AlternateFile(const AlternateFile&) = delete;
  AlternateFile& operator=(const AlternateFile&) = delete;
  ~AlternateFile();  // closes; an error at that point can only be reported on stderr

  // Creates (or empties) the file; ".TXT" is added to a name without an
  // extension. What is written goes to the file in `encoding`. Throws
  // OpenError.
  void open(const std::string& name, TextEncoding encoding = TextEncoding::Cp437);
  // Writes what is buffered and closes the file. Throws OpenError "Write
  // error" with the file still open when the buffered text cannot be written.
  void close();
  // Closes the file without writing what is still buffered.
  void discard() noexcept;
  bool isOpen() const noexcept { return fd_.isOpen(); }
  const std::string& path() const noexcept { return path_; }

  // Throws OpenError "Write error". Inline: a print run writes every line
  // through it.
  void write(std::string_view bytes) {
    if (!fd_.isOpen()) return;
    append(bytes);
    if (buffer_.size() >= kChunk) flush();
  }
  // Two pieces as one write: a failure keeps both or neither unwritten.
  void write(std::string_view a, std::string_view b) {
    if (!fd_.isOpen()) return;
    append(a);
    append(b);
    if (buffer_.size() >= kChunk) flush();
  }
  // The text with the original characters of its stretches in `originals`
  // (text_encoding.h) where the file is UTF-8.
  void write(std::string_view bytes, std::span<const OriginalText> originals) {
    if (!fd_.isOpen()) return;
    appendEncoded(buffer_, bytes, encoding_, originals);
    if (buffer_.size() >= kChunk) flush();
  }
  // Writes what is buffered; throws OpenError "Write error" keeping the
  // bytes not written.
  void flush();

  // The name a file is created under: trailing blanks dropped, ".TXT" added
  // when the last path component has no extension.
  static std::string withDefaultExtension(std::string name);

 private:
  static constexpr std::size_t kChunk = 256 * 1024;

  void append(std::string_view bytes) {
    if (encoding_ == TextEncoding::Cp437) buffer_.append(bytes);
    else appendEncoded(buffer_, bytes, encoding_);
  }

  FileDescriptor fd_;
  std::string path_;
  std::string buffer_;
  TextEncoding encoding_ = TextEncoding::Cp437;
};

}  // namespace qd
