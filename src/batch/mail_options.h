// The command line of quilldoc mail read into its options, the log's
// default name and the SMTP settings (the server's URL checked, credentials
// from the environment, never from the command line).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "batch/options.h"
#include "batch/selection.h"
#include "mail/smtp_sender.h"
#include "printing/record_selection.h"

namespace qd::batch {

struct MailOptions {
  std::string table;
  std::string form;
  RecordChoice choice;  // --records, --start, --limit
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

// Throws UsageError for a command line that cannot be carried out.
MailOptions readMailOptions(const ParsedArgs& args);

// The default log: TABLE-FORM.mail.log in the current directory, both names
// (the form's in UTF-8) with anything but letters (of any script), digits,
// '.', '-' and '_' made '_'.
std::string defaultLogName(const std::string& table, const std::string& form);

// The server of --smtp (or QUILLDOC_SMTP, or smtp://localhost), TLS as the
// options ask, credentials from QUILLDOC_SMTP_USER and QUILLDOC_SMTP_PASSWORD
// (both or neither; without them libcurl reads ~/.netrc). UsageError for a
// URL that cannot be used, CommandFailure for half the credentials.
mail::SmtpSettings smtpSettings(const MailOptions& o);

}  // namespace qd::batch
