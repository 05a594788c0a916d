// An exclusive advisory lock on a directory (flock), held while the object
// lives: copies of the program working in one directory take it around a
// check-then-create of a shared file (the form library, the query store and
// the temporary structure table they are built through), so that two copies
// starting at once do not both create the file, one replacing the other's.
// Where the file system offers no such lock the work goes on unlocked.
#pragma once

#include <string>

#include "platform/files/file_descriptor.h"

namespace qd {

class DirectoryLock {
 public:
  // Waits for the lock on `dir` ("." is the current directory).
  explicit DirectoryLock(const std::string& dir = ".") noexcept;
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  bool held() const noexcept { return held_; }

 private:
  FileDescriptor fd_;
  bool held_ = false;
};

}  // namespace qd
