// One message of a mail run, before it is sent: its addresses, subject,
// stamp, the letter as its text and the files attached, in UTF-8. The
// header fields come out encoded and folded for the wire; the view of the
// dry run shows them decoded, as a reader's mail program would.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mail/mail_address.h"

namespace qd::mail {

struct Attachment {
  std::string name;  // the file name the reader sees
  std::string type;  // "application/pdf"
  std::string bytes;
};

struct MailMessage {
  Mailbox from;
  std::vector<Mailbox> to;
  std::vector<Mailbox> cc;
  std::optional<Mailbox> replyTo;
  std::string subject;
  std::string date;       // messageDate()
  std::string messageId;  // "<...@host>"
  std::string body;       // the text, lines ended by CR LF
  std::vector<Attachment> attachments;

  // Date, From, To, Cc, Reply-To, Subject, Message-ID: each one field,
  // folded, without the line end after it. MIME-Version and the content
  // fields are the MIME builder's.
  std::vector<std::string> headerFields() const;
  // The addresses of To and Cc, for the envelope.
  std::vector<std::string> recipients() const;
  // Whether the text needs quoted-printable (bytes outside ASCII, or a line
  // longer than mail allows unencoded); plain 7bit otherwise.
  bool bodyNeedsEncoding() const;
};

// The message as the dry run shows it: the header fields decoded, a blank
// line, the text, and one line for each attachment.
std::string dryRunView(const MailMessage& m);

// The media type a file's name suggests ("application/octet-stream" when
// nothing does).
std::string mediaTypeForName(const std::string& name);

}  // namespace qd::mail
