// A file written whole through a temporary beside it (see atomic_file.h).
#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include "platform/core/errors.h"
#include "platform/files/leftovers.h"

namespace qd {
namespace {

// The temporaries being written, for a signal handler that must remove them
// before the process ends. A handler can reach nothing but process-wide
// storage, so this is the one registry of the process: fixed slots, filled
// and emptied with atomics, read without locks or allocation.
constexpr int kSlots = 16;
struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 holds a path
  char path[PATH_MAX];
};
Slot slots[kSlots];
std::atomic<int> committedFiles{0};

int registerTemporary(const std::string& path) noexcept {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (slots[i].state.compare_exchange_strong(expected, 1)) {
      std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
      slots[i].state.store(2);
      return i;
    }
  }
  return -1;
}

void forgetTemporary(int slot) noexcept {
  if (slot >= 0) slots[slot].state.store(0);
}

// All signals held back for the life of the object.
class SignalsHeld {
 public:
  SignalsHeld() noexcept {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_{};
};

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The end of the chain of symbolic links starting at `path` (the path
// itself when it is none); a link to nothing gives the name it points to,
// which is then created. Throws OpenError for a loop.
std::string linkTarget(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), buf, sizeof buf - 1);
    if (n < 0) return at;
    const std::string link(buf, static_cast<std::size_t>(n));
    if (!link.empty() && link.front() == '/') {
      at = link;
    } else {
      const std::size_t slash = at.rfind('/');
      at = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + link;
    }
  }
  throw OpenError("Create error", path, ELOOP);
}

// ".<name>.~<pid>.<8 hex digits>" beside the target; a long name is cut so
// that the temporary's name stays within the folder's limit.
std::string temporaryName(const std::string& target, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.size() > 200) name.resize(200);
  const auto now = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  const unsigned unique = static_cast<unsigned>(now ^ (now >> 32)) * 2654435761u + counter.fetch_add(1) + attempt;
  char tail[9];
  std::snprintf(tail, sizeof tail, "%08x", unique);
  return dir + "." + name + ".~" + std::to_string(::getpid()) + "." + tail;
}

bool allOf(std::string_view s, bool (*pred)(char)) noexcept {
  if (s.empty()) return false;
  for (const char c : s)
    if (!pred(c)) return false;
  return true;
}

}  // namespace

bool isAtomicTemporaryName(std::string_view name, long* pid) noexcept {
  if (name.size() < 2 || name.front() != '.') return false;
  const std::size_t mark = name.rfind(".~");
  if (mark == std::string_view::npos || mark < 2) return false;
  const std::string_view tail = name.substr(mark + 2);
  const std::size_t dot = tail.find('.');
  if (dot == std::string_view::npos || dot > 10) return false;
  const std::string_view digits = tail.substr(0, dot), unique = tail.substr(dot + 1);
  if (!allOf(digits, [](char c) { return c >= '0' && c <= '9'; })) return false;
  if (unique.size() != 8 || !allOf(unique, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
    return false;
  if (pid) {
    long n = 0;
    for (const char c : digits) n = n * 10 + (c - '0');
    *pid = n;
  }
  return true;
}

bool folderRefusesFiles(int err) noexcept { return err == EACCES || err == EPERM || err == EROFS; }

AtomicFile::AtomicFile(const std::string& path) : target_(linkTarget(path)) {
  removeLeftTemporaries(folderOf(target_));
  struct stat old {};
  const bool replacing = ::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  for (unsigned attempt = 0;; ++attempt) {
    std::string name = temporaryName(target_, attempt);
    int err = 0;
    {
      // Made and made known to the signal handler at one moment, so that no
      // temporary is ever left that nobody would remove.
      const SignalsHeld held;
      // A new file gets the mode the umask gives it (0666 masked).
      file_.reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      err = errno;
      if (file_.isOpen()) slot_ = registerTemporary(name);
    }
    if (file_.isOpen()) {
      temp_ = std::move(name);
      break;
    }
    if (err != EEXIST || attempt > 100) throw OpenError("Create error", target_, err);
  }
  if (replacing) {
    // The owner and group of the file replaced, where the process may give
    // them (a user may give a group he belongs to), before its mode: a
    // change of owner clears the set-ID bits, which are never kept anyway.
    if (::fchown(file_.get(), old.st_uid, old.st_gid) != 0 &&
        ::fchown(file_.get(), static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Neither: the file is the writer's, as any new file would be.
    }
    (void)::fchmod(file_.get(), old.st_mode & 0777);
  }
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() noexcept {
  file_.reset();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  forgetTemporary(slot_);
  slot_ = -1;
}

void AtomicFile::failed(int err) {
  discard();
  throw OpenError("Write error", target_, err);
}

void AtomicFile::write(std::string_view bytes) {
  if (temp_.empty()) throw OpenError("Write error", target_, EBADF);
  const std::size_t done = writeAll(file_.get(), bytes);
  size_ += done;
  if (done != bytes.size()) throw OpenError("Write error", target_, errno);
}

void AtomicFile::commit() {
  if (temp_.empty()) throw OpenError("Write error", target_, EBADF);
  if (::fsync(file_.get()) != 0) failed(errno);
  if (const int err = file_.close(); err != 0) failed(err);
  {
    const SignalsHeld held;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) failed(errno);
    temp_.clear();
    forgetTemporary(slot_);
    slot_ = -1;
    committedFiles.fetch_add(1);
  }
  // The rename itself lasts once the folder is on disk too.
  const FileDescriptor dir(::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.isOpen()) (void)::fsync(dir.get());
}

void writeFileAtomically(const std::string& path, std::string_view bytes) {
  AtomicFile file(path);
  file.write(bytes);
  file.commit();
}

void removeTemporariesInProgress() noexcept {
  for (Slot& s : slots)
    if (s.state.load() == 2) ::unlink(s.path);
}

bool filesCommittedNoneInProgress() noexcept {
  if (committedFiles.load() == 0) return false;
  for (const Slot& s : slots)
    if (s.state.load() != 0) return false;
  return true;
}

}  // namespace qd
