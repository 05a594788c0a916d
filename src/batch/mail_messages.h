// The message of each record of a mail run: its addresses from the --to
// and --cc expressions, the subject and sender from their templates, the
// letter as its text or as a one-letter PDF attached, the --attach file.
// Everything the command line gives is compiled once, for the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "batch/mail_options.h"
#include "batch/record_template.h"
#include "mail/mail_message.h"
#include "mail/message_stamp.h"
#include "platform/pdf/page_setup.h"
#include "printing/letters.h"
#include "printing/name_template.h"

namespace qd::batch {

// The forms of a run as the library holds them.
struct MailForms {
  std::string letter;
  std::optional<std::string> body;              // --body-form
  TextEncoding encoding = TextEncoding::Cp437;  // the library's
};

class MessageMaker {
 public:
  // With `pdf`, the letter goes as a PDF attachment and the text is the
  // letter's first paragraph, or the letter of the body form. Throws
  // UsageError for an expression or a template that cannot be compiled, or
  // a fixed address that is none.
  MessageMaker(Runtime& rt, const ParsedArgs& args, const MailOptions& o, MailForms forms,
               std::optional<pdf::PageSetup> pdf);

  // The message for the current record, or why the record is skipped.
  // Throws RuntimeError when an expression fails on the record.
  std::variant<mail::MailMessage, std::string> make(std::uint32_t recno);
  // The file --attach names for the current record, added to the message;
  // why it cannot be, when it cannot. The file must lie in the attachment
  // folder (--attach-dir, else the current directory) once its links are
  // followed: a name taken from the table must not mail out any file the
  // user can read.
  std::optional<std::string> attach(mail::MailMessage& m);

 private:
  CompiledRef compiled(const ParsedArgs& args, std::string_view option);
  // A merged letter in UTF-8, one CR LF after each line.
  static std::string mailText(const printing::Letter& letter);
  // The lines up to the first blank line after the first that holds text.
  static std::string firstParagraph(const std::string& text);

  Runtime& rt_;
  printing::LetterSource letters_;
  std::optional<printing::LetterSource> bodyLetters_;
  std::optional<pdf::PageSetup> pdf_;
  std::optional<printing::NameTemplate> pdfName_;
  std::string fixedPdfName_;
  CompiledRef to_, cc_, attach_;
  std::string attachDir_;  // the attachment folder, its links resolved
  RecordTemplate subject_, from_;
  std::optional<RecordTemplate> replyTo_;
  mail::MessageIds ids_;
};

}  // namespace qd::batch
