// PRNTFRML on a small fixture table: placeholders by value type, lines left
// out, lines written at the width, and the per-run formatter's cache.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "merge/letter_formatter.h"
#include "platform/runtime/runtime.h"
#include "platform/table/work_areas.h"
#include "platform/term/headless_terminal.h"
#include "platform/value/dates.h"
#include "platform/value/numbers.h"
#include "support/format_tables.h"
#include "support/held_date.h"
#include "support/odd_field_names.h"

namespace qd {
namespace {

namespace fs = std::filesystem;

const std::string kCrLf = "\r\n";

std::string blanks(std::size_t n) { return std::string(n, ' '); }
// A line as PRNTFRML writes it: a line end, then the text.
std::string line(const std::string& text, std::size_t trailingBlanks = 0) {
  return kCrLf + text + blanks(trailingBlanks);
}

class LetterFormatterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qd-merge-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
    makeCustomers();
    rt_ = std::make_unique<Runtime>(term_, (dir_ / "printer-out").string());
    rt_->areas.use((dir_ / "CUSTOMER.DBF").string());
    rt_->areas.table()->goTop();
  }
  void TearDown() override {
    rt_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void makeCustomers() {
    const std::string path = (dir_ / "CUSTOMER.DBF").string();
    Table::create(path, {{"NAME", 'C', 12, 0},
                         {"FIRST", 'C', 10, 0},
                         {"ADDR2", 'C', 20, 0},
                         {"CITY", 'C', 15, 0},
                         {"STATE", 'C', 2, 0},
                         {"AMOUNT", 'N', 8, 2},
                         {"BORN", 'D', 8, 0},
                         {"NODATE", 'D', 8, 0},
                         {"ACTIVE", 'L', 1, 0},
                         {"NOTES", 'M', 10, 0},
                         {"LONGNAME", 'C', 40, 0},
                         {"MARKS", 'C', 20, 0}});
    auto t = Table::open(path, OpenMode::ReadWrite);
    t->append({{0, Value::chr("JOHN SMITH  ")},
               {5, fieldNumber(12.5, 8, 2)},
               {6, Value::date(julianDay(1990, 3, 15))},
               {8, Value::logic(true)},
               {9, Value::memo("a memo text")},
               {10, Value::chr("Bartholomew Fitzgerald-Worthington III")},
               {11, Value::chr("\xAENAME\xAF and \xAE")}});
    t->append({{0, Value::chr("ANN LEE")},
               {1, Value::chr("ANN")},
               {3, Value::chr("BOSTON")},
               {4, Value::chr("MA")},
               {5, fieldNumber(7, 8, 2)}});
  }

  // The letter PRNTFRML gives back; it writes nothing to the line output
  // (the alternate file stays empty).
  std::string merged(std::string_view letter, int width = 80) {
    std::string text;
    EXPECT_EQ("", capture([&] { text = prntfrml(*rt_, letter, width); }));
    return text;
  }
  template <class F>
  std::string capture(F&& write) {
    const std::string path = (dir_ / ("out" + std::to_string(++captures_) + ".txt")).string();
    rt_->output.setAlternate(path);
    rt_->settings.set(Setting::Alternate, true);
    write();
    rt_->settings.set(Setting::Alternate, false);
    rt_->output.closeAlternate();
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string out = s.str();
    if (!out.empty() && out.back() == '\x1A') out.pop_back();  // end-of-file mark
    return out;
  }

  std::string eval(const char* expr) { return rt_->expr.eval(std::string_view(expr)).str(); }

  fs::path dir_;
  HeadlessTerminal term_;
  std::unique_ptr<Runtime> rt_;
  int captures_ = 0;
};

TEST_F(LetterFormatterTest, EmptyLetterWritesNothing) { EXPECT_EQ("", merged("")); }

TEST_F(LetterFormatterTest, CharacterFieldTrimmedAndCutToWidth) {
  // "Dear JOHN SMITH," plus the line's own blanks is 84 long; past 80 only blanks.
  EXPECT_EQ(line("Dear JOHN SMITH,", 64), merged("Dear \xAENAME\xAF,"));
  EXPECT_EQ(line("Dear John Smith,", 64), merged("Dear \xAE\xDDNAME\xAF,"));
}

TEST_F(LetterFormatterTest, EmptiedLinesAreLeftOut) {
  const std::string letter =
      "\xAENAME\xAF\r\n"
      "\xAE"
      "ADDR2\xAF\r\n"
      "\xAE"
      "CITY\xAF, \xAESTATE\xAF\r\n"
      "Dear \xAE"
      "FIRST\xAF,";
  EXPECT_EQ(line("JOHN SMITH", 70) + line("Dear ,", 67), merged(letter));
}

TEST_F(LetterFormatterTest, LineWithoutPlaceholderIsAlwaysWritten) {
  EXPECT_EQ(line("Hello", 75) + line("", 80) + line("Bye", 77), merged("Hello\r\n\r\nBye"));
  EXPECT_EQ(line(",", 79), merged(","));
}

TEST_F(LetterFormatterTest, LogicalsAndUnknownNamesVanish) {
  // "A«ACTIVE»B «NOSUCH»" is 19 long, 61 blanks follow it.
  EXPECT_EQ(line("AB ", 61), merged("A\xAE"
                                    "ACTIVE\xAF"
                                    "B \xAENOSUCH\xAF"));
  EXPECT_EQ("", merged("\xAE"
                       "ACTIVE\xAF, \xAENOSUCH\xAF"));
  EXPECT_EQ("", merged("\xAE"
                       "1 +\xAF"));  // syntax error
  EXPECT_EQ("", merged("\xAE"
                       "NAME + 1\xAF"));         // type mismatch
  EXPECT_EQ("", merged("\xAEOTHER->NAME\xAF"));  // an alias not in use
}

TEST_F(LetterFormatterTest, NumbersAndDates) {
  // «AMOUNT» is 8 long, 72 blanks follow it.
  EXPECT_EQ(line("12.50", 72), merged("\xAE"
                                      "AMOUNT\xAF"));
  EXPECT_EQ(line("12.50", 71), merged("\xAE\xDD"
                                      "AMOUNT\xAF"))
      << "proper case is for text only";
  const std::string born = eval("DTOC(BORN)");
  ASSERT_NE(std::string::npos, born.find("15"));
  // "Born «BORN»" is 11 long: the date's text and the line's blanks, cut at 80.
  EXPECT_EQ(line("Born " + born, 80 - 5 - born.size()), merged("Born \xAE"
                                                               "BORN\xAF"));
  const std::string empty = eval("DTOC(NODATE)");
  ASSERT_EQ(std::string::npos, empty.find_first_not_of(" /.-")) << "blanks and separators";
  EXPECT_EQ(line(empty, 80 - empty.size()), merged("\xAENODATE\xAF")) << "an empty date keeps its line";
  const test::HeldDate lastSecondOfJanuary;
  // "On «DTOC(date())»" is 17 long, 63 blanks follow it.
  EXPECT_EQ(line("On 01/31/27", 63), merged("On \xAE"
                                            "DTOC(date())\xAF"));
}

// A Visual FoxPro table: a null number or date merges as nothing (a blank
// number of a table without nulls is 0), a number of asterisks as stored.
TEST_F(LetterFormatterTest, NullsMergeAsNothingAndAsterisksAsStored) {
  using namespace test::formats;
  const std::string path = (dir_ / "VFP.DBF").string();
  const std::vector<Stored> fields = {
      {"AMT", 'N', 8, 2, 2}, {"DUE", 'D', 8, 0, 2}, {"ZERO", 'N', 5, 2}, {"_NullFlags", '0', 1, 0, 5}};
  std::ofstream(path, std::ios::binary) << dbfBytes(
      0x30, 0x03, fields,
      {"********19900315     " + std::string(1, '\0'), "   12.50        " + std::string(5, ' ') + "\x03"});
  rt_->areas.use(path);
  rt_->areas.table()->goTop();
  const std::string letter =
      "\xAE"
      "AMT\xAF|\xAE"
      "DUE\xAF|\xAE"
      "ZERO\xAF";  // 18 long
  EXPECT_EQ(line("********|" + eval("DTOC(DUE)") + "|0.00", 58), merged(letter));
  rt_->areas.table()->skip();
  EXPECT_EQ(line("||0.00", 62), merged(letter));
}

// A double keeps 15 significant digits: a field of more prints as stored,
// not rounded at its 15th digit.
TEST_F(LetterFormatterTest, LongNumbersPrintAsStored) {
  using namespace test::formats;
  const std::string path = (dir_ / "BIG.DBF").string();
  const std::vector<Stored> fields = {{"PRICE", 'N', 17, 2}, {"COUNT", 'N', 17, 0}};
  std::ofstream(path, std::ios::binary) << dbfBytes(
      0x03, 0x01, fields, {"12345678901234.56 1234567890123456", "-1234567890123.45  123456789012345"});
  rt_->areas.use(path);
  rt_->areas.table()->goTop();
  const std::string letter =
      "\xAE"
      "PRICE\xAF|\xAE"
      "COUNT\xAF";  // 15 long
  EXPECT_EQ(line("12345678901234.56|1234567890123456", 80 - 34), merged(letter));
  rt_->areas.table()->skip();
  EXPECT_EQ(line("-1234567890123.45|123456789012345", 80 - 33), merged(letter));
}

// A Windows-1250 table: the letter is the same with or without noting the
// originals; in UTF-8 each field value is its own characters (Ł, which code
// page 437 shows as L), proper case included, and a line left out takes its
// originals along.
TEST_F(LetterFormatterTest, OriginalsOfATableInAnotherCodePage) {
  using namespace test::formats;
  const std::string path = (dir_ / "CP1250.DBF").string();
  std::ofstream(path, std::ios::binary) << dbfBytes(0x03, 0xC8, {{"NAME", 'C', 8}},
                                                    {"\xA3"
                                                     "ADA \xB3"
                                                     "  "});
  rt_->areas.use(path);
  rt_->useTextCodePageOf(*rt_->areas.table());
  rt_->areas.table()->goTop();
  const std::string letter =
      "\xAE\xDDNAME\xAF|\xAENAME\xAF\r\n\xAENAME\xAF \xAE"
      "BROKEN\r\nEnd";
  LetterFormatter fmt(*rt_);
  std::string plain, noted;
  std::vector<OriginalText> originals;
  fmt.merge(letter, 20, plain);
  fmt.merge(letter, 20, noted, &originals);
  EXPECT_EQ(plain, noted);
  EXPECT_EQ(line("Lada L|LADA l", 6) + line("End", 17), plain);
  ASSERT_EQ(2u, originals.size());
  std::string utf8;
  appendEncoded(utf8, noted, TextEncoding::Utf8, originals);
  EXPECT_EQ(line("\xC5\x81"
                 "ada \xC5\x81|\xC5\x81"
                 "ADA \xC5\x82",
                 6) +
                line("End", 17),
            utf8);
  std::string cp437;
  appendEncoded(cp437, noted, TextEncoding::Cp437, originals);
  EXPECT_EQ(plain, cp437);
}

TEST_F(LetterFormatterTest, PlaceholderSplitByTheWrapDropsItsFirstLine) {
  // At width 20 the wrap splits the placeholder after "8,": the first line is
  // broken and left out, the second is written as it stands.
  EXPECT_EQ(line("2)\xAF ok", 14), merged("Sum \xAESTR(AMOUNT, 8, 2)\xAF ok", 20));
  EXPECT_EQ("", merged("Hello \xAENAME"));
}

TEST_F(LetterFormatterTest, OverlongMergedLineKeepsAllItsText) {
  // Width 30: the value makes the line 52 characters of text plus blanks.
  EXPECT_EQ(line("Dear Bartholomew Fitzgerald-Worthington III, welcome"), merged("Dear \xAELONGNAME\xAF, welcome", 30));
  // Only blanks past the width: cut at the width exactly.
  EXPECT_EQ(line("Dear Bartholomew Fitzgerald-Worthington III", 4), merged("Dear \xAELONGNAME\xAF" + blanks(30), 47));
}

TEST_F(LetterFormatterTest, TabsAndWidthLimits) {
  EXPECT_EQ(line("    Indented", 8), merged("\tIndented", 20));
  EXPECT_EQ(line("    JOHN SMITH", 6), merged("\t\xAENAME\xAF", 20));
  EXPECT_EQ("", merged("Dear \xAENAME\xAF", 4));
  EXPECT_EQ("", merged("Dear \xAENAME\xAF", 255));
  EXPECT_EQ(line("Dear JOHN SMITH", 0), merged("Dear \xAENAME\xAF", 5 + 10));
}

TEST_F(LetterFormatterTest, MarksInsideValuesArePrintedNotExpanded) {
  // "[«MARKS»]" is 9 long and 71 blanks follow; the value is 12 long.
  EXPECT_EQ(line("[\xAENAME\xAF and \xAE]", 66), merged("[\xAEMARKS\xAF]"));
}

TEST_F(LetterFormatterTest, OneFormatterPerRunFollowsTheRecordAndTheTable) {
  LetterFormatter formatter(*rt_);
  Table* customers = rt_->areas.table();
  // Each letter is appended to what the buffer holds.
  std::string out = "top";
  formatter.merge(
      "\xAE\xDDNAME\xAF \xAE"
      "AMOUNT\xAF",
      30, out);
  customers->skip();
  formatter.merge(
      "\xAE\xDDNAME\xAF \xAE"
      "AMOUNT\xAF",
      30, out);
  EXPECT_EQ("top" + line("John Smith 12.50", 14) + line("Ann Lee 7.00", 14), out);
  EXPECT_EQ(2u, customers->recNo()) << "the record pointer is not moved";

  // Another table where NAME is a number: the cache must not carry over.
  const std::string other = (dir_ / "OTHER.DBF").string();
  Table::create(other, {{"NAME", 'N', 5, 0}});
  Table::open(other, OpenMode::ReadWrite)->append({{0, fieldNumber(42, 5, 0)}});
  rt_->areas.select(2);
  rt_->areas.use(other);
  rt_->areas.table()->goTop();
  EXPECT_EQ(line("42", 24), formatter.letter("\xAENAME\xAF", 30));
}

// A placeholder that names a field reads the record's bytes directly; what
// it merges must be what the same field gives through an expression, for
// the bytes dBASE writes and for every odd form other programs leave.
TEST_F(LetterFormatterTest, FieldPlaceholdersMergeAsTheFieldsValueWhateverItsBytes) {
  const std::string path = (dir_ / "ODD.DBF").string();
  Table::create(path, {{"AMOUNT", 'N', 8, 2}, {"QTY", 'N', 5, 0}, {"DUE", 'D', 8, 0}, {"NAME", 'C', 10, 0}});
  const struct {
    const char* amount;
    const char* qty;
    const char* due;
    const char* name;
  } records[] = {
      {"   12.50", "   42", "19900315", "Ann Lee   "}, {"    12.5", "00042", "20230231", "   padded "},
      {"     .50", "  -0 ", "        ", "          "}, {"    0.50", "   -0", "0000 101", "O'BRIEN, J"},
      {"   -0.00", "  4.0", "99991231", "x         "}, {"00012.50", "*****", "00010101", "\xE9t\xE9       "},
      {"   -7.25", "   -7", "2024 229", ",  ,      "}, {"        ", "     ", "20240229", "a  b      "},
      {"12345.67", "99999", "1990031x", "1234567890"}, {" 1234567", "  1e3", "19000229", "  \t  ,    "},
      {"  -12.3 ", "    5", "20000229", "tail      "},
  };
  {
    auto t = Table::open(path, OpenMode::ReadWrite);
    for (std::size_t i = 0; i < std::size(records); ++i) t->appendBlank();
  }
  {
    // The bytes go in as they stand, past the table layer's own formatting.
    auto t = Table::open(path, OpenMode::ReadOnly);
    const auto fields = t->fields();
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char head[12];
    f.read(reinterpret_cast<char*>(head), sizeof head);
    const std::uint64_t headerLen = head[8] | std::uint64_t{head[9]} << 8,
                        recordLen = head[10] | std::uint64_t{head[11]} << 8;
    for (std::size_t r = 0; r < std::size(records); ++r) {
      const char* bytes[] = {records[r].amount, records[r].qty, records[r].due, records[r].name};
      for (std::size_t k = 0; k < fields.size(); ++k) {
        ASSERT_EQ(std::strlen(bytes[k]), static_cast<std::size_t>(fields[k].len)) << bytes[k];
        f.seekp(static_cast<std::streamoff>(headerLen + r * recordLen + static_cast<std::uint64_t>(fields[k].offset)));
        f.write(bytes[k], fields[k].len);
      }
    }
  }
  rt_->areas.select(2);
  rt_->areas.use(path);
  Table& t = *rt_->areas.table();
  t.goTo(5);
  ASSERT_EQ("x", eval("TRIM(NAME)")) << "the bytes are where the table reads them";
  // A variable of a field's name: the field comes first, as in an expression.
  rt_->vars.declarePublic("AMOUNT") = Value::chr("variable");
  LetterFormatter direct(*rt_), general(*rt_);
  // The templates differ in length, so the lines do in their trailing blanks.
  auto trimmedLines = [](const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t next = text.find("\r\n", at + 2);
      if (next == std::string::npos) next = text.size();
      const std::string one = text.substr(at, next - at);
      out += one.substr(0, one.find_last_not_of(' ') + 1) + "|";
      at = next;
    }
    return out;
  };
  int record = 0;
  for (t.goTop(); !t.eof(); t.skip(1), ++record) {
    for (const char* name : {"AMOUNT", "QTY", "DUE", "NAME", "\xDDNAME", " amount "}) {
      // In parentheses the same field goes through the expression engine.
      const std::string inner = name;
      const bool proper = inner[0] == '\xDD';
      const std::string expression = "(" + inner.substr(proper ? 1 : 0) + ")";
      EXPECT_EQ(direct.valueText(inner), general.valueText(proper ? "\xDD" + expression : expression))
          << "record " << record + 1 << " " << name;
    }
    const std::string letter =
        "\xAENAME\xAF, \xAE"
        "AMOUNT\xAF\r\n\xAEQTY\xAF\xAE"
        "DUE\xAF";
    const std::string viaExpressions = "\xAE(NAME)\xAF, \xAE(AMOUNT)\xAF\r\n\xAE(QTY)\xAF\xAE(DUE)\xAF";
    EXPECT_EQ(trimmedLines(general.letter(viaExpressions, 60)), trimmedLines(direct.letter(letter, 60)))
        << "record " << record + 1;
  }
  EXPECT_EQ(record, static_cast<int>(std::size(records)));
}

// A memo field's placeholder merges the memo's text: the line it stands in
// is wrapped at the width like the rest of the letter, the memo's own line
// ends kept, its closing line ends and blanks left out.
TEST(LetterFormatterMemos, AMemoMergesItsTextWrappedAtTheWidth) {
  test::TempWorkDir dir;
  Table::create("NOTES.DBF", {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 10, 0}});
  {
    auto t = Table::open("NOTES.DBF", OpenMode::ReadWrite);
    t->append({{0, Value::chr("ANNA")}, {1, Value::memo("thanks for the visit of last week\r\n\r\nsee you\r\n")}});
    t->append({{0, Value::chr("BOB")}});  // no memo
    t->append({{0, Value::chr("CARL")}, {1, Value::memo("short")}});
  }
  HeadlessTerminal term;
  Runtime rt(term);
  rt.areas.use("NOTES.DBF");
  Table& t = *rt.areas.table();
  LetterFormatter fmt(rt);
  const std::string letter = "Dear \xAENAME\xAF, \xAENOTES\xAF. Bye\r\n\xAENOTES\xAF\r\nEnd";
  // The letter's lines at width 20: "Dear «NAME»,", "«NOTES». Bye", "«NOTES»", "End".
  const struct {
    std::uint32_t record;
    std::string expected;
  } cases[] = {
      {1, line("Dear ANNA,", 8) + line("thanks for the visit") + line("of last week", 8) + line("", 20) +
              line("see you. Bye", 8) + line("thanks for the visit") + line("of last week", 8) + line("", 20) +
              line("see you", 13) + line("End", 17)},
      {2, line("Dear BOB,", 8) + line(". Bye", 8) + line("End", 17)},  // an empty memo: its own line goes
      {3, line("Dear CARL,", 8) + line("short. Bye", 10) + line("short", 15) + line("End", 17)},
  };
  for (const auto& c : cases) {
    t.goTo(c.record);
    EXPECT_EQ(fmt.letter(letter, 20), c.expected) << "record " << c.record;
  }
  t.goTo(3);
  EXPECT_EQ(fmt.letter("\xAE\xDDNOTES\xAF", 20), line("Short", 15)) << "proper case as for a text";
  EXPECT_EQ(fmt.valueText("NOTES"), "short");
}

TEST(LetterFormatterFieldNames, APlaceholderOfAnyFieldNameMergesItsValue) {
  // Names no expression can write (E-MAIL, N\x90M) and one that fills all
  // 11 bytes of its descriptor: each placeholder is its field.
  test::TempWorkDir dir;
  test::writeOddNamesTable("ODD.DBF");
  HeadlessTerminal term;
  Runtime rt(term);
  rt.areas.use("ODD.DBF");
  const std::string merged = prntfrml(rt,
                                      "\xAEKLMNOPQRSTU\xAF \xAE"
                                      "E-MAIL\xAF \xAEN\x90M\xAF",
                                      30);
  EXPECT_EQ(merged, line("ELEVEN anna@x.org EVA", 2));  // 28 characters as written, 30 wide
}

}  // namespace
}  // namespace qd
