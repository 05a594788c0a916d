// Runs a program with its standard output (and, when asked, its standard
// error) on a pseudo-terminal of its own, as a user at a terminal runs it,
// and returns what the terminal got. The terminal is raw, so the bytes are
// the program's own (no LF made CR LF).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace qd::test {

struct PtyResult {
  int code = -1;         // exit status, -1 when killed
  std::string terminal;  // what reached the terminal
  std::string err;       // standard error, when it was not the terminal
};

inline PtyResult runOnTerminal(const std::string& path, const std::vector<std::string>& args, bool errToo) {
  PtyResult r;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return r;
  const std::string slaveName = ::ptsname(master);
  int err[2];
  if (::pipe(err) != 0) return r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int slave = ::open(slaveName.c_str(), O_RDWR);
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(slave, 1);
    ::dup2(errToo ? slave : err[1], 2);
    ::close(master);
    ::close(err[0]);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(err[1]);
  char buf[65536];
  int fds[2] = {master, err[0]};
  std::string* into[2] = {&r.terminal, &r.err};
  while (fds[0] >= 0 || fds[1] >= 0) {
    pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    if (::poll(p, 2, 60000) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i], buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<std::size_t>(n));
      } else {  // the end (EIO on a terminal whose last user went)
        ::close(fds[i]);
        fds[i] = -1;
      }
    }
  }
  for (const int fd : fds)
    if (fd >= 0) ::close(fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace qd::test
