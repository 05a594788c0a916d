// Reading the server's URL: scheme://host[:port][/domain], the host a name,
// an IPv4 address or an [IPv6] one. (libcurl reads it again when it
// connects; this reading decides what the run allows.)
#include "mail/smtp_server.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace qd::mail {

namespace {

// Takes a server's URL apart and gives back either its parts or a message in words. The checks run
// in order, scheme, credentials, host, port, then blanks and control bytes anywhere in the text,
// and the first to fail picks the message. Whether the host is loopback is judged last, from the
// name without its brackets.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

bool isLoopbackHost(std::string_view host) {
  std::string h(host);
  std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!h.empty() && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  if (h == "localhost" || h == "localhost." || h.ends_with(".localhost")) return true;
  in_addr v4{};
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

std::variant<SmtpServer, std::string> smtpServerFor(std::string_view url) {
  const std::string text(url);
  const std::string bad = "'" + text + "' is not a URL (smtp://HOST[:PORT] or smtps://HOST[:PORT])";
  const std::size_t colon = url.find("://");
  if (colon == std::string_view::npos) return bad;
  const std::string scheme = lower(url.substr(0, colon));
  if (scheme != "smtp" && scheme != "smtps") return "'" + text + "': the server is reached by smtp:// or smtps://";
  std::string_view rest = url.substr(colon + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // Unlike the other messages, this one does not repeat the URL, which may hold a password here.
  if (authority.find('@') != std::string_view::npos)
    return "the server's URL may not hold a user or password: give them in ~/.netrc or as "
           "QUILLDOC_SMTP_USER and QUILLDOC_SMTP_PASSWORD";
  std::string_view host = authority, port;
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return bad;
    port = host.substr(close + 1);
    host = host.substr(1, close - 1);
    in6_addr v6{};
    if (inet_pton(AF_INET6, std::string(host).c_str(), &v6) != 1) return bad;
  } else {
    const std::size_t p = host.find(':');
    if (p != std::string_view::npos) {
      // The port keeps its colon, so "host:" is told from "host": the first leaves ":" with no
      // digits and is refused, the second means no port was given.
      port = host.substr(p);
      host = host.substr(0, p);
    }
    // An empty host passes this test and gets its own message below.
    const bool nameChars = std::all_of(host.begin(), host.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
    });
    if (!nameChars) return bad;
  }
  if (host.empty()) return "'" + text + "' names no host";
  if (!port.empty()) {
    const std::string_view digits = port.substr(1);
    long n = 0;
    for (const char c : digits) n = std::isdigit(static_cast<unsigned char>(c)) && n < 100000 ? n * 10 + (c - '0') : -1;
    if (!port.starts_with(':') || digits.empty() || n < 1 || n > 65535) return bad;
  }
  // Covers the path as well, which nothing above has looked at.
  for (const char c : url) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return bad;
  }
  SmtpServer s;
  s.url = text;
  s.host = std::string(host);
  s.implicitTls = scheme == "smtps";
  s.loopback = isLoopbackHost(s.host);
  return s;
}

}  // namespace qd::mail
