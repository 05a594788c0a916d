// The libcurl side of sending: one easy handle for the run, a MIME message
// per send.
#include "smtp/curl_smtp_sender.h"

#include <curl/curl.h>

#include <mutex>
#include <string_view>
#include <vector>

#include <stdexcept>
#include "mail/header_text.h"

namespace qd::smtp {

using namespace qd::mail;

namespace {

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl did not start");
  });
}

struct SlistFree {
  void operator()(curl_slist* l) const noexcept { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistFree>;

struct MimeFree {
  void operator()(curl_mime* m) const noexcept { curl_mime_free(m); }
};

void append(Slist& list, const std::string& item) {
  curl_slist* grown = curl_slist_append(list.get(), item.c_str());
  if (!grown) throw std::bad_alloc();
  (void)list.release();
  list.reset(grown);
}

// UTF-8''percent-encoded, as a MIME parameter value outside ASCII is written.
std::string rfc2231Value(const std::string& utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "UTF-8''";
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool isFatal(CURLcode rc) {
  switch (rc) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_LOGIN_DENIED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_AUTH_ERROR:
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FAILED_INIT:
    case CURLE_NOT_BUILT_IN: return true;
    default: return false;
  }
}

}  // namespace

struct CurlSmtpSender::Impl {
  SmtpSettings settings;
  CURL* curl = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};
  // The server's replies of the transfer under way: the lines of the reply
  // being read, and the last whole reply.
  std::string replyLines;
  std::string lastReply;
  bool replyDone = true;

  static size_t onReplyLine(char* data, size_t size, size_t count, void* self) {
    auto& me = *static_cast<Impl*>(self);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (me.replyDone) me.replyLines.clear();
    if (!me.replyLines.empty()) me.replyLines += ' ';
    me.replyLines += line;
    // "250-..." goes on, "250 ..." ends a reply.
    me.replyDone = !(line.size() >= 4 && line[3] == '-');
    // A refusal is the reply kept: the QUIT that follows it has one too.
    const auto refusal = [](const std::string& reply) { return reply.starts_with('4') || reply.starts_with('5'); };
    if (me.replyDone && (!refusal(me.lastReply) || refusal(me.replyLines))) me.lastReply = me.replyLines;
    return size * count;
  }
};

CurlSmtpSender::CurlSmtpSender(SmtpSettings settings) : impl_(std::make_unique<Impl>()) {
  initialiseCurlOnce();
  impl_->settings = std::move(settings);
  impl_->curl = curl_easy_init();
  if (!impl_->curl) throw std::runtime_error("libcurl: no handle");
}

CurlSmtpSender::~CurlSmtpSender() {
  if (impl_->curl) curl_easy_cleanup(impl_->curl);  // says QUIT on the open connection
}

SendResult CurlSmtpSender::send(const MailMessage& m) {
  Impl& s = *impl_;
  CURL* const h = s.curl;
  const SmtpSettings& cfg = s.settings;
  curl_easy_reset(h);  // keeps the open connection
  s.errorText[0] = 0;
  s.replyLines.clear();
  s.lastReply.clear();
  s.replyDone = true;

  curl_easy_setopt(h, CURLOPT_URL, cfg.server.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, s.errorText);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, cfg.connectTimeoutSeconds);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, cfg.stallSeconds);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Impl::onReplyLine);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &s);
  if (!cfg.server.implicitTls)
    curl_easy_setopt(h, CURLOPT_USE_SSL,
                     cfg.server.loopback && !cfg.starttlsOnLoopback ? CURLUSESSL_NONE : CURLUSESSL_ALL);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (cfg.caFile) curl_easy_setopt(h, CURLOPT_CAINFO, cfg.caFile->c_str());
  if (cfg.user) {
    curl_easy_setopt(h, CURLOPT_USERNAME, cfg.user->c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, cfg.password ? cfg.password->c_str() : "");
  } else {
    curl_easy_setopt(h, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
  }

  const std::string from = "<" + m.from.address + ">";
  curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
  Slist recipients, headers;
  for (const std::string& a : m.recipients()) append(recipients, "<" + a + ">");
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
  for (const std::string& f : m.headerFields()) append(headers, f);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_mime, MimeFree> mime(curl_mime_init(h));
  if (!mime) throw std::bad_alloc();
  curl_mimepart* text = curl_mime_addpart(mime.get());
  curl_mime_data(text, m.body.data(), m.body.size());
  curl_mime_type(text, "text/plain; charset=utf-8");
  curl_mime_encoder(text, m.bodyNeedsEncoding() ? "quoted-printable" : "7bit");
  std::vector<Slist> partHeaders;  // live until the transfer is done
  for (const Attachment& a : m.attachments) {
    curl_mimepart* file = curl_mime_addpart(mime.get());
    curl_mime_data(file, a.bytes.data(), a.bytes.size());
    curl_mime_type(file, a.type.c_str());
    curl_mime_encoder(file, "base64");
    if (isPlainHeaderText(a.name) && a.name.find_first_of("\"\\") == std::string::npos) {
      curl_mime_filename(file, a.name.c_str());
    } else {
      // A name outside ASCII the RFC 2231 way, which libcurl does not write.
      Slist& disposition = partHeaders.emplace_back();
      append(disposition, "Content-Disposition: attachment; filename*=" + rfc2231Value(a.name));
      curl_mime_headers(file, disposition.get(), 0);
    }
  }
  curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());

  const CURLcode rc = curl_easy_perform(h);
  SendResult r;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.replyCode);
  r.reply = s.lastReply;
  curl_easy_setopt(h, CURLOPT_MIMEPOST, nullptr);  // the MIME structure goes now
  if (rc == CURLE_OK) {
    r.status = SendStatus::Sent;
    return r;
  }
  r.error = s.errorText[0] ? std::string(s.errorText) : std::string(curl_easy_strerror(rc));
  // A refused MAIL FROM (530 authentication required, 553 sender not
  // allowed) would refuse every message of the run alike.
  const bool senderRefused = r.error.starts_with("MAIL failed") && r.replyCode >= 500;
  if (isFatal(rc) || senderRefused) r.status = SendStatus::Fatal;
  else if (r.replyCode >= 500 && r.replyCode < 600) r.status = SendStatus::Refused;
  else if (r.replyCode >= 400 && r.replyCode < 500) r.status = SendStatus::Deferred;
  else r.status = SendStatus::Unreachable;
  return r;
}

}  // namespace qd::smtp
