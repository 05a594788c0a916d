// The mail tests' SMTP server: tests/support/smtp_test_server.py (python3-
// aiosmtpd) started on 127.0.0.1 at a port the kernel picks, the messages it
// received read back as Python's email package decoded them. A self-signed
// certificate for 127.0.0.1 and localhost is made with openssl for the
// STARTTLS tests. Header-only so that any test folder can use it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qd::test {

struct SmtpServerOptions {
  std::string tlsCert, tlsKey;        // STARTTLS required when given
  bool implicitTls = false;           // with them: TLS from the start (smtps://)
  std::string auth;                   // "user:password": AUTH required
  int defer = 0;                      // 451 to the first N messages' text
  std::vector<std::string> refuse;    // 550 to these recipients
  double delaySeconds = 0;            // before each message is accepted
  std::vector<std::string> hangUpOn;  // the connection closed, unanswered, once such a message's text is in
};

class SmtpTestServer {
 public:
  // `dir`: where it keeps what it received.
  SmtpTestServer(const std::string& dir, const SmtpServerOptions& o = {}) : out_(dir + "/received.jsonl") {
    std::vector<std::string> args = {"/usr/bin/python3", QD_SOURCE_DIR "/tests/support/smtp_test_server.py", "--out",
                                     out_};
    if (!o.tlsCert.empty()) args.insert(args.end(), {"--tls", o.tlsCert, o.tlsKey});
    if (o.implicitTls) args.push_back("--implicit-tls");
    if (!o.auth.empty()) args.insert(args.end(), {"--auth", o.auth});
    if (o.defer) args.insert(args.end(), {"--defer", std::to_string(o.defer)});
    for (const std::string& r : o.refuse) args.insert(args.end(), {"--refuse", r});
    if (o.delaySeconds > 0) args.insert(args.end(), {"--delay", std::to_string(o.delaySeconds)});
    for (const std::string& h : o.hangUpOn) args.insert(args.end(), {"--hang-up-on", h});
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      // Its own complaints (a client that gave up on TLS) go to a file beside what it received.
      const int log = ::open((dir + "/smtp-server.err").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (log >= 0) ::dup2(log, 2);
      ::dup2(pipeFds[1], 1);
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The first line is the port; a server that says nothing in 20 s failed.
    std::string line;
    pollfd p{pipeFds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0) {
      char buf[64];
      const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) {
      stop();
      throw std::runtime_error("the test SMTP server did not start (python3-aiosmtpd missing?)");
    }
  }
  ~SmtpTestServer() { stop(); }
  SmtpTestServer(const SmtpTestServer&) = delete;
  SmtpTestServer& operator=(const SmtpTestServer&) = delete;

  int port() const noexcept { return port_; }
  std::string url(const char* scheme = "smtp") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
  }

  // The messages received so far, in order.
  std::vector<nlohmann::json> messages() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(out_);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    }
    return out;
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  std::string out_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// Whether the server can run: python3-aiosmtpd installed.
inline bool aiosmtpdInstalled() { return std::system("/usr/bin/python3 -c 'import aiosmtpd' >/dev/null 2>&1") == 0; }
inline bool opensslInstalled() { return std::system("openssl version >/dev/null 2>&1") == 0; }

// A self-signed certificate for 127.0.0.1 and localhost in `dir`
// (cert.pem, key.pem); false when openssl failed.
inline bool makeSelfSignedCertificate(const std::string& dir) {
  const std::string cmd =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost "
      "-addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
      dir + "/key.pem' -out '" + dir + "/cert.pem' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

}  // namespace qd::test
