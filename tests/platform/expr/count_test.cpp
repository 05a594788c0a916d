// The platform's count (ExprEngine::count) over a table of several windows:
// the condition tested in place, record by record or split over threads
// gives the same count as testing each record, the progress reports add up,
// and a report that says stop ends the count early at eof.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/table/table_test_util.h"
#include "support/scratch_dir.h"

namespace qd {
namespace {

using namespace qd::test;

// Records in a 64 KB window: a 20,000-record table of 42-byte records spans
// thirteen windows, and four chunks of a count split over threads.
constexpr int kRecords = 20000;

class CountTest : public EngineTest {
 protected:
  void SetUp() override {
    const std::string path = dir_ / "PEOPLE.DBF";
    Table::create(path, {{"NAME", 'C', 20, 0, 0},
                         {"STATE", 'C', 2, 0, 0},
                         {"AMOUNT", 'N', 10, 2, 0},
                         {"DUE", 'D', 8, 0, 0},
                         {"PAID", 'L', 1, 0, 0}});
    std::vector<std::string> recs;
    for (int i = 0; i < kRecords; ++i) {
      char amount[16];
      std::snprintf(amount, sizeof amount, "%10.2f", (i * 37 % 1000) * 1.5);
      std::string name = "NAME" + std::to_string(i);
      name.resize(20, ' ');
      recs.push_back(name + (i % 3 == 0 ? "MA" : "NY") + amount + (i % 4 == 0 ? "        " : "19891231") +
                     (i % 5 == 0 ? "T" : "F"));
    }
    addRawRecords(path, recs);
    patchBytes(path, 32 * 6 + 1 + 42 * 7, "*");  // record 8 deleted: counted like any other
    areas.use(path);
    vars.declarePublic("WANT") = Value::chr("MA");
  }
  ScratchDir dir_;
};

// The ways a count can go: one thread; split over four threads (the table
// counts as large), which only a condition on record bytes alone takes.
constexpr int kThreadings[] = {1, 4};

void splitOver(ExprEngine& engine, int threads) {
  engine.countThreads = threads;
  engine.threadedCountBytes = 0;
}

TEST_F(CountTest, CountsAsTestingEachRecordAndReportsOnTheWay) {
  // In place (record bytes only) and record by record (a variable).
  for (const char* cond :
       {"STATE=\"MA\".AND.AMOUNT>=300.OR.!EMPTY(DUE)", "UPPER(NAME)=\"NAME1\".OR.PAID", "STATE=m->WANT.AND.PAID"})
    for (int threads : kThreadings) {
      splitOver(engine, threads);
      auto c = engine.compile(cond);
      const std::uint32_t want = oneByOne(c);
      std::vector<std::pair<std::uint32_t, std::uint32_t>> reports;
      const CountResult r = engine.count(c, [&](std::uint32_t counted, std::uint32_t matches) {
        reports.emplace_back(counted, matches);
        return true;
      });
      EXPECT_EQ(r.matches, want) << cond;
      EXPECT_EQ(r.counted, static_cast<std::uint32_t>(kRecords)) << cond;
      EXPECT_FALSE(r.stopped);
      EXPECT_TRUE(areas.table()->eof());
      // Threads report as they go too, how often depending on how they share
      // the chunks; one thread reports before each window, then at the end.
      ASSERT_GE(reports.size(), threads > 1 ? 1u : 3u) << cond;
      for (std::size_t i = 1; i < reports.size(); ++i) {
        EXPECT_GE(reports[i].first, reports[i - 1].first) << cond;
        EXPECT_GE(reports[i].second, reports[i - 1].second) << cond;
        EXPECT_LE(reports[i].second, reports[i].first) << cond;
      }
      EXPECT_EQ(reports.back(), std::make_pair(r.counted, r.matches)) << cond << ": the last report is the count";
    }
}

TEST_F(CountTest, AReportThatSaysStopEndsTheCount) {
  for (const char* cond : {"STATE=\"MA\"", "STATE=m->WANT"})
    for (int threads : kThreadings) {
      splitOver(engine, threads);
      bool saidStop = false;
      const CountResult r = engine.count(engine.compile(cond), [&](std::uint32_t counted, std::uint32_t) {
        EXPECT_FALSE(saidStop) << cond << ": no report after the stop";
        saidStop = counted > 0;  // stop once something is counted
        return !saidStop;
      });
      EXPECT_TRUE(r.stopped) << cond;
      EXPECT_GT(r.counted, 0u) << cond;
      // Other threads may have counted the rest meanwhile.
      if (threads == 1) {
        EXPECT_LT(r.counted, static_cast<std::uint32_t>(kRecords)) << cond;
      }
      EXPECT_TRUE(areas.table()->eof()) << cond;
    }
}

// The threads running while the count reports: one thread asked for is
// the calling thread alone, whatever the table's size; N asked for are at
// most N.
TEST_F(CountTest, CountsWithTheThreadsAskedFor) {
  auto tasks = [] {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
  };
  const std::size_t before = tasks();
  for (int threads : {1, 3}) {
    splitOver(engine, threads);
    std::size_t most = 0;
    auto c = engine.compile("STATE=\"MA\"");
    const CountResult r = engine.count(c, [&](std::uint32_t, std::uint32_t) {
      most = std::max(most, tasks());
      return true;
    });
    EXPECT_EQ(r.matches, oneByOne(c));
    // Helpers may have finished before the first report looks, so more
    // threads are only bounded; one thread never starts another.
    if (threads == 1) {
      EXPECT_EQ(most, before);
    } else {
      EXPECT_LE(most, before + static_cast<std::size_t>(threads - 1));
    }
  }
}

TEST_F(CountTest, NoTableIsAnEmptyCount) {
  areas.close();
  int calls = 0;
  const CountResult r =
      engine.count(engine.compile(".T."), [&](std::uint32_t, std::uint32_t) { return ++calls, true; });
  EXPECT_EQ(r.counted, 0u);
  EXPECT_EQ(r.matches, 0u);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace qd
