// Test helpers for printing end to end: a private CUPS scheduler started by
// scripts/cups-test-server under a fresh temp directory (reached only
// through its unix socket), a TCP listener on 127.0.0.1 that stands in
// for a printer and keeps the bytes of each connection (= each job), and the
// two together as one raw queue. Header-only so that any layer's tests can
// use it.
#pragma once

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/scoped_env.h"

namespace qd::test {

// Whether the CUPS scheduler is installed (its tests require it).
inline bool cupsdInstalled() {
  return ::access("/usr/sbin/cupsd", X_OK) == 0 || std::system("command -v cupsd >/dev/null") == 0;
}

class CupsTestServer {
 public:
  // Starts the scheduler and points CUPS_SERVER of this process (and of the
  // commands run()) at it. running() is false when cupsd is not installed
  // or would not start; why() then says which.
  CupsTestServer() {
    char tmpl[] = "/tmp/qd-cups-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    base_ = tmpl;
    socket_ = base_ + "/run/cups.sock";
    int rc = std::system((script() + " start " + base_ + " >/dev/null").c_str());
    int code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    if (code == 0) {
      running_ = true;
      if (const char* old = std::getenv("CUPS_SERVER")) oldServer_ = old;
      hadServer_ = std::getenv("CUPS_SERVER") != nullptr;
      setenv("CUPS_SERVER", socket_.c_str(), 1);
    } else {
      why_ = code == 3 ? "cupsd is not installed" : "the private cupsd did not start";
    }
  }
  ~CupsTestServer() {
    if (running_) stop();
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }
  CupsTestServer(const CupsTestServer&) = delete;
  CupsTestServer& operator=(const CupsTestServer&) = delete;

  bool running() const noexcept { return running_; }
  const std::string& why() const noexcept { return why_; }
  const std::string& base() const noexcept { return base_; }
  const std::string& socketPath() const noexcept { return socket_; }

  // Runs a shell command (lpadmin, cupsdisable, ...) against this server;
  // returns its exit code.
  int run(const std::string& command) const {
    int rc = std::system(("CUPS_SERVER=" + socket_ + " " + command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  // Stops and starts the scheduler again on the same directory (its queues
  // and jobs kept); CUPS_SERVER is left pointing at it.
  bool restart() {
    std::system((script() + " stop " + base_).c_str());
    int rc = std::system((script() + " start " + base_ + " >/dev/null").c_str());
    return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
  }

  void stop() {
    if (!running_) return;
    std::system((script() + " stop " + base_).c_str());
    running_ = false;
    if (hadServer_) setenv("CUPS_SERVER", oldServer_.c_str(), 1);
    else unsetenv("CUPS_SERVER");
  }

 private:
  static std::string script() { return std::string(QD_SOURCE_DIR) + "/scripts/cups-test-server"; }

  std::string base_, socket_, why_, oldServer_;
  bool running_ = false;
  bool hadServer_ = false;
};

class SocketSink {
 public:
  SocketSink() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_, 8) != 0 || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe(stop_) != 0)
      throw std::runtime_error("sink: cannot listen on 127.0.0.1");
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~SocketSink() {
    char c = 0;
    (void)!::write(stop_[1], &c, 1);
    thread_.join();
    ::close(listen_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }
  SocketSink(const SocketSink&) = delete;
  SocketSink& operator=(const SocketSink&) = delete;

  int port() const noexcept { return port_; }
  std::string uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }

  // The jobs received so far, once there are at least n or the time is up.
  std::vector<std::string> waitForJobs(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, timeout, [&] { return jobs_.size() >= n; });
    return jobs_;
  }

 private:
  // Waits for fd to be readable; false when asked to stop.
  bool waitReadable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {
    }
    return !(fds[1].revents & POLLIN);
  }

  void serve() {
    while (waitReadable(listen_)) {
      int conn = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn < 0) continue;
      std::string bytes;
      char buf[8192];
      bool stopping = false;
      for (;;) {
        if (!waitReadable(conn)) {
          stopping = true;
          break;
        }
        ssize_t n = ::read(conn, buf, sizeof buf);
        if (n <= 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
      }
      ::close(conn);
      if (stopping) return;
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(bytes));
      cv_.notify_all();
    }
  }

  int listen_ = -1;
  int stop_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> jobs_;
};

// A private scheduler with one raw queue, "letters", whose device is a
// SocketSink: the bytes that arrive at sink() are the bytes printed. While it
// lives, nothing of the user's own set-up is in the way: HOME points at the
// scheduler's directory (no lpoptions of the user's) and LPDEST and PRINTER
// are unset.
class CupsTestQueue {
 public:
  static constexpr const char* kName = "letters";

  CupsTestQueue() : home_("HOME", server_.base().c_str()), lpdest_("LPDEST", nullptr), printer_("PRINTER", nullptr) {
    if (!server_.running()) {
      why_ = server_.why();
      return;
    }
    cupsSetServer(nullptr);  // libcups reads CUPS_SERVER afresh
    if (server_.run(std::string("lpadmin -p ") + kName + " -E -v " + sink_.uri()) == 0) ready_ = true;
    else why_ = "lpadmin could not add the queue";
  }
  ~CupsTestQueue() {
    server_.stop();
    cupsSetServer(nullptr);
  }
  CupsTestQueue(const CupsTestQueue&) = delete;
  CupsTestQueue& operator=(const CupsTestQueue&) = delete;

  // False when the scheduler did not start or the queue was not added;
  // why() then says which.
  bool ready() const noexcept { return ready_; }
  const std::string& why() const noexcept { return why_; }
  CupsTestServer& server() noexcept { return server_; }
  SocketSink& sink() noexcept { return sink_; }

 private:
  SocketSink sink_;
  CupsTestServer server_;
  ScopedEnv home_, lpdest_, printer_;
  bool ready_ = false;
  std::string why_;
};

}  // namespace qd::test
