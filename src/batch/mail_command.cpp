// quilldoc mail: one message per selected record, the letter of a form as
// its text. Without --send it only shows the first message and counts; with
// it the messages go through the SMTP server one at a time, each logged
// before and after, at the rate asked for, a run resumable from its log.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>

#include "batch/batch_errors.h"
#include "batch/batch_session.h"
#include "batch/commands.h"
#include "batch/page_options.h"
#include "batch/progress_bar.h"
#include "batch/record_template.h"
#include "batch/record_list.h"
#include "batch/selection.h"
#include "forms/form_store.h"
#include "forms/output_names.h"
#include "mail/delivery.h"
#include "mail/mail_log.h"
#include "mail/message_stamp.h"
#include "parts/mail_part.h"
#include "platform/core/part_loader.h"
#include "printing/letters.h"
#include "printing/name_template.h"
#include "printing/pdf_sink.h"
#include "printing/record_selection.h"
#include "platform/core/cp437_text.h"
#include "platform/files/file_descriptor.h"
#include "platform/files/output_file.h"
#include "platform/runtime/runtime.h"
#include "platform/value/text.h"

namespace qd::batch {

namespace {

using mail::Mailbox;
using mail::MailMessage;

std::uint64_t number(const ParsedArgs& args, std::string_view name, std::uint64_t least, std::uint64_t most) {
  const std::string text = *args.value(name);
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < least || n > most)
    throw UsageError("--" + std::string(name) + " '" + text + "': give a number from " + std::to_string(least) +
                     " to " + std::to_string(most));
  return n;
}

struct MailOptions {
  std::string table;
  std::string form;
  std::optional<printing::RecordRanges> records;
  std::uint32_t start = 1;
  std::optional<std::uint64_t> limit;
  int width = 80;
  bool send = false;
  bool asPdf = false;
  unsigned rate = 0;
  std::optional<std::string> log;
  bool resume = false;
  bool quiet = false;
  std::string smtp;
  bool starttls = false;
  std::optional<std::string> caFile;
};

MailOptions readOptions(const ParsedArgs& args) {
  MailOptions o;
  expectOperands(args, 1, "TABLE");
  o.table = args.operands[0];
  for (const char* required : {"form", "to", "subject", "from"}) {
    if (!args.has(required)) throw UsageError(std::string("missing --") + required);
  }
  o.form = textIn(args, *args.value("form"));
  const int selections = args.has(kQueryOption.name) + args.has(kWhereOption.name) + args.has("records");
  if (selections > 1) throw UsageError("give one of --query, --where and --records");
  if (const auto list = args.value("records")) o.records = parseRecordList(*list);
  if (args.has("start")) o.start = static_cast<std::uint32_t>(number(args, "start", 1, 0xFFFFFFFFu));
  if (args.has("limit")) o.limit = number(args, "limit", 1, UINT64_MAX);
  if (args.has("width")) o.width = static_cast<int>(number(args, "width", 5, 254));
  if (args.has("rate")) o.rate = static_cast<unsigned>(number(args, "rate", 1, 1000000));
  if (const auto as = args.value("as")) {
    if (*as != "text" && *as != "pdf") throw UsageError("--as '" + *as + "': give text or pdf");
    o.asPdf = *as == "pdf";
  }
  if (!o.asPdf) {
    for (const char* pdfOnly : {"pdf-name", "body-form"}) {
      if (args.has(pdfOnly)) throw UsageError(std::string("--") + pdfOnly + " is for --as pdf");
    }
    if (hasPageOptions(args)) throw UsageError("the page options (--paper, --margins, --orientation) are for --as pdf");
  }
  o.send = args.has("send");
  o.log = args.value("log");
  o.resume = args.has("resume");
  o.quiet = args.has("quiet");
  o.starttls = args.has("starttls");
  o.caFile = args.value("cacert");
  if (const auto url = args.value("smtp")) o.smtp = *url;
  else if (const char* env = std::getenv("QUILLDOC_SMTP"); env && *env) o.smtp = env;
  else o.smtp = "smtp://localhost";
  encodingOption(args);  // a bad name is a usage error before anything is opened
  return o;
}

// The default log: TABLE-FORM.mail.log in the current directory, both names
// with anything but letters, digits, '.', '-' and '_' made '_'.
std::string defaultLogName(const std::string& table, const std::string& form) {
  std::string base = std::filesystem::path(table).filename().string();
  if (base.size() > 4) {
    std::string ext = base.substr(base.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".dbf") base.resize(base.size() - 4);
  }
  std::string name = base + "-" + std::string(trimBlanks(form));
  for (char& c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_';
    if (!ok) c = '_';
  }
  return name + ".mail.log";
}

// The log's name checked as any output of the program is: never a table,
// a memo, one of the program's own files or something not a file.
void checkLogName(Runtime& rt, const std::string& path) {
  const OutputCheck check = checkOutputFile(path);
  if (const std::string why = outputRefusal(check, path); !why.empty()) throw CommandFailure(why);
  if (const auto own = ownedFileFor(rt, path)) throw CommandFailure(path + " " + own->role + ": not a mail log");
}

Mailbox onlyMailbox(std::string_view option, const std::string& utf8) {
  auto parsed = mail::parseMailbox(utf8);
  if (auto* fault = std::get_if<mail::AddressFault>(&parsed))
    throw UsageError("--" + std::string(option) + " '" + utf8 + "': " + fault->why);
  return std::get<Mailbox>(parsed);
}

// What makes each record's message: the templates and expressions of the
// command line, compiled once.
class MessageMaker {
 public:
  // With `pdf`, the letter goes as a PDF attachment and the text is the
  // letter's first paragraph, or the letter of `bodyForm`.
  MessageMaker(Runtime& rt, const ParsedArgs& args, const MailOptions& o, std::string form,
               std::optional<pdf::PageSetup> pdf, std::optional<std::string> bodyForm)
      : rt_(rt), letters_(rt, std::move(form), o.width, true), pdf_(std::move(pdf)) {
    if (bodyForm) bodyLetters_.emplace(rt, std::move(*bodyForm), o.width, true);
    if (pdf_) {
      const std::string name = textIn(args, args.value("pdf-name").value_or("letter-{RECNO()}.pdf"));
      if (name.find('{') == std::string::npos) {
        fixedPdfName_ = printing::safeNamePart(name);
      } else {
        try {
          pdfName_.emplace(rt, name);
        } catch (const printing::TemplateError& e) {
          throw UsageError(std::string("--pdf-name: ") + e.what());
        }
      }
    }
    to_ = compiled(args, "to");
    if (args.has("cc")) cc_ = compiled(args, "cc");
    if (args.has("attach")) attach_ = compiled(args, "attach");
    subject_ = RecordTemplate(rt, args, "subject", *args.value("subject"));
    from_ = RecordTemplate(rt, args, "from", *args.value("from"));
    if (args.has("reply-to")) replyTo_ = RecordTemplate(rt, args, "reply-to", *args.value("reply-to"));
    // Fixed addresses are checked now, as a usage error.
    if (!from_.hasExpressions()) onlyMailbox("from", from_.render(rt));
    if (replyTo_ && !replyTo_->hasExpressions()) onlyMailbox("reply-to", replyTo_->render(rt));
  }

  // The message for the current record, or why the record is skipped.
  std::variant<MailMessage, std::string> make(std::uint32_t recno) {
    MailMessage m;
    const std::string to = expressionText(rt_, to_);
    auto toList = mail::parseMailboxList(to);
    if (auto* fault = std::get_if<mail::AddressFault>(&toList)) return "no valid address: " + fault->why;
    m.to = std::get<std::vector<Mailbox>>(std::move(toList));
    if (m.to.empty()) return std::string("no valid address: no address");
    if (cc_) {
      auto ccList = mail::parseMailboxList(expressionText(rt_, cc_));
      if (auto* fault = std::get_if<mail::AddressFault>(&ccList)) return "no valid Cc address: " + fault->why;
      m.cc = std::get<std::vector<Mailbox>>(std::move(ccList));
    }
    auto from = mail::parseMailbox(from_.render(rt_));
    if (auto* fault = std::get_if<mail::AddressFault>(&from)) return "no valid From address: " + fault->why;
    m.from = std::get<Mailbox>(std::move(from));
    if (replyTo_) {
      auto reply = mail::parseMailbox(replyTo_->render(rt_));
      if (auto* fault = std::get_if<mail::AddressFault>(&reply)) return "no valid Reply-To address: " + fault->why;
      m.replyTo = std::get<Mailbox>(std::move(reply));
    }
    m.subject = subject_.render(rt_);
    m.date = mail::messageDate(std::time(nullptr));
    m.messageId = ids_.forRecord(recno);
    const printing::Letter& letter = letters_.merge();
    if (!pdf_) {
      m.body = mailText(letter);
      return m;
    }
    m.body = bodyLetters_ ? mailText(bodyLetters_->merge()) : firstParagraph(mailText(letter));
    pdf::PageSetup setup = *pdf_;
    setup.title = m.subject;
    m.attachments.push_back({pdfName_ ? pdfName_->nameFor() : fixedPdfName_, "application/pdf",
                             printing::letterPdf(letter, setup)});
    return m;
  }

  // The file --attach names for the current record, added to the message;
  // why it cannot be, when it cannot.
  std::optional<std::string> attach(MailMessage& m) {
    if (!attach_) return std::nullopt;
    const std::string path = expressionText(rt_, attach_);
    if (path.empty()) return std::string("--attach names no file");
    const std::filesystem::path p(path);
    for (const auto& part : p) {
      if (part == "..") return "the attachment '" + path + "' climbs out of its folder with '..'";
    }
    FileDescriptor fd(retryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
    struct stat st {};
    if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0)
      return "the attachment '" + path + "' cannot be read: " + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return "the attachment '" + path + "' is not a file";
    mail::Attachment a;
    a.name = p.filename().string();
    a.type = mail::mediaTypeForName(a.name);
    if (readChunks(fd.get(), [&](std::string_view chunk) { a.bytes += chunk; }) != 0)
      return "the attachment '" + path + "' cannot be read: " + std::strerror(errno);
    m.attachments.push_back(std::move(a));
    return std::nullopt;
  }

 private:
  CompiledRef compiled(const ParsedArgs& args, std::string_view option) {
    const std::string text = textIn(args, *args.value(option));
    try {
      return rt_.expr.compile(text);
    } catch (const RuntimeError& e) {
      throw UsageError("--" + std::string(option) + " '" + *args.value(option) + "': not an expression (" + e.rest() +
                       ")");
    }
  }

  // A merged letter in UTF-8, one CR LF after each line.
  static std::string mailText(const printing::Letter& letter) {
    std::string utf8;
    appendEncoded(utf8, letter.text, TextEncoding::Utf8, letter.originals);
    if (utf8.starts_with("\r\n")) utf8.erase(0, 2);  // the formatter puts the line end before each line
    utf8 += "\r\n";
    // The lines without the blanks that pad them to the width: a mail
    // reader wraps its own lines.
    std::string body;
    body.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
      std::size_t end = utf8.find("\r\n", at);
      if (end == std::string::npos) end = utf8.size();
      std::size_t last = end;
      while (last > at && utf8[last - 1] == ' ') --last;
      body.append(utf8, at, last - at);
      body += "\r\n";
      at = end + 2;
    }
    return body;
  }

  // The lines up to the first blank line after the first that holds text.
  static std::string firstParagraph(const std::string& text) {
    std::size_t at = 0;
    while (text.compare(at, 2, "\r\n") == 0) at += 2;
    const std::size_t end = text.find("\r\n\r\n", at);
    return end == std::string::npos ? text.substr(at) : text.substr(at, end + 2 - at);
  }

  Runtime& rt_;
  printing::LetterSource letters_;
  std::optional<printing::LetterSource> bodyLetters_;
  std::optional<pdf::PageSetup> pdf_;
  std::optional<printing::NameTemplate> pdfName_;
  std::string fixedPdfName_;
  CompiledRef to_, cc_, attach_;
  RecordTemplate subject_, from_;
  std::optional<RecordTemplate> replyTo_;
  mail::MessageIds ids_;
};

mail::SmtpSettings smtpSettings(const MailOptions& o) {
  auto server = mail::smtpServerFor(o.smtp);
  if (auto* why = std::get_if<std::string>(&server)) throw UsageError("--smtp: " + *why);
  mail::SmtpSettings s;
  s.server = std::get<mail::SmtpServer>(server);
  s.starttlsOnLoopback = o.starttls;
  s.caFile = o.caFile;
  const char* user = std::getenv("QUILLDOC_SMTP_USER");
  const char* password = std::getenv("QUILLDOC_SMTP_PASSWORD");
  if ((user && *user) != (password != nullptr))
    throw CommandFailure("give both QUILLDOC_SMTP_USER and QUILLDOC_SMTP_PASSWORD, or neither (~/.netrc is read then)");
  if (user && *user) {
    s.user = user;
    s.password = password;
  }
  return s;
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
  const MailOptions o = readOptions(args);
  const mail::SmtpSettings smtp = smtpSettings(o);
  BatchSession session;
  Runtime& rt = session.rt();
  rt.expr.countThreads = threadsOption(args);
  Table& data = session.openDataTable(o.table, codePageOption(args));
  sayOpenNotice(data, io);
  std::string form, description;
  std::optional<std::string> bodyForm;
  {
    Table& lib = session.openFormLibrary(OpenMode::ReadOnly);
    const auto recno = findForm(lib, o.form);
    if (!recno) throw CommandFailure(std::string(kFormFile) + ": no form '" + *args.value("form") + "'");
    lib.goTo(*recno);
    form = formTextOf(lib);
    description = formDescriptionOf(lib);
    if (const auto body = args.value("body-form")) {
      const auto bodyRecno = findForm(lib, textIn(args, *body));
      if (!bodyRecno) throw CommandFailure(std::string(kFormFile) + ": no form '" + *body + "'");
      lib.goTo(*bodyRecno);
      bodyForm = formTextOf(lib);
    }
  }
  // Named by the form as the library stores it, so any spelling of the
  // description finds the same log.
  const std::string logPath = o.log.value_or(defaultLogName(o.table, description));
  checkLogName(rt, logPath);
  mail::LogState logState;
  if (o.resume) {
    try {
      logState = mail::readMailLog(logPath);
    } catch (const std::runtime_error& e) {
      throw CommandFailure(e.what());
    }
  }
  const std::optional<std::string> condition = selectionCondition(session, args);
  if (o.records && !o.records->empty() && o.records->back().second > data.recCount())
    throw CommandFailure(data.path() + ": has no record " + std::to_string(o.records->back().second) + " (it holds " +
                         std::to_string(data.recCount()) + " records)");
  printing::Selection selection;
  selection.condition = condition ? rt.expr.compile(*condition) : nullptr;
  selection.records = o.records;
  selection.start = o.start;
  selection.limit = o.limit.value_or(UINT64_MAX);
  printing::RecordWalk walk(rt, data, std::move(selection));
  auto next = [&] {
    try {
      return walk.next();
    } catch (const RuntimeError& e) {
      throw CommandFailure(data.path() + ": record " + std::to_string(data.recNo()) + ": " + describeError(e) +
                           " in the selection condition");
    }
  };
  std::optional<pdf::PageSetup> pdfSetup;
  if (o.asPdf) {
    pdfSetup = pageSetupOptions(args, o.width);
    pdfSetup->creator = printing::defaultPdfCreator();
  }
  MessageMaker maker(rt, args, o, std::move(form), std::move(pdfSetup), std::move(bodyForm));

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
      throw CommandFailure(data.path() + ": " + describeError(e) + " in the selection condition");
    }
  }
  ProgressBar bar(io.err, showProgress, total);

  Tally t;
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
      io.err << io.who << "record " << recno << " (" << doubt->second.to << ", Message-ID "
             << doubt->second.messageId << ") may have been sent at " << doubt->second.time
             << ": not sent again; check with its recipient and send it with --records " << recno
             << " (without --resume)\n";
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
      io.err << io.who << "record " << recno << " skipped: " << *why << "\n";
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
      io.err << io.who << "record " << recno << " not sent: " << *attachFault << "\n";
      if (log) {
        log->append({recno, mail::loggedRecipients(m), m.messageId, mail::utcTimestamp(std::time(nullptr)), "failed",
                     *attachFault});
      }
      continue;
    }
    if (!o.send) {
      if (!shownFirst) {
        io.out << mail::dryRunView(m);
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
      io.err << io.who << "record " << recno << " to " << mail::loggedRecipients(m) << " failed: "
             << (last.reply.empty() ? last.error : last.reply) << "\n";
    } else {
      ++t.failed;
      stoppedBecause = (last.status == mail::SendStatus::Unreachable ? "the server " + smtp.server.url +
                                                                           " cannot be reached: "
                                                                     : std::string()) +
                       last.error;
      break;
    }
    bar.update(t.messages + t.skipped + t.failed, progressNote(t));
  }

  if (!o.send) {
    if (!shownFirst) io.out << "(no message to show)\n";
    io.out << "\nDry run: nothing was sent. " << plural(t.messages, "message", "messages") << " to send, "
           << plural(t.skipped, "record", "records") << " skipped (no valid address)";
    if (t.failed) io.out << ", " << plural(t.failed, "record", "records") << " without their attachment";
    if (o.resume)
      io.out << ", " << t.alreadySent << " already sent and " << t.inDoubt << " in doubt by the log";
    io.out << ".\nServer: " << smtp.server.url << "\nLog: " << logPath << "\nAdd --send to send them.\n";
    return kExitDone;
  }
  try {
    log->sync();  // the last outcome on disk before the command says it is done
  } catch (const std::runtime_error& e) {
    throw CommandFailure(e.what());
  }
  if (stoppedBecause) {
    io.err << io.who << "stopped: " << *stoppedBecause << "\n"
           << io.who << plural(t.messages, "message", "messages") << " sent before it stopped; run the same command "
           << "with --resume to send the rest (the log " << logPath << " knows what went)\n";
    return kExitFailure;
  }
  if (!o.quiet || t.failed || t.inDoubt) {
    io.err << io.who << plural(t.messages, "message", "messages") << " sent, " << t.failed << " failed, "
           << t.skipped << " skipped (no valid address)";
    if (o.resume) io.err << ", " << t.alreadySent << " sent before";
    if (t.inDoubt) io.err << ", " << t.inDoubt << " in doubt";
    io.err << "; log: " << logPath << "\n";
  }
  return t.failed || t.inDoubt ? kExitFailure : kExitDone;
}

}  // namespace qd::batch
