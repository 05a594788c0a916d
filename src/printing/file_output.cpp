// The print run's output file over the atomic write.
#include "printing/file_output.h"

#include <fcntl.h>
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
  startWriteBack();
}

// The disk's write-back of what the file holds so far is started now, a few
// megabytes at a time, so that it runs while the next letters are merged:
// the commit's fsync then waits only for the last stretch, not for the
// whole file. Only a hint: a failure here shows at the fsync.
void FileOutput::startWriteBack() noexcept {
  const std::uint64_t written = file_->size();
  if (written - writtenBack_ < kWriteBackStep) return;
  (void)::sync_file_range(file_->fd(), static_cast<off_t>(writtenBack_), static_cast<off_t>(written - writtenBack_),
                          SYNC_FILE_RANGE_WRITE);
  writtenBack_ = written;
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
