// The print benchmarks' form letter: 20 lines, six placeholders (one
// proper-case), a paragraph that wraps, a tab, a second address line that
// drops out when blank; over the mailing table of bench_make_letters_table.
#pragma once

#include <string>

// The form letter: CR LF line ends as the memo editor stores them; « » are
// bytes AE AF and the proper-case mark is DD.
inline std::string formLetter() {
  const char* lines[] = {
      "                                             Harbor Light Supply Co.",
      "                                             12 Wharf Street, Salem",
      "",
      "\xAE\xDDNAME\xAF",
      "\xAE"
      "ADDRESS1\xAF",
      "\xAE"
      "ADDRESS2\xAF",
      "\xAE"
      "CITY\xAF",
      "",
      "Re: your account",
      "",
      "Dear customer,",
      "",
      "Our records show a balance of \xAE"
      "AMOUNT\xAF dollars on your account, due on \xAE"
      "DUE\xAF. If you "
      "have already sent your payment, please accept our thanks and disregard this letter; otherwise we "
      "would be glad to hear from you within the next thirty days.",
      "",
      "\tPayments may be made by cheque or at any of our branch offices.",
      "",
      "Yours sincerely,",
      "",
      "",
      "Accounts Department",
  };
  std::string text;
  for (std::size_t i = 0; i < sizeof lines / sizeof lines[0]; ++i) {
    if (i) text += "\r\n";
    text += lines[i];
  }
  return text;
}
