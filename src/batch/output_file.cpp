// Output files of the batch commands: the checks on the name, the temporary
// file beside it, and the rename that puts the whole text in place.
#include "batch/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "batch/batch_errors.h"
#include "batch/output_name.h"
#include "platform/core/errors.h"
#include "platform/files/atomic_file.h"
#include "platform/files/files.h"
#include "platform/files/output_file.h"

namespace qd::batch {

namespace {

constexpr std::size_t kChunk = 256 * 1024;

[[noreturn]] void failed(const std::string& path, const char* what, int err) {
  throw CommandFailure(path + ": " + what + ": " + std::strerror(err));
}

}  // namespace

TextOutput::TextOutput(std::string path, bool force, Runtime& rt) : path_(std::move(path)) {
  if (path_ == "-") {
    toStdout_ = true;
    return;
  }
  checkOutputName(rt, path_, force);
  if (isNullDevice(path_)) return;  // nothing to write, nothing to put in place
  // A name found in another case is replaced under the name it has.
  if (const auto existing = findFile(path_)) path_ = *existing;
  try {
    file_.emplace(path_);
  } catch (const OpenError& e) {
    failed(path_, "cannot create the file", e.osError());
  }
  buffer_.reserve(kChunk);
}

TextOutput::~TextOutput() = default;  // an output not committed leaves nothing

void TextOutput::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kChunk) flushBuffer();
}

void TextOutput::flushBuffer() {
  if (toStdout_) {
    if (writeAll(STDOUT_FILENO, buffer_) != buffer_.size()) failed("standard output", "write error", errno);
  } else if (file_) {
    try {
      file_->write(buffer_);
    } catch (const OpenError& e) {
      failed(path_, "write error", e.osError());
    }
  }
  buffer_.clear();
}

void TextOutput::commit() {
  flushBuffer();
  if (toStandardOutput() || !file_) return;
  try {
    file_->commit();
  } catch (const OpenError& e) {
    failed(path_, "write error", e.osError());
  }
}

}  // namespace qd::batch
