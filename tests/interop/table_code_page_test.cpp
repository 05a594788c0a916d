// The code page of a table's text: named by the user, by a .cpg file beside
// the table (GDAL's and LibreOffice's way, language byte 0), by the header's
// language byte, else 437; tables written by python3-dbf in Windows-1251,
// 866, 1250, 1253, 1252 and UTF-8. Double-byte code pages are refused.
#include <gtest/gtest.h>

#include <fstream>

#include "interop_util.h"
#include "platform/core/code_pages.h"
#include "platform/core/errors.h"
#include "platform/table/work_areas.h"
#include "support/required_tool.h"
#include "support/scratch_dir.h"

namespace qd {
namespace {

using test::ScratchDir;

std::string rstrip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Each test gets its own directory with newly written tables, so a test may delete a sidecar or
// change a header byte without disturbing the others.
class TableCodePages : public ::testing::Test {
 protected:
  void SetUp() override {
    QD_REQUIRE_TOOL(pythonHas("dbf"), "python3-dbf");
    const RunResult r =
        run(std::string(kPython) + " " + QD_SOURCE_DIR + "/tests/support/language_tables.py " + dir.path());
    // Fatal, so the test's body does not run on tables that were not written.
    ASSERT_EQ(r.status, 0) << r.out;
  }
  // Without a codePage the table settles its own from the sidecar or header. The text is converted
  // to UTF-8 to compare with the literals in this source.
  std::string firstName(const std::string& table, std::optional<int> codePage = std::nullopt) {
    auto t = Table::open(dir / table, OpenMode::ReadOnly, codePage);
    t->goTop();
    return rstrip(t->textUtf8(t->fieldIndex("NAME")));
  }
  ScratchDir dir;
};

TEST_F(TableCodePages, TheNamedCodePageThenTheSidecarThenTheHeaderThen437) {
  struct Case {
    const char* table;
    std::optional<int> named;
    const char* first;
  };
  // The first Russian name is stored in Windows-1251 as the bytes C8 C2 C0 CD. Read as code page
  // 866 the same bytes are ╚┬└═, so a wrong choice of page shows at once.
  const Case cases[] = {
      {"RU.DBF", {}, "ИВАН"},         // language byte 0xC9
      {"DOS866.DBF", {}, "Иван"},     // 0x65
      {"PL.DBF", {}, "Łukasz Żółw"},  // 0xC8
      {"GR.DBF", {}, "Ωμέγα"},        // 0xCB
      {"WE.DBF", {}, "Zoë"},          // 0x03
      {"GDAL_RU.DBF", {}, "ИВАН"},    // byte 0, "1251" in GDAL_RU.cpg
      {"LO_UTF8.DBF", {}, "Иван"},    // byte 0, "UTF-8" in LO_UTF8.cpg
      {"GDAL_RU.DBF", 866, "╚┬└═"},   // the user's name wins over the sidecar
      {"RU.DBF", 1251, "ИВАН"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(firstName(c.table, c.named), c.first);
  }
  // Only after the loop, whose GDAL_RU case needs the sidecar. Pages 437 and 866 have the same
  // line-drawing characters at these four bytes, hence the same text as with 866 named.
  std::filesystem::remove(dir / "GDAL_RU.cpg");
  EXPECT_EQ(firstName("GDAL_RU.DBF"), "╚┬└═") << "without its sidecar, byte 0 is code page 437";
}

TEST_F(TableCodePages, AUtf8TableKeepsItsFieldWidthsInBytes) {
  auto t = Table::open(dir / "LO_UTF8.DBF", OpenMode::ReadOnly);
  EXPECT_EQ(t->textCodePage(), kUtf8CodePage);
  EXPECT_EQ(t->fields()[0].len, 20);
  t->goTo(3);
  // Seven characters but 14 bytes: three for the euro sign, one for the blank, two for each Greek
  // letter. Six blanks fill the field to its 20 bytes.
  EXPECT_EQ(rstrip(t->textUtf8(0)), "€ Ωμέγα");
  EXPECT_EQ(t->raw(0).size(), 20u);
}

TEST_F(TableCodePages, DoubleByteAndUnknownCodePagesAreRefusedByName) {
  // Gives the refusal's message, or "opened" when there was none, so one helper serves both
  // outcomes. An exception of another type is not caught and fails the test.
  auto refusal = [&](const std::string& table, std::optional<int> named = std::nullopt) -> std::string {
    try {
      Table::open(dir / table, OpenMode::ReadOnly, named);
    } catch (const DatabaseError& e) {
      return e.message();
    }
    return "opened";
  };
  EXPECT_NE(refusal("RU.DBF", 932).find("code page 932"), std::string::npos);
  EXPECT_NE(refusal("RU.DBF", 950).find("two bytes a character"), std::string::npos);
  // Replaces the sidecar's 1251, so the refusal has to come from the file beside the table and not
  // from a name given by the user.
  dir.put("GDAL_RU.cpg", "936");
  EXPECT_NE(refusal("GDAL_RU.DBF").find("code page 936"), std::string::npos);
  dir.put("GDAL_RU.cpg", "Klingon");
  const std::string unknown = refusal("GDAL_RU.DBF");
  // The message must name the sidecar, quote what it says and point to the option that overrides
  // it.
  EXPECT_NE(unknown.find("GDAL_RU.cpg"), std::string::npos) << unknown;
  EXPECT_NE(unknown.find("Klingon"), std::string::npos) << unknown;
  EXPECT_NE(unknown.find("--codepage"), std::string::npos) << unknown;
  {  // a header's driver byte of Japanese Windows
    // Opened for reading and writing so that the table is not truncated. The block closes the
    // stream, so the new language byte at offset 29 is on disk before the table is opened again.
    std::fstream f(dir / "RU.DBF", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(29);
    f.put('\x7B');
  }
  EXPECT_NE(refusal("RU.DBF").find("code page 932"), std::string::npos);
  EXPECT_EQ(refusal("RU.DBF", 1251), "opened") << "the user may name the right one";
}

// Needs no tables, so it stands outside the fixture and runs without python3-dbf.
TEST(CodePageNames, TheSpellingsOfSidecarsAndUsers) {
  // Part n of ISO 8859 is code page 28590 + n, so 8859_5 gives 28595. A part that does not exist,
  // such as 99, gives no page, and neither does a prefix without a number.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"1251", 1251},
      {"CP1251", 1251},
      {"cp-1251", 1251},
      {"windows-1251", 1251},
      {"ANSI 1252", 1252},
      {"OEM 866", 866},
      {"IBM866", 866},
      {" 866\r\n", 866},
      {"UTF-8", kUtf8CodePage},
      {"utf8", kUtf8CodePage},
      {"65001", kUtf8CodePage},
      {"\xEF\xBB\xBFUTF-8", kUtf8CodePage},
      {"88591", 28591},
      {"8859_5", 28595},
      {"ISO-8859-2", 28592},
      {"KOI8-R", 20866},
      {"", std::nullopt},
      {"UTF-16", std::nullopt},
      {"cp", std::nullopt},
      {"ISO-8859-99", std::nullopt},
      {"Klingon", std::nullopt},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(codePageNamed(name), want) << name;
}

}  // namespace
}  // namespace qd
