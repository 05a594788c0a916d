// COUNT FOR a condition over the current area's table (ExprEngine::count):
// the walk over the records, the choice between testing them in place and
// testing them one by one, and the progress reports on the way.
#include <algorithm>

#include "platform/expr/expr_engine.h"
#include "platform/table/work_areas.h"

namespace qd {
namespace {

// Records tested one by one between two progress reports.
constexpr std::uint32_t kRecordsPerReport = 256;

}  // namespace

CountResult ExprEngine::count(const CompiledExpr& e, const CountProgress& progress) {
  CountResult r;
  Table* t = workAreas().table();
  if (!t) return r;
  auto report = [&] { return !progress || progress(r.counted, r.matches); };
  t->goTop();
  if (testsRecordBytes(e)) {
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
