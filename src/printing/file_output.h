// A file a print run writes: made as a temporary beside its name (an
// AtomicFile, whose leftovers the next writer clears after a crash) and
// renamed into place when complete, so a run that fails or is
// interrupted never leaves half a file in place of the old one. "-" is
// standard output, written as it comes. Writes are buffered; a write that
// fails keeps what it could not write, so flush() can try again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/atomic_file.h"

namespace qd::printing {

class FileOutput {
 public:
  // Creates the temporary (the name is not checked here: callers check it
  // first). Throws OpenError "Create error".
  explicit FileOutput(std::string path);
  ~FileOutput();  // removes the temporary of a file not committed
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  const std::string& path() const noexcept { return path_; }
  bool toStandardOutput() const noexcept { return toStdout_; }

  // Buffered; throws OpenError "Write error", keeping the unwritten bytes.
  // Two pieces go in as one write: a failure keeps both.
  void write(std::string_view bytes, std::string_view more = {}) {
    buffer_.append(bytes);
    buffer_.append(more);
    if (buffer_.size() >= kChunk) flush();
  }
  void flush();
  // The buffer itself, for a letter to be merged onto its end (see
  // LetterSink::mergeTarget); none for standard output. appendHeld() adds
  // to it without writing; flushIfFull() writes once a chunk has gathered.
  std::string* heldBuffer() noexcept { return toStdout_ ? nullptr : &buffer_; }
  void appendHeld(std::string_view bytes) { buffer_.append(bytes); }
  void flushIfFull() {
    if (buffer_.size() >= kChunk) flush();
  }
  // Writes the rest, flushes the file to disk and renames it into place.
  // Throws OpenError "Write error".
  void commit();
  // Puts in place what reached the file, without the bytes still kept (a run
  // the user gave up after a write failed). False when nothing was there.
  bool commitWritten() noexcept;
  // Removes the temporary; the old file, if any, stays as it was.
  void discard() noexcept;

 private:
  static constexpr std::size_t kChunk = 256 * 1024;
  static constexpr std::uint64_t kWriteBackStep = 4 * 1024 * 1024;

  void startWriteBack() noexcept;

  std::string path_;
  std::optional<AtomicFile> file_;  // none when done, or for standard output
  bool toStdout_ = false;
  std::string buffer_;
  std::uint64_t writtenBack_ = 0;  // the bytes whose write-back has been started
};

}  // namespace qd::printing
