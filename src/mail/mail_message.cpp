// A message's header fields and its dry-run view.
#include "mail/mail_message.h"

#include <algorithm>
#include <cctype>

#include "mail/header_text.h"

namespace qd::mail {

namespace {

// A header value as it goes out: control characters are blanks there.
std::string asSent(std::string text) {
  // The cast keeps UTF-8 intact: where char is signed, bytes from 0x80 up would be negative and
  // turn into blanks.
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return text;
}

std::string shown(const Mailbox& b) { return b.name.empty() ? b.address : asSent(b.name) + " <" + b.address + ">"; }

std::string shownList(const std::vector<Mailbox>& list) {
  std::string out;
  for (const Mailbox& b : list) out += (out.empty() ? "" : ", ") + shown(b);
  return out;
}

}  // namespace

// Date and Message-ID go in exactly as stored, without cleaning or folding, so both must already
// be fit for a header. The other fields pass through mailboxHeader or textHeader, which encode and
// fold them. Cc and Reply-To are left out when unset.
std::vector<std::string> MailMessage::headerFields() const {
  std::vector<std::string> fields;
  fields.push_back("Date: " + date);
  fields.push_back(mailboxHeader("From", {from}));
  fields.push_back(mailboxHeader("To", to));
  if (!cc.empty()) fields.push_back(mailboxHeader("Cc", cc));
  if (replyTo) fields.push_back(mailboxHeader("Reply-To", {*replyTo}));
  fields.push_back(textHeader("Subject", subject));
  fields.push_back("Message-ID: " + messageId);
  return fields;
}

std::vector<std::string> MailMessage::recipients() const {
  std::vector<std::string> out;
  // To comes before Cc, and an address that stands in both is listed twice.
  for (const auto* list : {&to, &cc}) {
    for (const Mailbox& b : *list) out.push_back(b.address);
  }
  return out;
}

bool MailMessage::bodyNeedsEncoding() const {
  // Counts the bytes since the last LF, a CR included: 997 characters and their CR make 998 and
  // pass, while one more character asks for encoding.
  std::size_t lineLen = 0;
  for (char c : body) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == 0) return true;
    if (c == '\n') lineLen = 0;
    else if (++lineLen > 998) return true;
  }
  return false;
}

// Meant for reading, not for the wire: names and subject appear unencoded and unfolded, but with
// control characters blanked as in the real fields, so a line end in a subject cannot fake another
// line here. The body's CRs are dropped, leaving plain LF line ends.
std::string dryRunView(const MailMessage& m) {
  std::string out = "Date: " + m.date + "\n";
  out += "From: " + shown(m.from) + "\n";
  out += "To: " + shownList(m.to) + "\n";
  if (!m.cc.empty()) out += "Cc: " + shownList(m.cc) + "\n";
  if (m.replyTo) out += "Reply-To: " + shown(*m.replyTo) + "\n";
  out += "Subject: " + asSent(m.subject) + "\n";
  out += "Message-ID: " + m.messageId + "\n";
  out += "MIME-Version: 1.0\n\n";
  for (char c : m.body) {
    if (c != '\r') out += c;
  }
  // Without this, a body with no final line end would run into the first attachment line.
  if (!out.empty() && out.back() != '\n') out += '\n';
  for (const Attachment& a : m.attachments)
    out += "[attached: " + a.name + ", " + a.type + ", " + std::to_string(a.bytes.size()) + " bytes]\n";
  return out;
}

// Only the part after the last dot counts, in lower case: "Report.PDF" gives "pdf" and "a.csv.zip"
// gives "zip". A name without a dot has an empty extension, matches no entry and gets the general
// type.
std::string mediaTypeForName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static const std::pair<const char*, const char*> kTypes[] = {
      {"pdf", "application/pdf"},
      {"txt", "text/plain"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"zip", "application/zip"},
      {"odt", "application/vnd.oasis.opendocument.text"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}};
  for (const auto& [e, type] : kTypes) {
    if (ext == e) return type;
  }
  return "application/octet-stream";
}

}  // namespace qd::mail
