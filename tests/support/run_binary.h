// Runs a program to its end with the given arguments in the current
// directory: standard input from a text, standard output and standard error
// captured, a few environment variables added or removed. For the tests that
// drive the real binary from a script's point of view.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace qd::test {

struct ProcessResult {
  int code = -1;   // the exit status, or -1 when it did not exit normally
  int signal = 0;  // the signal that ended it, 0 when it exited
  std::string out, err;
};

struct ProcessOptions {
  std::string input;                  // standard input
  std::vector<std::string> setEnv;    // "NAME=value"
  std::vector<std::string> unsetEnv;  // names
  // When set: SIGINT is sent this many milliseconds after the start.
  int interruptAfterMs = -1;
};

inline ProcessResult runBinary(const std::string& path, const std::vector<std::string>& args,
                               const ProcessOptions& o = {}) {
  ::signal(SIGPIPE, SIG_IGN);  // a program that ends before reading all its input
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    for (const std::string& name : o.unsetEnv) ::unsetenv(name.c_str());
    for (const std::string& kv : o.setEnv) ::putenv(const_cast<char*>(kv.c_str()));
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ProcessResult r;
  std::size_t written = 0;
  if (o.input.empty()) {
    ::close(in[1]);
    in[1] = -1;
  } else {
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  }
  int* readEnds[2] = {&out[0], &err[0]};
  std::string* into[2] = {&r.out, &r.err};
  char buf[65536];
  const auto started = std::chrono::steady_clock::now();
  bool interrupted = o.interruptAfterMs < 0;
  while (out[0] >= 0 || err[0] >= 0) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    int timeout = 120000;
    if (!interrupted) {
      const auto elapsed =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
      timeout = std::max(0, o.interruptAfterMs - static_cast<int>(elapsed.count()));
      if (timeout == 0) {
        ::kill(pid, SIGINT);
        interrupted = true;
        continue;
      }
    }
    const int ready = ::poll(fds, 3, timeout);
    if (ready < 0 || (ready == 0 && interrupted)) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        ::close(*readEnds[i]);
        *readEnds[i] = -1;
      }
    }
    if (in[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = ::write(in[1], o.input.data() + written, o.input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == o.input.size()) {
        ::close(in[1]);
        in[1] = -1;
      }
    }
  }
  for (int fd : {in[1], out[0], err[0]}) {
    if (fd >= 0) ::close(fd);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return r;
}

}  // namespace qd::test
