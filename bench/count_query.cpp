// Counts the records of a table that match a query text, four ways in one
// run, so the figures compare on the same file and the same warm cache:
//   floor   the file read in 64 KB chunks, nothing decoded (the I/O floor)
//   raw     the same chunked read with the default query hand-coded on the
//           record bytes (what a dedicated program would do)
//   table   Table's own walk (goTop/skip) with the hand-coded condition on
//           raw() field views: the table layer's cost
//   engine  the query compiled once by ExprEngine and tested per record
//           through WorkAreas::count: what the program does
// The target is engine within 3x of raw. Counts must agree (exit 1 if not).
//
//   bench_count_query <table.dbf> [query] [repeats]
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/code_pages.h"
#include "platform/expr/expr_engine.h"
#include "platform/memvar/memvars.h"
#include "platform/table/work_areas.h"

namespace {

constexpr const char* kDefaultQuery = "  (STATE=\"MA\").AND.(AMOUNT>=25000.00).OR.!EMPTY(DUE)";
constexpr std::size_t kChunk = 64 * 1024;

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Best time of `repeats` runs of f, which returns its count.
double best(int repeats, const std::function<std::uint64_t()>& f, std::uint64_t& count) {
  double bestMs = 1e300;
  for (int i = 0; i < repeats; ++i) {
    const auto t0 = Clock::now();
    count = f();
    bestMs = std::min(bestMs, millisSince(t0));
  }
  return bestMs;
}

struct Layout {
  std::uint32_t records = 0;
  unsigned headerLen = 0, recordLen = 0;
  unsigned state = 0, amount = 0, due = 0;  // field offsets in a record
};

bool readLayout(int fd, Layout& l) {
  unsigned char h[32];
  if (::pread(fd, h, 32, 0) != 32) return false;
  l.records = h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<std::uint32_t>(h[7]) << 24);
  l.headerLen = h[8] | (h[9] << 8);
  l.recordLen = h[10] | (h[11] << 8);
  std::vector<unsigned char> d(l.headerLen);
  if (::pread(fd, d.data(), d.size(), 0) != static_cast<ssize_t>(d.size())) return false;
  unsigned offset = 1;
  for (unsigned pos = 32; pos + 32 <= l.headerLen && d[pos] != 0x0D; pos += 32) {
    const std::string name(reinterpret_cast<const char*>(&d[pos]));
    if (name == "STATE") l.state = offset;
    if (name == "AMOUNT") l.amount = offset;
    if (name == "DUE") l.due = offset;
    offset += d[pos + 16];
  }
  return l.state && l.amount && l.due;
}

// Calls visit(record bytes) for every record, reading 64 KB chunks.
template <class Visit>
void forEachRecord(int fd, const Layout& l, Visit visit) {
  const std::size_t perChunk = kChunk / l.recordLen;
  std::vector<char> buf(perChunk * l.recordLen);
  for (std::uint32_t first = 0; first < l.records;) {
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(perChunk, l.records - first));
    const auto want = static_cast<std::size_t>(n) * l.recordLen;
    if (::pread(fd, buf.data(), want, l.headerLen + static_cast<off_t>(first) * l.recordLen) !=
        static_cast<ssize_t>(want)) {
      std::fprintf(stderr, "short read\n");
      std::exit(1);
    }
    for (std::uint32_t i = 0; i < n; ++i) visit(buf.data() + static_cast<std::size_t>(i) * l.recordLen);
    first += n;
  }
}

// The default query on the bytes: (STATE="MA").AND.(AMOUNT>=25000.00).OR.!EMPTY(DUE)
bool handCoded(const char* state, const char* amount, const char* due) {
  if (due[0] != ' ') return true;
  if (state[0] != 'M' || state[1] != 'A') return false;
  long long cents = 0;
  bool neg = false;
  for (int i = 0; i < 12; ++i) {
    const char c = amount[i];
    if (c >= '0' && c <= '9') cents = cents * 10 + (c - '0');
    else if (c == '-') neg = true;
  }
  return !neg && cents >= 2500000;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <table.dbf> [query] [repeats]\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const std::string query = argc > 2 ? argv[2] : kDefaultQuery;
  const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const bool defaultQuery = query == kDefaultQuery;

  const int fd = ::open(path.c_str(), O_RDONLY);
  Layout l;
  if (fd < 0 || !readLayout(fd, l)) {
    std::fprintf(stderr, "%s: not a table with STATE, AMOUNT and DUE\n", path.c_str());
    return 2;
  }
  std::printf("table   %s: %u records of %u bytes (%.1f MB)\n", path.c_str(), l.records, l.recordLen,
              (l.headerLen + static_cast<double>(l.records) * l.recordLen) / 1e6);
  std::printf("query   %s\n", query.c_str());

  std::uint64_t floorCount = 0, rawCount = 0, tableCount = 0, engineCount = 0;
  const double floorMs = best(
      repeats,
      [&] {
        std::uint64_t deleted = 0;
        forEachRecord(fd, l, [&](const char* r) { deleted += r[0] == '*'; });
        return deleted;
      },
      floorCount);
  const double rawMs = best(
      repeats,
      [&] {
        std::uint64_t n = 0;
        forEachRecord(fd, l, [&](const char* r) { n += handCoded(r + l.state, r + l.amount, r + l.due); });
        return n;
      },
      rawCount);

  qd::WorkAreas areas;
  qd::MemVars vars;
  qd::ExprEngine engine(areas, vars);
  const auto openT0 = Clock::now();
  areas.use(path);
  const double openMs = millisSince(openT0);
  qd::Table& t = *areas.table();
  const int iState = t.fieldIndex("STATE"), iAmount = t.fieldIndex("AMOUNT"), iDue = t.fieldIndex("DUE");
  const double tableMs = best(
      repeats,
      [&] {
        std::uint64_t n = 0;
        for (t.goTop(); !t.eof(); t.skip())
          n += handCoded(t.raw(iState).data(), t.raw(iAmount).data(), t.raw(iDue).data());
        return n;
      },
      tableCount);

  // A table in another code page: case follows it, and the query's
  // constants (UTF-8 here) are turned into it, as quilldoc count does.
  engine.setTextCodePage(*qd::CodePage::load(t.textCodePage()));
  std::string condition = query;
  char32_t unheld = 0;
  if (!qd::recodeText(query, *qd::CodePage::load(qd::kUtf8CodePage), engine.textCodePage(), condition, unheld)) {
    std::fprintf(stderr, "%s: the query holds a character the table's code page lacks\n", path.c_str());
    return 2;
  }
  const auto compiled = engine.compile(condition);  // once: never re-parsed per record
  const double engineMs = best(
      repeats, [&] { return static_cast<std::uint64_t>(engine.count(compiled).matches); }, engineCount);

  const double perRec = l.records ? 1e6 / l.records : 0;  // ms -> ns per record
  std::printf("open    Table::open                   %9.3f ms\n", openMs);
  std::printf("floor   chunked read only             %9.1f ms  %6.1f ns/record  (%llu deleted)\n", floorMs,
              floorMs * perRec, static_cast<unsigned long long>(floorCount));
  std::printf("raw     chunked read + hand-coded     %9.1f ms  %6.1f ns/record  count %llu\n", rawMs, rawMs * perRec,
              static_cast<unsigned long long>(rawCount));
  std::printf("table   Table walk + hand-coded       %9.1f ms  %6.1f ns/record  count %llu\n", tableMs,
              tableMs * perRec, static_cast<unsigned long long>(tableCount));
  std::printf("engine  ExprEngine count              %9.1f ms  %6.1f ns/record  count %llu\n", engineMs,
              engineMs * perRec, static_cast<unsigned long long>(engineCount));
  std::printf("ratio   engine/raw %.2fx (target 3x), engine/floor %.2fx, table/raw %.2fx\n", engineMs / rawMs,
              engineMs / floorMs, tableMs / rawMs);
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  std::printf("memory  max RSS %.1f MB\n", static_cast<double>(ru.ru_maxrss) / 1024.0);
  ::close(fd);

  if (defaultQuery && (rawCount != engineCount || tableCount != engineCount)) {
    std::printf("MISMATCH: the counts differ\n");
    return 1;
  }
  return 0;
}
