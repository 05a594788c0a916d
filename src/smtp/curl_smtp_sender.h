// The SMTP sender of libcurl: the MIME message built by libcurl's MIME API
// (the text quoted-printable where it needs it, attachments in base64), TLS
// as the server's URL requires it with the certificate and host name always
// checked, AUTH when credentials are given, and one connection kept for the
// whole run.
#pragma once

#include <memory>

#include "mail/smtp_sender.h"

namespace qd::smtp {

class CurlSmtpSender final : public mail::SmtpSender {
 public:
  explicit CurlSmtpSender(mail::SmtpSettings settings);
  ~CurlSmtpSender() override;
  CurlSmtpSender(const CurlSmtpSender&) = delete;
  CurlSmtpSender& operator=(const CurlSmtpSender&) = delete;

  mail::SendResult send(const mail::MailMessage& m) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qd::smtp
