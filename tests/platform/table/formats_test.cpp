// Tables in the layouts of dBASE IV, FoxPro and Visual FoxPro, made by hand
// from their documented bytes: each field is shown as dBASE III text, memos
// come from the right memo file, and what is not read is refused clearly.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/errors.h"
#include "platform/table/work_areas.h"
#include "platform/value/dates.h"
#include "support/format_tables.h"
#include "support/scratch_dir.h"
#include "table_test_util.h"

namespace qd {
namespace {

using namespace qd::test;
using namespace qd::test::formats;

std::string describe(const FieldInfo& f) {
  return f.name + " " + f.type + std::to_string(f.len) + "." + std::to_string(f.dec);
}

std::string openMessage(const std::string& path, OpenMode mode = OpenMode::ReadOnly) {
  try {
    auto t = Table::open(path, mode);
    t->goTop();
    for (int i = 0; i < static_cast<int>(t->fields().size()); ++i) (void)t->value(i);
  } catch (const RuntimeError& e) {
    return e.description();
  }
  return "";
}

// A Visual FoxPro table: nullable fields, a varying field, binary numbers,
// a date-time, a 4-byte memo pointer and the hidden _NullFlags.
TEST(Formats, VisualFoxProFieldsShowAsDbaseText) {
  ScratchDir d;
  std::vector<std::uint32_t> blocks;
  const std::string fpt = fptBytes(64, {{1, "Caf\xE9 memo"}, {0, "\x89PNG"}}, blocks);
  setFileBytes(d / "V.FPT", fpt);
  double ratio = -2.125;
  std::uint64_t ratioBits;
  std::memcpy(&ratioBits, &ratio, 8);
  const std::vector<Stored> fields = {
      {"NAME", 'C', 10, 0, 2}, {"NICK", 'V', 8, 0, 2}, {"COUNT", 'I', 4},
      {"PRICE", 'Y', 8},       {"RATIO", 'B', 8, 3},   {"STAMP", 'T', 8},
      {"NOTE", 'M', 4},        {"PIC", 'G', 4},        {"_NullFlags", '0', 1, 0, 5},
  };
  // _NullFlags bits: NAME null 0, NICK varying 1 and null 2.
  auto record = [&](std::string name, std::string nick, std::int32_t count, std::int64_t price, std::int32_t day,
                    std::uint32_t memo, unsigned char flags) {
    return padded(name, 10) + padded(nick, 8) + le32(static_cast<std::uint32_t>(count)) +
           le64(static_cast<std::uint64_t>(price)) + le64(ratioBits) + le32(static_cast<std::uint32_t>(day)) +
           le32(12345) + le32(memo) + le32(blocks[1]) + std::string(1, static_cast<char>(flags));
  };
  std::string nick = padded("Jo", 8);
  nick[7] = 2;  // its length, with bit 1 set
  setFileBytes(d / "V.DBF", dbfBytes(0x30, 0x03, fields,
                                     {record("Ren\xE9", nick, -42, -123456789, julianDay(2021, 3, 4), blocks[0], 0x02),
                                      record("", "", 7, 0, 0, 0, 0x05)}));

  auto t = Table::open(d / "V.DBF", OpenMode::ReadOnly);
  std::vector<std::string> shown;
  for (const auto& f : t->fields()) shown.push_back(describe(f));
  EXPECT_EQ(shown, (std::vector<std::string>{"NAME C10.0", "NICK C8.0", "COUNT N11.0", "PRICE N20.4", "RATIO N20.3",
                                             "STAMP D8.0", "NOTE M10.0", "PIC M10.0"}));
  EXPECT_EQ(t->fieldIndex("_NULLFLAGS"), -1);
  t->goTop();
  EXPECT_EQ(t->textCodePage(), 1252);
  EXPECT_EQ(t->raw(0), "Ren\xE9      ");  // the table's own bytes: é in Windows-1252
  EXPECT_EQ(t->textUtf8(0), "Ren\xC3\xA9      ");
  EXPECT_EQ(t->raw(1), "Jo      ");
  EXPECT_EQ(t->textUtf8(1), "Jo");
  EXPECT_EQ(t->raw(2), "        -42");
  EXPECT_EQ(t->raw(3), "         -12345.6789");
  EXPECT_EQ(t->raw(4), "              -2.125");
  EXPECT_DOUBLE_EQ(t->value(3).num(), -12345.6789);
  EXPECT_EQ(t->value(5).day(), julianDay(2021, 3, 4));
  EXPECT_EQ(t->value(6).str(), "Caf\xE9 memo");
  EXPECT_EQ(t->textUtf8(6), "Caf\xC3\xA9 memo");
  EXPECT_EQ(t->value(7).str(), "");  // a picture: no text
  EXPECT_FALSE(t->isNull(0));
  EXPECT_FALSE(t->isNull(1));
  // Nulls are blank: they merge as nothing and test as EMPTY.
  t->skip();
  EXPECT_TRUE(t->isNull(0));
  EXPECT_TRUE(t->isNull(1));
  EXPECT_FALSE(t->isNull(2));
  EXPECT_EQ(t->raw(0), std::string(10, ' '));
  EXPECT_EQ(t->raw(1), std::string(8, ' '));
  EXPECT_EQ(t->raw(2), "          7");
  EXPECT_EQ(t->raw(5), "        ");
  EXPECT_EQ(t->value(6).str(), "");
  // The records a walk reads in place are the shown ones.
  t->goTop();
  const Table::RecordRun run = t->heldRecords();
  ASSERT_EQ(run.count, 2u);
  EXPECT_EQ(std::string_view(run.first + run.recordLen + t->fields()[2].offset, 11), "          7");
}

TEST(Formats, DbaseFourMemosAndFloats) {
  ScratchDir d;
  std::vector<std::uint32_t> blocks;
  setFileBytes(d / "F.DBT", dbt4Bytes(1024, {"first memo", std::string(1500, 'x')}, blocks));
  std::vector<std::uint32_t> plainBlocks;
  const std::vector<Stored> fields = {{"NAME", 'C', 8}, {"RATE", 'F', 10, 3}, {"NOTE", 'M', 10}};
  setFileBytes(d / "F.DBF", dbfBytes(0x8B, 0x00, fields,
                                     {padded("one", 8) + "     1.500" + pointer10(blocks[0]),
                                      padded("two", 8) + "    -2.250" + pointer10(blocks[1])}));
  auto t = Table::open(d / "F.DBF", OpenMode::ReadOnly);
  EXPECT_EQ(describe(t->fields()[1]), "RATE N10.3");
  t->goTop();
  EXPECT_DOUBLE_EQ(t->value(1).num(), 1.5);
  EXPECT_EQ(t->value(2).str(), "first memo");
  t->skip();
  EXPECT_EQ(t->value(2).str(), std::string(1500, 'x'));
  // A block written the dBASE III way (no FF FF 08 00) is read to its end mark.
  setFileBytes(d / "F.DBT", dbt4Bytes(512, {"old style"}, plainBlocks, true));
  auto old = Table::open(d / "F.DBF", OpenMode::ReadOnly);
  old->goTop();
  EXPECT_EQ(old->raw(2), pointer10(1));
  EXPECT_EQ(old->value(2).str(), "old style");
}

TEST(Formats, AFoxProTableReadsItsFptAndNeverAsksForADbt) {
  ScratchDir d;
  std::vector<std::uint32_t> blocks;
  setFileBytes(d / "FOX.FPT", fptBytes(32, {{1, "fox memo\r\nline 2"}}, blocks));
  const std::vector<Stored> fields = {{"NAME", 'C', 8}, {"NOTE", 'M', 10}, {"PIC", 'P', 10}};
  setFileBytes(d / "FOX.DBF", dbfBytes(0xF5, 0x00, fields, {padded("fox", 8) + pointer10(blocks[0]) + pointer10(0)}));
  {
    auto t = Table::open(d / "FOX.DBF", OpenMode::ReadOnly);
    t->goTop();
    EXPECT_EQ(t->value(1).str(), "fox memo\r\nline 2");
    EXPECT_EQ(describe(t->fields()[2]), "PIC M10.0");
  }
  // A .DBT in the .FPT's place is not a FoxPro memo file.
  std::vector<std::uint32_t> dbtBlocks;
  setFileBytes(d / "FOX.FPT", dbt4Bytes(512, {"x"}, dbtBlocks, true).substr(0, 512));
  std::string dbt = fileBytes(d / "FOX.FPT");
  dbt[6] = dbt[7] = 0;
  setFileBytes(d / "FOX.FPT", dbt);
  EXPECT_EQ(openMessage(d / "FOX.DBF"),
            "Cannot read " + (d / "FOX.FPT") + ": a memo file without a FoxPro block size is not supported");
  // Without the .FPT: the open error names it.
  std::remove((d / "FOX.FPT").c_str());
  setFileBytes(d / "FOX.DBT", std::string(512, '\0'));
  try {
    Table::open(d / "FOX.DBF", OpenMode::ReadOnly);
    FAIL() << "opened without its memo file";
  } catch (const OpenError& e) {
    EXPECT_EQ(e.detail(), d / "FOX.FPT");
    EXPECT_EQ(e.osError(), ENOENT);
  }
}

// The decimals byte of a C field: the high byte of a long field's length
// (Clipper, FoxPro) or junk; whichever reading adds up is the writer's.
TEST(Formats, CharacterFieldLengthsReadAsTheWriterMeantThem) {
  ScratchDir d;
  std::string junk = dbfBytes(0x03, 0x00, {{"A", 'C', 5}, {"B", 'N', 3}}, {"hello  7"});
  junk[32 + 17] = 2;  // junk: 5 + 512 would not add up
  setFileBytes(d / "J.DBF", junk);
  auto j = Table::open(d / "J.DBF", OpenMode::ReadOnly);
  EXPECT_EQ(describe(j->fields()[0]), "A C5.0");
  j->goTop();
  EXPECT_EQ(j->value(1).num(), 7);

  setFileBytes(d / "L.DBF", dbfBytes(0x03, 0x00, {{"LONG", 'C', 300}, {"B", 'N', 3}}, {std::string(300, 'z') + "  8"}));
  auto l = Table::open(d / "L.DBF", OpenMode::ReadOnly);
  EXPECT_EQ(describe(l->fields()[0]), "LONG C300.0");
  l->goTop();
  EXPECT_EQ(l->value(1).num(), 8);
}

TEST(Formats, AsteriskNumbersAreShownAsStoredAndAreNoNumber) {
  ScratchDir d;
  setFileBytes(d / "A.DBF", dbfBytes(0x03, 0x00, {{"AMT", 'N', 8, 2}}, {"********", "   12.50"}));
  auto t = Table::open(d / "A.DBF", OpenMode::ReadOnly);
  t->goTop();
  EXPECT_EQ(t->raw(0), "********");
  EXPECT_TRUE(std::isnan(t->value(0).num()));
  t->skip();
  EXPECT_DOUBLE_EQ(t->value(0).num(), 12.5);
}

TEST(Formats, WhatIsNotReadIsRefusedNamingTheFile) {
  ScratchDir d;
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;  // after "Cannot read <file>: " or "Damaged file <file>: "
  };
  std::string dbase7 = dbfBytes(0x04, 0x00, {{"A", 'C', 5}}, {"hello"});
  dbase7.insert(32, 36, '\0');       // 68-byte fixed part
  dbase7.insert(68 + 32, 16, '\0');  // 48-byte descriptors
  put16(dbase7, 8, 68 + 48 + 1);
  const Case cases[] = {
      {"dBASE 7", dbase7, "a dBASE 7 table (version byte 0x04) is not supported"},
      {"VFP type W", dbfBytes(0x30, 0x03, {{"BLOB", 'W', 4}}, {std::string(4, '\0')}),
       "field BLOB of type W in a Visual FoxPro table is not supported"},
      {"I outside VFP", dbfBytes(0xF5, 0x00, {{"N", 'I', 4}}, {std::string("\1\0\0\0", 4)}),
       "field N of type I in a FoxPro table is not supported"},
      {"VFP integer of width 5", dbfBytes(0x30, 0x03, {{"N", 'I', 5}}, {std::string("\1\0\0\0\0", 5)}),
       "field N is an integer of width 5"},
      {"VFP memo of width 10", dbfBytes(0x30, 0x03, {{"M", 'M', 10}}, {pointer10(0)}), "field M is a memo of width 10"},
      {"nullable without _NullFlags", dbfBytes(0x30, 0x03, {{"A", 'C', 3, 0, 2}}, {"abc"}),
       "the _NullFlags field is too short"},
      {"code page of Shift-JIS", dbfBytes(0x03, 0x13, {{"A", 'C', 3}}, {"abc"}),
       "text in the code page of Japanese Shift-JIS (code page 932"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setFileBytes(d / "X.DBF", c.bytes);
    const std::string m = openMessage(d / "X.DBF");
    EXPECT_NE(m.find(d / "X.DBF"), std::string::npos) << m;
    EXPECT_NE(m.find(c.message), std::string::npos) << m;
  }
  // Another program's layout is only ever read.
  setFileBytes(d / "X.DBF", dbfBytes(0x30, 0x03, {{"A", 'I', 4}}, {std::string("\1\0\0\0", 4)}));
  EXPECT_EQ(openMessage(d / "X.DBF", OpenMode::ReadWrite),
            (d / "X.DBF") + " is a Visual FoxPro table: it is only read");
}

}  // namespace
}  // namespace qd
