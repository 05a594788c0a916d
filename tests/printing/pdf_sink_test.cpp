// Letters as PDF, read back by poppler: a page per letter and the pages a
// long letter flows onto, the text equal to the letter's lines (code page
// 437's line drawing, Greek and Latin letters, the original characters of a
// Cyrillic field, a character DejaVu Sans Mono lacks), the font embedded as
// a subset, the metadata, the paper sizes, and 254 columns inside the margins.
#include <gtest/gtest.h>

#include <regex>

#include "file_bytes.h"
#include "pdf_tools.h"
#include "platform/core/cp437.h"
#include "platform/pdf/paper.h"
#include "printing/pdf_sink.h"
#include "scratch_dir.h"

namespace qd::printing {
namespace {

using test::pdfFonts;
using test::pdfInfo;
using test::pdfPages;

// A letter as the formatter gives it: a line end before every line.
std::string letterText(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\r\n" + l;
  return out;
}

std::vector<std::string> shown(const std::vector<std::string>& cp437Lines) {
  std::vector<std::string> out;
  for (const std::string& l : cp437Lines) {
    std::string u = cp437ToUtf8(l);
    u.erase(u.find_last_not_of(' ') + 1);
    out.push_back(u);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

pdf::PageSetup setupOn(const char* paper, int columns = 80) {
  pdf::PageSetup s;
  s.paper = *pdf::paperNamed(paper);
  s.columns = columns;
  s.title = "REMINDER";
  return s;
}

class PdfSinkTest : public ::testing::Test {
 protected:
  void SetUp() override { QD_REQUIRE_TOOL(test::popplerInstalled(), "poppler-utils"); }
  // The letters written to one PDF in the scratch directory; its path.
  std::string write(const std::vector<std::string>& texts, const pdf::PageSetup& setup,
                    std::vector<std::vector<OriginalText>> originals = {}) {
    const std::string path = dir / "letters.pdf";
    auto sink = makePdfFileSink(path, setup);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      Letter l{static_cast<std::uint32_t>(i + 1), texts[i], {}};
      if (i < originals.size()) l.originals = originals[i];
      sink->put(l);
    }
    sink->finish();
    layout = sink->layout();
    return path;
  }
  test::ScratchDir dir;
  pdf::PageLayout layout;
};

TEST_F(PdfSinkTest, EachLetterOnPagesOfItsOwnWithItsLinesAsText) {
  const std::vector<std::string> first = {"Dear Ann Smith,", "", "Caf\x82 \xE3r\xF0 \xC9\xCD\xCD\xBB  \xE0\xE1\xE2",
                                          "    indented line", "Yours,"};
  std::vector<std::string> longOne;
  for (int i = 1; i <= 100; ++i) longOne.push_back("Line " + std::to_string(i) + std::string(70, ' '));
  const std::vector<std::string> empty = {};
  const std::string path =
      write({letterText(first), letterText(longOne), letterText(empty), letterText(first)}, setupOn("a4"));
  const int perPage = layout.linesPerPage;
  ASSERT_GT(perPage, 40);
  ASSERT_LT(perPage, 100);
  const auto pages = pdfPages(path, layout.advancePt);
  ASSERT_EQ(pages.size(), 1u + 2u + 1u + 1u);
  EXPECT_EQ(pdfInfo(path, "Pages"), "5");
  EXPECT_EQ(pages[0], shown(first));
  EXPECT_EQ(pages[1], shown(std::vector<std::string>(longOne.begin(), longOne.begin() + perPage)));
  EXPECT_EQ(pages[2], shown(std::vector<std::string>(longOne.begin() + perPage, longOne.end())));
  EXPECT_TRUE(pages[3].empty()) << "an empty letter is an empty page";
  EXPECT_EQ(pages[4], shown(first));

  const auto fonts = pdfFonts(path);
  ASSERT_FALSE(fonts.empty());
  for (const std::string& f : fonts) {
    EXPECT_NE(f.find("DejaVuSansMono"), std::string::npos) << f;
    EXPECT_TRUE(std::regex_search(f, std::regex(R"(\s+yes\s+yes\s+yes\s)"))) << "embedded, subset, unicode: " << f;
  }
  EXPECT_EQ(pdfInfo(path, "Title"), "REMINDER");
  EXPECT_EQ(pdfInfo(path, "Creator"), defaultPdfCreator());
}

TEST_F(PdfSinkTest, OriginalCharactersAndCharactersFromAnotherFont) {
  // "Dear ??????," with the field's own Cyrillic name; a name in letters
  // the monospaced font lacks is laid out by pango with another font.
  const std::string text = letterText({"Dear ??????,", "From ??"});
  const std::vector<OriginalText> originals = {{7, 6, "Жанна!"}, {21, 2, "ǺǄ"}};
  const std::string path = write({text}, setupOn("a4"), {originals});
  const auto pages = pdfPages(path, layout.advancePt);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 2u);
  EXPECT_EQ(pages[0][0], "Dear Жанна!,");
  EXPECT_EQ(pages[0][1], "From ǺǄ");
  for (const std::string& f : pdfFonts(path))
    EXPECT_TRUE(std::regex_search(f, std::regex(R"(\s+yes\s+yes\s+yes\s)"))) << f;
}

TEST_F(PdfSinkTest, PaperSizesAndOrientation) {
  struct Case {
    const char* paper;
    double w, h;  // points, portrait
  } cases[] = {{"a4", 595.276, 841.89},
               {"letter", 612, 792},
               {"legal", 612, 1008},
               {"A5", 419.528, 595.276},
               {"100x150mm", 283.465, 425.197}};
  for (const Case& c : cases) {
    pdf::PageSetup setup = setupOn(c.paper);
    setup.orientation = pdf::Orientation::Portrait;
    const std::string path = write({letterText({"x"})}, setup);
    const std::string size = pdfInfo(path, "Page size");
    double w = 0, h = 0;
    ASSERT_EQ(std::sscanf(size.c_str(), "%lf x %lf", &w, &h), 2) << size;
    EXPECT_NEAR(w, c.w, 0.5) << c.paper;
    EXPECT_NEAR(h, c.h, 0.5) << c.paper;
  }
  for (const char* bad : {"", "a44", "10x10", "x297", "210x", "210x297cm"}) EXPECT_FALSE(pdf::paperNamed(bad)) << bad;
  // 80 columns on A5 would be 6.4 pt upright: auto turns the page.
  write({letterText({"x"})}, setupOn("a5"));
  EXPECT_TRUE(layout.landscape);
  EXPECT_GT(layout.fontPt, 9);
}

// 254 columns: auto turns A4 to landscape for the larger font, and every
// character lands inside the margins (pango's rounded positions once ran
// such lines past them).
TEST_F(PdfSinkTest, TheWidestLetterFitsBetweenTheMargins) {
  std::string wide;
  for (int i = 0; i < 254; ++i) wide += static_cast<char>('A' + i % 26);
  const std::vector<std::string> lines = {wide, std::string(253, '-') + "|"};
  pdf::PageSetup setup = setupOn("a4", 254);
  const std::string path = write({letterText(lines)}, setup);
  EXPECT_TRUE(layout.landscape);
  EXPECT_LT(layout.fontPt, pdf::kLegibleFontPt);
  EXPECT_EQ(pdfPages(path, layout.advancePt).at(0), shown(lines));
  const test::ProcessResult box = test::runBinary("/usr/bin/pdftotext", {"-bbox", path, "-"});
  std::smatch m;
  std::string rest = box.out;
  double right = 0;
  while (std::regex_search(rest, m, std::regex(R"re(<word xMin="[0-9.]+" yMin="[0-9.]+" xMax="([0-9.]+)")re"))) {
    right = std::max(right, std::stod(m[1]));
    rest = m.suffix();
  }
  EXPECT_GT(right, layout.widthPt - layout.marginPt - 2);
  EXPECT_LE(right, layout.widthPt - layout.marginPt + 0.01);

  setup.orientation = pdf::Orientation::Portrait;
  write({letterText(lines)}, setup);
  EXPECT_FALSE(layout.landscape);
  EXPECT_NEAR(layout.fontPt, 3.2, 0.1);
}

TEST_F(PdfSinkTest, OneLetterInMemory) {
  const std::string pdf = letterPdf(Letter{1, letterText({"Dear Ann,"}), {}}, setupOn("a4"));
  ASSERT_TRUE(pdf.starts_with("%PDF-"));
  dir.put("one.pdf", pdf);
  write({letterText({"x"})}, setupOn("a4"));  // the same layout
  EXPECT_EQ(pdfPages(dir / "one.pdf", layout.advancePt), (std::vector<std::vector<std::string>>{{"Dear Ann,"}}));
}

}  // namespace
}  // namespace qd::printing
