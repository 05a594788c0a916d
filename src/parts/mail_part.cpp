// libcurl's SMTP sender as a part of its own (quilldoc-mail.so), loaded only
// by a run of quilldoc mail that sends.
#include "parts/mail_part.h"

#include "smtp/curl_smtp_sender.h"

extern "C" [[gnu::visibility("default")]] qd::mail::SmtpSender* quilldoc_open_smtp(
    const qd::mail::SmtpSettings* settings) {
  return new qd::smtp::CurlSmtpSender(*settings);
}
