// Creating tables: from a field list (with the .DBT for memo fields), the
// structure-extended table, a table from one, and invalid structures.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/table/work_areas.h"
#include "support/scratch_dir.h"
#include "table_test_util.h"

namespace qd {
namespace {

using namespace qd::test;

// Creates tables and checks both what Table reports on reopening and the bytes on disk. describe()
// flattens a structure to one string, name, type, width, decimals and offset per field, so a whole
// layout is compared at once. Structures come either from a field list or from the rows of a
// structure-extended table; the refused ones must raise DatabaseError and leave no table behind.
std::string describe(const Table& t) {
  std::string s;
  for (const auto& f : t.fields())
    s += f.name + "," + f.type + "," + std::to_string(f.len) + "," + std::to_string(f.dec) + "@" +
         std::to_string(f.offset) + ";";
  return s;
}

TEST(CreateTable, FromAStructureExtendedTable) {
  ScratchDir d;
  const std::string st = d / "M_A_K_DB.DBF";
  Table::createStructureExtended(st);
  {
    auto s = Table::open(st, OpenMode::ReadWrite);
    EXPECT_EQ(describe(*s), "FIELD_NAME,C,10,0@1;FIELD_TYPE,C,1,0@11;FIELD_LEN,N,3,0@12;FIELD_DEC,N,3,0@15;");
    struct Row {
      const char* name;
      const char* type;
      int len, dec;
    } rows[] = {
        {"descript", "C", 50, 2}, {"MEMO_ORIG", "M", 0, 0}, {"WHEN", "D", 5, 0},
        {"OK", "L", 0, 0},        {"AMOUNT", "N", 12, 2},
    };
    // The rows are deliberately untidy: a lower-case name, decimals on a C field, and widths of 0
    // or 5 where the type fixes the width.
    for (const auto& r : rows)
      s->append({{0, Value::chr(r.name)},
                 {1, Value::chr(r.type)},
                 {2, Value::num(r.len, 3, 0)},
                 {3, Value::num(r.dec, 3, 0)}});
  }
  Table::createFromStructure(d / "FORM.DBF", st);
  auto t = Table::open(d / "FORM.DBF", OpenMode::ReadOnly);
  // Names are upper-cased, the C field loses its decimals, and M, D and L get widths 10, 8 and 1
  // whatever the row said. Offsets start at 1, after the deletion flag, and add up the corrected
  // widths: 1 + 50 = 51, + 10 = 61, + 8 = 69, + 1 = 70.
  EXPECT_EQ(describe(*t), "DESCRIPT,C,50,0@1;MEMO_ORIG,M,10,0@51;WHEN,D,8,0@61;OK,L,1,0@69;AMOUNT,N,12,2@70;");
  EXPECT_EQ(t->recCount(), 0u);
  const std::string dbt = fileBytes(d / "FORM.DBT");
  // A new memo file is a single 512-byte header block, so the first memo goes to block 1.
  ASSERT_EQ(dbt.size(), 512u);
  EXPECT_EQ(le32(dbt, 0), 1u);  // next free block
  const std::string b = fileBytes(d / "FORM.DBF");
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x83);
  EXPECT_EQ(b.back(), '\x1A');
  // 32 bytes of file header, 32 per field, 2 that close the header and the end mark: 195 in all.
  EXPECT_EQ(b.size(), 32u + 5 * 32 + 2 + 1);
}

TEST(CreateTable, WithoutMemoFieldsThereIsNoMemoFile) {
  ScratchDir d;
  // The name has no extension, so .DBF is added; opening it as QUERIES.DBF below also relies on
  // the search ignoring case.
  Table::create(d / "queries", {{"DBF", 'C', 12, 0, 0}, {"DES", 'C', 30, 0, 0}, {"FQUERY", 'C', 220, 0, 0}});
  EXPECT_TRUE(std::filesystem::exists(d / "queries.DBF"));
  EXPECT_FALSE(std::filesystem::exists(d / "queries.DBT"));
  EXPECT_EQ(static_cast<unsigned char>(fileBytes(d / "queries.DBF")[0]), 0x03);
  auto t = Table::open(d / "QUERIES.DBF", OpenMode::ReadOnly);
  EXPECT_EQ(describe(*t), "DBF,C,12,0@1;DES,C,30,0@13;FQUERY,C,220,0@43;");
  // Nothing temporary is left beside the table.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), {}), 1);
}

// Names are compared without regard to case, so "A" and "a" clash. Three decimals in width 4 leave
// one column, which the decimal point takes, with no room for a digit before it.
TEST(CreateTable, InvalidStructuresAreRefused) {
  struct Case {
    const char* what;
    std::vector<FieldInfo> fields;
    const char* expected;
  } cases[] = {
      {"no fields", {}, "no fields"},
      {"empty name", {{"", 'C', 5, 0, 0}}, "no name"},
      {"twice", {{"A", 'C', 5, 0, 0}, {"a", 'N', 5, 0, 0}}, "field A appears twice"},
      {"C width 0", {{"A", 'C', 0, 0, 0}}, "field A has width 0"},
      {"N width 0", {{"A", 'N', 0, 0, 0}}, "field A has width 0"},
      {"C too wide", {{"A", 'C', 300, 0, 0}}, "width 300"},
      {"N decimals", {{"A", 'N', 4, 3, 0}}, "3 decimals in width 4"},
      {"type X", {{"A", 'X', 4, 0, 0}}, "unknown type X"},
  };
  for (const auto& c : cases) {
    // A new folder per case, so a file left by one case cannot affect the check on the next.
    ScratchDir d;
    try {
      Table::create(d / "BAD.DBF", c.fields);
      ADD_FAILURE() << c.what << ": created";
    } catch (const DatabaseError& e) {
      EXPECT_NE(e.description().find(c.expected), std::string::npos) << c.what << ": " << e.description();
      EXPECT_NE(e.description().find("BAD.DBF"), std::string::npos) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(d / "BAD.DBF")) << c.what;
  }
}

}  // namespace
}  // namespace qd
