// Benchmark: the count of every query shape of bench/query_shapes.tsv (the
// query builder's shapes and hand-typed ones with the usual functions) by
// the platform's count (ExprEngine::count, the entry the query builder's
// "Count" and `quilldoc count` call), on one thread, beside the floor (the
// table read in 64 KB chunks, nothing decoded) in turns with it, best of
// five each; the first count of each shape is shown beside the best. Each
// count is checked against a plain record-by-record evaluation of the
// query's tree (eval, which never takes a fast path), and, on a sample of
// the table's first 100,000 records, against python3-dbfread with raw=True
// and decoded (bench/peers/shapes_dbfread.py), whose time per record is
// compared with ours. A row whose ratio to the floor misses its goal is
// marked. Then, on the large table when one is given, the count split over
// threads: one thread, two, eight and the program's own choice, beside
// `cat` of the file.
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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "platform/runtime/runtime.h"
#include "query/query_functions.h"

namespace {

using namespace qd::bench;

constexpr std::uint32_t kSampleRecords = 100000;
constexpr int kTurns = 5;

struct Shape {
  int line = 0;
  int goal = 0;  // 1: <= 2x the floor; 2: <= 3x
  std::string query;
};

std::vector<Shape> readShapes(const std::string& path) {
  std::vector<Shape> out;
  std::ifstream in(path);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t a = line.find('\t'), b = line.find('\t', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    out.push_back({n, std::atoi(line.substr(0, a).c_str()), line.substr(a + 1, b - a - 1)});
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
  const double nsPer = 1e6 / std::max<std::uint32_t>(records, 1);
  rt.expr.countThreads = 1;  // the goals are of one thread; threads come below

  std::printf("table    %s: %u records; sample of the first %u for the peers\n", table.c_str(), records,
              kSampleRecords);
  // The peers first (they take the longest), on the sample.
  std::map<int, std::vector<std::string>> peer;
  for (auto& w : peerLines("/usr/bin/python3 '" + peers + "/shapes_dbfread.py' '" + sample + "' '" + shapesPath + "'"))
    if (w.size() >= 5) peer[std::atoi(w[0].c_str())] = w;

  std::printf("\n%-4s %-6s %8s %8s %8s %7s %8s %9s %9s %6s  %s\n", "goal", "xfloor", "best ms", "first ms",
              "floor ms", "ns/rec", "plain ms", "raw/ours", "dec/ours", "way", "query");
  bool agree = true;
  int missed = 0;
  std::uint64_t deleted = 0;
  for (const Shape& s : shapes) {
    const qd::CompiledRef c = rt.expr.compile(s.query);
    const bool inPlace = rt.expr.testsRecordBytes(*c);
    auto t0 = Clock::now();
    const std::uint32_t n = rt.expr.count(c).matches;
    const double firstMs = msSince(t0);
    double bestMs = 1e300, floorMs = 1e300;
    for (int i = 0; i < kTurns; ++i) {
      floorMs = std::min(floorMs, floorRead(table, deleted));
      t0 = Clock::now();
      if (rt.expr.count(c).matches != n) agree = false;
      bestMs = std::min(bestMs, msSince(t0));
    }
    // The plain evaluation of the tree, record by record.
    qd::Table& t = *rt.areas.table();
    std::uint32_t plain = 0;
    t0 = Clock::now();
    for (t.goTop(); !t.eof(); t.skip(1)) plain += rt.expr.eval(c).logic();
    const double plainMs = msSince(t0);
    rt.areas.select(2);
    const std::uint32_t onSample = rt.expr.count(c).matches;
    rt.areas.select(1);
    const double ratio = bestMs / floorMs;
    const bool miss = ratio > (s.goal == 1 ? 2.0 : 3.0);
    missed += miss;
    std::string raw = "-", dec = "-", note;
    if (n != plain) note += "  MISMATCH: plain evaluation counts " + std::to_string(plain);
    auto it = peer.find(s.line);
    if (it == peer.end()) {
      note += "  (peer could not run)";
    } else {
      const auto& w = it->second;
      const double oursPerRec = bestMs / records, samplePer = 1.0 / std::min(kSampleRecords, records);
      char b[32];
      std::snprintf(b, sizeof b, "%.0fx", std::atof(w[2].c_str()) * 1000.0 * samplePer / oursPerRec);
      raw = b;
      std::snprintf(b, sizeof b, "%.0fx", std::atof(w[4].c_str()) * 1000.0 * samplePer / oursPerRec);
      dec = b;
      if (std::to_string(onSample) != w[1] || std::to_string(onSample) != w[3])
        note += "  MISMATCH on the sample: ours " + std::to_string(onSample) + ", dbfread raw " + w[1] +
                ", decoded " + w[3];
    }
    if (!note.empty() && note.find("MISMATCH") != std::string::npos) agree = false;
    std::printf("%-4d %5.2fx %8.2f %8.2f %8.2f %7.1f %8.1f %9s %9s %6s  %s  count %u%s%s\n", s.goal, ratio, bestMs,
                firstMs, floorMs, bestMs * nsPer, plainMs, raw.c_str(), dec.c_str(), inPlace ? "bytes" : "tree",
                s.query.c_str(), n, miss ? (s.goal == 1 ? "  MISSED (goal <= 2x)" : "  MISSED (goal <= 3x)") : "",
                note.c_str());
  }
  std::printf("shapes   %zu, %d missing their goal; counts %s\n", shapes.size(), missed,
              agree ? "all agree (plain evaluation, dbfread raw and decoded)" : "DISAGREE");

  if (!large.empty()) {
    // The count split over threads on the large table, each way the best
    // of three, in turns with cat of the file.
    rt.areas.select(3);
    rt.areas.use(large, "LARGE");
    // The count benchmark's own query, the builder's chain of three.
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
    double catMs = 1e300, floorMs = 1e300;
    for (int turn = 0; turn < 3; ++turn) {
      catMs = std::min(catMs, timeCat(large));
      floorMs = std::min(floorMs, floorRead(large, deleted));
      for (Way& w : ways) {
        rt.expr.countThreads = w.threads;
        const auto t0 = Clock::now();
        w.count = rt.expr.count(c).matches;
        w.ms = std::min(w.ms, msSince(t0));
      }
    }
    const std::uint32_t big = rt.areas.table()->recCount();
    std::printf("\nthreads  %s: %u records, query %s\n", large.c_str(), big, query.c_str());
    std::printf("cat      of the file                 %9.1f ms\n", catMs);
    std::printf("floor    chunked read, one thread    %9.1f ms\n", floorMs);
    for (const Way& w : ways) {
      std::printf("count    %-27s %9.1f ms  %.2fx one thread, %.2fx cat  count %u\n", w.label, w.ms,
                  w.ms / ways[0].ms, w.ms / catMs, w.count);
      if (w.count != ways[0].count) agree = false;
    }
    std::printf("goals    8 threads faster than cat: %s; 2 threads <= 0.6x one thread: %s (%u cores here)\n",
                ways[2].ms < catMs ? "met" : "MISSED", ways[1].ms <= 0.6 * ways[0].ms ? "met" : "MISSED",
                std::thread::hardware_concurrency());
  }
  std::remove(sample.c_str());
  if (!agree) {
    std::printf("MISMATCH: the counts differ\n");
    return 1;
  }
  return 0;
}
