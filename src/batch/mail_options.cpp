// Reading quilldoc mail's command line.
#include "batch/mail_options.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "batch/batch_errors.h"
#include "batch/commands.h"
#include "batch/page_options.h"
#include "platform/value/text.h"

namespace qd::batch {

// Reads the parsed command line into MailOptions, and derives from those options the log's default
// name and the SMTP settings. Faults of the command line itself are thrown as UsageError while
// reading; the server URL is only judged later, in smtpSettings, which also takes the credentials
// from the environment.
MailOptions readMailOptions(const ParsedArgs& args) {
  MailOptions o;
  expectOperands(args, 1, "TABLE");
  o.table = args.operands[0];
  for (const char* required : {"form", "to", "subject", "from"}) {
    if (!args.has(required)) throw UsageError(std::string("missing --") + required);
  }
  o.form = textIn(args, *args.value("form"));
  o.choice = readRecordChoice(args);
  if (args.has("width")) o.width = static_cast<int>(numberOption(args, "width", 5, 254));
  // Zero cannot be given, so a rate of 0 means that the option was absent.
  if (args.has("rate")) o.rate = static_cast<unsigned>(numberOption(args, "rate", 1, 1000000));
  if (const auto as = args.value("as")) {
    if (*as != "text" && *as != "pdf") throw UsageError("--as '" + *as + "': give text or pdf");
    o.asPdf = *as == "pdf";
  }
  // Options that would have no effect on a text mail are refused instead of being silently
  // ignored.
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
  // The option wins over the environment, and an empty QUILLDOC_SMTP counts as unset.
  if (const auto url = args.value("smtp")) o.smtp = *url;
  else if (const char* env = std::getenv("QUILLDOC_SMTP"); env && *env) o.smtp = env;
  else o.smtp = "smtp://localhost";
  encodingOption(args);  // a bad name is a usage error before anything is opened
  return o;
}

std::string defaultLogName(const std::string& table, const std::string& form) {
  std::string base = std::filesystem::path(table).filename().string();
  // A file called just ".dbf" keeps its name, as cutting it would leave nothing.
  if (base.size() > 4) {
    std::string ext = base.substr(base.size() - 4);
    // The cast is needed because tolower is undefined for negative char values. Only this copy is
    // lowered; the log name keeps its case.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".dbf") base.resize(base.size() - 4);
  }
  // Table data/Customers.DBF with form LETTER 1 gives Customers-LETTER_1.mail.log.
  std::string name = base + "-" + std::string(trimBlanks(form));
  for (char& c : name) {
    // Letters of any script stay (the bytes of UTF-8): ПРИВЕТ and ПИСЬМО
    // must not share a log, whose --resume would pass over one form's records
    // as sent by the other.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_' || static_cast<unsigned char>(c) >= 0x80;
    if (!ok) c = '_';
  }
  return name + ".mail.log";
}

mail::SmtpSettings smtpSettings(const MailOptions& o) {
  auto server = mail::smtpServerFor(o.smtp);
  if (auto* why = std::get_if<std::string>(&server)) throw UsageError("--smtp: " + *why);
  mail::SmtpSettings s;
  s.server = std::get<mail::SmtpServer>(server);
  s.starttlsOnLoopback = o.starttls;
  s.caFile = o.caFile;
  const char* user = std::getenv("QUILLDOC_SMTP_USER");
  const char* password = std::getenv("QUILLDOC_SMTP_PASSWORD");
  // An empty user counts as missing, but a password counts as given once its variable is set, even
  // to nothing.
  if ((user && *user) != (password != nullptr))
    throw CommandFailure("give both QUILLDOC_SMTP_USER and QUILLDOC_SMTP_PASSWORD, or neither (~/.netrc is read then)");
  if (user && *user) {
    s.user = user;
    s.password = password;
  }
  return s;
}

}  // namespace qd::batch
