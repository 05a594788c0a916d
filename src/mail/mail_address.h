// Mail addresses as a record or the command line gives them: a bare
// "local@domain" or "Display Name <local@domain>", checked before anything is
// sent, so a record without a usable address is skipped with a reason
// instead of failing at the server.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qd::mail {

struct Mailbox {
  std::string name;     // the display name in UTF-8, control characters made blanks; may be empty
  std::string address;  // local@domain, ASCII
};

// Why a text is not a mailbox, in words for a message ("no address", ...).
struct AddressFault {
  std::string why;
};

// One mailbox from UTF-8 text: blanks around it are ignored, a display name
// may be quoted. The address must be a dot-atom local part and a host name
// of letters, digits and hyphens (at most 64 and 253 characters); anything
// else, an empty text included, is a fault.
std::variant<Mailbox, AddressFault> parseMailbox(std::string_view text);

// A list of mailboxes separated by commas or semicolons (outside quotes and
// angle brackets); an empty or blank text is an empty list. The first fault
// found stops it.
std::variant<std::vector<Mailbox>, AddressFault> parseMailboxList(std::string_view text);

}  // namespace qd::mail
