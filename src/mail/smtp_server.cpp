// Reading the server's URL through libcurl's own URL parser.
#include "mail/smtp_server.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace qd::mail {

namespace {

struct UrlFree {
  void operator()(CURLU* u) const noexcept { curl_url_cleanup(u); }
};
struct TextFree {
  void operator()(char* p) const noexcept { curl_free(p); }
};

std::optional<std::string> part(CURLU* u, CURLUPart what) {
  char* raw = nullptr;
  if (curl_url_get(u, what, &raw, 0) != CURLUE_OK || !raw) return std::nullopt;
  std::unique_ptr<char, TextFree> owned(raw);
  return std::string(raw);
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
  std::unique_ptr<CURLU, UrlFree> u(curl_url());
  if (!u) return std::string("out of memory");
  const std::string text(url);
  if (curl_url_set(u.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
    return "'" + text + "' is not a URL (smtp://HOST[:PORT] or smtps://HOST[:PORT])";
  const auto scheme = part(u.get(), CURLUPART_SCHEME);
  if (!scheme || (*scheme != "smtp" && *scheme != "smtps"))
    return "'" + text + "': the server is reached by smtp:// or smtps://";
  if (part(u.get(), CURLUPART_USER) || part(u.get(), CURLUPART_PASSWORD))
    return "the server's URL may not hold a user or password: give them in ~/.netrc or as "
           "QUILLDOC_SMTP_USER and QUILLDOC_SMTP_PASSWORD";
  SmtpServer s;
  s.url = text;
  s.host = part(u.get(), CURLUPART_HOST).value_or("");
  if (s.host.empty()) return "'" + text + "' names no host";
  s.implicitTls = *scheme == "smtps";
  s.loopback = isLoopbackHost(s.host);
  return s;
}

}  // namespace qd::mail
