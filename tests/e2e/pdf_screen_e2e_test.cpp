// The real program in tmux prints to a name ending in .PDF: "Output to
// file:" takes it as it takes any name, and the file is a PDF with a page
// per letter that poppler reads back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/table/work_areas.h"
#include "support/data_table_guard.h"
#include "support/e2e_steps.h"
#include "support/pdf_tools.h"
#include "support/required_tool.h"
#include "support/screen_script.h"
#include "support/tmux_driver.h"

namespace qd {
namespace {

using test::TmuxOptions;
using test::TmuxSession;

const std::string kQuilldoc = QD_BINARY_DIR "/quilldoc";

TEST(PdfScreenE2E, ThePrintRunToAPdfNameWritesAPagePerLetter) {
  QD_REQUIRE_TOOL(TmuxSession::tmuxAvailable(), "tmux");
  QD_REQUIRE_TOOL(test::popplerInstalled(), "poppler-utils");
  // Declared before the session, so it is destroyed after it. The table names below and the file
  // checks are relative paths, which must resolve to the same directory the program gets as its
  // cwd.
  test::TempWorkDir dir;
  test::createTable("CUSTOMER.DBF", {test::charField("NAME", 20)},
                    {{Value::chr("ANNA ADAMS")}, {Value::chr("BOB BAKER")}});
  test::ScopedDataTableGuard dataTable("CUSTOMER.DBF");
  // The bytes AE and AF enclose a field name that each record's value replaces. C4 C4 and E0 E1
  // are code page 437 for ── and αß, which the extracted text must show as Unicode.
  test::createTable("FORM.DBF", {test::charField("DESCRIPT", 50), test::memoField("MEMO_ORIG")},
                    {{Value::chr("THANKS"), Value::memo("Dear \xAE"
                                                        "NAME\xAF,\r\n\r\nThank you \xC4\xC4 \xE0\xE1.")}});
  TmuxOptions o;
  o.cwd = dir.path();
  o.env = {"QUILLDOC_PRINTER=" + dir.path() + "/printer.out", "PAPERSIZE=letter"};
  TmuxSession s({kQuilldoc, "customer"}, o);
  ASSERT_TRUE(s.waitForText("[Form Letters Utility]"));
  ASSERT_NO_FATAL_FAILURE(test::selectForm(s, "THANKS"));
  s.key("o");
  ASSERT_TRUE(s.waitForText("Output to :FILE"));
  s.key("p");
  ASSERT_TRUE(s.waitForText("Print how many (current datafile size is 2) ?"));
  s.type("2");
  s.key("Enter");
  ASSERT_TRUE(s.waitForText("Output to file:"));
  s.type("letters.pdf");  // Caps Lock is on: LETTERS.PDF
  s.key("Enter");
  // Polls the disk and ignores the screen rows, since the finished file is what shows that the run
  // got through.
  ASSERT_TRUE(s.waitFor([&](const TmuxSession::Screen&) { return std::filesystem::exists("LETTERS.PDF"); },
                        std::chrono::seconds(20), "LETTERS.PDF in place"));
  ASSERT_TRUE(s.waitForText("CURRENT FORM ->THANKS"));
  ASSERT_NO_FATAL_FAILURE(test::quitFromMenu(s));

  EXPECT_EQ(test::pdfInfo("LETTERS.PDF", "Pages"), "2");
  // Letter paper is 8.5 x 11 inches, at 72 points an inch 612 x 792, so PAPERSIZE from the
  // session's environment reached the PDF.
  EXPECT_NE(test::pdfInfo("LETTERS.PDF", "Page size").find("612 x 792"), std::string::npos) << "the system's paper";
  // The "-" sends the extracted text to standard output.
  const std::string text = test::runBinary("/usr/bin/pdftotext", {"LETTERS.PDF", "-"}).out;
  // The comma directly after the name shows that the blanks padding NAME to 20 characters were
  // dropped.
  EXPECT_NE(text.find("Dear ANNA ADAMS,"), std::string::npos) << text;
  EXPECT_NE(text.find("Dear BOB BAKER,"), std::string::npos) << text;
  EXPECT_NE(text.find("Thank you ── αß."), std::string::npos) << text;
  // QUILLDOC_PRINTER names this path, so its absence shows that nothing went to the printer as
  // well.
  EXPECT_FALSE(std::filesystem::exists("printer.out"));
}

}  // namespace
}  // namespace qd
