// Sending one message with its log lines, its turn and its retries.
#include "mail/delivery.h"

#include <ctime>
#include <thread>

#include "mail/message_stamp.h"

namespace qd::mail {

namespace {

// Sends one message, logging its state around the tries. deliver waits for the pacer's turn, puts
// a "sending" line on disk, then sends until the message is sent, refused, in doubt, stopped or
// out of pauses. Both waits ask stop_, so a run can end between tries.
constexpr long kGoAheadForText = 354;  // the reply to DATA: the text follows

bool worthRetrying(const SendResult& r) {
  return r.status == SendStatus::Deferred || r.status == SendStatus::Unreachable;
}

std::string failureText(const SendResult& r) {
  // A code below 400 is no refusal, so the error text explains the failure better than the reply.
  if (!r.reply.empty() && r.replyCode >= 400) return r.reply;
  return r.error;
}

}  // namespace

std::string loggedRecipients(const MailMessage& m) {
  std::string out;
  for (const std::string& a : m.recipients()) out += (out.empty() ? "" : ", ") + a;
  return out;
}

Delivery::Delivery(SmtpSender& sender, MailLog& log, RatePacer& pacer, std::function<bool()> stop,
                   std::vector<std::chrono::milliseconds> pauses)
    : sender_(sender), log_(log), pacer_(pacer), stop_(std::move(stop)), pauses_(std::move(pauses)) {}

bool Delivery::pause(std::chrono::milliseconds length) {
  const auto until = std::chrono::steady_clock::now() + length;
  for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
    if (stop_ && stop_()) return false;
    // Sleeps at most 200 ms at a time so that stop_ is asked often: 500 ms goes as 200, 200 and
    // 100.
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(200)));
  }
  return true;
}

DeliveryReport Delivery::deliver(std::uint32_t record, const MailMessage& m) {
  LogEntry entry{record, loggedRecipients(m), m.messageId, utcTimestamp(std::time(nullptr)), "sending", ""};
  DeliveryReport report;
  auto logFailure = [&](std::string why) {
    entry.time = utcTimestamp(std::time(nullptr));
    entry.status = "failed";
    entry.reply = std::move(why);
    log_.append(entry);
  };
  if (!pacer_.awaitTurn(stop_)) {
    report.stopped = true;
    return report;  // nothing logged: the message was never begun
  }
  log_.append(entry);
  log_.sync();  // with the last message's outcome: both on disk before this one goes
  for (;;) {
    report.last = sender_.send(m);
    ++report.tries;
    const SendResult& r = report.last;
    if (r.status == SendStatus::Sent) {
      entry.time = utcTimestamp(std::time(nullptr));
      entry.status = "sent";
      log_.append(entry);
      return report;
    }
    // The connection broke after the text was invited, so the server may have the message and
    // another try could deliver it twice. The log keeps its "sending" line. This must come before
    // worthRetrying, which accepts Unreachable.
    if (r.status == SendStatus::Unreachable && r.replyCode == kGoAheadForText) {
      report.inDoubt = true;
      return report;
    }
    const std::size_t done = static_cast<std::size_t>(report.tries);
    // Two pauses allow three tries: after the third, 3 > 2 ends it. The test also keeps the index
    // pauses_[done - 1] in range.
    if (!worthRetrying(r) || done > pauses_.size()) {
      logFailure(failureText(r));
      return report;
    }
    if (!pause(pauses_[done - 1]) || !pacer_.awaitTurn(stop_)) {
      report.stopped = true;
      logFailure(failureText(r) + " (interrupted before the next try)");
      return report;
    }
  }
}

}  // namespace qd::mail
