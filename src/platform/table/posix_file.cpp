// PosixFile: pread/pwrite, fsync and fcntl locks for the table layer.
#include "platform/table/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/errors.h"
#include "platform/files/file_descriptor.h"

namespace qd::dbf {

// O_CLOEXEC keeps the descriptor out of programs this process later starts with exec. A writable
// open takes O_RDWR because the same object also reads, as MemoFile does for the file size before
// it appends.
PosixFile::PosixFile(const std::string& path, bool writable)
    : path_(path), fd_(::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC)) {
  if (!fd_.isOpen()) throw OpenError("Open error", path, errno);
}

PosixFile PosixFile::create(const std::string& path) {
  // O_TRUNC empties an existing file at once, so a caller that must keep old contents has to test
  // for the file first.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw OpenError("Create error", path, errno);
  return PosixFile(path, fd);
}

void PosixFile::close() { fd_.reset(); }

std::uint64_t PosixFile::size() const {
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0) throw OpenError("Read error", path_, errno);
  return static_cast<std::uint64_t>(st.st_size);
}

// pread may return less than asked for, so the loop goes on from off + done until n bytes are in.
// Asking for 512 bytes of a 100-byte file gives 100, then 0, and returns 100; MemoFile detects
// truncated headers and memos by that short count.
std::size_t PosixFile::readAt(void* buf, std::size_t n, std::uint64_t off) const {
  auto* p = static_cast<char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r =
        retryInterrupted([&] { return ::pread(fd_.get(), p + done, n - done, static_cast<off_t>(off + done)); });
    if (r < 0) throw OpenError("Read error", path_, errno);
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return done;
}

void PosixFile::writeAt(const void* buf, std::size_t n, std::uint64_t off) {
  const auto* p = static_cast<const char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r =
        retryInterrupted([&] { return ::pwrite(fd_.get(), p + done, n - done, static_cast<off_t>(off + done)); });
    if (r < 0) throw OpenError("Write error", path_, errno);
    done += static_cast<std::size_t>(r);
  }
}

void PosixFile::sync() {
  if (::fsync(fd_.get()) != 0) throw OpenError("Write error", path_, errno);
}

// The lock keeps the bare descriptor number, not ownership, so the PosixFile must stay open until
// the Lock is destroyed.
PosixFile::Lock::Lock(PosixFile& f) : fd_(f.fd_.get()), cmd_(0) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // the whole file, however far it grows
#ifdef F_OFD_SETLKW
  if (retryInterrupted([&] { return ::fcntl(fd_, F_OFD_SETLKW, &fl); }) == 0) {
    cmd_ = F_OFD_SETLK;
    return;
  }
  // EINVAL means that the running kernel does not know the command, and only then is the
  // process-wide lock below tried.
  if (errno != EINVAL) throw OpenError("Lock error", f.path_, errno);
  fl.l_pid = 0;
#endif
  if (retryInterrupted([&] { return ::fcntl(fd_, F_SETLKW, &fl); }) != 0) throw OpenError("Lock error", f.path_, errno);
  cmd_ = F_SETLK;
}

// Start and length stay zero from the initializer, which covers the whole file again. The unlock
// must use the command family that took the lock, hence cmd_.
PosixFile::Lock::~Lock() {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  ::fcntl(fd_, cmd_, &fl);
}

}  // namespace qd::dbf
