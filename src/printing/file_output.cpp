// The print run's output file over the atomic write.
#include "printing/file_output.h"

#include <unistd.h>

#include <cerrno>

#include "platform/core/errors.h"

namespace qd::printing {

FileOutput::FileOutput(std::string path) : path_(std::move(path)) {
  if (path_ == "-") {
    toStdout_ = true;
    return;
  }
  file_.emplace(path_);
  buffer_.reserve(kChunk);
}

FileOutput::~FileOutput() { discard(); }

void FileOutput::flush() {
  if (buffer_.empty()) return;
  if (toStdout_) {
    const std::size_t done = writeAll(STDOUT_FILENO, buffer_);
    if (done == buffer_.size()) {
      buffer_.clear();
      return;
    }
    const int err = errno;
    buffer_.erase(0, done);  // kept for a retry
    throw OpenError("Write error", "standard output", err);
  }
  if (!file_) return;
  const std::uint64_t before = file_->size();
  try {
    file_->write(buffer_);
  } catch (const RuntimeError&) {
    buffer_.erase(0, static_cast<std::size_t>(file_->size() - before));  // the rest kept for a retry
    throw;
  }
  buffer_.clear();
}

void FileOutput::commit() {
  flush();
  if (!file_) return;
  file_->commit();
  file_.reset();
}

bool FileOutput::commitWritten() noexcept {
  buffer_.clear();
  if (!file_) return false;
  try {
    file_->commit();
    file_.reset();
    return true;
  } catch (const RuntimeError&) {
    file_.reset();
    return false;
  }
}

void FileOutput::discard() noexcept {
  buffer_.clear();
  if (file_) file_->discard();
  file_.reset();
}

}  // namespace qd::printing
