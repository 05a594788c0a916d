// Counting the records that match the query and viewing them page by page.
#include <gtest/gtest.h>

#include <deque>

#include "query_fixture.h"
#include "support/damaged_tables.h"

namespace qd::test {
namespace {

constexpr int kCount = 3, kView = 8;

TEST_F(QueryTest, CountShowsTheFullTotalWhenTheLastRecordMatches) {
  setQueryExp("  (NAME='O\"Neil').OR.(NAME=\"EDNA\")");  // records 5 and 6, the last
  Keys keys = Keys().menu(kCount);
  const std::size_t pressAKey = keys.size();
  runQuery(keys.enter().quit());
  const ScreenBuffer& s = run.term.screens().at(pressAKey);
  EXPECT_EQ(RecordingTerminal::cells(s, 5, 22, 26), "[Count matches for Query:]");
  EXPECT_EQ(RecordingTerminal::cells(s, 6, 22, 10), "Counting  ");
  EXPECT_EQ(RecordingTerminal::cells(s, 6, 35, 26), "         6 records counted");
  EXPECT_EQ(RecordingTerminal::cells(s, 7, 35, 26), "         2 matches found  ");
  EXPECT_EQ(RecordingTerminal::cells(s, 8, 22, 11), "Press a key");
  EXPECT_EQ(queryExp(), "  (NAME='O\"Neil').OR.(NAME=\"EDNA\")") << "the count leaves the query alone";
}

TEST_F(QueryTest, CountOverManyRecordsShowsTheLastRecordAndTheTotal) {
  // Enough records for several progress blocks, not a whole number of them.
  std::vector<std::vector<Value>> rows;
  for (int i = 1; i <= 37; ++i) rows.push_back({Value::chr(i % 3 == 0 ? "HIT" : "MISS")});
  createTable("MANY.DBF", {charField("NAME", 10)}, rows);
  run.rt.areas.use("MANY.DBF");
  setQueryExp("  (NAME=\"HIT\")");
  Keys keys = Keys().menu(kCount);
  const std::size_t pressAKey = keys.size();
  runQuery(keys.enter().quit());
  const ScreenBuffer& s = run.term.screens().at(pressAKey);
  EXPECT_EQ(RecordingTerminal::cells(s, 6, 35, 26), "        37 records counted");
  EXPECT_EQ(RecordingTerminal::cells(s, 7, 35, 26), "        12 matches found  ");
}

TEST_F(QueryTest, CountOnAnEmptyTableFindsNothing) {
  createTable("EMPTY.DBF", {charField("NAME", 10)}, {});
  run.rt.areas.use("EMPTY.DBF");
  setQueryExp("  (NAME=\"A\")");
  Keys keys = Keys().menu(kCount);
  const std::size_t pressAKey = keys.size();
  runQuery(keys.enter().quit());
  EXPECT_EQ(RecordingTerminal::cells(run.term.screens().at(pressAKey), 7, 35, 26), "         0 matches found  ");
}

TEST_F(QueryTest, ViewShowsMatchesFieldByFieldAndEndsAfterTheLast) {
  setQueryExp("  (NAME=\"ED\")");  // records 1 and 5
  Keys keys = Keys().menu(kView);
  const std::size_t first = keys.size();
  keys.key(qd::key::Esc);  // does not leave
  const std::size_t afterEsc = keys.size();
  keys.text("n");
  const std::size_t second = keys.size();
  keys.text("N");
  const std::size_t noMore = keys.size();
  keys.enter();  // the message
  runQuery(keys.quit());

  const ScreenBuffer& a = run.term.screens().at(first);
  EXPECT_EQ(RecordingTerminal::cells(a, 3, 12, 19), "RECORD          1 ]");
  EXPECT_EQ(RecordingTerminal::cells(a, 4, 12, 27), padded("NAME", 20) + " EDWARD");
  EXPECT_EQ(RecordingTerminal::cells(a, 11, 12, 33), padded("NOTES", 20) + " (MEMO FIELD)");
  EXPECT_EQ(RecordingTerminal::cells(a, 20, 12, 57), "[  ( N ) Next match    ( Q ) Quit    (\x18\x19)  More Fields  ]");
  EXPECT_EQ(RecordingTerminal::cells(run.term.screens().at(afterEsc), 3, 12, 19), "RECORD          1 ]");
  const ScreenBuffer& b = run.term.screens().at(second);
  EXPECT_EQ(RecordingTerminal::cells(b, 3, 12, 19), "RECORD          5 ]");
  EXPECT_EQ(RecordingTerminal::cells(b, 3, 50, 16), std::string(16, '\xC4'));
  EXPECT_TRUE(RecordingTerminal::screenHas(run.term.screens().at(noMore), "No more matches"));
}

TEST_F(QueryTest, ViewWithoutMatchesSaysSo) {
  setQueryExp("  (NAME=\"ZZ\")");
  runQuery(Keys().menu(kView).enter().quit());
  EXPECT_TRUE(run.term.sawText("No matches"));
  EXPECT_FALSE(run.term.sawText("More Fields"));
}

TEST_F(QueryTest, ViewPagesFifteenFieldsAndUpGoesBackTwenty) {
  std::vector<FieldInfo> fields;
  std::vector<Value> row;
  for (int i = 1; i <= 35; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "F%02d", i);
    fields.push_back(charField(name, 4));
    row.push_back(Value::chr("v" + std::to_string(i)));
  }
  createTable("WIDE.DBF", fields, {row});
  run.rt.areas.use("WIDE.DBF");
  setQueryExp("  (F01=\"v1\")");

  using qd::key::Down;
  using qd::key::Up;
  // After each key: the first field of the page shown next.
  const std::vector<std::pair<int, std::string>> steps = {
      {Down, "F16"}, {Down, "F31"}, {Up, "F11"},   {Up, "F01"},           {Up, "F01"},
      {Down, "F16"}, {Down, "F31"}, {Down, "F01"}, {qd::key::Esc, "F01"},
  };
  Keys keys = Keys().menu(kView);
  const std::size_t firstPage = keys.size();
  for (const auto& step : steps) keys.key(step.first);
  keys.text("q");
  runQuery(keys.quit());

  EXPECT_EQ(RecordingTerminal::cells(run.term.screens().at(firstPage), 4, 12, 3), "F01");
  EXPECT_EQ(RecordingTerminal::cells(run.term.screens().at(firstPage), 18, 12, 3), "F15");
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const ScreenBuffer& s = run.term.screens().at(firstPage + 1 + i);
    EXPECT_EQ(RecordingTerminal::cells(s, 4, 12, 3), steps[i].second);
  }
  // The last page holds fields 31-35 and leaves the rows below empty.
  const ScreenBuffer& last = run.term.screens().at(firstPage + 2);
  EXPECT_EQ(RecordingTerminal::cells(last, 8, 12, 3), "F35");
  EXPECT_EQ(RecordingTerminal::cells(last, 9, 12, 3), "   ");
}

// Keys typed while the count runs: given only to the count's own polls, as
// a person typing ahead; the script's keys wait for the program's key waits.
class TypingDuringTheCount : public RecordingTerminal {
 public:
  std::deque<int> during;
  std::optional<int> readKey(int timeoutMs) override {
    if (timeoutMs != 0) return RecordingTerminal::readKey(timeoutMs);
    if (during.empty()) return std::nullopt;
    const int k = during.front();
    during.pop_front();
    return k;
  }
};

// 2000 records, every fourth an EDWARD; the QLIKE query against a variable
// is tested record by record, so the count reports its progress many times
// on the way (every 256 records).
struct LongCount {
  TempWorkDir dir;
  TypingDuringTheCount term;
  Runtime rt{term};
  const std::string query = "  (QLIKE(NAME,m->WHO))";

  LongCount() {
    // The records are written in one go: appending 2000 of them one by one
    // would wait for the disk 2000 times.
    createTable("BIG.DBF", {charField("NAME", 10)}, {});
    std::string bytes = damaged::readBytes("BIG.DBF");
    bytes.resize(damaged::headerLenOf(bytes));
    for (int i = 1; i <= 2000; ++i) bytes += i % 4 == 0 ? " EDWARD    " : " SMITH     ";
    bytes += '\x1A';
    damaged::putLE32(bytes, 4, 2000);
    damaged::writeBytes("BIG.DBF", bytes);
    rt.areas.select(1);
    rt.areas.use("BIG.DBF");
    rt.vars.declarePublic("QUERY_EXP") = Value::chr(query);
    rt.vars.declarePublic("WHO") = Value::chr("EDWARD");
  }
  std::string run(const Keys& keys) {
    feedAll(term, keys.k);
    std::string result = qd::query(rt);
    EXPECT_EQ(term.pending(), 0u) << "keys left over";
    return result;
  }
};

TEST(LongCountTest, KeysTypedDuringTheCountAreDroppedAndEscAsksAbort) {
  struct Case {
    std::deque<int> typed;  // during the count
    int answer;             // to "Abort ?", 0 when not asked
    std::string line6, line7;
  } cases[] = {
      // Esc, then z: today's Esc would dismiss the total, z zap the query.
      {{'x', qd::key::Esc, 'z'}, 'n', "Counting           2000 records counted", "       500 matches found  "},
      {{qd::key::Esc}, 'y', "Stopped             256 records counted", "        64 matches found  "},
      {{'z', 'q'}, 0, "Counting           2000 records counted", "       500 matches found  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    LongCount count;
    count.term.during = c.typed;
    Keys keys = Keys().menu(3);
    const std::size_t asked = keys.size();
    if (c.answer) keys.key(c.answer);
    const std::size_t total = keys.size();
    keys.enter();  // "Press a key"
    EXPECT_EQ(count.run(keys.quit()), count.query) << "the query is kept";
    EXPECT_TRUE(count.term.during.empty());
    if (c.answer) {
      const ScreenBuffer& question = count.term.screens().at(asked);
      EXPECT_TRUE(RecordingTerminal::screenHas(question, "Abort ?"));
      EXPECT_EQ(RecordingTerminal::cells(question, 6, 35, 26), "       256 records counted");
    } else {
      EXPECT_FALSE(count.term.sawText("Abort ?"));
    }
    const ScreenBuffer& end = count.term.screens().at(total);
    EXPECT_EQ(RecordingTerminal::cells(end, 6, 22, 39), c.line6);
    EXPECT_EQ(RecordingTerminal::cells(end, 7, 35, 26), c.line7);
    EXPECT_EQ(RecordingTerminal::cells(end, 8, 22, 11), "Press a key");
  }
}

}  // namespace
}  // namespace qd::test
