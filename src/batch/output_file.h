// Where the text of a batch command goes: standard output ("-"), or a file
// written beside its name and renamed into place once it is complete, so a
// command that fails leaves no half-written file and the old file, if any,
// untouched. The name is checked first: never a dBASE table or memo file,
// never one of the program's own files, never a directory or device, and an
// existing file only with `force`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qd::batch {

class TextOutput {
 public:
  // `own`: the files the program holds or keeps (the data table and its
  // memo file, the form library, the query store) as paths. Throws
  // CommandFailure when the name is refused or the file cannot be created.
  TextOutput(std::string path, bool force, const std::vector<std::string>& own);
  ~TextOutput();  // removes the temporary file of an output not committed
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  bool toStandardOutput() const noexcept { return fd_ == 1; }
  const std::string& path() const noexcept { return path_; }

  // Throws CommandFailure naming the file.
  void write(std::string_view bytes);
  // Writes what is buffered; a file is flushed to disk and renamed into
  // place. Throws CommandFailure.
  void commit();

 private:
  void flushBuffer();

  std::string path_;  // as given; "-" for standard output
  std::string temp_;  // the file being written, beside path_
  int fd_ = -1;
  bool committed_ = false;
  std::string buffer_;
};

// The files a command's output may not replace, for a data table at
// `dataTablePath` ("" when none is open): the table and its memo file,
// FORM.DBF, FORM.DBT and QUERIES.DBF.
std::vector<std::string> ownFiles(const std::string& dataTablePath);

}  // namespace qd::batch
