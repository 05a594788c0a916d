// Sending messages through one SMTP server: what a sender is given (the
// server, TLS, credentials) and what each send says of how it went, with
// the server's own reply, so the run can tell a refusal for one address
// from a server that has gone away. The sender itself is libcurl's
// (smtp/curl_smtp_sender.h), kept in a part of its own (quilldoc-mail.so)
// that only a sending run loads.
#pragma once

#include <optional>
#include <string>

#include "mail/mail_message.h"
#include "mail/smtp_server.h"

namespace qd::mail {

struct SmtpSettings {
  SmtpServer server;
  bool starttlsOnLoopback = false;    // require STARTTLS on loopback too
  std::optional<std::string> caFile;  // certificates to trust beside the system's
  // Credentials for AUTH; without them ~/.netrc is read for the host.
  std::optional<std::string> user;
  std::optional<std::string> password;
  long connectTimeoutSeconds = 30;
  long stallSeconds = 120;  // a transfer that moves nothing for this long fails
};

enum class SendStatus {
  Sent,
  Deferred,     // a 4xx reply: try again later
  Refused,      // a 5xx reply to this message or its addresses
  Unreachable,  // no connection, or it broke: try again later
  Fatal,        // no message can go: TLS, authentication, a bad URL
};

struct SendResult {
  SendStatus status = SendStatus::Fatal;
  long replyCode = 0;  // the server's last reply code, 0 for none
  std::string reply;   // the server's last reply, its lines joined by blanks
  std::string error;   // what went wrong, in words (never a credential)
};

class SmtpSender {
 public:
  virtual ~SmtpSender() = default;
  // One message, on the run's connection (made again when it broke).
  virtual SendResult send(const MailMessage& m) = 0;
};

}  // namespace qd::mail
