// Header fields of a message as they go on the wire: text outside printable
// ASCII as RFC 2047 encoded words (UTF-8, "Q" encoding, safe in a display
// name too; "B" for a display name that Q words would cut inside a word),
// display names quoted where they hold specials, and every field
// folded at a blank to lines of at most 78 characters where its words allow.
// Control characters (a line end from a record) become blanks, so a value
// can never start a header field of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mail/mail_address.h"

namespace qd::mail {

// "Name: value" for unstructured text (Subject), folded; no line end after it.
std::string textHeader(std::string_view name, std::string_view utf8);
// "Name: a, b" for mailboxes (From, To, Cc, Reply-To), folded.
std::string mailboxHeader(std::string_view name, const std::vector<Mailbox>& boxes);

// The encoded words for a UTF-8 text, separated by single blanks (which a
// reader drops between encoded words); each at most `longest` characters
// (RFC 2047 allows 75), never splitting a character. `atBlanks` splits a
// longer text after one of its blanks where it can: some readers keep the
// blank between two encoded words of a display name, so a name is best one
// word, or split where it has a blank anyway.
std::string encodedWords(std::string_view utf8, std::size_t longest = 60, bool atBlanks = false);

// Whether the text can go into a header as it is: printable ASCII and
// blanks, no "=?" that a reader would take for an encoded word.
bool isPlainHeaderText(std::string_view text);

}  // namespace qd::mail
