// Tables created from field-spec strings, and the tokens of a delimited text.
#include "platform/table/table_builder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/files.h"
#include "platform/table/work_areas.h"
#include "support/scratch_dir.h"

namespace qd {
namespace {

// The builder works in the current directory (its structure table and its
// lock live there): each test runs in a scratch directory of its own.
class TableBuilderTest : public ::testing::Test {
 protected:
  // The old directory is kept to go back to, since the current directory belongs to the whole
  // process and would leak into later tests.
  void SetUp() override {
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    // Tables are closed while the directory is still current, and the directory is left before
    // dir_ is destroyed.
    areas_.closeAll();
    std::filesystem::current_path(oldCwd_);
  }
  bool build(std::string_view name, std::string_view spec) { return createTableFromSpec(areas_, name, spec); }

  test::ScratchDir dir_;
  std::filesystem::path oldCwd_;
  // Shared by all builds of a test, so a table left open in it makes the next build fail as busy.
  WorkAreas areas_;
};

struct FieldExpect {
  const char* name;
  char type;
  int len, dec;
};

void expectFields(const std::string& path, std::initializer_list<FieldExpect> expected) {
  auto t = Table::open(path, OpenMode::ReadOnly);
  const auto& f = t->fields();
  // Guards the indexing below. A mismatch leaves only this helper, and the calling test goes on.
  ASSERT_EQ(f.size(), expected.size()) << path;
  std::size_t i = 0;
  for (const auto& e : expected) {
    EXPECT_EQ(f[i].name, e.name);
    EXPECT_EQ(f[i].type, e.type) << e.name;
    EXPECT_EQ(f[i].len, e.len) << e.name;
    EXPECT_EQ(f[i].dec, e.dec) << e.name;
    ++i;
  }
  EXPECT_EQ(t->recCount(), 0u);
}

TEST_F(TableBuilderTest, CreatesTheFormLibraryOnceAndLeavesNoStructureTable) {
  // The memo entry gives no length and gets the fixed 10 of a memo pointer.
  EXPECT_TRUE(build("FORM.DBF", "DESCRIPT,C,50:MEMO_ORIG,M:"));
  expectFields("FORM.DBF", {{"DESCRIPT", 'C', 50, 0}, {"MEMO_ORIG", 'M', 10, 0}});
  EXPECT_TRUE(fileExists("FORM.DBT"));
  EXPECT_FALSE(fileExists("M_A_K_DB.DBF"));
  EXPECT_EQ(areas_.table(), nullptr);

  const std::string before = readTextFile("FORM.DBF");
  EXPECT_FALSE(build("FORM.DBF", "OTHER,C,5"));
  EXPECT_FALSE(build("form", "OTHER,C,5"));  // name + ".dbf", either case
  EXPECT_EQ(readTextFile("FORM.DBF"), before);
}

TEST_F(TableBuilderTest, LengthsByTypeAndInvalidEntriesSkipped) {
  EXPECT_TRUE(build("queries.dbf", "DBF,C,12:DES,C,30:FQUERY,C,220"));
  expectFields("queries.dbf", {{"DBF", 'C', 12, 0}, {"DES", 'C', 30, 0}, {"FQUERY", 'C', 220, 0}});

  // The type decides over the spec: a date becomes 8 wide, a logical 1, and a character field
  // loses its decimals. Names are upper-cased and cut to 10 characters. The entry without a name
  // and the one of type X are dropped, yet the entries after them are still read.
  EXPECT_TRUE(build("T1", "when,d,5:NAME,C,10,2:,C,4:BAD,X,3:amount,n,9,2:ok,L,7:averylongname,c,3"));
  expectFields(
      "T1.DBF",
      {{"WHEN", 'D', 8, 0}, {"NAME", 'C', 10, 0}, {"AMOUNT", 'N', 9, 2}, {"OK", 'L', 1, 0}, {"AVERYLONGN", 'C', 3, 0}});

  // Reading stops at the first empty entry.
  EXPECT_TRUE(build("T2.DBF", "A,C,1::B,C,2"));
  expectFields("T2.DBF", {{"A", 'C', 1, 0}});
}

TEST_F(TableBuilderTest, BusyWorkAreaOrNothingValidGivesFalse) {
  ASSERT_TRUE(build("FORM.DBF", "DESCRIPT,C,50"));
  areas_.use("FORM.DBF");
  EXPECT_FALSE(build("NEW.DBF", "A,C,5"));
  EXPECT_EQ(areas_.alias(), "FORM");  // still open
  EXPECT_FALSE(fileExists("NEW.DBF"));
  // Frees the area, so the next refusal can come only from the spec.
  areas_.close();

  EXPECT_FALSE(build("NONE.DBF", "BAD,X,1:"));
  EXPECT_FALSE(fileExists("NONE.DBF"));
  EXPECT_FALSE(fileExists("M_A_K_DB.DBF"));
  EXPECT_EQ(areas_.table(), nullptr);
}

// n counts tokens from 1. An empty expect stands both for an empty token and for one that is not
// there, as takeout does not tell them apart.
struct TakeoutCase {
  const char* text;
  const char* delims;
  int n;
  const char* expect;
};

TEST(Takeout, Tokens) {
  const TakeoutCase cases[] = {
      {"DESCRIPT,C,50", ",", 3, "50"},
      {"MEMO_ORIG,M", ",", 3, ""},
      {"DESCRIPT,C,50:MEMO_ORIG,M:", ":", 3, ""},
      {"DESCRIPT,C,50:MEMO_ORIG,M:", ":", 2, "MEMO_ORIG,M"},
      {"DESCRIPT,C,50:MEMO_ORIG,M:", ":", 1, "DESCRIPT,C,50"},
      {"a,b", ",", 0, ""},
      {"a,b", ",", -1, ""},
      {"a,b", "", 1, "a,b"},
      {"a,b", "", 2, ""},
      {"a,,c", ",", 2, ""},
      {"a,,c", ",", 3, "c"},
      {",a", ",", 1, ""},
      {"a;b,c", ";,", 2, "b,c"},  // only the first delimiter character counts
      {"a b", ",", 1, "a b"},     // blanks are kept
  };
  for (const auto& c : cases) EXPECT_EQ(takeout(c.text, c.delims, c.n), c.expect) << c.text << " " << c.n;
  // The explicit length carries the NUL into the view; without the stop the third token would be
  // c.
  EXPECT_EQ(takeout(std::string_view("a,b\0,c", 6), ",", 3), "");  // a NUL ends the text
}

}  // namespace
}  // namespace qd
