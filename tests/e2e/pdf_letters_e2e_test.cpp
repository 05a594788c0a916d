// Letters as PDF from both roads: `quilldoc print -o FILE.pdf` and the
// screen's print run to a name ending in .PDF give a page per letter whose
// text (read back by poppler) is the text letters' lines, code page 437's
// upper half included, in DejaVu Sans Mono embedded as a subset.
#include <cstdlib>
#include <fstream>
#include <regex>

#include "platform/pdf/paper.h"
#include "printing/pdf_sink.h"
#include "shell/shell_fixture.h"
#include "support/format_tables.h"
#include "support/pdf_tools.h"
#include "support/run_binary.h"

namespace qd::shelltest {
namespace {

using key::Down;
using key::Enter;

const std::string kQuilldoc = QD_BINARY_DIR "/quilldoc";
const std::string kGreeting = kLetter +
                              "\r\nGr\x81\xE1"
                              "e \xAE"
                              "CITY\xAF \xC9\xCD\xBB \xE3\xE4";

// The letters of a UTF-8 text file as the pages of a PDF show them: each
// letter's lines without trailing blanks, leading and trailing empty lines
// dropped.
std::vector<std::vector<std::string>> textPages(const std::string& utf8) {
  std::vector<std::vector<std::string>> pages;
  const std::string sep = "\r\n\r\n\r\n\r\n\r\n";
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t end = utf8.find(sep, at);
    std::string letter = utf8.substr(at, end - at);
    at = end + sep.size();
    std::vector<std::string> lines;
    std::size_t p = letter.rfind("\r\n", 0) == 0 ? 2 : 0;
    for (;;) {
      const std::size_t e = letter.find("\r\n", p);
      std::string l = letter.substr(p, e == std::string::npos ? std::string::npos : e - p);
      l.erase(l.find_last_not_of(' ') + 1);
      lines.push_back(l);
      if (e == std::string::npos) break;
      p = e + 2;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    pages.push_back(lines);
  }
  return pages;
}

// One column of the A4 pages at `width` columns.
double advanceAt(int width) {
  pdf::PageSetup s;
  s.paper = *pdf::paperNamed("a4");
  s.columns = width;
  std::string ignored;
  return printing::makePdfMemorySink(ignored, s)->layout().advancePt;
}

class PdfLettersE2E : public ShellScenario {
 protected:
  void SetUp() override {
    QD_REQUIRE_TOOL(test::popplerInstalled(), "poppler-utils");
    ShellScenario::SetUp();
    makeForms({{"REMINDER", kLetter}, {"GREETING", kGreeting}});
    ::setenv("PAPERSIZE", "a4", 1);
  }
  void TearDown() override { ::unsetenv("PAPERSIZE"); }
};

TEST_F(PdfLettersE2E, BatchAndScreenPdfsHoldTheTextLetters) {
  const auto text = test::runBinary(kQuilldoc, {"print", "CUSTOMER", "--form", "greeting", "--width", "40",
                                                "--encoding", "utf-8", "-o", "LETTERS.TXT"});
  ASSERT_EQ(text.code, 0) << text.err;
  const auto pdf = test::runBinary(
      kQuilldoc, {"print", "CUSTOMER", "--form", "greeting", "--width", "40", "-o", "letters.Pdf", "--paper", "a4"});
  ASSERT_EQ(pdf.code, 0) << pdf.err;
  EXPECT_EQ(pdf.err, "");
  const auto expected = textPages(readFile("LETTERS.TXT"));
  ASSERT_EQ(expected.size(), customers().size());
  EXPECT_NE(expected[0].back().find("Grüße DAYTON ╔═╗ πΣ"), std::string::npos) << expected[0].back();
  EXPECT_EQ(test::pdfPages("letters.Pdf", advanceAt(40)), expected);
  EXPECT_EQ(test::pdfInfo("letters.Pdf", "Pages"), std::to_string(customers().size()));
  EXPECT_EQ(test::pdfInfo("letters.Pdf", "Title"), "GREETING");
  for (const std::string& f : test::pdfFonts("letters.Pdf")) {
    EXPECT_NE(f.find("DejaVuSansMono"), std::string::npos) << f;
    EXPECT_TRUE(std::regex_search(f, std::regex(R"(\s+yes\s+yes\s+yes\s)"))) << f;
  }

  // The screen's run: width 40, the second form, every record, to SCREEN.PDF.
  keys({'O', 'F'});
  typeText("40");
  keys({Enter, 'S', Down, Enter, 'P'});
  typeText("9999");
  keys({Enter});
  typeText("screen.pdf");
  keys({Enter, 'Q', ' '});
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  EXPECT_EQ(test::pdfPages("SCREEN.PDF", advanceAt(40)), expected);
  EXPECT_EQ(test::pdfInfo("SCREEN.PDF", "Title"), "GREETING");
  EXPECT_FALSE(term.sawText("hard to read"));
}

// A form width of 254 gives 4.8 point type even on a turned A4 page: the
// screen says so before the letters are written.
TEST_F(PdfLettersE2E, TheScreenWarnsOfSmallType) {
  keys({'O', 'F'});
  typeText("254");  // fills the field, which then closes
  keys({'S', Enter, 'P'});
  typeText("2");
  keys({Enter});
  typeText("wide.pdf");
  keys({Enter, ' ', 'Q', ' '});  // the warning's key
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  EXPECT_TRUE(term.sawText("At a form width of 254 the letters come out in 4.8 point type,"));
  EXPECT_EQ(test::pdfInfo("WIDE.PDF", "Pages"), "2");
}

TEST_F(PdfLettersE2E, PageOptionsAreCheckedAndAFailedRunLeavesNoFile) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {{"--paper", "b9x"}, 2, "--paper 'b9x'"},
      {{"--margins", "-3"}, 2, "--margins '-3'"},
      {{"--orientation", "sideways"}, 2, "--orientation 'sideways'"},
      {{"--format", "rtf"}, 2, "--format 'rtf'"},
      {{"--where", "NOSUCH>1"}, 1, "--where"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"print", "CUSTOMER", "--form", "reminder", "-o", "OUT.PDF"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = test::runBinary(kQuilldoc, args);
    EXPECT_EQ(r.code, c.code) << c.args[0];
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_FALSE(fileThere("OUT.PDF"));
  }
  const auto textWithPaper =
      test::runBinary(kQuilldoc, {"print", "CUSTOMER", "--form", "reminder", "-o", "OUT.TXT", "--paper", "a4"});
  EXPECT_EQ(textWithPaper.code, 2);
  // Standard output takes a PDF too; a width of 254 warns that its font is small.
  const auto out = test::runBinary(
      kQuilldoc, {"print", "CUSTOMER", "--form", "reminder", "--format", "pdf", "--width", "254", "--limit", "2"});
  ASSERT_EQ(out.code, 0) << out.err;
  EXPECT_TRUE(out.out.starts_with("%PDF-"));
  EXPECT_NE(out.err.find("warning: 254 columns on a4 (landscape) give a font of 4.8 pt"), std::string::npos) << out.err;
}

// --each: a file per letter named from its record, PDF or text by the
// extension, each holding its letter; the names listed by --dry-run.
TEST_F(PdfLettersE2E, EachLetterToAFileNamedFromItsRecord) {
  const auto listed =
      test::runBinary(kQuilldoc, {"print", "CUSTOMER", "--form", "greeting", "--where", "CITY='BOSTON'", "--width",
                                  "40", "--each", "out/{TRIM(NAME)}-{RECNO()}.pdf", "--dry-run"});
  ASSERT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "out/DORA DAVIS-4.pdf\nout/IRIS IRWIN-9.pdf\nout/QUIN QUAID-17.pdf\nout/TINA TATE-20.pdf\n4 letters\n");
  EXPECT_FALSE(fileThere("out"));

  const auto pdfs =
      test::runBinary(kQuilldoc, {"print", "CUSTOMER", "--form", "greeting", "--where", "CITY='BOSTON'", "--width",
                                  "40", "--paper", "a4", "--each", "out/{TRIM(NAME)}-{RECNO()}.pdf"});
  ASSERT_EQ(pdfs.code, 0) << pdfs.err;
  const auto texts = test::runBinary(kQuilldoc, {"print", "CUSTOMER", "--form", "greeting", "--width", "40",
                                                 "--encoding", "utf-8", "--records", "4", "-o", "FOUR.TXT"});
  ASSERT_EQ(texts.code, 0) << texts.err;
  EXPECT_EQ(test::pdfPages("out/DORA DAVIS-4.pdf", advanceAt(40)), textPages(readFile("FOUR.TXT")));
  EXPECT_EQ(test::pdfInfo("out/TINA TATE-20.pdf", "Pages"), "1");

  // A text file per letter holds what a text run writes for that record.
  const auto txt = test::runBinary(kQuilldoc, {"print", "CUSTOMER", "--form", "greeting", "--width", "40", "--encoding",
                                               "utf-8", "--records", "4", "--each", "{CITY}.txt"});
  ASSERT_EQ(txt.code, 0) << txt.err;
  EXPECT_EQ(readFile("BOSTON.txt"), readFile("FOUR.TXT"));
}

TEST_F(PdfLettersE2E, EachRefusesCollisionsAndUnsafeNamesBeforeWritingAnything) {
  struct Case {
    std::string templ;
    std::vector<std::string> more;
    int code;
    std::string err;
  } cases[] = {
      {"{CITY}.pdf", {}, 1, "records 1 and 5 would both be written to DAYTON.pdf"},
      {"{LOWER(CITY)}{IIF(RECNO()=5,'X','')}.txt",
       {"--records", "3,11"},
       1,
       "records 3 and 11 would both be written to toledo.txt"},
      {"letters.pdf", {}, 2, "no {EXPRESSION}"},
      {"{NOSUCH}.pdf", {}, 2, "{NOSUCH} is not an expression"},
      {"{CITY.pdf", {}, 2, "a '{' without its '}'"},
      {"{RECNO()}.pdf", {"-o", "X.PDF"}, 2, "give --each or --output"},
      {"{RECNO()}.pdf", {"--format", "pdf"}, 2, "extension"},
      {"CUSTOMER.DBF{IIF(RECNO()=1,'','x')}", {"--records", "1-2"}, 1, "CUSTOMER.DBF"},
      {"{RECNO()}.txt", {"--records", "2-3"}, 1, "2.txt: the file exists (--force replaces it)"},
  };
  std::ofstream("2.txt") << "kept";
  for (const Case& c : cases) {
    std::vector<std::string> args = {"print", "CUSTOMER", "--form", "reminder", "--each", c.templ};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const auto r = test::runBinary(kQuilldoc, args);
    EXPECT_EQ(r.code, c.code) << c.templ;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.templ << ": " << r.err;
    EXPECT_FALSE(fileThere("3.txt")) << c.templ;
    EXPECT_FALSE(fileThere("DAYTON.pdf")) << c.templ;
  }
  EXPECT_EQ(readFile("2.txt"), "kept");

  // A table in another code page names its files in its own characters.
  std::ofstream("RUSSIAN.DBF", std::ios::binary) << test::formats::dbfBytes(
      0x03, 0xC9, {{"NAME", 'C', 10}},
      {test::formats::padded("\xC6\xE0\xED\xED\xE0", 10), test::formats::padded("\xC8\xE2\xE0\xED", 10)});
  const auto russian =
      test::runBinary(kQuilldoc, {"print", "RUSSIAN", "--form", "reminder", "--each", "{TRIM(NAME)}.pdf", "--dry-run"});
  EXPECT_EQ(russian.out, "Жанна.pdf\nИван.pdf\n2 letters\n") << russian.err;

  // Values that would name other folders or hold unsafe bytes become "_".
  const auto r = test::runBinary(kQuilldoc, {"print", "CUSTOMER", "--form", "reminder", "--records", "1", "--each",
                                             "{'../'+TRIM(CITY)+CHR(7)}-{'..'}.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fileThere(".._DAYTON_-_.txt"));
}

}  // namespace
}  // namespace qd::shelltest
