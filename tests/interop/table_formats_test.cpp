// Tables of dBASE III, Clipper, FoxPro and Visual FoxPro in several code
// pages, written by python3-dbf: every field of every record reads as
// python3-dbfread reads it, its text in the table's own code page.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "interop_util.h"
#include "platform/core/code_pages.h"
#include "platform/core/cp437_text.h"
#include "platform/table/work_areas.h"
#include "platform/value/dates.h"
#include "support/required_tool.h"
#include "support/scratch_dir.h"

namespace qd {
namespace {

using test::ScratchDir;

// Each pair of hex digits becomes one byte, so "C3A9" gives the two bytes C3 and A9. A last digit
// without a partner is ignored.
std::string unhex(const std::string& h) {
  std::string out;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2) out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return out;
}

// Only closing blanks go, because a character field is padded to its width; a value of blanks
// alone becomes empty.
std::string rstrip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Members are destroyed in reverse order of declaration, so the tables in open go before dir, the
// directory that holds their files. Keep open declared after dir.
class TableFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    QD_REQUIRE_TOOL(pythonHas("dbf") && pythonHas("dbfread"), "python3-dbf and python3-dbfread");
    const RunResult r =
        run(std::string(kPython) + " " + QD_SOURCE_DIR + "/tests/interop/format_fixtures.py " + dir.path());
    // A fatal failure here makes googletest skip the test body, which needs both the dump and the
    // tables the script writes.
    ASSERT_EQ(r.status, 0) << r.out;
    dump = r.out;
  }
  // Opens a table on first use and hands out the same object afterwards, so the record position
  // one caller leaves is what the next one finds. Move to a record before reading values.
  Table& table(const std::string& name) {
    auto& t = open[name];
    if (!t) t = Table::open(dir / name, OpenMode::ReadOnly);
    return *t;
  }
  ScratchDir dir;
  std::string dump;
  std::map<std::string, std::unique_ptr<Table>> open;
};

TEST_F(TableFormats, EveryFieldReadsAsDbfreadReadsIt) {
  std::istringstream lines(dump);
  std::string line;
  int compared = 0;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string file, rec, name, want;
    std::getline(in, file, '\t');
    std::getline(in, rec, '\t');
    std::getline(in, name, '\t');
    // The last part has no tab as its end, so it takes the whole rest of the line.
    std::getline(in, want);
    SCOPED_TRACE(file + " record " + rec + " " + name);
    Table& t = table(file);
    const int i = t.fieldIndex(name);
    // This has to come before the ASSERT_GE below, which would end the test on the -1 that is
    // right for this field.
    if (name == "_NULLFLAGS") {
      EXPECT_EQ(i, -1) << "the hidden field is listed";
      continue;
    }
    ASSERT_GE(i, 0);
    t.goTo(static_cast<std::uint32_t>(std::stoul(rec)));
    const FieldInfo& f = t.fields()[static_cast<std::size_t>(i)];
    const Value v = t.value(i);
    ++compared;
    switch (f.type) {
      case 'C':
      case 'M': {
        // Both "-" and "bytes" stand for an empty text here; anything else is the hex of the UTF-8
        // text.
        const std::string text = want == "-" || want == "bytes" ? "" : unhex(want);
        EXPECT_EQ(rstrip(t.textUtf8(i)), text);
        // The value is the table's own bytes, in its code page.
        EXPECT_EQ(rstrip(CodePage::load(t.textCodePage())->toUtf8(v.str())), text);
        break;
      }
      case 'N': {
        const double expected = want == "-" ? 0.0 : std::stod(want);
        // Half a unit of the last decimal place: with dec 2, 0.5 becomes 0.05 and then 0.005. The
        // factor 1.0001 keeps binary rounding from failing a difference of exactly half a unit.
        double unit = 0.5;
        for (int k = 0; k < f.dec; ++k) unit /= 10;
        EXPECT_NEAR(v.num(), expected, unit * 1.0001) << t.raw(i);
        break;
      }
      case 'D': EXPECT_EQ(v.day(), want == "-" ? 0 : dateFromDtos(want)); break;
      case 'L': EXPECT_EQ(v.logic(), want == "T"); break;
      default: ADD_FAILURE() << "type " << f.type;
    }
  }
  // Without a lower bound, an empty dump would pass with nothing compared.
  EXPECT_GT(compared, 60);
}

TEST_F(TableFormats, FieldsShowAsDbaseTypesWithTheWidthsExpected) {
  struct Expect {
    const char* file;
    std::vector<std::string> fields;  // NAME type len.dec
  };
  const Expect cases[] = {
      {"VFP_1252.DBF",
       {"NAME C20.0", "AMT N8.2", "COUNT N11.0", "PRICE N20.4", "RATIO N20.2", "STAMP D8.0", "NOTE M10.0", "DUE D8.0",
        "PIC M10.0"}},
      {"CLP_850.DBF", {"NAME C300.0", "AMT N8.2", "NOTE M10.0"}},
      {"FP_850.DBF", {"NAME C20.0", "AMT N8.2", "RATE N10.3", "NOTE M10.0", "PIC M10.0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> got;
    for (const FieldInfo& f : table(c.file).fields())
      got.push_back(f.name + " " + f.type + std::to_string(f.len) + "." + std::to_string(f.dec));
    EXPECT_EQ(got, c.fields);
  }
  // The table's own bytes, whatever its code page.
  Table& w = table("DB3_1252.DBF");
  w.goTop();
  EXPECT_EQ(rstrip(w.value(0).str()),
            "Ren\xE9"
            "e M\xFCller");
  Table& vfp = table("VFP_1252.DBF");
  vfp.goTop();
  // Raw text keeps the padding: 9 blanks and "-7" fill the 11 of COUNT, as 11 blanks and 9
  // characters fill the 20 of PRICE.
  EXPECT_EQ(vfp.raw(2), "         -7");
  EXPECT_EQ(vfp.raw(3), "           1234.5678");
  EXPECT_EQ(vfp.raw(5), "20210304");
  Table& pl = table("DB3_1250.DBF");
  pl.goTop();
  EXPECT_EQ(rstrip(pl.value(1).str()),
            "\xA3\xF3"
            "d\x9F");  // Łódź in Windows-1250
}

// A count split over threads reads records apart from the table's window
// (Table::readRecords): they must come out as the window shows them, in
// every layout and code page.
TEST_F(TableFormats, RecordsReadApartAreTheRecordsHeld) {
  int tables = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".DBF") continue;
    SCOPED_TRACE(name);
    Table& t = table(name);
    // The loop steps by whole runs: goTo at the end of the body moves to the first record after
    // the run, and past the last record that must set eof.
    for (t.goTop(); !t.eof();) {
      const Table::RecordRun run = t.heldRecords();
      // The filler makes bytes that readRecords leaves unwritten show up as a difference.
      std::string apart(std::size_t{run.count} * run.recordLen, '?');
      ASSERT_TRUE(t.readRecords(run.recNo, run.count, apart.data()));
      EXPECT_EQ(apart, std::string(run.first, apart.size())) << "from record " << run.recNo;
      t.goTo(run.recNo + run.count);
    }
    ++tables;
  }
  EXPECT_GE(tables, 4);
}

}  // namespace
}  // namespace qd
