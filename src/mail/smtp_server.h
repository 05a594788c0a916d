// The SMTP server a run sends through, as a URL: smtp:// (STARTTLS required
// unless the host is this machine's loopback) or smtps:// (TLS from the
// start). The URL never carries credentials: those come from the
// environment or ~/.netrc, so they are not in a shell's history or in `ps`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qd::mail {

struct SmtpServer {
  std::string url;
  std::string host;          // as in the URL, without brackets
  bool implicitTls = false;  // smtps://
  bool loopback = false;     // localhost, 127.0.0.0/8, ::1
};

// The server a URL names, or why it cannot be used (in words).
std::variant<SmtpServer, std::string> smtpServerFor(std::string_view url);

// Whether a host name or address is this machine's loopback.
bool isLoopbackHost(std::string_view host);

}  // namespace qd::mail
