// An open POSIX file descriptor owned by one object, and the loops every
// user of raw descriptors needs: a system call retried while a signal
// interrupts it, a write of all the bytes, a read to the end of the file.
// The platform's files, the alternate file, the printer device and TYPE all
// go through these, so no path leaves a descriptor open or forgets EINTR.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace qd {

// Runs the call again while it fails with EINTR; returns its last result
// (errno is that of the last failure).
template <class Call>
auto retryInterrupted(Call&& call) noexcept(noexcept(call())) {
  for (;;) {
    auto r = call();
    if (!(r < 0 && errno == EINTR)) return r;
  }
}

class FileDescriptor {
 public:
  FileDescriptor() noexcept = default;
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { reset(); }

  int get() const noexcept { return fd_; }
  bool isOpen() const noexcept { return fd_ >= 0; }
  int release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the descriptor held (its close error ignored) and takes `fd`.
  void reset(int fd = -1) noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes it and reports how: 0, or the errno of a failed close. A close
  // interrupted by a signal has released the descriptor all the same, so it
  // counts as done. Closing what is not open is 0.
  int close() noexcept {
    const int fd = release();
    if (fd < 0 || ::close(fd) == 0 || errno == EINTR) return 0;
    return errno;
  }

 private:
  int fd_ = -1;
};

// Writes all of `data` from the descriptor's offset on. Returns how many
// bytes went out: all of them, or fewer with errno telling why (EIO when the
// file took none).
std::size_t writeAll(int fd, std::string_view data) noexcept;

// Reads up to n bytes into buf from the descriptor's offset on; fewer only
// at the end of the file or on a failed read (errno then tells why).
// Returns how many came.
std::size_t readUpTo(int fd, char* buf, std::size_t n) noexcept;

// Reads the descriptor to its end in chunks of up to 64 KB and hands each to
// `emit(std::string_view)`. Returns 0 at the end, or the errno of a failed
// read (what came before it has been handed on).
template <class Emit>
int readChunks(int fd, Emit&& emit) {
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = retryInterrupted([&] { return ::read(fd, buf, sizeof buf); });
    if (n < 0) return errno;
    if (n == 0) return 0;
    emit(std::string_view(buf, static_cast<std::size_t>(n)));
  }
}

}  // namespace qd
