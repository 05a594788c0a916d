// A print run written raw (CP437, form feed 0x0C) to a printer device or a
// named pipe given by its path. Nothing else is a printer: an ordinary file
// (a table, the form library, a letter) is refused, never appended to, and
// nothing is created. The path is opened at the readiness check or the
// run's first write and closed by endJob(). Every open is non-blocking: a
// pipe without a reader, or a device that is not there, is not ready rather
// than a program that hangs; the descriptor of the check is kept for the run,
// so a pipe's reader does not see the check's open and close as an empty
// job of its own. A device that takes nothing for a while fails as a
// printer that is not ready (the user may retry or give up).
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
    return openDevice();
  }

  std::string notReadyReason() const override { return reason_; }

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
  // Opens the path when it is a character device or a named pipe; the kind
  // is looked at before the open (an ordinary file is never opened for
  // writing) and again on what was opened (a file put there meanwhile).
  bool openDevice() {
    reason_.clear();
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
      reason_ = errno == ENOENT ? "there is no such device" : std::strerror(errno);
      return false;
    }
    if (!printerKind(st)) return false;
    fd_.reset(::open(path_.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd_.isOpen()) {
      reason_ = errno == ENXIO ? "nothing reads the pipe or the device is not there" : std::strerror(errno);
      return false;
    }
    if (::fstat(fd_.get(), &st) != 0 || !printerKind(st)) {
      fd_.reset();
      return false;
    }
    return true;
  }

  bool printerKind(const struct stat& st) {
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return true;
    reason_ = std::string(S_ISDIR(st.st_mode)   ? "a folder"
                          : S_ISREG(st.st_mode) ? "an ordinary file"
                                                : "not a device") +
              ", not a printer device or a named pipe";
    return false;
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
      if (retryInterrupted([&] { return ::poll(&p, 1, kStallMs); }) <= 0 || (p.revents & (POLLERR | POLLHUP)))
        return false;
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
  std::string reason_;  // why the last open failed, in words
};

}  // namespace

std::unique_ptr<PrintSink> makeDeviceSink(const std::string& path) { return std::make_unique<DeviceSink>(path); }

}  // namespace qd::print
