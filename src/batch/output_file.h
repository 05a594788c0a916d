// Where the text of a batch command goes: standard output ("-"), or a file
// written beside its name and renamed into place once it is complete, so a
// command that fails leaves no half-written file and the old file, if any,
// untouched. The name is checked first: never a dBASE table or memo file,
// never one of the program's own files, never a directory or device, and an
// existing file only with `force`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files/atomic_file.h"

namespace qd {
class Runtime;
}

namespace qd::batch {

class TextOutput {
 public:
  // The program's own files are those of `rt` (the tables it has open) and
  // the library and store of the current directory. Throws CommandFailure
  // when the name is refused or the file cannot be created.
  TextOutput(std::string path, bool force, Runtime& rt);
  ~TextOutput();  // removes the temporary file of an output not committed
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  bool toStandardOutput() const noexcept { return toStdout_; }
  const std::string& path() const noexcept { return path_; }

  // Throws CommandFailure naming the file.
  void write(std::string_view bytes);
  // Writes what is buffered; a file is flushed to disk and renamed into
  // place. Throws CommandFailure.
  void commit();

 private:
  void flushBuffer();

  std::string path_;  // as given; "-" for standard output
  bool toStdout_ = false;
  std::optional<AtomicFile> file_;  // the file being written, beside path_
  std::string buffer_;
};

}  // namespace qd::batch
