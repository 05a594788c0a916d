// The query texts the builder writes, driven by keys on the headless screen.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "query/condition_text.h"
#include "query_fixture.h"
#include "support/case_table.h"

namespace qd::test {
namespace {

using qd::key::Down;
using qd::key::Enter;
using qd::key::Esc;
using qd::key::F2;
using qd::key::F3;

struct TextCase {
  std::string name;
  std::string before;  // QUERY_EXP before the call
  Keys keys;
  std::string expected;
};

// A new query: "Build a new Query", the field and operator rows.
Keys build(int field, int op) { return Keys().menu(1).pick(field).pick(op); }

std::vector<TextCase> textCases() {
  const std::string long200 = "  " + std::string(198, 'X');
  return {
      {"typed value trimmed", "", build(kCity, kEq).text("  Boston  ").enter().done().quit(), "  (CITY=\"Boston\")"},
      {"blank with = is the empty test", "", build(kCity, kEq).enter().done().quit(), "  (EMPTY(CITY))"},
      {"blank with <> is the not-empty test", "", build(kCity, kNe).enter().done().quit(), "  (!EMPTY(CITY))"},
      {"blank with < follows the general rule", "", build(kCity, kLt).enter().done().quit(), "  (CITY<\"\")"},
      {"contains", "", build(kCity, kContains).text("ost").enter().done().quit(), "  (\"ost\"$CITY)"},
      {"similar", "", build(kCity, kSimilar).text("Bostn").enter().done().quit(), "  (QLIKE(CITY,\"Bostn\"))"},
      {"logical T", "", Keys().menu(1).pick(kPaid).text("T").done().quit(), "  (PAID)"},
      {"logical F", "", Keys().menu(1).pick(kPaid).text("F").done().quit(), "  (!PAID)"},
      // The entry refuses a blank, lower case and other letters; only T or F end it.
      {"logical refuses all but T and F", "",
       Keys().menu(1).pick(kPaid).enter().text("t").text("x").text(" ").text("T").done().quit(), "  (PAID)"},
      {"logical Esc gives the initial blank", "", Keys().menu(1).pick(kPaid).esc().done().quit(), "  (!PAID)"},
      {"number with two decimals", "", build(kAmount, kGe).text("25000").enter().done().quit(), "  (AMOUNT>=25000.00)"},
      {"arithmetic chain", "",
       Keys().menu(1).pick(kPrice).pick(kMul).choose(3).pick(kGt).text("100").enter().done().quit(),
       "  (PRICE*QTY>100.00)"},
      // The date entry may end when filled; the Esc then lands on the menu.
      {"date", "", build(kDue, kLt).text("123189").enter().esc().quit(), "  (DUE<CTOD(\"12/31/89\"))"},
      {"empty date", "", build(kDue, kEq).enter().done().quit(), "  (DUE=CTOD(\"  /  /  \"))"},
      {"AND NOT joins a second condition", "",
       build(kCity, kEq).text("Boston").enter().choose(4).pick(kCity).pick(kEq).text("Boston").enter().done().quit(),
       "  (CITY=\"Boston\").AND.!(CITY=\"Boston\")"},
      {"OR and AND", "",
       Keys()
           .menu(1)
           .pick(kPaid)
           .text("T")
           .choose(3)
           .pick(kCity)
           .pick(kEq)
           .text("Boston")
           .enter()
           .choose(2)
           .pick(kAmount)
           .pick(kLt)
           .text("0")
           .enter()
           .done()
           .quit(),
       "  (PAID).OR.(CITY=\"Boston\").AND.(AMOUNT<0.00)"},
      {"add to the current query", "  (PAID)",
       Keys().menu(2).choose(5).pick(kName).pick(kEq).text("ED").enter().done().quit(), "  (PAID).OR.!(NAME=\"ED\")"},
      {"add, connector cancelled", "  (PAID)", Keys().menu(2).esc().quit(), "  (PAID)"},
      {"Esc at the first field pick keeps the query", "  (PAID)", Keys().menu(1).esc().quit(), "  (PAID)"},
      {"Esc at the operator pick goes back to the field pick", "",
       Keys().menu(1).pick(kCity).esc().pick(kPaid).text("T").done().quit(), "  (PAID)"},
      {"Esc at the second chain field goes back to the field pick", "",
       Keys().menu(1).pick(kPrice).pick(kAdd).esc().pick(kPaid).text("F").done().quit(), "  (!PAID)"},
      {"Esc in the value entry keeps the initial value", "", build(kAmount, kGt).text("12").esc().done().quit(),
       "  (AMOUNT>0.00)"},
      {"memo field refused, then nothing picked", "", Keys().menu(1).pick(kNotes).enter().esc().quit(), ""},
      {"F2 picks another field", "", build(kCity, kEq).key(F2).choose(1).done().quit(), "  (CITY=NAME)"},
      {"F2 with contains", "", build(kCity, kContains).key(F2).choose(1).done().quit(), "  (NAME$CITY)"},
      {"F2 with similar", "", build(kCity, kSimilar).key(F2).choose(1).done().quit(), "  (QLIKE(CITY,NAME))"},
      {"F2 on a number", "", build(kAmount, kGt).key(F2).choose(2).done().quit(), "  (AMOUNT>PRICE)"},
      {"F2 on a logical still needs T or F", "", Keys().menu(1).pick(kPaid).key(F2).choose(1).text("F").done().quit(),
       "  (PAID=PAID)"},
      {"F2 Esc ends the entry with what was typed", "", build(kCity, kEq).text("Bo").key(F2).esc().done().quit(),
       "  (CITY=\"Bo\")"},
      // The browse starts on record 1; Down, Enter types the 15-character
      // value of record 2, which fills the entry and ends it.
      {"F3 types a current value", "", build(kCity, kEq).key(F3).keys({Down, Enter}).done().quit(),
       "  (CITY=\"Bostonia\")"},
      {"F3 Esc types nothing", "", build(kCity, kEq).key(F3).esc().text("NY").enter().done().quit(), "  (CITY=\"NY\")"},
      // Numbers, dates and logicals are typed in the form their entries take,
      // and each fills its entry, so no key is left over for the next screen.
      {"F3 types a number", "", build(kAmount, kGe).key(F3).keys({Down, Down, Down, Down}).enter().done().quit(),
       "  (AMOUNT>=-3.50)"},
      {"F3 types a date", "", build(kDue, kGe).key(F3).enter().done().quit(), "  (DUE>=CTOD(\"12/01/89\"))"},
      {"F3 types a logical", "", Keys().menu(1).pick(kPaid).key(F3).keys({Down, Enter}).done().quit(), "  (!PAID)"},
      {"a value with a double quote goes between single quotes", "",
       build(kName, kEq).text("O\"Neil").enter().done().quit(), "  (NAME='O\"Neil')"},
      {"a value with both quotes goes between brackets", "", build(kCity, kEq).text("a\"b'c").enter().done().quit(),
       "  (CITY=[a\"b'c])"},
      {"a value with all three delimiters is refused and asked again", "",
       build(kCity, kEq).text("a\"b'c]").enter().enter().keys({qd::key::CtrlY}).text("abc").enter().done().quit(),
       "  (CITY=\"abc\")"},
      {"Zap empties the query", "  (PAID)", Keys().menu(4).quit(), ""},
      {"exactly 220 characters stay", long200.c_str(),
       Keys().menu(2).choose(2).pick(kCity).pick(kEq).text("Boston").enter().done().quit(),
       long200 + ".AND.(CITY=\"Boston\")"},
  };
}

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class QueryText : public QueryTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(QueryText, FollowsTheFormatTable) {
  const TextCase& c = GetParam();
  setQueryExp(c.before);
  const std::string result = runQuery(c.keys);
  EXPECT_EQ(result, c.expected);
  EXPECT_EQ(queryExp(), c.expected);
  EXPECT_LE(c.expected.size(), 220u);
}

INSTANTIATE_TEST_SUITE_P(Builder, QueryText, ::testing::ValuesIn(textCases()), test::CaseName());

TEST_F(QueryTest, OneCharacterOverTheLimitDropsTheCondition) {
  const std::string long201 = "  " + std::string(199, 'X');
  setQueryExp(long201);
  std::string result =
      runQuery(Keys().menu(2).choose(2).pick(kCity).pick(kEq).text("Boston").enter().enter().done().quit());
  EXPECT_EQ(result, long201);
  EXPECT_TRUE(run.term.sawText("QUERY HAS REACHED LENGTH LIMIT"));
}

TEST_F(QueryTest, RefusedValueShowsAMessage) {
  runQuery(build(kCity, kEq).text("a\"b'c]").enter().enter().esc().done().quit());
  EXPECT_TRUE(run.term.sawText("A value to compare cannot contain all three of"));
  // Esc in the second entry falls back to the blank the entry started with.
  EXPECT_EQ(queryExp(), "  (EMPTY(CITY))");
}

TEST_F(QueryTest, MemoFieldIsRefusedWithAMessage) {
  runQuery(Keys().menu(1).pick(kNotes).enter().esc().quit());
  EXPECT_TRUE(run.term.sawText("Fields of type MEMO not allowed in query"));
}

TEST_F(QueryTest, ItemsNeedingAQueryDoNothingWithoutOne) {
  // Esc, Add, Count, Save and View with no query: the menu comes back each
  // time and nothing else is shown or asked.
  std::string result = runQuery(Keys().esc().menu(2).menu(3).menu(5).menu(8).quit());
  EXPECT_EQ(result, "");
  EXPECT_FALSE(std::filesystem::exists("QUERIES.DBF"));
}

TEST_F(QueryTest, QuitRestoresScreenRecordAndHotKeys) {
  run.rt.screen.say(0, 0, "Before the query");
  run.rt.keyboard.hotKeys().set(qd::key::F10, "CTRLW");
  run.rt.areas.table()->goTo(3);
  const std::string before = run.rt.screen.buffer().save(0, 0, 24, 79);
  const std::string color = run.rt.screen.color();
  runQuery(build(kCity, kEq).text("Boston").enter().done().quit());
  EXPECT_EQ(run.rt.screen.buffer().save(0, 0, 24, 79), before);
  EXPECT_EQ(run.rt.screen.color(), color);
  EXPECT_EQ(run.rt.areas.table()->recNo(), 3u);
  ASSERT_NE(run.rt.keyboard.hotKeys().find(qd::key::F10), nullptr);
  EXPECT_EQ(run.rt.keyboard.hotKeys().find(qd::key::F2), nullptr);
  EXPECT_EQ(run.rt.keyboard.hotKeys().find(qd::key::F3), nullptr);
}

TEST_F(QueryTest, BuilderScreenShowsTheQueryInItsFrame) {
  setQueryExp("  (PAID)");
  runQuery(Keys().quit());
  const ScreenBuffer& s = run.term.screens().at(0);
  EXPECT_EQ(RecordingTerminal::cells(s, 1, 5, 22), "[Online Query Builder]");
  EXPECT_EQ(RecordingTerminal::cells(s, 18, 2, 8), "[Query:]");
  EXPECT_EQ(RecordingTerminal::cells(s, 19, 3, 8), "  (PAID)");
  EXPECT_EQ(RecordingTerminal::cells(s, 10, 3, 4), "Quit");
}

TEST_F(QueryTest, F3ShowsNumbersWhole) {
  // PRICE is 8 wide with 2 decimals: the current value's text (10.00) is
  // shorter than what the browse shows, which must not lose its last digit.
  const std::string result = runQuery(Keys().menu(1).pick(kPrice).pick(kGe).key(F3).keys({Down, Enter}).done().quit());
  EXPECT_EQ(result, "  (PRICE>=30.00)");
  EXPECT_TRUE(run.term.sawText("   10.00"));
  EXPECT_TRUE(run.term.sawText("   30.00"));
}

TEST_F(QueryTest, F3OnAnEmptyTableTypesNothing) {
  createTable("EMPTY.DBF", {charField("NAME", 10)}, {});
  run.rt.areas.use("EMPTY.DBF");
  // The browse shows no record: Enter ends it and the entry still waits.
  const std::string result = runQuery(Keys().menu(1).pick(1).pick(kEq).key(F3).enter().text("X").enter().done().quit());
  EXPECT_EQ(result, "  (NAME=\"X\")");
}

TEST_F(QueryTest, AValueTypedOrPickedSelectsTheRecordItCameFrom) {
  // Record 1 holds what F3 could lose: a 29 February of 2000 (a two-digit
  // year read with the program's epoch), a text with leading blanks (record
  // 2 holds it without them) and a number with three decimals.
  createTable("DATES.DBF", {dateField("SINCE"), charField("FIRST", 10), numField("BAL", 10, 3)},
              {{Value::date(julianDay(2000, 2, 29)), Value::chr("  ED"), Value::num(-1234.568, 10, 3)},
               {Value::date(julianDay(1999, 3, 1)), Value::chr("ED"), Value::num(-1234.56, 10, 3)}});
  run.rt.areas.use("DATES.DBF");
  constexpr int kSince = 1, kFirst = 2, kBal = 3;
  struct Case {
    const char* name;
    Keys keys;
    std::string query;
  } cases[] = {
      {"typed date", build(kSince, kEq).text("022900").done().quit(), "  (SINCE=CTOD(\"02/29/00\"))"},
      {"picked date", build(kSince, kEq).key(F3).enter().done().quit(), "  (SINCE=CTOD(\"02/29/00\"))"},
      {"picked text", build(kFirst, kEq).key(F3).enter().done().quit(), "  (FIRST=\"  ED\")"},
      {"picked number", build(kBal, kEq).key(F3).enter().done().quit(), "  (BAL=-1234.568)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setQueryExp("");
    EXPECT_EQ(runQuery(c.keys), c.query);
    EXPECT_EQ(matching(c.query), std::vector<long>{1});
  }
}

TEST_F(QueryTest, EscFromARefusedDateAddsNoCondition) {
  // 02/30/99 is no date: the entry refuses it; Esc then gives up the
  // condition (Esc without a refusal keeps the value the entry started with).
  setQueryExp("  (PAID)");
  const std::string result = runQuery(Keys().menu(1).pick(kDue).pick(kEq).text("023099").esc().esc().quit());
  EXPECT_EQ(result, "  (PAID)");
  EXPECT_TRUE(run.term.sawText("Invalid Date"));
}

TEST_F(QueryTest, NoTableReturnsEmptyAndShowsNothing) {
  run.rt.areas.close();
  const std::string before = run.rt.screen.buffer().save(0, 0, 24, 79);
  EXPECT_EQ(query(run.rt), "");
  EXPECT_EQ(run.rt.screen.buffer().save(0, 0, 24, 79), before);
}

TEST(ConditionText, LiteralDelimiters) {
  EXPECT_EQ(quoteLiteral("Boston"), "\"Boston\"");
  EXPECT_EQ(quoteLiteral("O\"Neil"), "'O\"Neil'");
  EXPECT_EQ(quoteLiteral("a\"b'c["), "[a\"b'c[]");
  EXPECT_EQ(quoteLiteral("a\"b'c]"), std::nullopt);
}

TEST(ConditionText, NumbersAlwaysHaveTwoDecimals) {
  EXPECT_EQ(formatNumber(25000), "25000.00");
  EXPECT_EQ(formatNumber(0), "0.00");
  EXPECT_EQ(formatNumber(-3.5), "-3.50");
}

}  // namespace
}  // namespace qd::test
