// Names against open tables: a field wins over a variable, m-> and FIELD->,
// alias->field and alias->(expr), the fast comparison of character fields,
// field widths in STR(), the probe on fields, and tables that change under
// a compiled expression.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine_fixture.h"
#include "platform/expr/fast/fast_bytes.h"
#include "platform/table/table_test_util.h"
#include "platform/value/text.h"

namespace qd {
namespace {

class FieldsTest : public EngineTest {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qd-expr-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    Table::create(dir_ + "/PEOPLE.DBF", {{"NAME", 'C', 20, 0, 0},
                                         {"STATE", 'C', 2, 0, 0},
                                         {"AMOUNT", 'N', 10, 2, 0},
                                         {"QTY", 'N', 3, 0, 0},
                                         {"DUE", 'D', 8, 0, 0},
                                         {"PAID", 'L', 1, 0, 0},
                                         {"NOTES", 'M', 10, 0, 0}});
    {
      auto t = Table::open(dir_ + "/PEOPLE.DBF", OpenMode::ReadWrite);
      add(*t, "EDWARD SMITH", "MA", 25000, 2, julianDay(1989, 12, 31), true, "first note");
      add(*t, "JANE DOE", "NY", 101.5, 0, 0, false, "");
      add(*t, "", "MA", 0, 7, 0, false, "");
    }
    Table::create(dir_ + "/queries.dbf", {{"DBF", 'C', 12, 0, 0}, {"FQUERY", 'C', 220, 0, 0}});
    {
      auto q = Table::open(dir_ + "/queries.dbf", OpenMode::ReadWrite);
      q->append({{0, Value::chr("people")}, {1, Value::chr("  (STATE=\"MA\")")}});
    }
    areas.select(1);
    areas.use(dir_ + "/PEOPLE.DBF");
    areas.select(2);
    areas.use(dir_ + "/queries.dbf");
    areas.select(1);
  }
  void TearDown() override {
    areas.closeAll();
    std::filesystem::remove_all(dir_);
  }
  static void add(Table& t, const char* name, const char* state, double amount, int qty, std::int32_t due, bool paid,
                  const char* notes) {
    t.append({{0, Value::chr(name)},
              {1, Value::chr(state)},
              {2, Value::num(amount, 7, 2)},
              {3, Value::integer(qty)},
              {4, Value::date(due)},
              {5, Value::logic(paid)},
              {6, Value::memo(notes)}});
  }
  // Counts through test() (the fast form of the condition), checking each
  // record against the plain evaluation of the tree.
  int countWhere(const std::string& cond) {
    auto c = engine.compile(cond);
    int n = 0;
    Table* t = areas.table();
    for (t->goTop(); !t->eof(); t->skip()) {
      bool fast = engine.test(c);
      EXPECT_EQ(fast, engine.eval(c).logic()) << cond << " at record " << t->recNo();
      if (fast) ++n;
    }
    if (engine.testsRecordBytes(*c)) {
      // The same records tested where the table holds them, a run at a time.
      int batch = 0;
      for (t->goTop(); !t->eof();) {
        const Table::RecordRun run = t->heldRecords();
        std::vector<unsigned char> matched(run.count);
        engine.testRecords(*c, run.first, run.count, run.recordLen, matched.data());
        EXPECT_EQ(engine.countRecords(*c, run.first, run.count, run.recordLen),
                  static_cast<std::uint32_t>(std::count(matched.begin(), matched.end(), 1)))
            << cond;
        for (std::uint32_t i = 0; i < run.count; ++i) {
          t->goTo(run.recNo + i);
          EXPECT_EQ(matched[i] == 1, engine.test(c)) << cond << " at record " << run.recNo + i;
          EXPECT_EQ(engine.testRecord(*c, run.first + i * run.recordLen), engine.test(c)) << cond;
          batch += matched[i];
        }
        t->goTo(run.recNo + run.count);
      }
      EXPECT_EQ(batch, n) << cond;
    }
    // The platform's count, whichever way it goes, agrees and ends at eof.
    const CountResult counted = engine.count(c);
    EXPECT_EQ(counted.matches, static_cast<std::uint32_t>(n)) << cond;
    EXPECT_EQ(counted.counted, t->recCount()) << cond;
    EXPECT_TRUE(t->eof()) << cond;
    return n;
  }
  std::string dir_;
};

TEST_F(FieldsTest, FieldValuesAndWidths) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"NAME", "EDWARD SMITH        "},
      {"STATE", "MA"},
      {"STR(AMOUNT)", "  25000.00"},
      {"STR(QTY)", "  2"},
      {"STR(AMOUNT*QTY)", "     50000.00"},
      {"DTOC(DUE)", "12/31/89"},
      {"PAID", ".T."},
      {"NOTES", "first note"},
      {"STR(RECNO())", "      1"},
      {"STR(RECCOUNT())", "      3"},
      {"STR(LASTREC())", "      3"},
      {"DELETED()", ".F."},
      {"EOF()", ".F."},
      {"ALLTRIM(NAME) + \"!\"", "EDWARD SMITH!"},
      {"name = \"ED\"", ".T."},  // field names in any case
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.text), c.want) << c.text;
}

TEST_F(FieldsTest, FieldWinsOverVariableAndMemvarPrefixReadsTheVariable) {
  vars.assign("STATE", Value::chr("variable"));
  EXPECT_EQ(run("STATE"), "MA");
  EXPECT_EQ(run("m->STATE"), "variable");
  EXPECT_EQ(run("FIELD->STATE"), "MA");
  EXPECT_EQ(run("_field->state"), "MA");
  vars.assign("ONLYVAR", Value::integer(5));
  EXPECT_EQ(run("STR(ONLYVAR)"), "         5");
  EXPECT_THROW(engine.eval("FIELD->ONLYVAR"), UndefinedNameError);
}

TEST_F(FieldsTest, OtherAreasByAlias) {
  EXPECT_EQ(run("TRIM(queries->dbf)"), "people");
  EXPECT_EQ(run("QUERIES->FQUERY = \"  (STATE\""), ".T.");
  EXPECT_EQ(run("(2)->DBF"), "people      ");
  EXPECT_EQ(run("(\"QUERIES\")->DBF"), "people      ");
  EXPECT_EQ(run("UPPER(Alltrim(queries->dbf))=TRIM(\"PEOPLE  \")"), ".T.");
  // alias->(expr) evaluates with that area selected, then selects back.
  EXPECT_EQ(run("queries->(STR(RECCOUNT()))"), "      1");
  EXPECT_EQ(run("PEOPLE->(ALLTRIM(NAME))"), "EDWARD SMITH");
  EXPECT_EQ(areas.current(), 1);
  EXPECT_THROW(engine.eval("queries->(NOSUCH)"), UndefinedNameError);
  EXPECT_EQ(areas.current(), 1);
  EXPECT_THROW(engine.eval("nosuch->name"), RuntimeError);
  EXPECT_THROW(engine.eval("queries->nosuch"), UndefinedNameError);
  EXPECT_THROW(engine.eval("(9)->name"), RuntimeError);
  EXPECT_EQ(engine.type("nosuch->name"), "U");
  EXPECT_EQ(engine.type("queries->dbf"), "C");
}

TEST_F(FieldsTest, ConditionsOverRecords) {
  // Comparisons read the record bytes in place; the results must be those of
  // the values themselves.
  struct Case {
    const char* cond;
    int want;
  } cases[] = {
      {"STATE = \"MA\"", 2},
      {"STATE == \"MA\"", 2},
      {"NAME = \"ED\"", 1},
      {"NAME = \"EDWARD SMITH        X\"", 0},
      {"NAME == \"EDWARD SMITH\"", 0},
      {"NAME <> \"\"", 0},
      {"NAME > \"EDWARD\"", 1},
      {"NAME >= \"\"", 3},
      {"\"DOE\" $ NAME", 1},
      {"EMPTY(NAME)", 1},
      {"!EMPTY(DUE)", 1},
      {"EMPTY(AMOUNT)", 1},
      {"EMPTY(PAID)", 2},
      {"EMPTY(NOTES)", 2},
      {"AMOUNT >= 25000.00", 1},
      {"AMOUNT*QTY > 100", 1},
      {"DUE < CTOD(\"01/01/90\")", 3},  // the empty date sorts first
      {"DUE = CTOD(\"12/31/89\")", 1},
      {"PAID", 1},
      {"!PAID", 2},
      {"  (STATE=\"MA\").AND.(AMOUNT>=25000.00).OR.!EMPTY(DUE)", 1},
      {"(STATE=\"MA\").OR.(STATE=\"NY\").AND.(QTY=7)", 2},
      {"ASCAN(m->tag, RECNO()) > 0", 2},
      {"UPPER(NAME) = \"JANE\"", 1},
      {"IIF(PAID, AMOUNT > 1, QTY > 1)", 2},
  };
  Value tag = Value::array(100);
  *tag.at(1) = Value::num(3, 7, 0);
  *tag.at(2) = Value::num(1, 7, 0);
  vars.assign("TAG", tag);
  for (const auto& c : cases) EXPECT_EQ(countWhere(c.cond), c.want) << c.cond;
  engine.exact = true;
  EXPECT_EQ(countWhere("NAME = \"ED\""), 0);
  EXPECT_EQ(countWhere("NAME = \"JANE DOE\""), 1);
  EXPECT_EQ(countWhere("\"JANE DOE\" = NAME"), 1);
}

TEST_F(FieldsTest, MoreConditionShapes) {
  vars.assign("LIMIT", Value::integer(100));
  struct Case {
    const char* cond;
    int want;
  } cases[] = {
      {"\"ED\" = NAME", 0},  // the literal on the left is the longer side
      {"\"MA\" = STATE", 2},
      {"25000 <= AMOUNT", 1},
      {"CTOD(\"01/01/90\") > DUE", 3},
      {"NAME = NAME", 3},
      {"NAME < STATE", 3},
      {"STATE $ NAME", 0},
      {"TRIM(QUERIES->DBF) $ \"people and more\"", 3},
      {"AMOUNT > QTY", 2},
      {"DUE = DUE", 3},
      {"AMOUNT > LIMIT", 2},  // a variable: through the tree walker
      {"!(STATE = \"MA\" .AND. PAID)", 2},
      {"!!PAID .OR. QTY = 7", 2},
      {"PAID = .T.", 1},
      {"NOTES = \"first\"", 1},
      {"people->STATE = \"NY\"", 1},
      {"queries->dbf = \"people\" .AND. STATE = \"NY\"", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(countWhere(c.cond), c.want) << c.cond;
  areas.table()->goTop();
  EXPECT_THROW(engine.test(engine.compile("STATE = 1")), ExpressionError);
  EXPECT_THROW(engine.test(engine.compile("AMOUNT")), ExpressionError);
  EXPECT_THROW(engine.test(engine.compile("PAID .AND. NAME")), ExpressionError);
}

TEST_F(FieldsTest, FastLeavesOnUnusualFieldBytes) {
  // Field bytes as other programs may leave them: dates that are not dates
  // or fall on the 29th to 31st, numbers with leading zeros, signs, stray
  // characters, a deleted record. The fast leaves must agree with the values.
  const std::string path = dir_ + "/ODD.DBF";
  // (NOTE puts AMOUNT 16 bytes into the record, where its digits can be
  // read as one scaled integer; COST is as wide as that read goes.)
  Table::create(path, {{"NOTE", 'C', 6, 0, 0},
                       {"CODE", 'C', 3, 0, 0},
                       {"AMOUNT", 'N', 10, 2, 0},
                       {"DUE", 'D', 8, 0, 0},
                       {"COST", 'N', 16, 3, 0},
                       {"PRICE", 'N', 12, 2, 0}});
  const char* dates[] = {"19890229", "20000229", "19890231", "19891231", "00000101", "1989 231",
                         "        ", "19891301", "20240230", "19890100", "2024022x", "19890428",
                         "19890430", "19890431", "19890131", "19891131", "00001231", "19891500"};
  const char* amounts[] = {"  25000.00", " -25000.00", "0025000.00", "   25000.5", "  25,000.0", "     +5.00",
                           "          ", "      1.2.", "999999999.", "     .0001", "        -.", "  24999.99",
                           "  25000.01", "0000000000", "   -0.00  ", "  30000.00", "       0.0", " 1e4      "};
  const char* costs[] = {"       25000.000", "      -25000.000", "999999999999.999", "9999999999999.99",
                         "          -0.000", "                ", "****************", "     25000.000  ",
                         "000000025000.000", "9999999999999999", "    -  5.000    ", "        5-.000  ",
                         "       24999.999", "            .500", "           -.000", "             1e4",
                         "       25000.001", "      -24999.999"};
  // PRICE has AMOUNT's decimals: the two compare digit by digit in place.
  const char* prices[] = {"    25000.00", "   -25000.00", "000025000.00", "    24999.99", "   -24999.99",
                          "       -0.00", "            ", "        5.00", "999999999.99", "        0.00",
                          "   25000.001", "    25000.01", "    25000.00", "          .1", "        0.00",
                          "    30000.00", "   -30000.00", "           0"};
  static_assert(std::size(costs) == std::size(amounts) && std::size(prices) == std::size(amounts));
  std::vector<FieldInfo> fields;
  std::uint32_t headerLen = 0, recordLen = 0;
  {
    auto t = Table::open(path, OpenMode::ReadWrite);
    for (std::size_t i = 0; i < std::size(dates); ++i)
      t->append({{0, Value::chr("987654")}, {1, Value::chr(i % 2 ? "AB" : "ABC")}});
    fields = t->fields();
    recordLen = static_cast<std::uint32_t>(fields.back().offset + fields.back().len);
  }
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char h[12];
    f.read(reinterpret_cast<char*>(h), sizeof h);
    headerLen = h[8] | (std::uint32_t{h[9]} << 8);
    for (std::size_t i = 0; i < std::size(dates); ++i) {
      const std::uint64_t at = headerLen + i * recordLen;
      f.seekp(static_cast<std::streamoff>(at + static_cast<std::uint64_t>(fields[2].offset)));
      f.write(amounts[i], 10);
      f.seekp(static_cast<std::streamoff>(at + static_cast<std::uint64_t>(fields[3].offset)));
      f.write(dates[i], 8);
      f.seekp(static_cast<std::streamoff>(at + static_cast<std::uint64_t>(fields[4].offset)));
      f.write(costs[i], 16);
      f.seekp(static_cast<std::streamoff>(at + static_cast<std::uint64_t>(fields[5].offset)));
      f.write(prices[i], 12);
      if (i == 3) {
        f.seekp(static_cast<std::streamoff>(at));
        f.write("*", 1);
      }
    }
  }
  areas.select(3);
  areas.use(path);
  const char* conds[] = {"EMPTY(DUE)",
                         "!EMPTY(DUE)",
                         "DUE > CTOD(\"02/28/89\")",
                         "EMPTY(AMOUNT)",
                         "AMOUNT >= 25000",
                         "AMOUNT < 0",
                         "AMOUNT = 25000.5",
                         "25000 > AMOUNT",
                         "CODE = \"AB\"",
                         "CODE # \"AB\"",
                         "CODE = \"ABC\"",
                         "CODE == \"AB \"",
                         "(CODE = \"AB\") .AND. (AMOUNT >= 25000.00) .OR. !EMPTY(DUE)",
                         "AMOUNT = 0.1",
                         "AMOUNT <= 24999.995",
                         "AMOUNT # 25000",
                         "-25000 = AMOUNT",
                         "AMOUNT = 0",
                         "COST >= 25000",
                         "COST < 0",
                         "COST = 0",
                         "0.5 <= COST",
                         "COST > 999999999999.998",
                         "AMOUNT > COST",
                         "COST = AMOUNT",
                         "COST <= AMOUNT",
                         "AMOUNT # COST",
                         "AMOUNT > PRICE",
                         "PRICE = AMOUNT",
                         "PRICE <= AMOUNT",
                         "AMOUNT # PRICE",
                         "AMOUNT >= -5",
                         "AMOUNT > 99999999999999999999",
                         "AMOUNT < 99999999999999999",
                         "AMOUNT >= 0",
                         "AMOUNT > -99999999999999999999",
                         "PRICE < 25000.005",
                         "YEAR(DUE) = 1989",
                         "YEAR(DUE) < 1",
                         "MONTH(DUE) >= 4",
                         "MONTH(DUE) # 2",
                         "2024 = YEAR(DUE)",
                         "DTOS(DUE) >= \"1989\"",
                         "DTOS(DUE) = \"2000\"",
                         "DTOS(DUE) < \"19890301\"",
                         "DTOS(DUE) == \"        \"",
                         "DTOS(DUE) $ \"x19890428\""};
  int total = 0;
  for (bool exact : {false, true}) {
    engine.exact = exact;
    for (const char* c : conds) {
      EXPECT_TRUE(engine.testsRecordBytes(*engine.compile(c))) << c;
      total += countWhere(c);
    }
  }
  EXPECT_GT(total, 0);
  engine.exact = false;
  // 20000229, 19891231 (deleted), 19890428, 19890430 and 19890131 are dates.
  EXPECT_EQ(countWhere("EMPTY(DUE)"), 13);
  EXPECT_FALSE(engine.testsRecordBytes(*engine.compile("AMOUNT > LIMIT")));
}

// The scaled integer of a numeric field's bytes is taken only for the
// layout the table writes, and then has the value parseFieldNumber gives.
TEST(ScaledNumber, TakesTheUsualLayoutOnly) {
  struct Case {
    const char* bytes;
    int dec;
    bool taken;
    std::int64_t scaled;
  };
  const Case cases[] = {
      {"  25000.00", 2, true, 2500000},
      {" -25000.00", 2, true, -2500000},
      {"    -0.00", 2, true, 0},
      {"         ", 2, false, 0},  // no point: read the other way
      {"     ", 0, true, 0},
      {"  -12", 0, true, -12},
      {"   .50", 2, true, 50},
      {"0025000.00", 2, true, 2500000},
      {"  25000.5", 2, false, 0},
      {" 25000.00 ", 2, false, 0},
      {"*******", 2, false, 0},
      {"  - 5.00", 2, false, 0},
      {" 5-.00", 2, false, 0},
      {" 1.2.3", 1, false, 0},
      {"  +5.00", 2, false, 0},
      {"  1e4", 0, false, 0},
      {"999999999999.999", 3, true, 999999999999999},
      {"9999999999999999", 0, false, 0},   // 16 digits
      {"-99999999999999.9", 1, false, 0},  // 17 bytes: never read this way
  };
  for (const Case& c : cases) {
    const std::string_view bytes(c.bytes);
    std::string record(16, '7');  // the bytes before the field are not its own
    record += bytes;
    const char* end = record.data() + record.size();
    const auto len = static_cast<std::uint32_t>(bytes.size());
    std::int64_t m = 0;
    const bool taken = scaledReadable(16, len, c.dec) && readScaledNumber(end, len, c.dec, m);
    EXPECT_EQ(taken, c.taken) << c.bytes;
    if (!taken || !c.taken) continue;
    EXPECT_EQ(m, c.scaled) << c.bytes;
    EXPECT_EQ(scaledValue(m, c.dec), parseFieldNumber(bytes)) << c.bytes;
    // Without a minus the digits in place are a key in the value's order:
    // the key of the same integer laid out anew, leading zeros or not.
    DigitKey key = 0;
    const bool keyed = readDigitKey(end, len, c.dec, key);
    EXPECT_EQ(keyed, bytes.find('-') == std::string_view::npos) << c.bytes;
    if (keyed) {
      EXPECT_TRUE(key == digitKeyOf(m, c.dec)) << c.bytes;
    }
  }
  // Keys of bounds order as the integers do, across every number of digits.
  const std::int64_t ordered[] = {0, 1, 9, 10, 99, 100, 12345, 99999, 100000, 999999999999999};
  for (int dec : {0, 2, 5})
    for (std::size_t i = 1; i < std::size(ordered); ++i)
      EXPECT_TRUE(digitKeyOf(ordered[i - 1], dec) < digitKeyOf(ordered[i], dec)) << ordered[i] << " dec " << dec;
}

// The usual functions around fields, the builder's Soundex test and
// comparisons of logicals and of arithmetic chains are worked out on the
// record's bytes; each must give what the tree walker gives, on field bytes
// with blanks in front, TABs, lower case, odd dates and numbers, with EXACT
// off and on. Shapes outside what the bytes can give (a long STR(), a
// variable) still agree, through the tree.
TEST_F(FieldsTest, FunctionsOfFieldsOnTheRecordBytes) {
  const std::string path = dir_ + "/MIXED.DBF";
  Table::create(path, {{"NAME", 'C', 12, 0, 0},
                       {"CITY", 'C', 10, 0, 0},
                       {"ST", 'C', 2, 0, 0},
                       {"PRICE", 'N', 7, 2, 0},
                       {"QTY", 'N', 3, 0, 0},
                       {"DUE", 'D', 8, 0, 0},
                       {"SHIP", 'D', 8, 0, 0},
                       {"PAID", 'L', 1, 0, 0},
                       {"SENT", 'L', 1, 0, 0}});
  // Each field's bytes, padded with blanks to the field's width.
  auto record = [](std::vector<std::string> f) {
    static constexpr std::size_t kWidths[] = {12, 10, 2, 7, 3, 8, 8, 1, 1};
    std::string r;
    for (std::size_t i = 0; i < f.size(); ++i)
      r += f[i].substr(0, kWidths[i]) + std::string(kWidths[i] - std::min(kWidths[i], f[i].size()), ' ');
    return r;
  };
  test::addRawRecords(path,
                      {
                          record({"Smith", "Boston", "MA", "  12.50", "  3", "19891231", "19891231", "T", "T"}),
                          record({"  smith", "boston", "ma", "   0.00", "  0", "19900101", "19891231", "F", "T"}),
                          record({"SMYTHE", "Bostn", "NY", " -12.50", " 10", "19890229", "", "?", "F"}),
                          record({"", "\tBoston", "MA", "", " -1", "", "19900101", "", "Y"}),
                          record({"O'Neil, Ann", "Provo", "UT", "999.999", "992", "00002292", "000022", "t", "t"}),
                          record({"smith jr.", "PROVIDENCE", "RI", "     .5", "  0", "1989 231", "abcdefgh", "y", "n"}),
                      });
  areas.select(3);
  areas.use(path);
  vars.assign("LIMIT", Value::integer(10));
  engine.registerFunction(
      "QLIKE",
      [](std::vector<Value>& a) {
        return Value::logic(a.size() == 2 && a[0].isText() && a[1].isText() &&
                            soundex(a[0].str()) == soundex(a[1].str()));
      },
      ProgramMeaning::SameSoundex);
  struct Case {
    const char* cond;
    bool bytes;
  } cases[] = {
      {"(QLIKE(NAME,\"SMYTH\"))", true},
      {"(QLIKE(NAME,CITY))", true},
      {"QLIKE(\"Bostn\",CITY) .OR. ST=\"UT\"", true},
      {"QLIKE(NAME,m->LIMIT)", false},
      {"(PAID=SENT)", true},
      {"(PAID#SENT)", true},
      {"(SHIP>DUE)", true},
      {"(DUE<=CTOD(\"02/29/89\"))", true},
      {"(\"ost\"$CITY)", true},
      {"(EMPTY(NAME)) .OR. !(SENT)", true},
      {"(PRICE*QTY>30.00)", true},
      {"(PRICE+QTY-1<=PRICE)", true},
      {"(PRICE/QTY>=4)", true},
      {"-PRICE < 0 .AND. PRICE % 2 = 0.5", true},
      {"(UPPER(CITY)=\"BOST\")", true},
      {"LOWER(NAME) = \"smith\"", true},
      {"UPPER(LOWER(NAME)) == \"SMITH       \"", true},
      {"(ALLTRIM(UPPER(NAME))=\"SMITH\")", true},
      {"ALLTRIM(NAME) == \"smith\"", true},
      {"LTRIM(CITY) = \"Boston\"", true},
      {"TRIM(NAME) $ \"Smith and sons\"", true},
      {"(TRIM(CITY)+\", \"+ST=\"Boston, MA\")", true},
      {"TRIM(CITY)+ST > \"Bost\"", true},
      {"SUBSTR(NAME,2,3) = \"mit\"", true},
      {"SUBSTR(NAME,-3) = \"   \"", true},
      {"SUBSTR(UPPER(NAME),3) = \"ITH\"", true},
      {"SUBSTR(NAME,0,2) = \"Sm\"", true},
      {"SUBSTR(NAME,20) == \"\"", true},
      {"SUBSTR(NAME,2,0) == \"\"", true},
      {"LEFT(CITY,3) = \"Bos\"", true},
      {"RIGHT(TRIM(CITY),2) = \"on\"", true},
      {"LEFT(NAME,-1) == \"\"", true},
      {"EMPTY(TRIM(CITY))", true},
      {"EMPTY(LEFT(NAME,2))", true},
      {"EMPTY(PRICE*QTY)", true},
      {"DTOS(DUE) >= \"1990\"", true},
      {"DTOS(SHIP) = DTOS(DUE)", true},
      {"DTOC(DUE) = \"12/31\"", true},
      {"YEAR(DUE) = 1989", true},
      {"MONTH(SHIP) > 6 .OR. DAY(DUE) = 29", true},
      {"VAL(CITY) = 0 .AND. VAL(\"12\"+ST) > 5", true},
      {"STR(QTY) = \"  3\"", true},
      {"STR(PRICE,6,1) = \"  12.5\"", true},
      {"STR(PRICE*QTY,10) > \"    \"", true},
      {"STR(PRICE,20,2) = \" \"", false},
      {"LEN(TRIM(NAME)) > 5", true},
      {"AT(\"th\", NAME) = 4", true},
      {"SOUNDEX(CITY) = \"B235\"", true},
      {"UPPER(NAME) = m->NAME", false},
      {"UPPER(NAME) = NAME .AND. !(TRIM(ST)+TRIM(CITY) $ \"MABoston\")", true},
  };
  vars.assign("NAME", Value::chr("SMITH"));
  for (bool exact : {false, true}) {
    engine.exact = exact;
    for (const auto& c : cases) {
      EXPECT_EQ(engine.testsRecordBytes(*engine.compile(c.cond)), c.bytes) << c.cond;
      countWhere(c.cond);
    }
  }
  engine.exact = false;
  EXPECT_EQ(countWhere("(QLIKE(NAME,\"SMYTH\"))"), 3);  // not "smith jr." (S532)
  EXPECT_EQ(countWhere("(ALLTRIM(UPPER(NAME))=\"SMITH\")"), 3);
  EXPECT_EQ(countWhere("(TRIM(CITY)+\", \"+ST=\"Boston, MA\")"), 1);
  // Type errors stay the tree walker's: they are raised as before.
  areas.table()->goTop();
  for (const char* bad : {"UPPER(PRICE) = \"1\"", "SUBSTR(NAME, \"1\") = \"S\"", "YEAR(NAME) = 1", "PAID $ SENT"})
    EXPECT_THROW(engine.test(engine.compile(bad)), ExpressionError) << bad;
}

// The kernels that read values in place on a whole list of records (a
// join compared piece by piece, LTRIM(STR()) as the stored digits, VAL() as
// a whole number, a product of two fields as scaled integers, YEAR() and
// MONTH() by their digits first) against the tree walker, on the bytes
// that push each off its quick way: a join that holds the constant in its
// first field, a product exactly at the constant, a VAL() with a point or
// sixteen digits, a February 29 of a year that has none.
TEST_F(FieldsTest, KernelsOfValuesOnOddBytes) {
  const std::string path = dir_ + "/ODD.DBF";
  Table::create(path, {{"NAME", 'C', 12, 0, 0},
                       {"CITY", 'C', 10, 0, 0},
                       {"ST", 'C', 2, 0, 0},
                       {"PRICE", 'N', 7, 2, 0},
                       {"QTY", 'N', 3, 0, 0},
                       {"DUE", 'D', 8, 0, 0},
                       {"TXT", 'C', 17, 0, 0}});
  auto record = [](std::vector<std::string> f) {
    static constexpr std::size_t kWidths[] = {12, 10, 2, 7, 3, 8, 17};
    std::string r;
    for (std::size_t i = 0; i < f.size(); ++i)
      r += f[i].substr(0, kWidths[i]) + std::string(kWidths[i] - std::min(kWidths[i], f[i].size()), ' ');
    return r;
  };
  test::addRawRecords(path, {
                                record({"  smith   ", "Boston", "MA", "  40.00", "250", "19891231", "  12 Main St"}),
                                record({"SMITH", "Boston, MA", "XX", "  40.01", "250", "19890229", "-0"}),
                                record({"\tSMITHY", "Boston", "M", " -12.50", " 10", "00001231", "+7"}),
                                record({"SMIT H", "", "MA", "  1.5  ", "   ", "1989 231", "12.5"}),
                                record({"", "\tBoston", "ma", "   0.00", "  0", "", "1234567890123456"}),
                                record({"ab", "Bos", "MA", "9999.99", "999", "19890228", "123456789012345"}),
                                record({"ab  c", "Boston ", "MA", "***.**", "  7", "20241201", "\t501"}),
                                record({"O'Neil", "Provo", "UT", "  -0.00", " -7", "19891201", "abc 600"}),
                            });
  areas.select(3);
  areas.use(path);
  const char* cases[] = {
      "(TRIM(CITY)+\", \"+ST=\"Boston, MA\")",
      "TRIM(CITY)+\", \"+ST # \"Boston, M\"",
      "LTRIM(CITY)+ST = \"BostonMA\"",
      "ALLTRIM(CITY)+\"-\"+TRIM(NAME) = \"Boston-\"",
      "TRIM(NAME)+CITY = \"\"",
      "\"x\"+TRIM(ST) = \"xM\"",
      "(LTRIM(STR(QTY))=\"7\")",
      "ALLTRIM(STR(PRICE)) = \"-12.5\"",
      "LTRIM(STR(QTY)) # \"-\"",
      "LTRIM(STR(PRICE)) = \"0.00\"",
      "(VAL(TXT)>500)",
      "VAL(TXT) = 0",
      "VAL(TXT) >= 123456789012345",
      "VAL(TXT) < 7.5",
      "(PRICE*QTY>10000.00)",
      "PRICE*QTY >= 10000",
      "PRICE*QTY = 10000",
      "PRICE*QTY < -124.99",
      "(YEAR(DUE)=1989)",
      "YEAR(DUE) # 1989",
      "(MONTH(DUE)=12)",
      "MONTH(DUE) = 2 .OR. YEAR(DUE) = 2024",
      "(ALLTRIM(UPPER(NAME))=\"SMITH\")",
      "ALLTRIM(NAME) = \"ab \"",
      "TRIM(LOWER(NAME)) # \"smit\"",
      "LTRIM(RTRIM(NAME)) = \"SMITHY\"",
  };
  for (bool exact : {false, true}) {
    engine.exact = exact;
    for (const char* c : cases) {
      EXPECT_TRUE(engine.testsRecordBytes(*engine.compile(c))) << c;
      countWhere(c);
    }
  }
  engine.exact = false;
  EXPECT_EQ(countWhere("(TRIM(CITY)+\", \"+ST=\"Boston, MA\")"), 3);  // "Boston, MA" in CITY too
  EXPECT_EQ(countWhere("(PRICE*QTY>10000.00)"), 2);                   // not 40.00 x 250
  EXPECT_EQ(countWhere("(YEAR(DUE)=1989)"), 3);
  EXPECT_EQ(countWhere("(ALLTRIM(UPPER(NAME))=\"SMITH\")"), 3);
}

TEST_F(FieldsTest, TypeProbeOnFields) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"NAME", "C"},
      {"AMOUNT", "N"},
      {"DUE", "D"},
      {"PAID", "L"},
      {"NOTES", "M"},
      {"people->notes", "M"},
      {"ALLTRIM(NAME)", "C"},
      {"STATE=\"MA\"", "L"},
      {"m->name", "U"},
      {"NOSUCH", "U"},
      {"(STATE=\"MA\").AND.", "UE"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine.type(c.text), c.want) << c.text;
  engine.registerFunction("QLIKE", [](std::vector<Value>&) -> Value { throw std::logic_error("called"); });
  EXPECT_EQ(engine.type("(QLIKE(NAME,\"SMYTH\"))"), "UI");
  EXPECT_EQ(engine.type("(QLIKE(NAME,NOSUCH))"), "U");
}

// An edited query is accepted only when the probe passes: what .AND. and
// .OR. skip on the current record must be checked too, or the count or the
// print run ends the program on a record that reaches it.
TEST_F(FieldsTest, TypeProbeLooksPastShortCircuits) {
  areas.table()->goTo(1);  // PAID is true, STATE is MA
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"(PAID).OR.(XYZ=1)", "U"},           {"(!PAID).AND.(XYZ=1)", "U"}, {"(STATE=\"MA\").OR.(NAME=1)", "UE"},
      {"(!PAID).AND.(AMOUNT=\"A\")", "UE"}, {"(PAID).OR.(QTY>1)", "L"},   {"(!PAID).AND.(DUE<CTOD(\"01/01/90\"))", "L"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine.type(c.text), c.want) << c.text;
  // Evaluation itself still stops early.
  EXPECT_EQ(run("(PAID).OR.(XYZ=1)"), ".T.");
}

TEST_F(FieldsTest, AtEndOfTableFieldsAreBlank) {
  areas.table()->goTo(99);
  EXPECT_EQ(run("NAME"), std::string(20, ' '));
  EXPECT_EQ(run("STR(AMOUNT)"), "      0.00");
  EXPECT_EQ(run("EMPTY(DUE)"), ".T.");
  EXPECT_EQ(run("STR(RECNO())"), "      4");
  EXPECT_EQ(run("EOF()"), ".T.");
}

TEST_F(FieldsTest, CompiledExpressionFollowsTheTableInTheArea) {
  auto c = engine.compile("TRIM(NAME) + STR(LEN(NAME))");
  EXPECT_EQ(show(engine.eval(c)), "EDWARD SMITH        20");
  // Another table in the same area: NAME is resolved afresh.
  Table::create(dir_ + "/OTHER.DBF", {{"CODE", 'N', 4, 0, 0}, {"NAME", 'C', 5, 0, 0}});
  {
    auto t = Table::open(dir_ + "/OTHER.DBF", OpenMode::ReadWrite);
    t->append({{0, Value::integer(1)}, {1, Value::chr("ab")}});
  }
  areas.use(dir_ + "/OTHER.DBF");
  EXPECT_EQ(show(engine.eval(c)), "ab         5");
  // With no field of that name the variable is read instead.
  areas.close();
  vars.assign("NAME", Value::chr("var"));
  EXPECT_EQ(show(engine.eval(c)), "var         3");
  areas.use(dir_ + "/PEOPLE.DBF");
  EXPECT_EQ(show(engine.eval(c)), "EDWARD SMITH        20");
}

}  // namespace
}  // namespace qd
