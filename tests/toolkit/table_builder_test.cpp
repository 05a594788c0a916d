// BLDDBF creating tables from field-spec strings, and TAKEOUT's tokens.
#include <gtest/gtest.h>

#include "platform/files/files.h"
#include "platform/table/work_areas.h"
#include "support/toolkit_fixture.h"
#include "toolkit/table_builder.h"

namespace qd {
namespace {

using TableBuilderTest = testing::ToolkitFixture;

// The expected name, type, length and decimals of one field.
struct FieldExpect {
  const char* name;
  char type;
  int len, dec;
};

// Reopens the table from disk, so it checks what was really written, and expects the fields in the
// given order and no records.
void expectFields(const std::string& path, std::initializer_list<FieldExpect> expected) {
  auto t = Table::open(path, OpenMode::ReadOnly);
  const auto& f = t->fields();
  // A fatal check, because the loop below indexes f by the expected count. It leaves only this
  // helper, and the calling test goes on.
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
  // Entries are separated by colons and their parts by commas: name, type, length, decimals. The
  // memo field gives no length and gets 10, and the colon at the end adds no field.
  EXPECT_TRUE(blddbf(rt(), "FORM.DBF", "DESCRIPT,C,50:MEMO_ORIG,M:"));
  expectFields("FORM.DBF", {{"DESCRIPT", 'C', 50, 0}, {"MEMO_ORIG", 'M', 10, 0}});
  EXPECT_TRUE(fileExists("FORM.DBT"));
  EXPECT_FALSE(fileExists("M_A_K_DB.DBF"));
  // The new table is not left open in the work area.
  EXPECT_EQ(rt().areas.table(), nullptr);

  // The file's bytes are compared afterwards, so a refused call that still rewrote the table would
  // be noticed.
  const std::string before = readTextFile("FORM.DBF");
  EXPECT_FALSE(blddbf(rt(), "FORM.DBF", "OTHER,C,5"));
  EXPECT_FALSE(blddbf(rt(), "form", "OTHER,C,5"));  // name + ".dbf", either case
  EXPECT_EQ(readTextFile("FORM.DBF"), before);
}

TEST_F(TableBuilderTest, LengthsByTypeAndInvalidEntriesSkipped) {
  EXPECT_TRUE(blddbf(rt(), "queries.dbf", "DBF,C,12:DES,C,30:FQUERY,C,220"));
  expectFields("queries.dbf", {{"DBF", 'C', 12, 0}, {"DES", 'C', 30, 0}, {"FQUERY", 'C', 220, 0}});

  // The date length 5 becomes 8 and the logical length 7 becomes 1. The decimals of the character
  // field are dropped. The entry without a name and the one of type X are skipped without ending
  // the reading. Names are put in capitals and cut to ten characters.
  EXPECT_TRUE(blddbf(rt(), "T1", "when,d,5:NAME,C,10,2:,C,4:BAD,X,3:amount,n,9,2:ok,L,7:averylongname,c,3"));
  expectFields("T1.DBF", {{"WHEN", 'D', 8, 0},
                          {"NAME", 'C', 10, 0},
                          {"AMOUNT", 'N', 9, 2},
                          {"OK", 'L', 1, 0},
                          {"AVERYLONGN", 'C', 3, 0}});

  // Reading stops at the first empty entry.
  EXPECT_TRUE(blddbf(rt(), "T2.DBF", "A,C,1::B,C,2"));
  expectFields("T2.DBF", {{"A", 'C', 1, 0}});
}

TEST_F(TableBuilderTest, BusyWorkAreaOrNothingValidGivesFalse) {
  // The rest of the test needs this table, so a failure here ends it.
  ASSERT_TRUE(blddbf(rt(), "FORM.DBF", "DESCRIPT,C,50"));
  rt().areas.use("FORM.DBF");
  EXPECT_FALSE(blddbf(rt(), "NEW.DBF", "A,C,5"));
  EXPECT_EQ(rt().areas.alias(), "FORM");  // still open
  EXPECT_FALSE(fileExists("NEW.DBF"));
  rt().areas.close();

  // The only entry has an unknown type, so there is no field to create and neither the target nor
  // the structure table may remain.
  EXPECT_FALSE(blddbf(rt(), "NONE.DBF", "BAD,X,1:"));
  EXPECT_FALSE(fileExists("NONE.DBF"));
  EXPECT_FALSE(fileExists("M_A_K_DB.DBF"));
  EXPECT_EQ(rt().areas.table(), nullptr);
}

// One call of takeout. The token number n is a double because fractions are accepted and
// truncated.
struct TakeoutCase {
  const char* text;
  const char* delims;
  double n;
  const char* expect;
};

TEST(Takeout, Tokens) {
  // Tokens count from 1, and a number below 1 or past the last token gives an empty text.
  // Neighbouring delimiters enclose an empty token: in "a,,c" token 2 is empty and token 3 is "c".
  // With n 2.9 the second token is taken.
  const TakeoutCase cases[] = {
      {"DESCRIPT,C,50", ",", 3, "50"},
      {"MEMO_ORIG,M", ",", 3, ""},
      {"DESCRIPT,C,50:MEMO_ORIG,M:", ":", 3, ""},
      {"DESCRIPT,C,50:MEMO_ORIG,M:", ":", 2, "MEMO_ORIG,M"},
      {"DESCRIPT,C,50:MEMO_ORIG,M:", ":", 1, "DESCRIPT,C,50"},
      {"a,b", ",", 0, ""},
      {"a,b", ",", -1, ""},
      {"a,b", ",", 2.9, "b"},
      {"a,b", "", 1, "a,b"},
      {"a,b", "", 2, ""},
      {"a,,c", ",", 2, ""},
      {"a,,c", ",", 3, "c"},
      {",a", ",", 1, ""},
      {"a;b,c", ";,", 2, "b,c"},  // only the first delimiter character counts
      {"a b", ",", 1, "a b"},      // blanks are kept
  };
  for (const auto& c : cases) EXPECT_EQ(takeout(c.text, c.delims, c.n), c.expect) << c.text << " " << c.n;
  // The explicit length 6 keeps the bytes behind the NUL in the view. If they were read, the third
  // token would be "c".
  EXPECT_EQ(takeout(std::string_view("a,b\0,c", 6), ",", 3), "");  // a NUL ends the text
}

}  // namespace
}  // namespace qd
