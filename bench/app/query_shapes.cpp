// Benchmark: the count of every query shape of bench/query_shapes.tsv (the
// query builder's shapes and hand-typed ones with the usual functions) by
// the platform's count (ExprEngine::count, the entry the query builder's
// "Count" and `quilldoc count` call), each row one run: the floor (the table
// read in 64 KB chunks, nothing decoded) and our count on one thread, the
// parallel floor (the table read in 256 KB chunks by as many threads as the
// process may use) and our count on those threads, in turns, best of five
// each; then the peers on the same shape: python3-dbfread with raw=True and
// decoded on a sample of the first 100,000 records (bench/peers/
// shapes_dbfread.py, their time per record set against ours), and GDAL's
// `ogrinfo -sql` over the whole table where OGR SQL can say the shape (the
// whole process timed). Every count is checked: against a plain
// record-by-record evaluation of the query's tree (eval, which never takes
// a fast path), against both dbfread counts on the sample, and GDAL's
// against ours of the live records (GDAL leaves deleted ones out). A row
// that misses a goal (<= 2x the floor on one thread, <= 1.2x the parallel
// floor on all threads) is marked. With a large table, every shape again on
// it (floors and our two counts), then the count split over 1, 2 and 8
// threads beside `cat` of the file.
// Exit 1 when any count disagrees.
//
//   bench_query_shapes <table.dbf> <query_shapes.tsv> <peers-dir> <work-dir> [large-table.dbf]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "platform/core/usable_cpus.h"
#include "platform/runtime/runtime.h"
#include "query/query_functions.h"

namespace {

using namespace qd::bench;

constexpr std::uint32_t kSampleRecords = 100000;
constexpr int kTurns = 5;

struct Shape {
  int line = 0;
  int kind = 0;  // 1: a shape the builder makes; 2: a hand-typed one
  std::string query;
  std::string ogr;  // the WHERE of OGR SQL; "-" when it cannot say it
};

std::vector<Shape> readShapes(const std::string& path) {
  std::vector<Shape> out;
  std::ifstream in(path);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cols;
    for (std::size_t at = 0;;) {
      const std::size_t tab = line.find('\t', at);
      cols.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    if (cols.size() < 3) continue;
    out.push_back({n, std::atoi(cols[0].c_str()), cols[1], cols.size() > 3 ? cols[3] : "-"});
  }
  return out;
}

// The first `records` records of a table as a table of their own (the
// header with its count changed, the records, the end mark).
bool writeSample(const std::string& from, const std::string& to, std::uint32_t records) {
  std::ifstream in(from, std::ios::binary);
  unsigned char h[12];
  if (!in.read(reinterpret_cast<char*>(h), 12)) return false;
  const unsigned headerLen = h[8] | (h[9] << 8), recordLen = h[10] | (h[11] << 8);
  const std::uint32_t count = h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<std::uint32_t>(h[7]) << 24);
  records = std::min(records, count);
  std::string bytes(headerLen + std::size_t{records} * recordLen, '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
  for (int i = 0; i < 4; ++i) bytes[4 + static_cast<std::size_t>(i)] = static_cast<char>((records >> (8 * i)) & 0xFF);
  bytes += '\x1A';
  std::ofstream(to, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return true;
}

// Every line a peer script printed, as words.
std::vector<std::vector<std::string>> peerLines(const std::string& cmd) {
  std::vector<std::vector<std::string>> out;
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) {
    std::istringstream words(buf);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (!w.empty()) out.push_back(w);
  }
  ::pclose(p);
  return out;
}

double timeCat(const std::string& path) {
  const auto t0 = Clock::now();
  const std::string cmd = "cat '" + path + "' > /dev/null";
  if (std::system(cmd.c_str()) != 0) return -1;
  return msSince(t0);
}

// GDAL's count of the records `where` holds for, and the whole process's
// time; nothing when the shape has no OGR SQL or ogrinfo cannot run it.
struct GdalCount {
  std::uint32_t count = 0;
  double ms = 0;
};
std::optional<GdalCount> gdalCount(const std::string& table, const std::string& where) {
  if (where == "-" || ::access("/usr/bin/ogrinfo", X_OK) != 0) return std::nullopt;
  std::string layer = table.substr(table.rfind('/') + 1);
  layer = layer.substr(0, layer.rfind('.'));
  const std::string cmd = "/usr/bin/ogrinfo -q -ro -sql \"SELECT COUNT(*) FROM " + layer + " WHERE " + where + "\" '" +
                          table + "' 2>/dev/null";
  const auto t0 = Clock::now();
  std::optional<GdalCount> r;
  for (const auto& w : peerLines(cmd))
    if (w.size() == 4 && w[0] == "COUNT_*") r = GdalCount{static_cast<std::uint32_t>(std::atol(w[3].c_str())), 0};
  if (r) r->ms = msSince(t0);
  return r;
}

// One shape on one table: the floors and our counts, best of kTurns in turns.
struct Timing {
  std::uint32_t count = 0;
  double floor1 = 1e300, ours1 = 1e300, floorN = 1e300, oursN = 1e300;
  bool agree = true;
};
Timing timeShape(qd::Runtime& rt, const qd::CompiledRef& c, const std::string& table, int threads, int turns) {
  Timing t;
  std::uint64_t deleted = 0;
  rt.expr.countThreads = 1;
  t.count = rt.expr.count(c).matches;  // warm
  for (int i = 0; i < turns; ++i) {
    t.floor1 = std::min(t.floor1, floorRead(table, deleted));
    rt.expr.countThreads = 1;
    auto t0 = Clock::now();
    t.agree = t.agree && rt.expr.count(c).matches == t.count;
    t.ours1 = std::min(t.ours1, msSince(t0));
    t.floorN = std::min(t.floorN, parallelFloorRead(table, threads));
    rt.expr.countThreads = threads;
    t0 = Clock::now();
    t.agree = t.agree && rt.expr.count(c).matches == t.count;
    t.oursN = std::min(t.oursN, msSince(t0));
  }
  rt.expr.countThreads = 0;
  return t;
}

// The goals of a row, and its marks.
constexpr double kGoalOneThread = 2.0, kGoalAllThreads = 1.2;
std::string goalMarks(const Timing& t, int& missed) {
  std::string m;
  if (t.ours1 / t.floor1 > kGoalOneThread) m += "  MISSED (1 thread <= 2x)";
  if (t.oursN / t.floorN > kGoalAllThreads) m += "  MISSED (all threads <= 1.2x)";
  missed += !m.empty();
  return m;
}

std::string ratioText(double theirs, double ours) {
  char b[32];
  std::snprintf(b, sizeof b, "%.0fx", theirs / ours);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s <table.dbf> <query_shapes.tsv> <peers-dir> <work-dir> [large-table.dbf]\n",
                 argv[0]);
    return 2;
  }
  const std::string table = argv[1], shapesPath = argv[2], peers = argv[3], dir = argv[4];
  const std::string large = argc > 5 ? argv[5] : "";
  const std::vector<Shape> shapes = readShapes(shapesPath);
  const std::string sample = dir + "/SAMPLE.DBF";
  if (shapes.empty() || !writeSample(table, sample, kSampleRecords)) {
    std::fprintf(stderr, "no shapes in %s, or %s unreadable\n", shapesPath.c_str(), table.c_str());
    return 2;
  }

  TimingTerminal term;
  qd::Runtime rt(term, "/dev/null");
  qd::registerQueryFunctions(rt);  // QLIKE, and the epoch of query texts
  rt.areas.select(1);
  rt.areas.use(table);
  rt.areas.select(2);
  rt.areas.use(sample, "SAMPLE");
  rt.areas.select(1);
  const std::uint32_t records = rt.areas.table()->recCount();
  const int threads = qd::usableCpus();

  std::printf(
      "table    %s: %u records; dbfread on a sample of the first %u; %d threads: the CPUs this process "
      "may use (%u cores on the machine)\n",
      table.c_str(), records, kSampleRecords, threads, std::thread::hardware_concurrency());
  // The python peers first (they take the longest), on the sample.
  std::map<int, std::vector<std::string>> peer;
  for (auto& w : peerLines("/usr/bin/python3 '" + peers + "/shapes_dbfread.py' '" + sample + "' '" + shapesPath + "'"))
    if (w.size() >= 5) peer[std::atoi(w[0].c_str())] = w;

  std::printf("\n%-4s %9s | %8s %8s %6s | %8s %8s %6s | %8s %8s %8s %8s | %s\n", "kind", "count", "floor1", "ours1",
              "x", "floorN", "oursN", "x", "plain", "dbf raw", "dbf dec", "gdal",
              "query (ms; peers: their time over ours on one thread)");
  bool agree = true;
  int missed = 0;
  for (const Shape& s : shapes) {
    const qd::CompiledRef c = rt.expr.compile(s.query);
    const bool inPlace = rt.expr.testsRecordBytes(*c);
    const Timing t = timeShape(rt, c, table, threads, kTurns);
    std::string note = goalMarks(t, missed);
    if (!t.agree) note += "  MISMATCH between runs";
    if (!inPlace) note += "  (tree)";
    // The plain evaluation of the tree, record by record.
    qd::Table& tb = *rt.areas.table();
    std::uint32_t plain = 0;
    auto t0 = Clock::now();
    for (tb.goTop(); !tb.eof(); tb.skip(1)) plain += rt.expr.eval(c).logic();
    const double plainMs = msSince(t0);
    if (plain != t.count) note += "  MISMATCH: plain evaluation counts " + std::to_string(plain);
    rt.areas.select(2);
    const std::uint32_t onSample = rt.expr.count(c).matches;
    rt.areas.select(1);
    std::string raw = "-", dec = "-", gdal = "-";
    if (auto it = peer.find(s.line); it != peer.end()) {
      const auto& w = it->second;
      const double scale = static_cast<double>(records) / std::min(kSampleRecords, records);
      raw = ratioText(std::atof(w[2].c_str()) * 1000.0 * scale, t.ours1);
      dec = ratioText(std::atof(w[4].c_str()) * 1000.0 * scale, t.ours1);
      if (std::to_string(onSample) != w[1] || std::to_string(onSample) != w[3])
        note += "  MISMATCH on the sample: ours " + std::to_string(onSample) + ", dbfread raw " + w[1] + ", decoded " +
                w[3];
    } else {
      note += "  (dbfread could not run)";
    }
    if (const auto g = gdalCount(table, s.ogr)) {
      gdal = ratioText(g->ms, t.ours1);
      const std::uint32_t live = rt.expr.count(rt.expr.compile("!DELETED().AND.(" + s.query + ")")).matches;
      if (g->count != live)
        note += "  MISMATCH: gdal counts " + std::to_string(g->count) + " of the live records, ours " +
                std::to_string(live);
    }
    if (note.find("MISMATCH") != std::string::npos) agree = false;
    std::printf("%-4d %9u | %8.2f %8.2f %5.2fx | %8.2f %8.2f %5.2fx | %8.1f %8s %8s %8s | %s%s\n", s.kind, t.count,
                t.floor1, t.ours1, t.ours1 / t.floor1, t.floorN, t.oursN, t.oursN / t.floorN, plainMs, raw.c_str(),
                dec.c_str(), gdal.c_str(), s.query.c_str(), note.c_str());
  }
  std::printf("shapes   %zu, %d missing a goal; counts %s\n", shapes.size(), missed,
              agree ? "all agree (plain evaluation, dbfread raw and decoded, gdal)" : "DISAGREE");

  if (!large.empty()) {
    rt.areas.select(3);
    rt.areas.use(large, "LARGE");
    const std::uint32_t big = rt.areas.table()->recCount();
    std::printf("\nlarge    %s: %u records, every shape again, best of 3\n", large.c_str(), big);
    int missedLarge = 0;
    for (const Shape& s : shapes) {
      const qd::CompiledRef c = rt.expr.compile(s.query);
      const Timing t = timeShape(rt, c, large, threads, 3);
      std::string note = goalMarks(t, missedLarge);
      if (!t.agree) {
        note += "  MISMATCH between runs";
        agree = false;
      }
      std::printf("%-4d %9u | %8.1f %8.1f %5.2fx | %8.1f %8.1f %5.2fx | %s%s\n", s.kind, t.count, t.floor1, t.ours1,
                  t.ours1 / t.floor1, t.floorN, t.oursN, t.oursN / t.floorN, s.query.c_str(), note.c_str());
    }
    std::printf("shapes   %zu on the large table, %d missing a goal\n", shapes.size(), missedLarge);

    // The count split over threads, each way the best of three, in turns
    // with cat of the file: the count benchmark's own query.
    std::string query = shapes.back().query;
    for (const Shape& s : shapes)
      if (s.query.find(".AND.(AMOUNT>=25000.00).OR.") != std::string::npos) query = s.query;
    const qd::CompiledRef c = rt.expr.compile(query);
    struct Way {
      const char* label;
      int threads;
      double ms = 1e300;
      std::uint32_t count = 0;
    } ways[] = {{"1 thread", 1}, {"2 threads", 2}, {"8 threads", 8}, {"auto", 0}};
    double catMs = 1e300;
    for (int turn = 0; turn < 3; ++turn) {
      catMs = std::min(catMs, timeCat(large));
      for (Way& w : ways) {
        rt.expr.countThreads = w.threads;
        const auto t0 = Clock::now();
        w.count = rt.expr.count(c).matches;
        w.ms = std::min(w.ms, msSince(t0));
      }
    }
    std::printf("\nthreads  %s, query %s\n", large.c_str(), query.c_str());
    std::printf("cat      of the file                 %9.1f ms\n", catMs);
    for (const Way& w : ways) {
      std::printf("count    %-27s %9.1f ms  %.2fx one thread, %.2fx cat  count %u\n", w.label, w.ms, w.ms / ways[0].ms,
                  w.ms / catMs, w.count);
      if (w.count != ways[0].count) agree = false;
    }
  }
  std::remove(sample.c_str());
  if (!agree) {
    std::printf("MISMATCH: the counts differ\n");
    return 1;
  }
  return 0;
}
