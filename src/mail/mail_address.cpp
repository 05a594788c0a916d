// Checking and taking apart the addresses of a message.
#include "mail/mail_address.h"

#include <algorithm>

namespace qd::mail {

namespace {

// Turns address text into checked Mailbox values, or into an AddressFault that says why not.
// parseMailboxList cuts its text at separators and hands each entry to parseMailbox, which splits
// off a display name and passes the bare address to addressFault. There the two sides of the @ are
// held to different character rules. No state is kept between calls; the string views used on the
// way point into the caller's text, and only the results own copies.
bool isAtext(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<std::string> addressFault(std::string_view a) {
  if (a.empty()) return "no address";
  // The last @ divides the address, so in "a@b@c" the local part is "a@b", which then fails
  // because @ is not an allowed character there.
  const std::size_t at = a.rfind('@');
  if (at == std::string_view::npos) return "no @ in '" + std::string(a) + "'";
  const std::string_view local = a.substr(0, at), domain = a.substr(at + 1);
  const std::string shown = "'" + std::string(a) + "'";
  if (local.empty() || local.size() > 64) return "the part before @ of " + shown + " is empty or too long";
  if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos ||
      !std::all_of(local.begin(), local.end(), [](char c) { return c == '.' || isAtext(c); }))
    return shown + " is not local@domain";
  if (domain.empty() || domain.size() > 253) return "the domain of " + shown + " is empty or too long";
  std::size_t start = 0;
  // The bound is inclusive so that a trailing dot is caught: for "host." the second round starts
  // at 5, equal to the size, and finds an empty label.
  while (start <= domain.size()) {
    std::size_t end = domain.find('.', start);
    if (end == std::string_view::npos) end = domain.size();
    const std::string_view label = domain.substr(start, end - start);
    const bool ok = !label.empty() && label.size() <= 63 && label.front() != '-' && label.back() != '-' &&
                    std::all_of(label.begin(), label.end(), [](char c) {
                      return c == '-' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                    });
    if (!ok) return "the domain of " + shown + " is not a host name";
    start = end + 1;
  }
  return std::nullopt;
}

// The display name as written: quotes taken off (with their backslash
// escapes), control characters made blanks.
std::string displayName(std::string_view s) {
  s = trim(s);
  std::string out;
  // The size check keeps a lone quote mark from counting as both the opening and the closing one.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
    s = s.substr(1, s.size() - 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\\' && i + 1 < s.size()) ++i;
      out += s[i];
    }
  } else {
    out = s;
  }
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return out;
}

}  // namespace

std::variant<Mailbox, AddressFault> parseMailbox(std::string_view text) {
  text = trim(text);
  Mailbox box;
  std::string_view address = text;
  if (!text.empty() && text.back() == '>') {
    const std::size_t open = text.rfind('<');
    if (open == std::string_view::npos) return AddressFault{"'" + std::string(text) + "' is not local@domain"};
    box.name = displayName(text.substr(0, open));
    // The 2 stands for the two brackets: in "Ann <a@b>" the size is 9 and `open` is 4, which
    // leaves 3 characters, "a@b".
    address = trim(text.substr(open + 1, text.size() - open - 2));
  }
  if (const auto fault = addressFault(address)) return AddressFault{*fault};
  box.address = address;
  return box;
}

std::variant<std::vector<Mailbox>, AddressFault> parseMailboxList(std::string_view text) {
  std::vector<Mailbox> list;
  bool quoted = false, angled = false;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // A comma is imagined after the end, so the last entry is cut by the same code as the others.
    const char c = i < text.size() ? text[i] : ',';
    if (c == '"' && !angled) quoted = !quoted;
    else if (c == '<' && !quoted) angled = true;
    else if (c == '>' && !quoted) angled = false;
    // At the end the cut is made even inside an open quote or bracket, so the remaining text still
    // reaches parseMailbox instead of being dropped.
    if ((c != ',' && c != ';') || (quoted && i < text.size()) || (angled && i < text.size())) continue;
    const std::string_view item = trim(text.substr(from, i - from));
    from = i + 1;
    if (item.empty()) continue;
    auto one = parseMailbox(item);
    if (auto* fault = std::get_if<AddressFault>(&one)) return *fault;
    list.push_back(std::get<Mailbox>(std::move(one)));
  }
  return list;
}

}  // namespace qd::mail
