// Making each record's message.
#include "batch/mail_messages.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "batch/batch_errors.h"
#include "batch/commands.h"
#include "mail/mail_address.h"
#include "platform/core/errors.h"
#include "platform/files/file_descriptor.h"
#include "platform/runtime/runtime.h"
#include "printing/pdf_sink.h"

namespace qd::batch {

using mail::Mailbox;
using mail::MailMessage;

namespace {

// Turns the runtime's current record into a mail message, or into the reason that record gets
// none. The MessageMaker constructor does the work that needs no record: it compiles the
// expressions and templates, resolves the attachment folder and raises mistakes there as
// UsageError. For each record, make renders the addresses and subject and merges the letter, while
// attach is a separate call that adds a file to a finished message. Both evaluate against the same
// runtime, so the record must not change between the two calls.
Mailbox onlyMailbox(std::string_view option, const std::string& utf8) {
  auto parsed = mail::parseMailbox(utf8);
  if (auto* fault = std::get_if<mail::AddressFault>(&parsed))
    throw UsageError("--" + std::string(option) + " '" + utf8 + "': " + fault->why);
  return std::get<Mailbox>(parsed);
}

}  // namespace

MessageMaker::MessageMaker(Runtime& rt, const ParsedArgs& args, const MailOptions& o, MailForms forms,
                           std::optional<pdf::PageSetup> pdf)
    : rt_(rt), letters_(rt, std::move(forms.letter), o.width, true, forms.encoding), pdf_(std::move(pdf)) {
  if (forms.body) bodyLetters_.emplace(rt, std::move(*forms.body), o.width, true, forms.encoding);
  if (pdf_) {
    // The default name holds a brace and so becomes a template; a plain name such as offer.pdf is
    // cleaned once here and serves every record.
    const std::string name = utf8TextIn(args, args.value("pdf-name").value_or("letter-{RECNO()}.pdf"));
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
  if (args.has("attach")) {
    // Left uncompiled without --attach, which attach later reads as nothing to do.
    attach_ = compiled(args, "attach");
    const std::string dir = args.value("attach-dir").value_or(".");
    std::error_code ec;
    // Links are resolved once here because attach compares this text with the resolved path of
    // each opened file; an unresolved folder name would not match.
    const auto real = std::filesystem::canonical(dir, ec);
    // If canonical fails, is_directory is not reached and ec still holds the reason for the
    // message.
    if (ec || !std::filesystem::is_directory(real, ec))
      throw UsageError("--attach-dir '" + dir + "': not a folder" + (ec ? " (" + ec.message() + ")" : std::string()));
    attachDir_ = real.string();
  } else if (args.has("attach-dir")) {
    throw UsageError("--attach-dir is for --attach");
  }
  // The values are dereferenced unchecked: readMailOptions has to run first, since it refuses a
  // command line without --subject or --from.
  subject_ = RecordTemplate(rt, args, "subject", *args.value("subject"));
  from_ = RecordTemplate(rt, args, "from", *args.value("from"));
  if (args.has("reply-to")) replyTo_ = RecordTemplate(rt, args, "reply-to", *args.value("reply-to"));
  // Fixed addresses are checked now, as a usage error.
  if (!from_.hasExpressions()) onlyMailbox("from", from_.render(rt));
  if (replyTo_ && !replyTo_->hasExpressions()) onlyMailbox("reply-to", replyTo_->render(rt));
}

// Works from cheap to costly: a bad address returns its reason before any letter is merged or PDF
// made. Faults in the data come back as text, so the caller can go on to the next record.
std::variant<MailMessage, std::string> MessageMaker::make(std::uint32_t recno) {
  MailMessage m;
  const std::string to = expressionText(rt_, to_);
  auto toList = mail::parseMailboxList(to);
  if (auto* fault = std::get_if<mail::AddressFault>(&toList)) return "no valid address: " + fault->why;
  m.to = std::get<std::vector<Mailbox>>(std::move(toList));
  // An empty list can parse without a fault, so To needs its own test; an empty Cc list is
  // accepted.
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
  // Without a body form the mail text is cut from the same merged letter that goes into the PDF,
  // so that letter is merged only once.
  m.body = bodyLetters_ ? mailText(bodyLetters_->merge()) : firstParagraph(mailText(letter));
  // A copy, because the title changes with each record's subject while pdf_ serves the whole run.
  pdf::PageSetup setup = *pdf_;
  setup.title = m.subject;
  m.attachments.push_back(
      {pdfName_ ? pdfName_->nameFor() : fixedPdfName_, "application/pdf", printing::letterPdf(letter, setup)});
  return m;
}

// An empty result means success, including when --attach was not given; a string is the reason for
// failure. The message is touched only at the end, so a failure leaves it as it was.
std::optional<std::string> MessageMaker::attach(MailMessage& m) {
  if (!attach_) return std::nullopt;
  const std::string path = expressionText(rt_, attach_);
  // An expression that yields no text counts as a failure, not as a record without an attachment.
  if (path.empty()) return std::string("--attach names no file");
  const std::filesystem::path p(path);
  // A relative name is looked up from the current directory; attachDir_ only limits where the file
  // may lie.
  FileDescriptor fd(retryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
  struct stat st {};
  if (!fd.isOpen() || ::fstat(fd.get(), &st) != 0)
    return "the attachment '" + path + "' cannot be read: " + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "the attachment '" + path + "' is not a file";
  // Where the file that was opened really is: judged on the open file, so a
  // link changed after the check cannot point it elsewhere.
  std::error_code ec;
  const std::string opened = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd.get()), ec).string();
  // The slash after the folder matters: with /srv/out as the folder, /srv/out/a.pdf passes but
  // /srv/outside/a.pdf does not. The root folder already ends in a slash, so it has its own case.
  const bool inside =
      !ec && (attachDir_ == "/" ? opened.starts_with("/")
                                : opened.size() > attachDir_.size() + 1 && opened.starts_with(attachDir_ + "/"));
  if (!inside)
    return "the attachment '" + path + "' lies outside the attachment folder " + attachDir_ + " (see --attach-dir)";
  mail::Attachment a;
  // The recipient sees the name as the expression gave it, not that of a link's target.
  a.name = p.filename().string();
  a.type = mail::mediaTypeForName(a.name);
  if (readChunks(fd.get(), [&](std::string_view chunk) { a.bytes += chunk; }) != 0)
    return "the attachment '" + path + "' cannot be read: " + std::strerror(errno);
  m.attachments.push_back(std::move(a));
  return std::nullopt;
}

// The option must have been given with a value. A compile error is rethrown as UsageError quoting
// the user's own text rather than the expression derived from it.
CompiledRef MessageMaker::compiled(const ParsedArgs& args, std::string_view option) {
  const std::string text = templateExpression(rt_, args, option, *args.value(option), *args.value(option));
  try {
    return rt_.expr.compile(text);
  } catch (const RuntimeError& e) {
    throw UsageError("--" + std::string(option) + " '" + *args.value(option) + "': not an expression (" + e.rest() +
                     ")");
  }
}

std::string MessageMaker::mailText(const printing::Letter& letter) {
  std::string utf8;
  appendEncoded(utf8, letter.text, TextEncoding::Utf8, letter.originals);
  // Just one line end goes, so a letter that starts with a blank line keeps it.
  if (utf8.starts_with("\r\n")) utf8.erase(0, 2);  // the formatter puts the line end before each line
  utf8 += "\r\n";
  // The lines without the blanks that pad them to the width: a mail
  // reader wraps its own lines.
  std::string body;
  // Enough for the whole result, since trimming only shortens lines.
  body.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    // For "AB  \r\nCD\r\n" the first pass finds end 4, cuts last back to 2 and moves at to 6; the
    // result is "AB\r\nCD\r\n".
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

// Relies on mailText having trimmed the lines: a line of spaces would otherwise not count as
// blank. "\r\nDear A\r\nHi\r\n\r\nMore\r\n" gives "Dear A\r\nHi\r\n", and a text of blank lines
// gives an empty string.
std::string MessageMaker::firstParagraph(const std::string& text) {
  std::size_t at = 0;
  while (text.compare(at, 2, "\r\n") == 0) at += 2;
  const std::size_t end = text.find("\r\n\r\n", at);
  // The two extra characters keep the line end of the paragraph's last line.
  return end == std::string::npos ? text.substr(at) : text.substr(at, end + 2 - at);
}

}  // namespace qd::batch
