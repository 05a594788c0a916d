// quilldoc mail: one message per selected record, the letter of a form as
// its text. Without --send it only shows the first message and counts; with
// it the messages go through the SMTP server one at a time, each logged
// before and after, at the rate asked for, a run resumable from its log.
#include <algorithm>
#include <ctime>
#include <optional>
#include <ostream>

#include "batch/batch_errors.h"
#include "batch/batch_session.h"
#include "batch/commands.h"
#include "batch/mail_messages.h"
#include "batch/mail_options.h"
#include "batch/page_options.h"
#include "batch/progress_bar.h"
#include "batch/selection.h"
#include "forms/form_store.h"
#include "forms/output_names.h"
#include "mail/delivery.h"
#include "mail/mail_log.h"
#include "mail/message_stamp.h"
#include "parts/mail_part.h"
#include "platform/core/cp437_text.h"
#include "platform/core/part_loader.h"
#include "platform/core/terminal_charset.h"
#include "platform/files/output_file.h"
#include "platform/runtime/runtime.h"
#include "printing/pdf_sink.h"
#include "printing/record_selection.h"

namespace qd::batch {

namespace {

using mail::MailMessage;

// The log's name checked as any output of the program is: never a table,
// a memo, one of the program's own files or something not a file.
void checkLogName(Runtime& rt, const std::string& path) {
  const OutputCheck check = checkOutputFile(path);
  if (const std::string why = outputRefusal(check, path); !why.empty()) throw CommandFailure(why);
  if (const auto own = ownedFileFor(rt, path)) throw CommandFailure(path + " " + own->role + ": not a mail log");
}

std::string plural(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

struct Tally {
  std::uint64_t messages = 0;  // made (dry run) or sent
  std::uint64_t skipped = 0;   // no valid address
  std::uint64_t failed = 0;
  std::uint64_t alreadySent = 0;
  std::uint64_t inDoubt = 0;
};

std::string progressNote(const Tally& t) {
  return "records  " + std::to_string(t.messages) + " sent " + std::to_string(t.skipped) + " skipped " +
         std::to_string(t.failed) + " failed";
}

}  // namespace

int runMail(const ParsedArgs& args, CommandIo& io) {
  const MailOptions o = readMailOptions(args);
  const mail::SmtpSettings smtp = smtpSettings(o);
  BatchSession session;
  Runtime& rt = session.rt();
  rt.expr.countThreads = threadsOption(args);
  Table& data = session.openDataTable(o.table, codePageOption(args));
  sayOpenNotice(data, io);
  std::string form, description;
  std::optional<std::string> bodyForm;
  TextEncoding formEncoding = TextEncoding::Cp437;
  {
    Table& lib = session.openFormLibrary(OpenMode::ReadOnly);
    formEncoding = qd::formEncoding(lib);
    // A library in UTF-8 is searched with the description as given in UTF-8.
    const auto find = [&](const std::string& given) {
      const bool givenUtf8 =
          args.has(kEncodingOption.name) ? encodingOption(args) == TextEncoding::Utf8 : isUtf8Text(given);
      const auto recno = findForm(lib, formEncoding == TextEncoding::Cp437 ? textIn(args, given)
                                       : givenUtf8                         ? given
                                                                           : cp437ToUtf8(given));
      if (!recno) throw CommandFailure(std::string(kFormFile) + ": no form '" + given + "'");
      lib.goTo(*recno);
      return formTextOf(lib);
    };
    form = find(*args.value("form"));
    description = formDescriptionOf(lib);
    if (const auto body = args.value("body-form")) bodyForm = find(*body);
  }
  // Named by the form as the library stores it, so any spelling of the
  // description finds the same log.
  const std::string logPath = o.log.value_or(
      defaultLogName(o.table, formEncoding == TextEncoding::Utf8 ? description : cp437ToUtf8(description)));
  checkLogName(rt, logPath);
  // Read for --resume; without it, only to warn that the log knows of
  // messages already sent, which this run would send again.
  mail::LogState logState;
  try {
    logState = mail::readMailLog(logPath);
  } catch (const std::runtime_error& e) {
    if (o.resume) throw CommandFailure(e.what());
  }
  const std::string resumeHint = !o.resume && !logState.sent.empty()
                                     ? "the log " + logPath + " shows " +
                                           plural(logState.sent.size(), "message", "messages") +
                                           " sent already; add --resume to skip them"
                                     : std::string();
  if (!resumeHint.empty() && o.send) say(io, "note: " + resumeHint);
  printing::RecordWalk walk = selectedRecords(session, args, data, o.choice);
  auto next = [&] { return nextSelected(walk, data); };
  std::optional<pdf::PageSetup> pdfSetup;
  if (o.asPdf) {
    pdfSetup = pageSetupOptions(args, o.width);
    pdfSetup->creator = printing::defaultPdfCreator();
  }
  MessageMaker maker(rt, args, o, {std::move(form), std::move(bodyForm), formEncoding}, std::move(pdfSetup));

  // Ctrl-C stops the run between two messages, the one under way finished
  // and logged (a message still going after two seconds is left to the
  // log's "sending": in doubt, named by the next run).
  if (o.send) io.signals.stopBetweenLetters();
  const bool showProgress = o.send && io.errIsTerminal && !o.quiet;
  std::optional<mail::MailLog> log;
  std::unique_ptr<mail::SmtpSender> sender;
  mail::RatePacer pacer(o.rate);
  std::optional<mail::Delivery> delivery;
  const auto stop = [&] { return io.signals.interrupted(); };
  if (o.send) {
    try {
      log.emplace(logPath);
    } catch (const std::runtime_error& e) {
      throw CommandFailure(e.what());
    }
    try {
      const auto open = reinterpret_cast<mail::SmtpSender* (*)(const mail::SmtpSettings*)>(
          loadPartSymbol(kMailPartFile, kMailPartEntry));
      sender.reset(open(&smtp));
    } catch (const std::runtime_error& e) {
      throw CommandFailure(std::string("cannot send: ") + e.what());
    }
    delivery.emplace(*sender, *log, pacer, stop);
  }
  std::uint64_t total = 0;
  if (showProgress) {
    try {
      total = walk.total();
    } catch (const RuntimeError& e) {
      selectionFailed(data, e, false);
    }
  }
  ProgressBar bar(io.err, showProgress, total);

  Tally t;
  const auto showProgressNow = [&] { bar.update(t.messages + t.skipped + t.failed, progressNote(t)); };
  bool shownFirst = false;
  std::optional<std::string> stoppedBecause;
  while (next()) {
    const std::uint32_t recno = data.recNo();
    if (stop()) {
      stoppedBecause = "interrupted";
      break;
    }
    if (o.resume && logState.sent.count(recno)) {
      ++t.alreadySent;
      continue;
    }
    if (const auto doubt = logState.inDoubt.find(recno); o.resume && doubt != logState.inDoubt.end()) {
      ++t.inDoubt;
      bar.wipe();
      say(io, "record " + std::to_string(recno) + " (" + doubt->second.to + ", Message-ID " + doubt->second.messageId +
                  ") may have been sent at " + doubt->second.time +
                  ": not sent again; check with its recipient and send it with --records " + std::to_string(recno) +
                  " (without --resume)");
      continue;
    }
    std::variant<MailMessage, std::string> made;
    try {
      made = maker.make(recno);
    } catch (const RuntimeError& e) {
      made = "no valid address: " + describeError(e);
    }
    if (auto* why = std::get_if<std::string>(&made)) {
      ++t.skipped;
      bar.wipe();
      say(io, "record " + std::to_string(recno) + " skipped: " + *why);
      showProgressNow();
      continue;
    }
    MailMessage& m = std::get<MailMessage>(made);
    std::optional<std::string> attachFault;
    try {
      attachFault = maker.attach(m);
    } catch (const RuntimeError& e) {
      attachFault = "--attach: " + describeError(e);
    }
    if (attachFault) {
      ++t.failed;
      bar.wipe();
      say(io, "record " + std::to_string(recno) + " not sent: " + *attachFault);
      showProgressNow();
      if (log) {
        log->append({recno, mail::loggedRecipients(m), m.messageId, mail::utcTimestamp(std::time(nullptr)), "failed",
                     *attachFault});
      }
      continue;
    }
    if (!o.send) {
      if (!shownFirst) {
        // Table text shown on a terminal: no control byte reaches it raw.
        const std::string view = mail::dryRunView(m);
        io.out << (io.outIsTerminal ? printableMessage(view, io.charset) : view);
        shownFirst = true;
      }
      ++t.messages;
      continue;
    }
    const mail::DeliveryReport r = delivery->deliver(recno, m);
    const mail::SendResult& last = r.last;
    if (r.stopped) {
      stoppedBecause = "interrupted";
      break;
    }
    if (r.inDoubt) {
      ++t.inDoubt;
      stoppedBecause = "the connection broke while record " + std::to_string(recno) +
                       " was being sent: it may have reached the server (" + last.error + ")";
      break;
    }
    if (last.status == mail::SendStatus::Sent) {
      ++t.messages;
    } else if (last.status == mail::SendStatus::Refused || last.status == mail::SendStatus::Deferred) {
      ++t.failed;
      bar.wipe();
      say(io, "record " + std::to_string(recno) + " to " + mail::loggedRecipients(m) +
                  " failed: " + (last.reply.empty() ? last.error : last.reply));
    } else {
      ++t.failed;
      stoppedBecause =
          (last.status == mail::SendStatus::Unreachable ? "the server " + smtp.server.url + " cannot be reached: "
                                                        : std::string()) +
          last.error;
      break;
    }
    showProgressNow();
  }

  if (!o.send) {
    if (!shownFirst) io.out << "(no message to show)\n";
    io.out << "\nDry run: nothing was sent. " << plural(t.messages, "message", "messages") << " to send, "
           << plural(t.skipped, "record", "records") << " skipped (no valid address)";
    if (t.failed) io.out << ", " << plural(t.failed, "record", "records") << " without their attachment";
    if (o.resume) io.out << ", " << t.alreadySent << " already sent and " << t.inDoubt << " in doubt by the log";
    io.out << ".\nServer: " << smtp.server.url << "\nLog: " << logPath << "\n";
    if (!resumeHint.empty()) io.out << "Note: " << resumeHint << ".\n";
    io.out << "Add --send to send them.\n";
    return kExitDone;
  }
  try {
    log->sync();  // the last outcome on disk before the command says it is done
  } catch (const std::runtime_error& e) {
    throw CommandFailure(e.what());
  }
  bar.wipe();
  if (stoppedBecause) {
    say(io, "stopped: " + *stoppedBecause);
    say(io, plural(t.messages, "message", "messages") + " sent before it stopped; run the same command " +
                "with --resume to send the rest (the log " + logPath + " knows what went)");
    return kExitFailure;
  }
  if (!o.quiet || t.failed || t.inDoubt) {
    std::string summary = plural(t.messages, "message", "messages") + " sent, " + std::to_string(t.failed) +
                          " failed, " + std::to_string(t.skipped) + " skipped (no valid address)";
    if (o.resume) summary += ", " + std::to_string(t.alreadySent) + " sent before";
    if (t.inDoubt) summary += ", " + std::to_string(t.inDoubt) + " in doubt";
    say(io, summary + "; log: " + logPath);
  }
  return t.failed || t.inDoubt ? kExitFailure : kExitDone;
}

}  // namespace qd::batch
