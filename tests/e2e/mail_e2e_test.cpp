// quilldoc mail against a real SMTP server on loopback (python3-aiosmtpd,
// started per test at a port the kernel picks): the dry run, the messages as
// Python's email package reads them, STARTTLS with a certificate the test
// trusts and AUTH, the rate by the server's receive times, a deferral
// retried and a refusal logged, a kill -9 and --resume, and the refusals
// of the command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "support/file_bytes.h"
#include "support/pdf_tools.h"
#include "support/required_tool.h"
#include "support/run_binary.h"
#include "support/screen_script.h"
#include "support/smtp_test_server.h"

namespace qd::test {
namespace {

// Runs the built binary's mail command against an SMTP server started by the test, then compares
// the exit code, both output streams, the JSON log and the messages the server recorded. The
// fixture first writes a client table and a form library into a temporary working directory, where
// relative names such as CLIENTS.DBF and the log are found. A test builds its command line from a
// complete default one, and options added at the end replace the defaults. Runs are dry unless
// --send is given. A server's message list grows across runs, so tests that run twice count from
// what was there before.
const std::string kQuilldoc = QD_BINARY_DIR "/quilldoc";

// The strings are borrowed. They are literals in kClients, but MailResumeE2E points into a vector
// of its own, so whatever supplies them must still be alive when SetUp builds the rows.
struct Client {
  const char* name;  // code page 437
  const char* email;
  double amount;
  // Stored in INVNO, from which the missing-attachment test builds file names such as inv/A1.txt.
  const char* invoice;
};
// Records 2 and 3 have no valid address.
const std::vector<Client> kClients = {
    {"Br\x81no \x8Fstr\x94m", "bruno@example.com", 12.5, "A1"},
    {"Ann Lee", "", 3, "A2"},
    {"Bad Addr", "not-an-address", 4, "A3"},
    {"Carl Clark", "carl@example.com", 310.25, "A4"},
    {"Dora Davis", "dora@example.net", 99.99, "A5"},
};
// The first record's name as it must leave the program. The bytes \x81, \x8F and \x94 of the table
// become two bytes each here, so a conversion left out or made twice fails the comparison.
const char* const kBruno = "Br\xC3\xBCno \xC3\x85str\xC3\xB6m";  // UTF-8

// A line that is a lone dot goes through SMTP stuffed and comes out whole.
const std::string kNotice =
    "Dear \xAE"
    "NAME\xAF,\r\nyou owe \xAE"
    "AMOUNT\xAF.\r\n.\r\nBye";

// TRIM takes off the blanks that pad NAME to 30 characters, so the full stop comes straight after
// the name.
const std::string kCover =
    "Your letter is attached, \xAE"
    "TRIM(NAME)\xAF.";
// Starts with an empty line and has a second paragraph on purpose. Used without a body form, its
// message text must be the first paragraph alone: the leading empty line is passed over and the
// text ends at the next one.
const std::string kParagraphs =
    "\r\nDear \xAE"
    "NAME\xAF,\r\nthe first paragraph.\r\n\r\nThe second.";

// kNotice merged for one record. The bare NAME field must come out without its padding, and the
// message ends in a line break although the form stops at "Bye". The amount is given as the merge
// prints it in a field of two decimals, so 12.5 is "12.50".
std::string expectedBody(const std::string& utf8Name, const char* amount) {
  return "Dear " + utf8Name + ",\r\nyou owe " + amount + ".\r\n.\r\nBye\r\n";
}

// Each digit adds six bits at the low end, and once eight or more are waiting the oldest eight
// leave as a byte. For "TWFu", T=19 and W=22 give 19*64+22=1238 with 12 bits waiting; 1238>>4 is
// 77, "M", and four bits stay for the next byte.
std::string base64Decoded(const std::string& text) {
  static const std::string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0;
  int have = 0;
  for (const char c : text) {
    const std::size_t v = kDigits.find(c);
    // Line breaks and the "=" padding are not digits and are passed over. Bits left at the end
    // that make no whole byte are dropped: "Cg==" gives one line feed and leaves four zero bits.
    if (v == std::string::npos) continue;
    bits = (bits << 6) | static_cast<unsigned>(v);
    have += 6;
    if (have >= 8) {
      have -= 8;
      // Bits already written are not cleared from the accumulator. The mask cuts them off here,
      // and further shifts push them out of the unsigned value without harm.
      out += static_cast<char>((bits >> have) & 0xFF);
    }
  }
  return out;
}

class MailE2E : public ::testing::Test {
 protected:
  // Builds the input of every test here. It calls the virtual clients(), which works because SetUp
  // runs after construction; from a constructor the override in MailResumeE2E would not be
  // reached.
  void SetUp() override {
    QD_REQUIRE_TOOL(aiosmtpdInstalled(), "python3-aiosmtpd");
    std::vector<std::vector<Value>> rows;
    for (const Client& c : clients())
      rows.push_back({Value::chr(c.name), Value::chr(c.email), Value::num(c.amount, 8, 2), Value::chr(c.invoice)});
    createTable("CLIENTS.DBF",
                {charField("NAME", 30), charField("EMAIL", 40), numField("AMOUNT", 8, 2), charField("INVNO", 10)},
                rows);
    std::vector<std::vector<Value>> forms;
    // Only the first element spells out its pair type. The list's element type is deduced from it,
    // and the other two are converted to it.
    for (const auto& [description, text] :
         {std::pair<std::string, std::string>{"NOTICE", kNotice}, {"COVER", kCover}, {"PARAGRAPHS", kParagraphs}}) {
      std::string d = description;
      // Fills the description to the field's 50 characters. The tests ask for "notice", so a form
      // must be found in spite of the padding and the difference in case.
      d.resize(50, ' ');
      forms.push_back({Value::chr(d), Value::memo(text)});
    }
    createTable("FORM.DBF", {charField("DESCRIPT", 50), memoField("MEMO_ORIG")}, forms);
  }
  // MailResumeE2E overrides this to put twelve addressed records into the same table layout.
  virtual std::vector<Client> clients() const { return kClients; }

  // The environment of every run: no credentials or server from the
  // developer's own, and a HOME of the test's (no ~/.netrc).
  ProcessOptions env(std::vector<std::string> extra = {}) const {
    ProcessOptions o;
    o.setEnv = {"HOME=" + dir.path()};
    o.setEnv.insert(o.setEnv.end(), extra.begin(), extra.end());
    // The TLS test passes two of these same variables in extra, so it works only if the removals
    // are applied before setEnv.
    o.unsetEnv = {"QUILLDOC_SMTP", "QUILLDOC_SMTP_USER", "QUILLDOC_SMTP_PASSWORD"};
    return o;
  }
  std::vector<std::string> mailArgs(const SmtpTestServer& server, std::vector<std::string> more = {}) const {
    return mailArgs(server.url(), std::move(more));
  }
  // A later option overrides an earlier one, so `more` may also replace these.
  std::vector<std::string> mailArgs(const std::string& url, std::vector<std::string> more = {}) const {
    std::vector<std::string> a = {"mail",      "CLIENTS",
                                  "--form",    "notice",
                                  "--to",      "TRIM(NAME)+\" <\"+TRIM(EMAIL)+\">\"",
                                  "--subject", "Your account, {TRIM(NAME)}",
                                  "--from",    "Accounts <office@example.com>",
                                  "--smtp",    url};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }
  ProcessResult quilldoc(const std::vector<std::string>& args, const ProcessOptions& o) {
    return runBinary(kQuilldoc, args, o);
  }
  // The default path joins the table's name and the form's, as a run without --log names it. A log
  // that does not exist gives an empty list; a line that is not complete JSON throws and fails the
  // test.
  std::vector<nlohmann::json> logLines(const std::string& path = "CLIENTS-NOTICE.mail.log") const {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }

  // Made before SetUp writes into it, and destroyed after the locals of the test body, so the
  // servers that were given its path are gone first.
  TempWorkDir dir;
};

// Of the five records two have no usable address, which leaves three to send. The view and the
// counts are expected on standard output, the skipped records on standard error.
TEST_F(MailE2E, DryRunShowsTheFirstMessageCountsAndSendsNothing) {
  SmtpTestServer server(dir.path());
  const auto r = quilldoc(mailArgs(server), env());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("To: " + std::string(kBruno) + " <bruno@example.com>\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Subject: Your account, " + std::string(kBruno) + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n\nDear " + std::string(kBruno) + ",\nyou owe 12.50.\n.\nBye\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Carl"), std::string::npos) << "only the first message is shown";
  EXPECT_NE(r.out.find("3 messages to send, 2 records skipped"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Log: CLIENTS-NOTICE.mail.log"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("record 2 skipped: no valid address"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("record 3 skipped: no valid address"), std::string::npos) << r.err;
  // Gives a message sent by mistake time to arrive. Without the pause an empty list might only
  // mean that the check came too early.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(server.messages().empty());
  EXPECT_FALSE(std::filesystem::exists("CLIENTS-NOTICE.mail.log")) << "a dry run writes no log";
}

TEST_F(MailE2E, NamesFromATableInAnotherCodePageKeepTheirCharacters) {
  // "Иван Петров" in Windows-1251, which code page 437 cannot show.
  createTable(
      "RU.DBF", {charField("NAME", 30), charField("EMAIL", 40), numField("AMOUNT", 8, 2)},
      {{Value::chr("\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2"), Value::chr("ivan@example.ru"), Value::num(5, 8, 2)}});
  SmtpTestServer server(dir.path());
  // The form still comes from the library SetUp wrote, whose field marks \xAE and \xAF are code
  // page 437. The option must therefore change how the table is read and leave the form alone, or
  // the marks would not be recognised.
  auto args = mailArgs(server, {"--send", "--codepage", "1251"});
  args[1] = "RU";
  const auto r = quilldoc(args, env());
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string ivan = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2";
  const auto got = server.messages();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["to"], ivan + " <ivan@example.ru>");
  EXPECT_EQ(got[0]["subject"], "Your account, " + ivan);
  EXPECT_EQ(got[0]["body"], expectedBody(ivan, "5.00"));
}

// Two encodings meet in one message: the form is UTF-8, while the merged name is still read from
// the code page 437 table. The new FORM.DBF takes the place of the one from SetUp, and the second
// --form overrides "notice".
TEST_F(MailE2E, AFormFromAUtf8LibraryIsMergedAsItsOwnText) {
  std::string d = "BRIEF";
  d.resize(50, ' ');
  // "Уважаемый «TRIM(NAME)»!" in a library marked UTF-8 by FORM.CPG.
  createTable("FORM.DBF", {charField("DESCRIPT", 50), memoField("MEMO_ORIG")},
              {{Value::chr(d), Value::memo("\xD0\xA3\xD0\xB2\xD0\xB0\xD0\xB6\xD0\xB0\xD0\xB5\xD0\xBC\xD1\x8B\xD0\xB9 "
                                           "\xC2\xABTRIM(NAME)\xC2\xBB!")}});
  std::ofstream("FORM.CPG") << "UTF-8\n";
  SmtpTestServer server(dir.path());
  const auto r = quilldoc(mailArgs(server, {"--send", "--form", "brief", "--records", "1"}), env());
  ASSERT_EQ(r.code, 0) << r.err;
  const auto got = server.messages();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["body"], "\xD0\xA3\xD0\xB2\xD0\xB0\xD0\xB6\xD0\xB0\xD0\xB5\xD0\xBC\xD1\x8B\xD0\xB9 " +
                                std::string(kBruno) + "!\r\n");
}

// Control characters from a record become one blank each. In the name, \x1B gives one blank before
// "]0;" and \x07, \r and \n give three before "Bcc:", so the text stays inside the Subject line.
// The second record's address holds an escape too, which must not come out raw in the message
// about skipping it.
TEST_F(MailE2E, TableTextShownOrReportedCannotDriveTheTerminalOrForgeAField) {
  createTable(
      "ODD.DBF", {charField("NAME", 40), charField("EMAIL", 40), numField("AMOUNT", 8, 2)},
      {{Value::chr("Eve\x1B]0;pwned\x07\r\nBcc: all@example.com"), Value::chr("eve@example.com"), Value::num(1, 8, 2)},
       {Value::chr("Mallory"), Value::chr("m\x1B[31m@example.com"), Value::num(2, 8, 2)}});
  SmtpTestServer server(dir.path());
  auto args = mailArgs(server, {"--subject", "{TRIM(NAME)}", "--to", "TRIM(EMAIL)"});
  args[1] = "ODD";
  const auto r = quilldoc(args, env());
  ASSERT_EQ(r.code, 0) << r.err;
  // Keeps the part before the first empty line, so the check concerns header lines and not the
  // letter's text.
  const std::string headers = r.out.substr(0, r.out.find("\n\n"));
  EXPECT_EQ(headers.find("\nBcc:"), std::string::npos) << "the view shows the blanks the message gets: " << r.out;
  EXPECT_NE(r.out.find("Subject: Eve ]0;pwned   Bcc: all@example.com\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("record 2 skipped"), std::string::npos) << r.err;
}

TEST_F(MailE2E, SendsOneMessagePerAddressedRecordAsMergedWithUtf8NamesIntact) {
  SmtpTestServer server(dir.path());
  const std::string longSubject =
      "{TRIM(NAME)}: \xC3\xBC"
      "ber Ihr Konto, a subject long enough to be folded over "
      "more than one line of the header";
  // --cc takes an expression, hence the inner quotes around a constant address, while --reply-to
  // takes the address as it stands.
  const auto args = mailArgs(server, {"--send", "--cc", "\"copies@example.com\"", "--reply-to",
                                      "Help <help@example.com>", "--subject", longSubject});
  const auto r = quilldoc(args, env());
  ASSERT_EQ(r.code, 0) << r.err;
  const auto got = server.messages();
  ASSERT_EQ(got.size(), 3u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {std::string(kBruno) + " <bruno@example.com>", expectedBody(kBruno, "12.50")},
      {"Carl Clark <carl@example.com>", expectedBody("Carl Clark", "310.25")},
      {"Dora Davis <dora@example.net>", expectedBody("Dora Davis", "99.99")}};
  std::set<std::string> ids;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const auto& m = got[i];
    SCOPED_TRACE(m.dump());
    EXPECT_EQ(m["to"], expected[i].first);
    EXPECT_EQ(m["body"], expected[i].second);
    EXPECT_EQ(m["body_charset"], "utf-8");
    EXPECT_EQ(m["from"], "Accounts <office@example.com>");
    EXPECT_EQ(m["cc"], "copies@example.com");
    EXPECT_EQ(m["reply_to"], "Help <help@example.com>");
    EXPECT_EQ(m["mail_from"], "office@example.com");
    // The Cc address must be in the SMTP envelope beside the To address; a header alone would
    // deliver no copy.
    EXPECT_EQ(m["rcpt"].size(), 2u);
    const std::string name = expected[i].first.substr(0, expected[i].first.find(" <"));
    // The header is folded on the wire, but Python's parser joins it again, so the whole subject
    // is compared as one line.
    EXPECT_EQ(m["subject"], name +
                                ": \xC3\xBC"
                                "ber Ihr Konto, a subject long enough to be folded over more than one "
                                "line of the header");
    EXPECT_EQ(m["mime_version"], "1.0");
    EXPECT_TRUE(m["defects"].empty());
    // Ours folded to 78; libcurl's own Content-Type line with its boundary is 80.
    std::istringstream headers(m["raw_headers"].get<std::string>());
    for (std::string line; std::getline(headers, line);) {
      if (!line.starts_with("Content-Type:")) {
        EXPECT_LE(line.size(), 79u) << line;  // with its CR
      }
    }
    EXPECT_NE(m["date"], "");
    ids.insert(m["message_id"].get<std::string>());
  }
  EXPECT_EQ(ids.size(), 3u) << "each message its own Message-ID";
  const auto log = logLines();
  ASSERT_EQ(log.size(), 6u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(log[2 * i]["status"], "sending");
    EXPECT_EQ(log[2 * i + 1]["status"], "sent");
    EXPECT_EQ(log[2 * i + 1]["message_id"], got[i]["message_id"]);
  }
  // The log holds the record's number in the table, not a count of messages, so the two skipped
  // records leave a gap.
  EXPECT_EQ(log[1]["record"], 1);
  EXPECT_EQ(log[3]["record"], 4);
  EXPECT_EQ(log[5]["record"], 5);
}

// The first run sends records 1 and 4 with a cover text and the default file names. The second
// names the file from the record and has no body form, so its text comes from the letter's own
// first paragraph. Both runs reach the same server, hence three messages.
TEST_F(MailE2E, AsPdfAttachesTheLetterAsAOnePagePdfNamedFromTheRecord) {
  QD_REQUIRE_TOOL(popplerInstalled(), "poppler-utils");
  SmtpTestServer server(dir.path());
  auto r = quilldoc(mailArgs(server, {"--send", "--as", "pdf", "--body-form", "cover", "--records", "1,4"}), env());
  ASSERT_EQ(r.code, 0) << r.err;
  r = quilldoc(mailArgs(server, {"--send", "--as", "pdf", "--form", "paragraphs", "--pdf-name", "{TRIM(NAME)}.pdf",
                                 "--records", "1"}),
               env());
  ASSERT_EQ(r.code, 0) << r.err;
  const auto got = server.messages();
  ASSERT_EQ(got.size(), 3u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"letter-1.pdf", "Your letter is attached, " + std::string(kBruno) + ".\r\n"},
      {"letter-4.pdf", "Your letter is attached, Carl Clark.\r\n"},
      {std::string(kBruno) + ".pdf", "Dear " + std::string(kBruno) + ",\r\nthe first paragraph.\r\n"}};
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i]["body"], expected[i].second);
    // Stops the test here if it fails, since the next line takes the first element.
    ASSERT_EQ(got[i]["attachments"].size(), 1u);
    const auto& a = got[i]["attachments"][0];
    EXPECT_EQ(a["name"], expected[i].first);
    EXPECT_EQ(a["type"], "application/pdf");
    const std::string path = dir / ("got-" + std::to_string(i) + ".pdf");
    std::ofstream(path, std::ios::binary) << base64Decoded(a["base64"].get<std::string>());
    EXPECT_EQ(pdfInfo(path, "Pages"), "1");
  }
  EXPECT_EQ(pdfInfo(dir / "got-0.pdf", "Title"), "Your account, " + std::string(kBruno));
}

TEST_F(MailE2E, StartTlsWithATrustedCertificateAndAuthFromTheEnvironmentOrNetrc) {
  QD_REQUIRE_TOOL(opensslInstalled(), "openssl");
  ASSERT_TRUE(makeSelfSignedCertificate(dir.path()));
  SmtpServerOptions so;
  so.tlsCert = dir / "cert.pem";
  so.tlsKey = dir / "key.pem";
  so.auth = "clerk:s3cret-pass";
  SmtpTestServer server(dir.path(), so);
  // The certificate is self-signed, so it serves as its own authority for --cacert.
  const std::string ca = dir / "cert.pem";
  {
    const auto r = quilldoc(mailArgs(server, {"--send", "--starttls", "--cacert", ca, "--records", "1"}),
                            env({"QUILLDOC_SMTP_USER=clerk", "QUILLDOC_SMTP_PASSWORD=s3cret-pass"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("s3cret"), std::string::npos);
  }
  {
    // The temporary stream closes at the end of the statement, so the entry is written out before
    // the run starts. It is found there because env makes this folder HOME.
    std::ofstream(dir / ".netrc") << "machine 127.0.0.1 login clerk password s3cret-pass\n";
    ::chmod((dir / ".netrc").c_str(), 0600);
    const auto r = quilldoc(mailArgs(server, {"--send", "--starttls", "--cacert", ca, "--records", "4"}), env());
    EXPECT_EQ(r.code, 0) << r.err;
    // Removed so that the "no credentials" case below has none to find.
    std::filesystem::remove(dir / ".netrc");
  }
  const auto got = server.messages();
  ASSERT_EQ(got.size(), 2u);
  for (const auto& m : got) {
    EXPECT_TRUE(m["tls"].get<bool>());
    EXPECT_TRUE(m["auth"].get<bool>());
  }
  // Each of these sends nothing and says why, never the password.
  struct Case {
    const char* what;
    std::vector<std::string> more;
    std::vector<std::string> envs;
    const char* says;
  };
  const std::vector<Case> refusals = {
      {"the certificate is not trusted",
       {"--starttls"},
       {"QUILLDOC_SMTP_USER=clerk", "QUILLDOC_SMTP_PASSWORD=s3cret-pass"},
       "certificate"},
      {"a wrong password",
       {"--starttls", "--cacert", ca},
       {"QUILLDOC_SMTP_USER=clerk", "QUILLDOC_SMTP_PASSWORD=wrong-pw"},
       "stopped"},
      {"no credentials", {"--starttls", "--cacert", ca}, {}, "stopped"},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.what);
    auto more = c.more;
    // Without --send these would be dry runs and would not test the connection at all.
    more.insert(more.begin(), "--send");
    const auto r = quilldoc(mailArgs(server, more), env(c.envs));
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("wrong-pw"), std::string::npos);
    EXPECT_EQ(r.err.find("s3cret"), std::string::npos);
  }
  // The two messages are those of the successful runs above; the three refused runs added none.
  EXPECT_EQ(server.messages().size(), 2u);
}

TEST_F(MailE2E, SmtpsIsTlsFromTheStartAndStartTlsRequiredIsNeverDroppedToPlainText) {
  QD_REQUIRE_TOOL(opensslInstalled(), "openssl");
  ASSERT_TRUE(makeSelfSignedCertificate(dir.path()));
  SmtpServerOptions so;
  so.tlsCert = dir / "cert.pem";
  so.tlsKey = dir / "key.pem";
  so.implicitTls = true;
  SmtpTestServer tls(dir.path(), so);
  auto r = quilldoc(mailArgs(tls.url("smtps"), {"--send", "--cacert", dir / "cert.pem", "--records", "1"}), env());
  EXPECT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(tls.messages().size(), 1u);
  EXPECT_TRUE(tls.messages()[0]["tls"].get<bool>());

  // A server that offers no STARTTLS gets nothing when TLS is required.
  std::filesystem::create_directory("plain");
  SmtpTestServer plain(dir / "plain");
  r = quilldoc(mailArgs(plain, {"--send", "--starttls"}), env());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("stopped"), std::string::npos) << r.err;
  EXPECT_TRUE(plain.messages().empty());
}

// The rate is per minute, so 120 means 60/120 = 0.5 seconds between messages. The check asks for
// 0.45 to allow for timing jitter.
TEST_F(MailE2E, RateLimitSpacesTheMessagesAsTheServerReceivesThem) {
  SmtpTestServer server(dir.path());
  const auto r = quilldoc(mailArgs(server, {"--send", "--rate", "120"}), env());  // one each half second
  ASSERT_EQ(r.code, 0) << r.err;
  const auto got = server.messages();
  ASSERT_EQ(got.size(), 3u);
  // When each transaction began at the server (its MAIL FROM), which the
  // client's pacing decides; without a rate they come within milliseconds.
  for (std::size_t i = 1; i < got.size(); ++i)
    EXPECT_GE(got[i]["mail_time"].get<double>() - got[i - 1]["mail_time"].get<double>(), 0.45) << "message " << i;
}

TEST_F(MailE2E, ADeferralIsRetriedAndARefusedAddressIsLoggedWhileTheRunGoesOn) {
  SmtpServerOptions so;
  so.defer = 1;
  so.refuse = {"carl@example.com"};
  SmtpTestServer server(dir.path(), so);
  const auto r = quilldoc(mailArgs(server, {"--send"}), env());
  EXPECT_EQ(r.code, 1) << "not every message went";
  EXPECT_NE(r.err.find("record 4 to carl@example.com failed: 550"), std::string::npos) << r.err;
  const auto got = server.messages();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["rcpt"][0], "bruno@example.com") << "accepted on its second try";
  EXPECT_EQ(got[1]["rcpt"][0], "dora@example.net") << "the run went on after the refusal";
  // Later log lines overwrite earlier ones, so each record ends with its last status: record 4
  // goes from "sending" to "failed".
  std::map<int, std::string> status, reply;
  for (const auto& line : logLines()) {
    status[line["record"].get<int>()] = line["status"];
    if (line.contains("reply")) reply[line["record"].get<int>()] = line["reply"];
  }
  EXPECT_EQ(status, (std::map<int, std::string>{{1, "sent"}, {4, "failed"}, {5, "sent"}}));
  EXPECT_NE(reply[4].find("550 5.1.1"), std::string::npos) << reply[4];

  // Without --resume the dry run says what the log already knows.
  const auto dry = quilldoc(mailArgs(server), env());
  EXPECT_NE(dry.out.find("Note: the log CLIENTS-NOTICE.mail.log shows 2 messages sent already; add --resume"),
            std::string::npos)
      << dry.out;

  // --resume sends again what failed, and nothing that went.
  std::filesystem::create_directory("second");
  // This server refuses nobody, so the address that failed before is accepted now. The run shares
  // the first one's log because table, form and working directory are the same, and from it learns
  // that records 1 and 5 are done.
  SmtpTestServer second(dir / "second");
  const auto again = quilldoc(mailArgs(second, {"--send", "--resume"}), env());
  EXPECT_EQ(again.code, 0) << again.err;
  const auto resent = second.messages();
  ASSERT_EQ(resent.size(), 1u);
  EXPECT_EQ(resent[0]["rcpt"][0], "carl@example.com");
}

TEST_F(MailE2E, AServerThatGoesAwayStopsTheRunWithHowToResume) {
  int port = 0;
  {
    // Takes a port the kernel has just given out and lets it go again, rather than a fixed number
    // that another program might be using.
    SmtpTestServer gone(dir.path());
    port = gone.port();
  }  // nothing listens there now
  const auto r = quilldoc(mailArgs("smtp://127.0.0.1:" + std::to_string(port), {"--send"}), env());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot be reached"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--resume"), std::string::npos) << r.err;
}

TEST_F(MailE2E, AConnectionLostAfterTheTextLeavesTheMessageInDoubtNotSentTwice) {
  SmtpServerOptions so;
  so.hangUpOn = {"carl@example.com"};
  SmtpTestServer server(dir.path(), so);
  const auto r = quilldoc(mailArgs(server, {"--send"}), env());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("record 4 was being sent: it may have reached the server"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--resume"), std::string::npos) << r.err;
  std::map<int, std::string> status;
  for (const auto& line : logLines()) status[line["record"].get<int>()] = line["status"];
  // Record 5 is missing because the run stopped at record 4. The resumed run passes over 1, names
  // 4 for the user to decide with --records 4, and sends 5.
  EXPECT_EQ(status, (std::map<int, std::string>{{1, "sent"}, {4, "sending"}})) << "no retry, no failure logged";

  const auto again = quilldoc(mailArgs(server, {"--send", "--resume"}), env());
  EXPECT_EQ(again.code, 1) << "the message in doubt is not known to be sent";
  EXPECT_NE(again.err.find("record 4 (carl@example.com, Message-ID <"), std::string::npos) << again.err;
  EXPECT_NE(again.err.find("--records 4"), std::string::npos) << again.err;
  std::vector<std::string> to;
  for (const auto& m : server.messages()) to.push_back(m["rcpt"][0]);
  EXPECT_EQ(to, (std::vector<std::string>{"bruno@example.com", "dora@example.net"}));
}

// Many addressed records, and a server slow enough that a kill lands mid-run.
class MailResumeE2E : public MailE2E {
 protected:
  std::vector<Client> clients() const override {
    // Static so that the pointers in the returned list stay valid after the return. A second call
    // clears the vector and ends the life of the earlier ones.
    static std::vector<std::string> emails;
    std::vector<Client> list;
    emails.clear();
    for (int i = 1; i <= 12; ++i) emails.push_back("client" + std::to_string(i) + "@example.com");
    // A loop of its own, run when all addresses are in place: adding to the vector may move its
    // strings and leave pointers taken earlier dangling.
    for (int i = 0; i < 12; ++i) list.push_back({"Client", emails[static_cast<std::size_t>(i)].c_str(), 1.0 * i, "X"});
    return list;
  }
};

TEST_F(MailResumeE2E, AfterKill9TheResumedRunSendsEveryRecordOnceOrNamesTheOneInDoubt) {
  SmtpServerOptions so;
  so.delaySeconds = 0.15;
  SmtpTestServer server(dir.path(), so);
  const auto args = mailArgs(server, {"--send", "--quiet"});
  // Started by hand, since the test needs the process number while the program is still running;
  // the quilldoc helper gives back only a finished result.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    ::setenv("HOME", dir.path().c_str(), 1);
    ::unsetenv("QUILLDOC_SMTP_USER");
    ::unsetenv("QUILLDOC_SMTP_PASSWORD");
    std::vector<char*> argv{const_cast<char*>(kQuilldoc.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv needs the closing null pointer. It returns only on failure, and then _exit ends the
    // child without running the test program's own cleanup a second time.
    argv.push_back(nullptr);
    ::execv(kQuilldoc.c_str(), argv.data());
    ::_exit(127);
  }
  // Killed while the fourth message is on its way (or soon after).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The deadline keeps a stalled run from hanging the test; the checks after the kill then decide.
  while (server.messages().size() < 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Shorter than the server's delay of 150 ms, so the kill tends to land while the fourth message
  // is being handled.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // False when the program ended by itself, in which case there would be no interrupted run to
  // resume.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the kill";
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the server finishes what it had
  const std::size_t before = server.messages().size();
  ASSERT_LT(before, 12u);

  const auto r = quilldoc(mailArgs(server, {"--send", "--resume"}), env());
  // Counts deliveries over both runs, since the server's list still holds what arrived before the
  // kill.
  std::map<std::string, int> times;
  for (const auto& m : server.messages()) ++times[m["rcpt"][0].get<std::string>()];
  const auto named = r.err.find("may have been sent");
  std::string doubt;
  if (named != std::string::npos) {
    const auto open = r.err.rfind("(", named), at = r.err.find(",", open);
    doubt = r.err.substr(open + 1, at - open - 1);
    EXPECT_EQ(r.code, 1) << "a message in doubt is not a message sent";
  } else {
    EXPECT_EQ(r.code, 0) << r.err;
  }
  for (int i = 1; i <= 12; ++i) {
    const std::string a = "client" + std::to_string(i) + "@example.com";
    // The message in doubt may have arrived once or not at all; any other address must have
    // exactly one. An address that never arrived reads as 0, because the map creates its entry
    // here.
    if (a == doubt) EXPECT_LE(times[a], 1) << a << " (named in doubt)";
    else EXPECT_EQ(times[a], 1) << a << "\n" << r.err;
  }
}

TEST_F(MailE2E, AMissingAttachmentFailsItsRecordOnly) {
  SmtpTestServer server(dir.path());
  std::filesystem::create_directory("inv");
  std::ofstream("inv/A1.txt") << "invoice one\n";
  std::ofstream("inv/A5.txt") << "invoice five\n";
  // TRIM is needed because INVNO is padded to ten characters, which would put blanks before
  // ".txt". There is no file for A4, so records 1 and 5 go and the exit code is 1.
  const auto r = quilldoc(mailArgs(server, {"--send", "--attach", "\"inv/\"+TRIM(INVNO)+\".txt\""}), env());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("record 4 not sent: the attachment 'inv/A4.txt' cannot be read"), std::string::npos) << r.err;
  const auto got = server.messages();
  ASSERT_EQ(got.size(), 2u);
  ASSERT_EQ(got[0]["attachments"].size(), 1u);
  EXPECT_EQ(got[0]["attachments"][0]["name"], "A1.txt");
  EXPECT_EQ(got[0]["attachments"][0]["type"], "text/plain");
  EXPECT_EQ(got[1]["attachments"][0]["base64"], "aW52b2ljZSBmaXZlCg==");  // "invoice five\n"
}

// A name taken from the table reaches only files in the attachment folder:
// not an absolute path elsewhere, not a link out of it, not a climb with "..".
TEST_F(MailE2E, AttachmentsComeOnlyFromTheAttachmentFolder) {
  SmtpTestServer server(dir.path());
  test::ScratchDir outside;
  const std::string secret = outside.path() + "/secret.txt";
  std::ofstream(secret) << "not for mailing\n";
  std::filesystem::create_directory("inv");
  std::ofstream("inv/A1.txt") << "invoice one\n";
  std::filesystem::create_symlink(secret, "inv/A4.txt");
  // Gives each addressed record its own kind of path: record 1 a plain file in the folder, record
  // 4 the symbolic link, record 5 the absolute path. One run thus shows the first sent and the
  // other two held back.
  const std::string attach = "IIF(RECNO()=1,\"inv/A1.txt\",IIF(RECNO()=4,\"inv/A4.txt\",IIF(RECNO()=5,\"" + secret +
                             "\",\"inv/../../" + std::filesystem::path(secret).filename().string() + "\")))";
  auto r = quilldoc(mailArgs(server, {"--send", "--attach", attach}), env());
  EXPECT_EQ(r.code, 1);
  for (const char* recno : {"4", "5"})
    EXPECT_NE(r.err.find("record " + std::string(recno) + " not sent: the attachment"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("outside the attachment folder"), std::string::npos) << r.err;
  for (const auto& m : server.messages()) {
    for (const auto& a : m["attachments"]) EXPECT_NE(a["name"], "secret.txt") << "a file outside was mailed";
  }
  ASSERT_FALSE(server.messages().empty());
  EXPECT_EQ(server.messages()[0]["attachments"][0]["name"], "A1.txt");
  // Named as the folder, the same file goes.
  const std::size_t before = server.messages().size();
  // --limit 1 stops after the first message, so exactly one is added to the count. The separate
  // log keeps this run apart from the one before it.
  r = quilldoc(mailArgs(server, {"--send", "--limit", "1", "--attach", "\"" + secret + "\"", "--attach-dir",
                                 outside.path(), "--log", "second.log"}),
               env());
  EXPECT_EQ(r.code, 0) << r.err;
  const auto got = server.messages();
  ASSERT_EQ(got.size(), before + 1);
  EXPECT_EQ(got.back()["attachments"][0]["name"], "secret.txt");
  // A folder that is none is a usage error.
  r = quilldoc(mailArgs(server, {"--attach", "\"x\"", "--attach-dir", "no-such-folder"}), env());
  // Exit code 2 means the command line was refused, while 1 means that a run began and did not
  // send everything.
  EXPECT_EQ(r.code, 2) << r.err;
}

TEST_F(MailE2E, CommandLinesThatCannotBeCarriedOutAreUsageErrors) {
  SmtpTestServer server(dir.path());
  const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
      {{"--smtp", "smtp://clerk:pw@127.0.0.1"}, "may not hold a user or password"},
      {{"--smtp", "http://127.0.0.1"}, "smtp:// or smtps://"},
      {{"--from", "office at example"}, "--from"},
      {{"--to", "TRIM(NAME"}, "--to"},
      {{"--subject", "Hello {TRIM(NAME)"}, "without its '}'"},
      {{"--rate", "0"}, "--rate"},
      {{"--where", "AMOUNT > 5", "--records", "1"}, "give one of"},
  };
  for (const auto& [more, says] : cases) {
    SCOPED_TRACE(says);
    // The options under test come after the valid defaults and replace them, so each case has one
    // thing wrong. --send is given so that the empty list at the end shows that nothing was sent
    // even when sending was asked for.
    auto args = mailArgs(server, {"--send"});
    args.insert(args.end(), more.begin(), more.end());
    const auto r = quilldoc(args, env());
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
  }
  EXPECT_TRUE(server.messages().empty());
}

}  // namespace
}  // namespace qd::test
