// Writes of all the bytes and reads of as many as there are over a raw
// descriptor (see file_descriptor.h).
#include "platform/files/file_descriptor.h"

namespace qd {

std::size_t writeAll(int fd, std::string_view data) noexcept {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = retryInterrupted([&] { return ::write(fd, data.data() + done, data.size() - done); });
    if (n < 0) return done;
    if (n == 0) {
      errno = EIO;
      return done;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::size_t readUpTo(int fd, char* buf, std::size_t n) noexcept {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = retryInterrupted([&] { return ::read(fd, buf + done, n - done); });
    if (r <= 0) break;
    done += static_cast<std::size_t>(r);
  }
  return done;
}

}  // namespace qd
