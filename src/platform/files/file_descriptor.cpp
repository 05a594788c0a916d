// Writes of all the bytes over a raw descriptor (see file_descriptor.h).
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

}  // namespace qd
