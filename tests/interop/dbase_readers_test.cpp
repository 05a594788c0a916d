// Interop with independent dBASE readers from Debian: tables and memos we
// write are read back byte for byte by python3-dbfread, python3-dbf, dbview
// and pgdbf, and a table python3-dbf writes is read by ours. A reader that
// is not installed skips its test.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "interop_util.h"
#include "platform/table/work_areas.h"
#include "platform/value/dates.h"
#include "platform/value/text.h"
#include "support/required_tool.h"
#include "support/scratch_dir.h"

namespace qd {
namespace {

using test::ScratchDir;

// Two lower-case digits a byte, high half first, the same form as Python's bytes.hex(), so the
// expected lines can be compared as plain strings: "Sm" gives "536d". Empty input gives an empty
// string, which is what an empty name or memo must print as.
std::string hex(std::string_view s) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : textBytes(s)) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

// Takes off the blanks that pad a character field to its width. Other trailing bytes stay, and a
// value of blanks alone becomes empty.
std::string rstrip(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string writeScript(const ScratchDir& d, const std::string& name, const std::string& body) {
  const std::string path = d / name;
  // The stream is a temporary: it is closed at the end of this statement, so the script is
  // complete on disk before its path reaches Python.
  std::ofstream(path) << body;
  return path;
}

// What we write: one row per record, with the values as a reader should see them.
struct Row {
  std::string name;
  double amount;
  // Kept apart from amount because a blank number field is not a zero: the Python readers give
  // None for it, while the third row's stored 0 must come back as 0.00.
  bool blankAmount;
  int y, m, day;  // y == 0: empty date
  char paid;      // 'T', 'F' or ' ' (blank record)
  std::string memo;
  // Ten characters, the block number right-aligned, or ten blanks when the record has no memo.
  std::string pointer;  // the memo block number field, as predicted
};

// Longer than one 512-byte memo block, so a reader has to go on past the first. The letters run
// through the alphabet, so bytes dropped or shifted at the block boundary change the text.
std::string memo1000() {
  std::string s;
  for (int i = 0; i < 1000; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}

const std::vector<Row>& rows() {
  // The order matters, since each pointer follows from the memos stored before it. Block 0 is the
  // memo file's header. The 1000 bytes take blocks 1 and 2; the 511 bytes of Jones and their two
  // end marks make 513, one too many for a block, so they take 3 and 4; the short third memo takes
  // 5. The blank record takes none. For the last row "old" goes to 6 and its replacement to 7.
  // Adding, moving or resizing a memo means working out the later pointers again.
  static const std::vector<Row> r = {
      {"Smith", 1234.56, false, 2024, 3, 5, 'T', memo1000(), "         1"},
      {"Jones", -3, false, 0, 0, 0, 'F', std::string(510, 'x') + "E", "         3"},
      {"\xAE\xDDNAME\xAF \x82t\x8A", 0, false, 1999, 12, 31, 'T',
       "Dear \xAE\xDDNAME\xAF,\x8D\nsoft return above\r\nhard one \xAE\xAF\xDD end", "         5"},
      {"", 0, true, 0, 0, 0, ' ', "", "          "},
      {"Replaced", 25000, false, 2000, 2, 29, 'F', "new memo text after replace", "         7"},
  };
  return r;
}

// Writes LETTERS.DBF / LETTERS.DBT with our own code.
std::string writeOurTable(const ScratchDir& d) {
  const std::string path = d / "LETTERS.DBF";
  // The positions in this list are the field numbers 0 to 4 used by append and replace below, and
  // the order in which the readers' output is compared.
  Table::create(path, {{"NAME", 'C', 20, 0, 0},
                       {"AMOUNT", 'N', 12, 2, 0},
                       {"DUE", 'D', 8, 0, 0},
                       {"PAID", 'L', 1, 0, 0},
                       {"NOTES", 'M', 10, 0, 0}});
  auto t = Table::open(path, OpenMode::ReadWrite);
  for (const Row& r : rows()) {
    // A blank paid marks the record that is appended with no values at all, to show how each
    // reader takes blank number, date and logical fields.
    if (r.paid == ' ') {
      t->appendBlank();
      continue;
    }
    const bool replaced = r.name == "Replaced";
    // A year of 0 is passed on as day 0, the empty date. The row to be replaced gets a placeholder
    // memo first, so that its final text is a second write to the same record.
    t->append({{0, Value::chr(r.name)},
               {1, Value::num(r.amount, 10, 2)},
               {2, Value::date(r.y ? julianDay(r.y, r.m, r.day) : 0)},
               {3, Value::logic(r.paid == 'T')},
               {4, Value::memo(replaced ? "old" : r.memo)}});
    // Works on the record just appended, so it has to come before the next append. The longer text
    // goes to a new block, which is why this row's pointer is 7 and not 6.
    if (replaced) t->replace(4, Value::memo(r.memo));
  }
  return path;
}

// The canonical line a Python reader prints for a row.
std::string expectedLine(const Row& r, bool blankAsNone) {
  // Without blankAsNone a blank amount would come out as its stored number, "0.00".
  char amount[32];
  std::snprintf(amount, sizeof amount, "%.2f", r.amount);
  char date[16] = "None";
  if (r.y) std::snprintf(date, sizeof date, "%04d-%02d-%02d", r.y, r.m, r.day);
  const std::string paid = r.paid == 'T' ? "True" : r.paid == 'F' ? "False" : "None";
  // Must match canon() in the Python text below, field for field. Jones gives
  // NAME=4a6f6e6573|AMOUNT=-3.00|DUE=None|PAID=False and then the memo in hex.
  return "NAME=" + hex(r.name) + "|AMOUNT=" + (r.blankAmount && blankAsNone ? "None" : std::string(amount)) +
         "|DUE=" + date + "|PAID=" + paid + "|NOTES=" + hex(r.memo);
}

// A final line break adds no empty entry, but empty lines in between are kept, so the number of
// entries can be checked too.
std::vector<std::string> lines(const std::string& out) {
  std::vector<std::string> v;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Shared canonical printing: texts as hex of their CP437 bytes.
const char* kCanonical = R"(
def text(v):
    return v.rstrip(' ').encode('cp437').hex() if v is not None else ''
def num(v):
    return 'None' if v is None else '%.2f' % v
def canon(name, amount, due, paid, notes):
    d = 'None' if due is None else due.isoformat()
    p = 'None' if paid is None else str(bool(paid))
    m = (notes or '').encode('cp437').hex()
    print('NAME=%s|AMOUNT=%s|DUE=%s|PAID=%s|NOTES=%s' % (text(name), num(amount), d, p, m))
)";

// Reads the table twice: decoded, then, after the line RAW, as the bytes stored in each field. The
// second pass shows padding and memo block numbers, which decoding hides.
TEST(Interop, DbfreadReadsOurTableAndMemosByteForByte) {
  QD_REQUIRE_TOOL(pythonHas("dbfread"), "python3-dbfread");
  ScratchDir d;
  const std::string path = writeOurTable(d);
  const std::string script = writeScript(d, "read.py", std::string(kCanonical) + R"(
import sys
from dbfread import DBF
for r in DBF(sys.argv[1], encoding='cp437', char_decode_errors='strict'):
    canon(r['NAME'], r['AMOUNT'], r['DUE'], r['PAID'], r['NOTES'])
print('RAW')
for r in DBF(sys.argv[1], raw=True):
    print('|'.join(v.hex() for v in r.values()))
)");
  const RunResult res = run(std::string(kPython) + " " + script + " " + path);
  ASSERT_EQ(res.status, 0) << res.out;
  std::vector<std::string> expected;
  for (const Row& r : rows()) expected.push_back(expectedLine(r, true));
  expected.push_back("RAW");
  for (const Row& r : rows()) {
    // The blanks stay for the blank record. Other amounts are right-aligned to the field's 12
    // characters: 1234.56 gets five blanks in front.
    char amount[32] = "            ";
    if (!r.blankAmount) std::snprintf(amount, sizeof amount, "%12.2f", r.amount);
    char date[16] = "        ";
    if (r.y) std::snprintf(date, sizeof date, "%04d%02d%02d", r.y, r.m, r.day);
    std::string name = r.name;
    name.resize(20, ' ');
    // Read raw, the memo field is its block number and not the text, so the pointer is expected
    // here.
    expected.push_back(hex(name) + "|" + hex(amount) + "|" + hex(date) + "|" + hex(std::string(1, r.paid)) + "|" +
                       hex(r.pointer));
  }
  EXPECT_EQ(lines(res.out), expected);
}

TEST(Interop, PythonDbfReadsOurTable) {
  QD_REQUIRE_TOOL(pythonHas("dbf"), "python3-dbf");
  ScratchDir d;
  const std::string path = writeOurTable(d);
  const std::string script = writeScript(d, "read.py", std::string(kCanonical) + R"(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
assert t.codepage.name == 'cp437', t.codepage
for r in t:
    canon(r['name'], r['amount'], r['due'], r['paid'], r['notes'])
t.close()
)");
  const RunResult res = run(std::string(kPython) + " " + script + " " + path);
  // Also catches the script's own assertion on the code page, which ends Python with a non-zero
  // status; its message is in the output.
  ASSERT_EQ(res.status, 0) << res.out;
  std::vector<std::string> expected;
  for (const Row& r : rows()) expected.push_back(expectedLine(r, true));
  EXPECT_EQ(lines(res.out), expected);
}

TEST(Interop, DbviewShowsOurRecordsAsWritten) {
  QD_REQUIRE_TOOL(programExists("/usr/bin/dbview"), "dbview");
  ScratchDir d;
  const std::string path = writeOurTable(d);
  const RunResult res = run("/usr/bin/dbview -b -d '|' " + path);
  ASSERT_EQ(res.status, 0) << res.out;
  const auto got = lines(res.out);
  // Has to be fatal, as the loop indexes got by row. One line a record holds even for the memo
  // with line breaks in it, because dbview shows the block number instead of the text.
  ASSERT_EQ(got.size(), rows().size()) << res.out;
  for (std::size_t i = 0; i < rows().size(); ++i) {
    const Row& r = rows()[i];
    char amount[32] = "            ";
    if (!r.blankAmount) std::snprintf(amount, sizeof amount, "%12.2f", r.amount);
    char date[16] = "        ";
    if (r.y) std::snprintf(date, sizeof date, "%04d%02d%02d", r.y, r.m, r.day);
    std::string name = r.name;
    name.resize(20, ' ');
    // The closing bar is expected: dbview puts the delimiter after the last field as well.
    EXPECT_EQ(got[i], name + "|" + amount + "|" + date + "|" + r.paid + "|" + r.pointer + "|") << i;
  }
}

TEST(Interop, PgdbfExportsOurRecordsWithTheirMemos) {
  QD_REQUIRE_TOOL(programExists("/usr/bin/pgdbf"), "pgdbf");
  ScratchDir d;
  const std::string path = writeOurTable(d);
  // The division binds tighter than the plus signs, so the memo file's path is built before it is
  // joined to the command.
  const RunResult res = run("/usr/bin/pgdbf -C -D -T -P -m " + d / "LETTERS.DBT" + " " + path);
  ASSERT_EQ(res.status, 0) << res.out;
  // Records without bytes that COPY escapes: compared whole.
  EXPECT_NE(res.out.find("\nSmith\t1234.56\t2024-03-05\tt\t" + memo1000() + "\n"), std::string::npos) << res.out;
  // The empty date is exported as \N, the null of PostgreSQL's COPY format.
  EXPECT_NE(res.out.find("\nJones\t-3.00\t\\N\tf\t" + std::string(510, 'x') + "E\n"), std::string::npos);
  EXPECT_NE(res.out.find("\nReplaced\t25000.00\t2000-02-29\tf\tnew memo text after replace\n"), std::string::npos);
}

TEST(Interop, WeReadATableWrittenByPythonDbf) {
  QD_REQUIRE_TOOL(pythonHas("dbf"), "python3-dbf");
  ScratchDir d;
  const std::string script = writeScript(d, "write.py", R"(
import sys, datetime, dbf
t = dbf.Table(sys.argv[1], 'NAME C(20); AMOUNT N(10,2); DUE D; PAID L; NOTES M', dbf_type='db3', codepage='cp437')
t.open(dbf.READ_WRITE)
t.append(('Smith', 12.5, datetime.date(2024, 3, 5), True, 'memo \u00e9 text\u00ab\u00bb'))
t.append(('Jones', -3, None, False, ''))
t.append(('X' * 20, 0, datetime.date(1999, 12, 31), None, 'y' * 600))
t.close()
)");
  const RunResult res = run(std::string(kPython) + " " + script + " " + d / "pyt.dbf");
  ASSERT_EQ(res.status, 0) << res.out;

  // Written as pyt.dbf and opened as PYT.DBF: opening must find the file although the case
  // differs.
  auto t = Table::open(d / "PYT.DBF", OpenMode::ReadOnly);
  ASSERT_EQ(t->recCount(), 3u);
  ASSERT_EQ(t->fields().size(), 5u);
  EXPECT_EQ(t->fields()[1].name, "AMOUNT");
  EXPECT_EQ(t->fields()[1].len, 10);
  EXPECT_EQ(t->fields()[1].dec, 2);
  t->goTop();
  EXPECT_EQ(rstrip(t->value(0).str()), "Smith");
  EXPECT_DOUBLE_EQ(t->value(1).num(), 12.5);
  EXPECT_EQ(t->value(2).day(), julianDay(2024, 3, 5));
  EXPECT_TRUE(t->value(3).logic());
  EXPECT_EQ(t->value(4).str(), "memo \x82 text\xAE\xAF");  // CP437 bytes, unconverted
  t->skip();
  EXPECT_EQ(rstrip(t->value(0).str()), "Jones");
  EXPECT_DOUBLE_EQ(t->value(1).num(), -3.0);
  // The None written for the date reads back as day 0, the empty date.
  EXPECT_EQ(t->value(2).day(), 0);
  EXPECT_FALSE(t->value(3).logic());
  EXPECT_EQ(t->value(4).str(), "");
  t->skip();
  // Fills the field's whole width, so there is no padding to strip.
  EXPECT_EQ(t->value(0).str(), std::string(20, 'X'));
  EXPECT_FALSE(t->value(3).logic());  // '?' is not true
  // Longer than one block, so our reader has to join two.
  EXPECT_EQ(t->value(4).str(), std::string(600, 'y'));
  t->skip();
  EXPECT_TRUE(t->eof());
}

}  // namespace
}  // namespace qd
