// Removal of the temporary files a killed program left (see leftovers.h).
#include "platform/files/leftovers.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>

#include "platform/files/atomic_file.h"

namespace qd {
namespace {

struct DirCloser {
  void operator()(DIR* d) const noexcept { ::closedir(d); }
};

bool allDigits(std::string_view s) noexcept {
  // With a 64-bit long, 18 digits always fit, so std::stol() in leftTemporary() cannot throw on a
  // run accepted here.
  if (s.empty() || s.size() > 18) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool writerGone(long pid) noexcept {
  // kill() gives zero and negative ids a meaning for process groups, so they are refused. Our own
  // files count as still being written.
  if (pid <= 0 || pid == static_cast<long>(::getpid())) return false;
  // Signal 0 only tests for existence. EPERM means the process runs under another user, so ESRCH
  // alone counts as gone.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// True for a temporary of a process that no longer runs, and for
// "<name>.~new" when `locked`.
bool leftTemporary(std::string_view name, bool locked) {
  if (long pid = 0; isAtomicTemporaryName(name, &pid)) return writerGone(pid);
  const std::size_t mark = name.rfind(".~");
  if (mark == std::string_view::npos || mark == 0) return false;
  const std::string_view tail = name.substr(mark + 2);
  // This form carries no process id, so only the directory's lock can show that nobody is writing
  // it.
  if (tail == "new") return locked;
  const std::size_t sep = tail.find('_');
  if (sep == std::string_view::npos || !allDigits(tail.substr(0, sep)) || !allDigits(tail.substr(sep + 1)))
    return false;
  // For "SALES.DBF.~4711_123456" the mark is at 9, the tail is "4711_123456", and process 4711 is
  // tested.
  return writerGone(std::stol(std::string(tail.substr(0, sep))));
}

int removeIn(const std::string& dir, bool locked) {
  const std::string folder = dir.empty() ? std::string(".") : dir;
  std::unique_ptr<DIR, DirCloser> d(::opendir(folder.c_str()));
  if (!d) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(d.get())) {
    const std::string_view name(e->d_name);
    if (!leftTemporary(name, locked)) continue;
    const std::string path = folder + "/" + std::string(name);
    // A file that cannot be unlinked is left uncounted and the scan goes on.
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace

int removeLeftTemporaries(const std::string& dir) { return removeIn(dir, false); }

int removeLeftTemporariesUnderLock(const std::string& dir) { return removeIn(dir, true); }

}  // namespace qd
