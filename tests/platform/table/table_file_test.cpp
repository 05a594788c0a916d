// The bytes of .DBF and .DBT files written by Table, and the values read
// back from them: header layout, record encoding, memos across blocks,
// replaced memos, code page and end-of-file marks.
#include <gtest/gtest.h>

#include "platform/table/work_areas.h"
#include "platform/value/dates.h"
#include "support/held_date.h"
#include "support/scratch_dir.h"
#include "table_test_util.h"

namespace qd {
namespace {

using namespace qd::test;

// A field's place in this list is the index that row, value, raw and replace use for it.
const std::vector<FieldInfo> kFields = {
    {"NAME", 'C', 10, 0, 0}, {"AMOUNT", 'N', 8, 2, 0}, {"DUE", 'D', 8, 0, 0},
    {"PAID", 'L', 1, 0, 0},  {"NOTES", 'M', 10, 0, 0},
};
// The two bytes after the five descriptors are the 0x0D mark and a zero, which makes 194 bytes in
// all.
constexpr std::size_t kHeaderLen = 32 + 5 * 32 + 2;
constexpr std::size_t kRecordLen = 1 + 10 + 8 + 8 + 1 + 10;

// The amount carries the shape 10.2 while its field is 8.2, so the bytes and values read back show
// that the field's shape wins.
std::vector<std::pair<int, Value>> row(std::string name, double amount, std::int32_t due, bool paid,
                                       std::string notes) {
  return {{0, Value::chr(std::move(name))},
          {1, Value::num(amount, 10, 2)},
          {2, Value::date(due)},
          {3, Value::logic(paid)},
          {4, Value::memo(std::move(notes))}};
}

TEST(TableFile, CreatedAndAppendedBytesAreDbaseIII) {
  // Must be in place before the table is created and stay alive until the last write, since the
  // header takes its date from it: the bytes checked below are 127, 1 and 31, or 31 January 2027.
  const HeldDate lastSecondOfJanuary;
  ScratchDir d;
  const std::string path = d / "SALES.DBF";
  Table::create(path, kFields);
  {
    auto t = Table::open(path, OpenMode::ReadWrite);
    t->append(row("Smith", 1234.5, julianDay(2024, 3, 5), true, "hello"));
  }
  const std::string b = fileBytes(path);
  ASSERT_EQ(b.size(), kHeaderLen + kRecordLen + 1);
  // Plain char may be signed, and 0x83 would then compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x83);  // memo fields: a .DBT
  EXPECT_EQ(static_cast<unsigned char>(b[1]), 127);   // year - 1900: the date of the last change
  EXPECT_EQ(static_cast<unsigned char>(b[2]), 1);
  EXPECT_EQ(static_cast<unsigned char>(b[3]), 31);
  EXPECT_EQ(le32(b, 4), 1u);
  EXPECT_EQ(le16(b, 8), kHeaderLen);
  EXPECT_EQ(le16(b, 10), kRecordLen);
  EXPECT_EQ(b[29], 0x01);  // code page 437
  // The length is passed because the NULs that fill the name to 11 bytes would otherwise end the
  // literal.
  EXPECT_EQ(b.substr(32, 11), std::string("NAME\0\0\0\0\0\0\0", 11));
  EXPECT_EQ(b[32 + 11], 'C');
  EXPECT_EQ(b[32 + 16], 10);
  EXPECT_EQ(b[32 + 32 + 16], 8);  // AMOUNT N 8.2
  EXPECT_EQ(b[32 + 32 + 17], 2);
  EXPECT_EQ(b.substr(kHeaderLen - 2, 2), std::string("\x0D\0", 2));
  // From the left: the blank flag, the name padded to 10, the amount right-aligned in 8, the date
  // as YYYYMMDD, the logical and the block number right-aligned in 10. 0x1A ends the file.
  EXPECT_EQ(b.substr(kHeaderLen), " Smith      1234.5020240305T         1\x1A");

  const std::string m = fileBytes(d / "SALES.DBT");
  ASSERT_EQ(m.size(), 1024u);
  EXPECT_EQ(le32(m, 0), 2u);  // next free block
  EXPECT_EQ(m.substr(512, 8), "hello\x1A\x1A" + std::string(1, '\0'));
}

TEST(TableFile, ValuesComeBackWithTheirFieldShapes) {
  ScratchDir d;
  const std::string path = d / "sales.dbf";
  Table::create(path, kFields);
  {
    auto t = Table::open(path, OpenMode::ReadWrite);
    t->append(row("Smith", -12.345, julianDay(1999, 12, 31), false, "note"));
    t->appendBlank();
  }
  EXPECT_TRUE(fileBytes(d / "sales.dbt").size() > 0);  // lower-case table, lower-case memo file
  auto t = Table::open(path, OpenMode::ReadOnly);
  ASSERT_EQ(t->recCount(), 2u);
  t->goTop();
  EXPECT_EQ(t->value(0).str(), "Smith     ");  // trailing blanks kept
  const Value amount = t->value(1);
  EXPECT_TRUE(amount.isNum());
  EXPECT_DOUBLE_EQ(amount.num(), -12.35);  // stored rounded half away from zero
  // Counts the places before the point: 8 less 2 decimals and the point itself.
  EXPECT_EQ(amount.width(), 5);            // STR() gives the field's 8 characters
  EXPECT_EQ(amount.dec(), 2);
  EXPECT_EQ(t->value(2).day(), julianDay(1999, 12, 31));
  EXPECT_FALSE(t->value(3).logic());
  EXPECT_TRUE(t->value(4).isMemo());
  EXPECT_EQ(t->value(4).str(), "note");

  t->skip();  // the blank record
  EXPECT_EQ(t->value(0).str(), std::string(10, ' '));
  EXPECT_EQ(t->value(1).num(), 0.0);
  EXPECT_EQ(t->value(2).day(), 0);
  EXPECT_FALSE(t->value(3).logic());
  EXPECT_EQ(t->value(4).str(), "");
  EXPECT_EQ(t->raw(4), std::string(10, ' '));  // blank pointer: no memo
}

TEST(TableFile, NumbersAreRightAlignedRoundedOrStars) {
  ScratchDir d;
  const std::string path = d / "N.DBF";
  Table::create(path, {{"A", 'N', 5, 2, 0}, {"B", 'N', 3, 0, 0}});
  // The two fields are compared as one run of 5 + 3 bytes. 123.46 needs 6 places and 1000 needs 4,
  // so both fill with stars; -9.99 and -99 just fit, sign included. -0.001 rounds to zero and
  // loses its sign.
  struct Case {
    double a, b;
    const char* bytes;
  } cases[] = {
      {8.995, 999, " 9.00999"}, {-0.001, -5, " 0.00 -5"}, {123.456, 1000, "********"},
      {-9.99, 0.5, "-9.99  1"}, {0, -99, " 0.00-99"},
  };
  auto t = Table::open(path, OpenMode::ReadWrite);
  for (const auto& c : cases) {
    t->append({{0, Value::num(c.a, 10, 2)}, {1, Value::num(c.b, 10, 0)}});
    EXPECT_EQ(std::string(t->raw(0)) + std::string(t->raw(1)), c.bytes) << c.a << " " << c.b;
  }
  // The bytes a 2nd pass reads are those written ("*****" reads as 0).
  t->goTop();
  EXPECT_DOUBLE_EQ(t->value(0).num(), 9.0);
}

TEST(TableFile, LogicalAndDateBytesAreReadTheDbaseWay) {
  ScratchDir d;
  const std::string path = d / "L.DBF";
  Table::create(path, {{"OK", 'L', 1, 0, 0}, {"DUE", 'D', 8, 0, 0}});
  // The raw bytes bring in what no valid date gives: 29 February 2023, month 13, letters among the
  // digits. These read as day 0, the same as a blank date.
  addRawRecords(
      path, {"T20240229", "t        ", "Y20230229", "y00000000", "F19000101", "N20241301", " 2024ab01", "?99991231"});
  const bool logic[] = {true, true, true, true, false, false, false, false};
  const std::int32_t day[] = {julianDay(2024, 2, 29), 0, 0, 0, julianDay(1900, 1, 1), 0, 0, julianDay(9999, 12, 31)};
  auto t = Table::open(path, OpenMode::ReadOnly);
  int i = 0;
  for (t->goTop(); !t->eof(); t->skip(), ++i) {
    EXPECT_EQ(t->value(0).logic(), logic[i]) << "record " << i + 1;
    EXPECT_EQ(t->value(1).day(), day[i]) << "record " << i + 1;
  }
  EXPECT_EQ(i, 8);
}

TEST(TableFile, MemosSpanBlocksAndKeepEveryByte) {
  ScratchDir d;
  const std::string path = d / "FORM.DBF";
  Table::create(path, {{"DESCRIPT", 'C', 50, 0, 0}, {"MEMO_ORIG", 'M', 10, 0, 0}});
  std::string long1000;
  // 512 is no multiple of 26, so a block lost or read twice would break the pattern.
  for (int i = 0; i < 1000; ++i) long1000 += static_cast<char>('A' + i % 26);
  const std::string exactly511(511, 'x');  // its terminator straddles blocks 1 and 2
  const std::string exactly510(510, 'y');  // fills one block with its terminator
  const std::string cp437 = "Dear \xAE\xDDNAME\xAF,\x8D\nline two\r\n\xB0\xB1\xB2 \x01\xFF";
  const std::string texts[] = {long1000, exactly511, exactly510, cp437};
  // Each text needs its length plus two end marks: 1002 bytes take blocks 1 and 2, 513 take 3 and
  // 4, 512 take 5 alone, and the short one takes 6.
  const std::uint32_t nextFree[] = {3, 5, 6, 7};
  {
    auto t = Table::open(path, OpenMode::ReadWrite);
    for (int i = 0; i < 4; ++i) {
      t->append({{1, Value::memo(texts[i])}});
      // Read while the table is still open: the pointer must be on disk after each append.
      EXPECT_EQ(le32(fileBytes(d / "FORM.DBT"), 0), nextFree[i]) << i;
    }
  }
  const std::string m = fileBytes(d / "FORM.DBT");
  EXPECT_EQ(m.size(), 7u * 512);
  // The text starts at block 3, so its marks are the last byte of that block and the first of the
  // next.
  EXPECT_EQ(m.substr(3 * 512 + 511, 2), "\x1A\x1A");  // the straddling terminator
  auto t = Table::open(path, OpenMode::ReadOnly);
  t->goTop();
  EXPECT_EQ(t->raw(1), "         1");
  for (int i = 0; i < 4; ++i, t->skip()) EXPECT_EQ(t->value(1).str(), texts[i]) << i;
}

// In UTF-8 a memo's line ends stay line ends: CR LF, the memo editor's soft
// return (141 10) as LF, a tab as a tab; only its upper half changes.
TEST(TableFile, ACodePage437MemoInUtf8KeepsItsLineEnds) {
  ScratchDir d;
  const std::string path = d / "FORM.DBF";
  Table::create(path, {{"DESCRIPT", 'C', 20, 0, 0}, {"MEMO_ORIG", 'M', 10, 0, 0}});
  // The literals are split because a hex escape takes in every hex digit that follows, the e
  // included. The temporary table is destroyed at the end of the statement, which closes the file
  // before it is opened again.
  Table::open(path, OpenMode::ReadWrite)
      ->append({{0, Value::chr("Gr\x81\xE1"
                               "e\r")},
                {1, Value::memo("Gr\x81\xE1"
                                "e,\r\nthe text\x8D\nflows\ton\r\n")}});
  auto t = Table::open(path, OpenMode::ReadOnly);
  t->goTop();
  EXPECT_EQ(t->textUtf8(1), "Grüße,\r\nthe text\nflows\ton\r\n");
  // Ten bytes: G, r and e take one each, the two other letters two each and the note three. The
  // same CR that ends a line in a memo is a glyph in a character field.
  EXPECT_EQ(t->textUtf8(0).substr(0, 10), "Grüße\u266A");  // a field's byte is its glyph, as ever
}

TEST(TableFile, AReplacedMemoGoesToNewBlocksAndTheOldOnesStay) {
  ScratchDir d;
  const std::string path = d / "FORM.DBF";
  Table::create(path, {{"DESCRIPT", 'C', 50, 0, 0}, {"MEMO_ORIG", 'M', 10, 0, 0}});
  auto t = Table::open(path, OpenMode::ReadWrite);
  t->append({{0, Value::chr("first")}, {1, Value::memo("old text")}});
  t->append({{0, Value::chr("second")}, {1, Value::memo("other")}});
  const std::string before = fileBytes(d / "FORM.DBT");

  t->goTop();
  t->replace(1, Value::memo(std::string(600, 'n')));
  // Blocks 1 and 2 are taken; 602 bytes with the marks need blocks 3 and 4, which makes 5 the next
  // free one.
  EXPECT_EQ(t->raw(1), "         3");
  const std::string after = fileBytes(d / "FORM.DBT");
  EXPECT_EQ(le32(after, 0), 5u);
  EXPECT_EQ(after.substr(512, 1024), before.substr(512, 1024));  // blocks 1-2 untouched
  t->replace(0, Value::chr("renamed"));
  t->skip();
  t->replace(1, Value::memo(""));  // an empty memo is no memo
  EXPECT_EQ(t->raw(1), std::string(10, ' '));

  // A second table on the same file, while t is still open, sees the replaced values only if they
  // were written at once.
  auto r = Table::open(path, OpenMode::ReadOnly);
  r->goTop();
  EXPECT_EQ(r->value(0).str(), pad("renamed", 50));
  EXPECT_EQ(r->value(1).str(), std::string(600, 'n'));
  r->skip();
  EXPECT_EQ(r->value(1).str(), "");
}

TEST(TableFile, MemoReadStopsAtTheFirstEndMark) {
  ScratchDir d;
  const std::string path = d / "M.DBF";
  Table::create(path, {{"TEXT", 'M', 10, 0, 0}});
  addRawRecords(path, {"         1", "         2"});
  std::string dbt = fileBytes(d / "M.DBT");
  dbt.replace(0, 4, le32Bytes(3));
  // Padded to 512 so that the second memo starts at block 2. A reader looking for a pair of marks
  // would run on past abc into def.
  dbt +=
      pad("abc\x1A"
          "def\x1A\x1A",
          512);                      // other writers may use one mark
  dbt += std::string("ghi\x1A", 4);  // and need not fill the block
  setFileBytes(d / "M.DBT", dbt);
  auto t = Table::open(path, OpenMode::ReadOnly);
  t->goTop();
  EXPECT_EQ(t->value(0).str(), "abc");
  t->skip();
  EXPECT_EQ(t->value(0).str(), "ghi");
}

TEST(TableFile, AppendKeepsTheCodePageAndToleratesAMissingEndMark) {
  ScratchDir d;
  const std::string path = d / "CP.DBF";
  Table::create(path, {{"NAME", 'C', 4, 0, 0}});
  addRawRecords(path, {"abcd"});
  std::string b = fileBytes(path);
  b[29] = 0x57;                          // a code page some other program wrote
  b.replace(12, 4, "\x11\x22\x33\x44");  // and reserved bytes it left
  b.pop_back();                          // no 0x1A after the last record
  setFileBytes(path, b);
  {
    auto t = Table::open(path, OpenMode::ReadWrite);
    EXPECT_EQ(t->recCount(), 1u);
    t->goTop();
    EXPECT_EQ(t->value(0).str(), "abcd");
    t->append({{0, Value::chr("efgh")}});
  }
  const std::string a = fileBytes(path);
  EXPECT_EQ(a[29], 0x57);
  EXPECT_EQ(a.substr(12, 4), "\x11\x22\x33\x44");
  EXPECT_EQ(le32(a, 4), 2u);
  // The new record follows the old one directly, although there was no end mark to replace, and a
  // mark is written after it.
  EXPECT_EQ(a.substr(le16(a, 8)), " abcd efgh\x1A");
}

TEST(TableFile, WrongValueKindsAreRefusedWithoutWriting) {
  ScratchDir d;
  const std::string path = d / "T.DBF";
  Table::create(path, kFields);
  auto t = Table::open(path, OpenMode::ReadWrite);
  const std::string before = fileBytes(path);
  // Each call breaks one rule: a number for text, text for a number, a logical for a date, a date
  // for a memo, and an index beyond the five fields.
  EXPECT_THROW(t->append({{0, Value::integer(1)}}), DatabaseError);
  EXPECT_THROW(t->append({{1, Value::chr("1")}}), DatabaseError);
  EXPECT_THROW(t->append({{2, Value::logic(true)}}), DatabaseError);
  EXPECT_THROW(t->append({{4, Value::date(5)}}), DatabaseError);
  EXPECT_THROW(t->append({{9, Value::chr("x")}}), DatabaseError);
  EXPECT_EQ(fileBytes(path), before);
  EXPECT_EQ(le32(fileBytes(d / "T.DBT"), 0), 1u);  // no memo block spent either
}

}  // namespace
}  // namespace qd
