// A file descriptor of a table or memo file: positioned reads and writes
// (no shared file offset, no seeks), size, flush to disk and an advisory
// write lock. Failures become the platform's OpenError carrying errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/file_descriptor.h"

namespace qd::dbf {

class PosixFile {
 public:
  // Opens read-only (O_RDONLY) or read-write; throws OpenError("Open error").
  PosixFile(const std::string& path, bool writable);
  // Creates or truncates for writing; throws OpenError("Create error").
  static PosixFile create(const std::string& path);
  // Movable, not copyable; the descriptor is closed with the object.

  const std::string& path() const noexcept { return path_; }
  std::uint64_t size() const;
  // Reads up to n bytes at off; fewer only at the end of the file.
  std::size_t readAt(void* buf, std::size_t n, std::uint64_t off) const;
  // Writes all n bytes at off; throws OpenError("Write error").
  void writeAt(const void* buf, std::size_t n, std::uint64_t off);
  void sync();
  void close();

  // Holds an exclusive advisory lock on the whole file while it lives,
  // waiting for another process to release its own. Uses open-file-
  // description locks where the kernel has them, so two tables open on one
  // file in one process exclude each other too and closing one descriptor
  // never drops the lock of another.
  class Lock {
   public:
    explicit Lock(PosixFile& f);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    int fd_;
    int cmd_;  // the lock command that succeeded, for the unlock
  };

 private:
  PosixFile(std::string path, int fd) noexcept : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  FileDescriptor fd_;
};

}  // namespace qd::dbf
