// A print run written raw (CP437, form feed 0x0C) to a device or a file
// named by its path. The path is opened for appending at the readiness check
// or the run's first write, so a file used as the printer collects every
// run, as paper would, and closed by endJob(). Every open is non-blocking: a
// pipe without a reader, or a device that is not there, is not ready rather
// than a program that hangs; the descriptor of the check is kept for the run,
// so a pipe's reader does not see the check's open and close as an empty
// job of its own. A device that takes nothing for a while fails as a
// printer that is not ready (the user may retry or give up).
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/core/errors.h"
#include "platform/files/file_descriptor.h"
#include "platform/print/print_sink.h"

namespace qd::print {
namespace {

class DeviceSink final : public PrintSink {
 public:
  explicit DeviceSink(std::string path) : path_(std::move(path)) {}

  // The path can be opened for writing, or does not exist yet in a folder
  // where it can be created. Non-blocking, so a device or pipe that would
  // make the open wait counts as not ready instead of hanging the check.
  bool ready() override {
    if (fd_.isOpen()) return true;
    fd_.reset(::open(path_.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd_.isOpen()) return true;
    if (errno != ENOENT) return false;
    auto slash = path_.find_last_of('/');
    std::string folder = slash == 0 ? "/" : path_.substr(0, slash);
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
  }

  void write(std::string_view cp437) override {
    if (!fd_.isOpen() && !openDevice()) throw PrinterError();
    pending_.append(cp437);
    if (pending_.size() >= kSendChunk && !flush()) {
      // Keep the earlier calls' unwritten text, not this call's own (its
      // caller repeats it).
      std::size_t own = cp437.size();
      pending_.resize(pending_.size() > own ? pending_.size() - own : 0);
      fail();
    }
    runOpen_ = true;
  }

  void endJob() override {
    if (!runOpen_) return;
    if (!fd_.isOpen() && !openDevice()) throw PrinterError();
    if (!flush()) fail();
    runOpen_ = false;
    if (fd_.close() != 0) throw PrinterError();
  }

  bool jobOpen() const noexcept override { return runOpen_; }

  void cancelJob() noexcept override {
    pending_.clear();
    fd_.reset();
    runOpen_ = false;
  }

 private:
  bool openDevice() {
    fd_.reset(::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
    return fd_.isOpen();
  }

  // Writes everything waiting, waiting for a device or pipe that is busy
  // but no longer than kStallMs without progress; on failure pending_ keeps
  // the unwritten rest.
  bool flush() {
    for (;;) {
      const std::size_t done = writeAll(fd_.get(), pending_);
      pending_.erase(0, done);
      if (pending_.empty()) return true;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      pollfd p{fd_.get(), POLLOUT, 0};
      if (retryInterrupted([&] { return ::poll(&p, 1, kStallMs); }) <= 0 || (p.revents & (POLLERR | POLLHUP))) return false;
    }
  }

  static constexpr int kStallMs = 10'000;

  // Closes the device so that a retry opens it afresh.
  [[noreturn]] void fail() {
    fd_.reset();
    throw PrinterError();
  }

  std::string path_;
  FileDescriptor fd_;
  std::string pending_;  // CP437 bytes not yet written
  bool runOpen_ = false;
};

}  // namespace

std::unique_ptr<PrintSink> makeDeviceSink(const std::string& path) {
  return std::make_unique<DeviceSink>(path);
}

}  // namespace qd::print
