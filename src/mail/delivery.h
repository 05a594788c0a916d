// One message through the server, as the log and the rate allow: the
// "sending" line on disk first, the rate's turn, the send, a few more tries
// with growing pauses while the server defers it or the connection fails,
// and the outcome logged. A connection that broke after the server had taken
// the text's start leaves the message in doubt: it is neither retried nor
// logged as failed, so no one gets it twice.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "mail/mail_log.h"
#include "mail/rate_pacer.h"
#include "mail/smtp_sender.h"

namespace qd::mail {

struct DeliveryReport {
  SendResult last;  // the last try's result
  int tries = 0;
  bool inDoubt = false;  // the server may have it; the log says "sending" only
  bool stopped = false;  // `stop` said so before it could go (the log says it failed)
};

class Delivery {
 public:
  // `stop` is asked during the waits (Ctrl-C). `pauses`: the waits before
  // the second, third, ... try.
  Delivery(SmtpSender& sender, MailLog& log, RatePacer& pacer, std::function<bool()> stop,
           std::vector<std::chrono::milliseconds> pauses = {std::chrono::seconds(1), std::chrono::seconds(2),
                                                            std::chrono::seconds(4)});

  DeliveryReport deliver(std::uint32_t record, const MailMessage& m);

 private:
  bool pause(std::chrono::milliseconds length);

  SmtpSender& sender_;
  MailLog& log_;
  RatePacer& pacer_;
  std::function<bool()> stop_;
  std::vector<std::chrono::milliseconds> pauses_;
};

// The addresses of a message as the log gives them: "a@b, c@d".
std::string loggedRecipients(const MailMessage& m);

}  // namespace qd::mail
