// Benchmark: counting the records that match a query over a large table
// through the program's own count (the query builder's "Count # records
// which match current Query": the query compiled once, tested per record,
// the progress line updated for every record on a headless 80 x 25 screen),
// beside the I/O floor (the table read in 64 KB chunks, nothing decoded) and
// the same count scripted with python3-dbfread and with python3-dbf, all in
// one run on the same warm page cache.
// Goals: the count within 2x the floor, at least 100x faster than either
// script. The counts must agree (exit 1 if not).
//
//   bench_count_matches <table.dbf> <peers-dir> [repeats]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "platform/runtime/runtime.h"
#include "query_builder/query_builder.h"
#include "query_builder/query_session.h"

namespace {

constexpr const char* kQuery = "  (STATE=\"MA\").AND.(AMOUNT>=25000.00).OR.!EMPTY(DUE)";

}  // namespace

int main(int argc, char** argv) {
  using namespace qd::bench;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <table.dbf> <peers-dir> [repeats]\n", argv[0]);
    return 2;
  }
  const std::string table = argv[1], peers = argv[2];
  const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;

  TimingTerminal term;
  qd::Runtime rt(term, "/dev/null");
  qd::registerQueryFunctions(rt);
  rt.areas.use(table);
  const std::uint32_t records = rt.areas.table()->recCount();
  rt.vars.declarePublic(qd::kQueryVar) = qd::Value::chr(kQuery);
  const double rssBefore = peakRssMb();
  // The floor and the count take turns, best of each: both then see the
  // machine as it is at the time (its load, its page cache). Half the turns
  // come before the scripts' counts and half after them, so a spell of a
  // slower machine (seen here lasting a second or two) is not all that is
  // measured.
  double floorMs = 1e300, countMs = 1e300;
  std::uint64_t deleted = 0;
  long matches = -1;
  std::string shown;
  auto turns = [&](int n) {
    for (int i = 0; i < n; ++i) {
      floorMs = std::min(floorMs, floorRead(table, deleted));
      qd::QuerySession session(rt, 0, nullptr, nullptr);
      term.script(' ', "total");  // "Press a key" after the count
      const auto t0 = Clock::now();
      session.countMatches();
      countMs = std::min(countMs, msSince(t0));
      matches = session.matchesCounted();
      if (const auto* s = term.screenAt("total")) shown = TimingTerminal::row(*s, 7).substr(35, 26);
    }
  };
  turns((repeats + 1) / 2);

  struct PeerRun {
    const char* label;
    const char* script;
    double ms = 0;  // 0: could not run
    long count = 0;
  };
  PeerRun peerRuns[] = {{"dbfread", "count_dbfread.py"}, {"dbf", "count_dbf.py"}};
  for (PeerRun& p : peerRuns) {
    const auto w = runPeer(peers + "/" + p.script, {table});
    if (w.size() < 2) continue;
    p.ms = std::atof(w[1].c_str()) * 1000.0;
    p.count = std::atol(w[0].c_str());
  }
  turns(repeats / 2);
  const double rssAfter = peakRssMb();

  std::printf("table    %s: %u records\n", table.c_str(), records);
  std::printf("query   %s\n", kQuery);
  std::printf("screen   row 7 at the end: \"%s\"\n", shown.c_str());
  const double nsPer = 1e6 / std::max<std::uint32_t>(records, 1);
  std::printf("floor    chunked read only            %9.1f ms %7.1f ns/record\n", floorMs, floorMs * nsPer);
  std::printf("quilldoc count with progress line     %9.1f ms %7.1f ns/record  count %ld\n", countMs, countMs * nsPer,
              matches);
  bool agree = true;
  for (const PeerRun& p : peerRuns) {
    if (p.ms == 0) {
      std::printf("%-8s (could not run %s)\n", p.label, p.script);
      continue;
    }
    agree = agree && p.count == matches;
    std::printf("%-8s %-28s %9.1f ms %7.1f ns/record  count %ld\n", p.label, p.script, p.ms, p.ms * nsPer, p.count);
  }
  const double dbfreadMs = peerRuns[0].ms, dbfMs = peerRuns[1].ms;

  std::printf("ratio    quilldoc/floor %.2fx (goal <= 2x)", countMs / floorMs);
  if (dbfreadMs > 0) std::printf(", dbfread/quilldoc %.0fx", dbfreadMs / countMs);
  if (dbfMs > 0) std::printf(", dbf/quilldoc %.0fx", dbfMs / countMs);
  std::printf(" (goal >= 100x)\n");
  std::printf("memory   peak RSS %.1f MB after opening, %.1f MB after the counts\n", rssBefore, rssAfter);
  if (!agree) {
    std::printf("MISMATCH: the counts differ\n");
    return 1;
  }
  return 0;
}
