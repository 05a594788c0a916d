// COUNT FOR a condition over the current area's table (ExprEngine::count):
// the walk over the records, the choice between testing them in place and
// testing them one by one, the split of a large table's count over threads,
// and the progress reports on the way.
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "platform/core/usable_cpus.h"
#include "platform/expr/expr_engine.h"
#include "platform/expr/fast/fast_condition.h"
#include "platform/expr/syntax_tree.h"
#include "platform/table/work_areas.h"

namespace qd {
namespace {

// Records tested one by one between two progress reports.
constexpr std::uint32_t kRecordsPerReport = 256;
// The records a counting thread reads and tests at a time: about this many
// bytes, so they stay in the core's own cache while they are tested.
constexpr std::size_t kThreadChunkBytes = 256 * 1024;

// The share of a count split over threads: the table's records in chunks,
// each thread taking the next chunk not yet taken, the totals summed as
// they go (the progress reports read them).
class SplitCount {
 public:
  SplitCount(const Table& t, const expr::FastCondition& fc, bool exact, std::uint32_t recordLen)
      : t_(t),
        fc_(fc),
        exact_(exact),
        recordLen_(recordLen),
        perChunk_(static_cast<std::uint32_t>(std::max<std::size_t>(1, kThreadChunkBytes / recordLen))),
        chunks_((t.recCount() + perChunk_ - 1) / perChunk_) {}

  // Counts chunks until none is left or the count is stopped; `before` is
  // called before each (the reporting thread's progress: false stops the
  // count). Any exception stops every thread and is kept for the caller.
  template <typename Before>
  void work(Before before) noexcept {
    try {
      expr::FastScratch scratch;
      std::vector<char> records(static_cast<std::size_t>(perChunk_) * recordLen_);
      for (;;) {
        if (stop_.load(std::memory_order_relaxed)) return;
        if (!before()) {
          stop_.store(true);
          return;
        }
        const std::uint32_t chunk = next_.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= chunks_) return;
        const std::uint32_t first = chunk * perChunk_ + 1;
        const std::uint32_t count = std::min(perChunk_, t_.recCount() - first + 1);
        t_.readRecords(first, count, records.data());
        const std::uint32_t m =
            expr::runFastConditionOnRecords(fc_, scratch, records.data(), count, recordLen_, exact_, nullptr);
        matches_.fetch_add(m, std::memory_order_relaxed);
        counted_.fetch_add(count, std::memory_order_relaxed);
      }
    } catch (...) {
      stop_.store(true);
      const bool first = !failed_.exchange(true);
      if (first) error_ = std::current_exception();
    }
  }

  std::uint32_t counted() const noexcept { return counted_.load(std::memory_order_relaxed); }
  std::uint32_t matches() const noexcept { return matches_.load(std::memory_order_relaxed); }
  bool stopped() const noexcept { return stop_.load(); }
  void rethrow() const {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  const Table& t_;
  const expr::FastCondition& fc_;
  const bool exact_;
  const std::uint32_t recordLen_, perChunk_, chunks_;
  std::atomic<std::uint32_t> next_{0}, counted_{0}, matches_{0};
  std::atomic<bool> stop_{false}, failed_{false};
  std::exception_ptr error_;
};

}  // namespace

int ExprEngine::threadsFor(const Table& t, std::uint32_t recordLen) const {
  if (t.recCount() < 2) return 1;
  const std::uint64_t bytes = std::uint64_t{t.recCount()} * recordLen;
  if (bytes < threadedCountBytes) return 1;
  // The CPUs this process may use, not the machine's: a container or a
  // taskset of two CPUs gets two threads.
  return std::clamp(countThreads > 0 ? countThreads : usableCpus(), 1, kMaxThreads);
}

CountResult ExprEngine::count(CompiledExpr& e, const CountProgress& progress) {
  CountResult r;
  Table* t = workAreas().table();
  if (!t) return r;
  auto report = [&] { return !progress || progress(r.counted, r.matches); };
  t->goTop();
  if (testsRecordBytes(e)) {
    const Table::RecordRun held = t->heldRecords();
    const int threads = held.count ? threadsFor(*t, held.recordLen) : 1;
    if (threads > 1 && t->readRecords(1, 1, std::vector<char>(held.recordLen).data())) {
      // Threads count apart chunks of the records, each with its own
      // scratch; this one reports the totals as they grow.
      SplitCount split(*t, e.fast, exact, held.recordLen);
      std::vector<std::thread> helpers;
      helpers.reserve(static_cast<std::size_t>(threads - 1));
      for (int i = 1; i < threads; ++i) helpers.emplace_back([&split] { split.work([] { return true; }); });
      split.work([&] {
        r.counted = split.counted();
        r.matches = split.matches();
        return report();
      });
      for (std::thread& h : helpers) h.join();
      split.rethrow();
      r.counted = split.counted();
      r.matches = split.matches();
      r.stopped = split.stopped();
      t->goTo(t->recCount() + 1);
      if (!r.stopped && progress) progress(r.counted, r.matches);
      return r;
    }
    // A window of records at a time, tested where the table holds them.
    while (!t->eof()) {
      if (!report()) {
        r.stopped = true;
        break;
      }
      const Table::RecordRun run = t->heldRecords();
      r.matches += countRecords(e, run.first, run.count, run.recordLen);
      r.counted += run.count;
      t->goTo(run.recNo + run.count);
    }
  } else {
    while (!t->eof()) {
      if (r.counted % kRecordsPerReport == 0 && !report()) {
        r.stopped = true;
        break;
      }
      if (test(e)) ++r.matches;
      ++r.counted;
      t->skip(1);
    }
  }
  if (r.stopped) {
    t->goTo(t->recCount() + 1);
  } else if (progress) {
    progress(r.counted, r.matches);
  }
  return r;
}

}  // namespace qd
