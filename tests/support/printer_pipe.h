// A printer for tests: a named pipe with a reader that keeps everything
// written to it, so that a print run's bytes can be looked at as a printer
// would get them (a printer path must be a device or a named pipe).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace qd::test {

class PrinterPipe {
 public:
  // Makes the pipe `path` (an existing entry of that name is replaced) and
  // starts reading it.
  explicit PrinterPipe(std::string path) : path_(std::move(path)) {
    ::unlink(path_.c_str());
    if (::mkfifo(path_.c_str(), 0600) != 0) std::abort();
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) std::abort();
    reader_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, 20);
        drain();
      }
    });
  }
  ~PrinterPipe() {
    stop_ = true;
    reader_.join();
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  PrinterPipe(const PrinterPipe&) = delete;
  PrinterPipe& operator=(const PrinterPipe&) = delete;

  const std::string& path() const noexcept { return path_; }

  // Everything written so far (what is still in the pipe included).
  std::string text() {
    drain();
    const std::lock_guard<std::mutex> hold(mutex_);
    return text_;
  }

 private:
  void drain() {
    const std::lock_guard<std::mutex> hold(mutex_);
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) return;
      text_.append(buf, static_cast<std::size_t>(n));
    }
  }

  std::string path_;
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string text_;
  std::thread reader_;
};

}  // namespace qd::test
