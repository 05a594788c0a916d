// The directory lock: flock() on the directory opened for reading, retried
// when a signal interrupts the wait.
#include "platform/files/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>

namespace qd {

DirectoryLock::DirectoryLock(const std::string& dir) noexcept
    : fd_(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (!fd_.isOpen()) return;
  held_ = retryInterrupted([&] { return ::flock(fd_.get(), LOCK_EX); }) == 0;
}

DirectoryLock::~DirectoryLock() {
  if (held_) ::flock(fd_.get(), LOCK_UN);
}

}  // namespace qd
