// Addresses and header fields: what a record may hold as an address, and
// header text that must stay within mail's line limits without splitting a
// character or letting a value start a field of its own. How readers decode
// the fields is checked end to end against Python's email package.
#include <gtest/gtest.h>

#include "mail/header_text.h"
#include "mail/mail_address.h"

namespace qd::mail {
namespace {

// A null name marks a text that must be refused, while an empty name marks an address accepted
// without one. A line break in a display name turns into two blanks, one for each of its bytes,
// but one after the address is a fault.
TEST(MailAddress, BareAndNamedAddressesAreTakenApartAndFaultsSaySo) {
  struct Case {
    const char* text;
    const char* name;  // nullptr: a fault
    const char* address;
  };
  const Case cases[] = {
      {"bruno@example.com", "", "bruno@example.com"},
      {"  Ann Lee <ann.lee+news@mail.example.org>  ", "Ann Lee", "ann.lee+news@mail.example.org"},
      {"\"Smith, John\" <john@example.com>", "Smith, John", "john@example.com"},
      {"\"Say \\\"hi\\\"\" <a@b.co>", "Say \"hi\"", "a@b.co"},
      {"Line\r\nBcc: x@evil.example <a@b.co>", "Line  Bcc: x@evil.example", "a@b.co"},
      {"user@localhost", "", "user@localhost"},
      {"", nullptr, nullptr},
      {"   ", nullptr, nullptr},
      {"Ann Lee <>", nullptr, nullptr},
      {"not-an-address", nullptr, nullptr},
      {"a@", nullptr, nullptr},
      {"@example.com", nullptr, nullptr},
      {"a..b@example.com", nullptr, nullptr},
      {".a@example.com", nullptr, nullptr},
      {"a b@example.com", nullptr, nullptr},
      {"a@exa mple.com", nullptr, nullptr},
      {"a@-example.com", nullptr, nullptr},
      {"a@example..com", nullptr, nullptr},
      {"a@example.com\r\nBcc: x@y.z", nullptr, nullptr},
      {"m\xC3\xBCller@example.com", nullptr, nullptr},  // not ASCII
      {"a@b@example.com", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = parseMailbox(c.text);
    if (!c.name) {
      ASSERT_TRUE(std::holds_alternative<AddressFault>(r));
      EXPECT_FALSE(std::get<AddressFault>(r).why.empty());
      continue;
    }
    // The streamed std::get runs only when the assertion fails, and then r does hold an
    // AddressFault; on a Mailbox it would throw.
    ASSERT_TRUE(std::holds_alternative<Mailbox>(r)) << std::get<AddressFault>(r).why;
    EXPECT_EQ(std::get<Mailbox>(r).name, c.name);
    EXPECT_EQ(std::get<Mailbox>(r).address, c.address);
  }
}

// The comma in "Smith, John" is inside quotes and separates nothing, while the semicolon and the
// later commas do. Empty entries are dropped, so two mailboxes remain. A blank list is an empty
// result and no fault, but one bad entry makes the whole list a fault.
TEST(MailAddress, ListsSplitOutsideQuotesAndBrackets) {
  const auto r = parseMailboxList("\"Smith, John\" <john@example.com>; ann@example.com, ,");
  ASSERT_TRUE(std::holds_alternative<std::vector<Mailbox>>(r));
  const auto& list = std::get<std::vector<Mailbox>>(r);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Smith, John");
  EXPECT_EQ(list[1].address, "ann@example.com");
  EXPECT_TRUE(std::get<std::vector<Mailbox>>(parseMailboxList("  ")).empty());
  EXPECT_TRUE(std::holds_alternative<AddressFault>(parseMailboxList("a@b.co, nobody")));
}

// The lines of a folded field.
std::vector<std::string> linesOf(const std::string& field) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = field.find("\r\n", at);
    lines.push_back(field.substr(at, end == std::string::npos ? std::string::npos : end - at));
    // The return follows the push, so the piece after the last line end is kept too, and a field
    // without a line end gives one line.
    if (end == std::string::npos) return lines;
    at = end + 2;
  }
}

TEST(HeaderText, FieldsFoldAtBlanksWithinTheLineLimitAndKeepTheirText) {
  const std::string longAscii =
      "A reminder about your account with us, which we would like to settle before the end of the month";
  // Holds characters of two, three and four bytes, so that the encoded form is tested with each
  // length.
  const std::string utf8 = "Br\xC3\xBCno \xC3\x85str\xC3\xB6m \xE2\x80\x94 \xF0\x9F\x93\xAC " + longAscii;
  for (const std::string& text : {longAscii, utf8, std::string(200, 'x')}) {
    SCOPED_TRACE(text);
    const std::string field = textHeader("Subject", text);
    const auto lines = linesOf(field);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // A word of 200 letters has no blank to fold at, so the limit of 78 cannot hold for it.
      if (text != std::string(200, 'x')) {
        EXPECT_LE(lines[i].size(), 78u) << lines[i];
      }
      if (i > 0) {
        EXPECT_EQ(lines[i][0], ' ') << "a continuation line starts with a blank";
      }
      EXPECT_EQ(lines[i].find_first_of("\r\n"), std::string::npos);
    }
    // Only plain text stands in the field as it was given; encoded words would have to be decoded
    // before a comparison.
    if (isPlainHeaderText(text)) {
      std::string unfolded = field;
      // Unfolding removes just the line ends. The blank that starts a continuation line is the
      // text's own, so the result must match exactly.
      for (std::size_t p; (p = unfolded.find("\r\n")) != std::string::npos;) unfolded.erase(p, 2);
      EXPECT_EQ(unfolded, "Subject: " + text);
    }
  }
  EXPECT_EQ(textHeader("Subject", std::string(200, 'x')), "Subject: " + std::string(200, 'x'))
      << "a word longer than a line stays whole";
}

TEST(HeaderText, EncodedWordsNeverSplitACharacterAndStayShort) {
  // Four-byte characters make the split points fall inside characters if
  // the encoder cut by bytes.
  std::string text;
  for (int i = 0; i < 40; ++i) text += "\xF0\x9F\x93\xAC";
  const std::string words = encodedWords(text);
  std::size_t at = 0, count = 0;
  while (at < words.size()) {
    std::size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    const std::string w = words.substr(at, end - at);
    ASSERT_TRUE(w.starts_with("=?UTF-8?Q?") && w.ends_with("?=")) << w;
    EXPECT_LE(w.size(), 75u);
    // The marks "=?UTF-8?Q?" and "?=" take 12 characters, and a four-byte character takes another
    // 12 as four "=XX" groups. Within 75 that leaves room for 5 characters, a word of 72; any
    // remainder here means a character was cut.
    EXPECT_EQ((w.size() - 12) % 12, 0u) << "whole characters only: " << w;
    ++count;
    at = end + 1;
  }
  EXPECT_GT(count, 1u);
}

TEST(HeaderText, AValueCannotStartAFieldOfItsOwn) {
  const std::string subject = textHeader("Subject", "Hello\r\nBcc: everyone@example.com");
  // A line end followed by a blank would only continue the field, so the search is for "Bcc"
  // directly after the line end.
  EXPECT_EQ(subject.find("\r\nBcc"), std::string::npos) << subject;
  const std::string to = mailboxHeader("To", {{"Eve\r\nBcc: x@example.com", "eve@example.com"}});
  EXPECT_EQ(to.find("\r\nBcc"), std::string::npos) << to;
}

TEST(HeaderText, DisplayNamesAreAtomsQuotedOrEncodedAsTheyNeed) {
  EXPECT_EQ(mailboxHeader("To", {{"Ann Lee", "ann@example.com"}}), "To: Ann Lee <ann@example.com>");
  // The comma in the first name would separate two addresses if it were not quoted; an empty name
  // leaves the bare address without brackets.
  EXPECT_EQ(mailboxHeader("To", {{"Smith, J.", "j@example.com"}, {"", "k@example.com"}}),
            "To: \"Smith, J.\" <j@example.com>, k@example.com");
  EXPECT_EQ(mailboxHeader("From", {{"Br\xC3\xBCno", "b@example.com"}}), "From: =?UTF-8?Q?Br=C3=BCno?= <b@example.com>");
  // In a Q word a blank becomes "_", "=" becomes "=3D" and "?" becomes "=3F".
  EXPECT_EQ(textHeader("Subject", "a =?x?= trick"), "Subject: =?UTF-8?Q?a_=3D=3Fx=3F=3D_trick?=")
      << "text that looks like an encoded word is encoded";
  // A name too long for one encoded word is cut after a blank of its own.
  const std::string name =
      "\xC3\x89lodie \xC3\x91\xC3\xBA\xC3\xB1"
      "ez-\xC3\x85g\xC3\xA5rd \xC3\x98ster \xC3\x9C\xC3\xA9\xC3\xA8";
  // The ten accented letters take 6 characters each and the other 8 or more push the name past the
  // 63 that one Q word can hold, so it needs a second.
  const std::string field = mailboxHeader("To", {{name, "e@example.com"}});
  std::size_t words = 0;
  for (std::size_t at = field.find("=?UTF-8?Q?"); at != std::string::npos; at = field.find("=?UTF-8?Q?", at + 1)) {
    // The search starts after the 10 characters of the opening mark, because its last "?" followed
    // by "=C3" would already read as a closing "?=".
    const std::size_t end = field.find("?=", at + 10) + 2;
    EXPECT_LE(end - at, 75u);
    if (field.find("=?UTF-8?Q?", end) != std::string::npos) {
      // Readers drop the blank between neighbouring encoded words, so the name's own blank has to
      // be inside the first word, as "_".
      EXPECT_EQ(field.substr(end - 3, 3), "_?=") << field;
    }
    ++words;
  }
  EXPECT_EQ(words, 2u) << field;
}

// A name that Q words would cut inside a word goes as B words: one for a
// Cyrillic word of 11 letters (Q holds 10), cut after a blank when longer.
TEST(HeaderText, ANameQWordsWouldCutInsideAWordGoesAsBWords) {
  // In Q the 11 letters need 66 characters and 12 for the marks, 78 in all and over the limit of
  // 75. As B their 22 bytes become 32 characters, 44 with the marks.
  EXPECT_EQ(mailboxHeader("From", {{"Бухгалтерия", "o@example.com"}}),
            "From: =?UTF-8?B?0JHRg9GF0LPQsNC70YLQtdGA0LjRjw==?= <o@example.com>");
  const std::string field = mailboxHeader("To", {{"Бухгалтерия Бухгалтерия Бухгалтерия", "o@example.com"}});
  // Two names with a blank after each are 46 bytes, which as B make 64 characters and 76 with the
  // marks, one too many. So the first word holds one name and its blank, and the second holds the
  // other two, 45 bytes in a word of 72. The address no longer fits within 78 on that line and
  // folds to the next.
  EXPECT_EQ(field,
            "To: =?UTF-8?B?0JHRg9GF0LPQsNC70YLQtdGA0LjRjyA=?=\r\n"
            " =?UTF-8?B?0JHRg9GF0LPQsNC70YLQtdGA0LjRjyDQkdGD0YXQs9Cw0LvRgtC10YDQuNGP?=\r\n <o@example.com>");
}

}  // namespace
}  // namespace qd::mail
