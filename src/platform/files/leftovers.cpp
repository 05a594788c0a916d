// Removal of the temporary files a killed program left (see leftovers.h).
#include "platform/files/leftovers.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>

namespace qd {
namespace {

// Scans one directory and unlinks the temporary files whose writer is gone. leftTemporary() judges
// an entry by its name, plus a probe of the process id the name carries, and allDigits() vets the
// number parts before one is converted. DirCloser lets the unique_ptr close the directory on
// return.
struct DirCloser {
  void operator()(DIR* d) const noexcept { ::closedir(d); }
};

bool allDigits(std::string_view s) noexcept {
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// True for "<name>.~new", and for "<name>.~<pid>_<stamp>" when no process
// <pid> runs any more.
bool leftTemporary(std::string_view name) {
  const std::size_t mark = name.rfind(".~");
  if (mark == std::string_view::npos || mark == 0) return false;
  const std::string_view tail = name.substr(mark + 2);
  if (tail == "new") return true;
  const std::size_t sep = tail.find('_');
  if (sep == std::string_view::npos || !allDigits(tail.substr(0, sep)) || !allDigits(tail.substr(sep + 1)))
    return false;
  const long pid = std::stol(std::string(tail.substr(0, sep)));
  // kill() takes process id 0 as the caller's own group, and a file of this process may still be
  // in use.
  if (pid <= 0 || pid == static_cast<long>(::getpid())) return false;
  // Signal 0 delivers nothing; EPERM would mean the process exists, so only ESRCH lets the file
  // go.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

int removeLeftTemporaries(const std::string& dir) {
  std::unique_ptr<DIR, DirCloser> d(::opendir(dir.empty() ? "." : dir.c_str()));
  if (!d) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(d.get())) {
    const std::string_view name(e->d_name);
    if (!leftTemporary(name)) continue;
    const std::string path = (dir.empty() ? std::string(".") : dir) + "/" + std::string(name);
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace qd
