// Query texts that cannot select records, on every road that takes a query:
// the validity probe of Restore and Edit refuses the ones whose type it
// knows, and a fault found only on a record stops Count and View with a
// message naming it and the record, the builder open and the query kept.
#include <gtest/gtest.h>

#include "query_fixture.h"
#include "support/case_table.h"

namespace qd::test {
namespace {

constexpr int kCount = 3, kRestore = 6, kEdit = 7, kView = 8;

struct BadQuery {
  std::string name;
  std::string text;
  // The probe's refusal (its first line), or "" when the text passes it.
  std::string refusal;
  // The record whose evaluation fails, the fault shown, and the matches the
  // view shows before it.
  int record;
  std::string fault;
  int matchesBefore = 0;
};

void PrintTo(const BadQuery& c, std::ostream* os) { *os << c.name; }

std::vector<BadQuery> badQueries() {
  return {
      {"Text", "NAME", "That query gives a text, not true or false:", 1, "Type mismatch"},
      {"Number", "AMOUNT+1", "That query gives a number, not true or false:", 1, "Type mismatch"},
      {"Date", "DUE", "That query gives a date, not true or false:", 1, "Type mismatch"},
      // QLIKE's result is known only once it has run: the probe lets these
      // pass and the records find the fault.
      {"QlikePlusOne", "QLIKE(NAME,\"E\")+1>0", "", 1, "Type mismatch"},
      {"FaultOnTheFourthRecord", "(AMOUNT>=100).OR.(QLIKE(NAME,\"E\")+1>0)", "", 4, "Type mismatch", 3},
  };
}

class BadQueryRoads : public QueryTest, public ::testing::WithParamInterface<BadQuery> {
 protected:
  void expectFaultShown() {
    const BadQuery& c = GetParam();
    EXPECT_TRUE(run.term.sawText("The query cannot be evaluated on record " + std::to_string(c.record) + ":"));
    EXPECT_TRUE(run.term.sawText("  " + c.fault));
    EXPECT_TRUE(run.term.sawText("The query is kept; \"Edit current Query\" can change it."));
  }
};

TEST_P(BadQueryRoads, CountStopsWithTheFaultAndTheRecord) {
  setQueryExp(GetParam().text);
  // The fault's message, then the builder's menu again: the count window is gone.
  const std::string result = runQuery(Keys().menu(kCount).enter().quit());
  EXPECT_EQ(result, GetParam().text);
  expectFaultShown();
}

TEST_P(BadQueryRoads, ViewStopsWithTheFaultAndTheRecord) {
  setQueryExp(GetParam().text);
  Keys keys = Keys().menu(kView);
  for (int i = 0; i < GetParam().matchesBefore; ++i) keys.text("n");
  keys.enter();  // the fault
  const std::size_t after = keys.size();
  const std::string result = runQuery(keys.quit());
  EXPECT_EQ(result, GetParam().text);
  expectFaultShown();
  // Back on the builder's menu, the search's blinking mark undone.
  const ScreenBuffer& menu = run.term.screens().at(after);
  EXPECT_TRUE(RecordingTerminal::screenHas(menu, "Build a new Query"));
  EXPECT_FALSE(RecordingTerminal::screenHas(menu, "[ Searching... ]"));
  EXPECT_FALSE(RecordingTerminal::screenHas(menu, "More Fields"));
}

TEST_P(BadQueryRoads, RestoreRefusesWhatTheProbeKnowsAndCountStopsOnTheRest) {
  const BadQuery& c = GetParam();
  createTable("QUERIES.DBF", {charField("DBF", 12), charField("DES", 30), charField("FQUERY", 220)},
              {{Value::chr("PEOPLE"), Value::chr("BAD"), Value::chr(c.text)}});
  setQueryExp("  (PAID)");
  Keys keys = Keys().menu(kRestore).choose(1);
  if (!c.refusal.empty()) {
    keys.enter();  // the refusal
  } else {
    keys.menu(kCount).enter();  // the fault
  }
  const std::string result = runQuery(keys.quit());
  if (!c.refusal.empty()) {
    EXPECT_EQ(result, "  (PAID)");
    EXPECT_TRUE(run.term.sawText(c.refusal));
  } else {
    EXPECT_EQ(result, c.text);
    expectFaultShown();
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, BadQueryRoads, ::testing::ValuesIn(badQueries()), test::CaseName());

TEST_F(QueryTest, EditRefusesEveryTextThatTheProbeKnowsIsNoCondition) {
  setQueryExp("  (PAID)");
  Keys keys;
  for (const BadQuery& c : badQueries())
    if (!c.refusal.empty()) keys.menu(kEdit).key(qd::key::CtrlY).text(c.text).enter().enter().enter();
  EXPECT_EQ(runQuery(keys.quit()), "  (PAID)");
  for (const BadQuery& c : badQueries()) {
    if (!c.refusal.empty()) {
      EXPECT_TRUE(run.term.sawText(c.refusal)) << c.name;
    }
  }
  EXPECT_TRUE(run.term.sawText("it is no condition that records can meet"));
}

TEST_F(QueryTest, RestoreRefusesAStoredQueryLongerThanTheBuilderHolds) {
  // A store of another make whose FQUERY is wider than 220: 220 characters
  // are taken, 221 refused.
  const std::string longest = "(CITY=\"" + std::string(211, 'B') + "\")";
  const std::string tooLong = "(CITY=\"" + std::string(212, 'B') + "\")";
  ASSERT_EQ(longest.size(), 220u);
  createTable("QUERIES.DBF", {charField("DBF", 12), charField("DES", 30), charField("FQUERY", 254)},
              {{Value::chr("PEOPLE"), Value::chr("LONGEST"), Value::chr(longest)},
               {Value::chr("PEOPLE"), Value::chr("TOO LONG"), Value::chr(tooLong)}});
  const std::string result = runQuery(Keys().menu(kRestore).choose(1).menu(kRestore).choose(2).enter().quit());
  EXPECT_EQ(result, longest);
  EXPECT_TRUE(run.term.sawText("That query is 221 characters long;"));
  EXPECT_TRUE(run.term.sawText("a query holds at most 220."));
}

}  // namespace
}  // namespace qd::test
