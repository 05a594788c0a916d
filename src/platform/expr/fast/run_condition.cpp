// Running a built fast condition: on the current record, on one record's
// bytes, and over a list of records laid one after the other (the driver
// that hands each step's records to its kernel, condition_kernels.h).
#include <cstring>
#include <vector>

#include "platform/expr/fast/condition_kernels.h"
#include "platform/expr/fast/fast_condition.h"
#include "platform/expr/fast/record_leaf.h"
#include "platform/table/work_areas.h"

namespace qd::expr {
namespace {

// The program over the record at `rec`, leaf after leaf.
[[gnu::always_inline]] inline bool runSteps(FastCondition& fc, const char* rec, EngineContext* ctx, bool exact) {
  const FastStep* steps = fc.steps.data();
  const ValueStep* values = fc.values.data();
  char* text = fc.scratch.text.data();
  std::int32_t pc = fc.entry;
  while (pc >= 0) {
    const FastStep& s = steps[pc];
    pc = evalLeaf(s, rec, ctx, exact, values, text) ? s.onTrue : s.onFalse;
  }
  return pc == FastStep::kTrue;
}

}  // namespace

bool runFastCondition(FastCondition& fc, const Table* t, EngineContext& ctx, bool exact) {
  // The record buffer: every field's bytes lie in it at the field's offset.
  const char* rec = t->raw(fc.anchorField).data() - fc.anchorOffset;
  return runSteps(fc, rec, &ctx, exact);
}

bool runFastConditionOnBytes(FastCondition& fc, const char* record, bool exact) {
  return runSteps(fc, record, nullptr, exact);
}

std::uint32_t runFastConditionOnRecords(FastCondition& fc, const char* first, std::uint32_t count,
                                        std::uint32_t recordLen, bool exact, unsigned char* matches) {
  return runFastConditionOnRecords(fc, fc.scratch, first, count, recordLen, exact, matches);
}

std::uint32_t runFastConditionOnRecords(const FastCondition& fc, FastScratch& scratch, const char* first,
                                        std::uint32_t count, std::uint32_t recordLen, bool exact,
                                        unsigned char* matches) {
  // Leaf by leaf over the records rather than record by record: each step
  // takes the list of the records that reach it and splits it, without a
  // branch, into the lists of its two next steps, so the loop tests one
  // leaf many times over (its branches predictable) instead of jumping
  // from leaf to leaf as each record's bytes decide. A step only ever goes
  // on to steps built before it (lower indexes), so taking the steps from
  // the highest index down finds each list complete. Every record follows
  // one path, so it tests the same leaves as runSteps would.
  if (matches) std::memset(matches, 0, count);
  if (count == 0 || fc.entry == FastStep::kFalse) return 0;
  if (fc.entry == FastStep::kTrue) {
    if (matches) std::memset(matches, 1, count);
    return count;
  }
  const std::size_t steps = fc.steps.size();
  const std::size_t trueList = steps, falseList = steps + 1, stride = count + 1;  // +1: the spare store
  std::vector<std::uint32_t>& lists = scratch.lists;
  std::vector<std::uint32_t>& sizes = scratch.listSizes;
  if (scratch.text.size() < fc.scratchBytes) scratch.text.assign(fc.scratchBytes, '\0');
  lists.resize((steps + 2) * stride);
  sizes.assign(steps + 2, 0);
  auto slot = [&](std::int32_t next) {
    return next >= 0 ? static_cast<std::size_t>(next) : next == FastStep::kTrue ? trueList : falseList;
  };
  const KernelInput input{fc.values.data(), scratch.text.data(), first, recordLen, exact};
  // The entry step's list is every record in order: it is never written
  // out, its step reads the record numbers from its loop.
  sizes[static_cast<std::size_t>(fc.entry)] = count;
  for (std::size_t k = steps; k-- > 0;) {
    const std::uint32_t n = sizes[k];
    if (n == 0) continue;
    const FastStep& s = fc.steps[k];
    const std::size_t ts = slot(s.onTrue), fs = slot(s.onFalse);
    RecordSplit split(lists.data() + k * stride, k == static_cast<std::size_t>(fc.entry), n,
                      lists.data() + ts * stride + sizes[ts], lists.data() + fs * stride + sizes[fs], recordLen);
    const std::uint32_t taken = ts == fs ? split.passAll() : splitByLeaf(s, input, split);
    sizes[ts] += taken;
    if (ts != fs) sizes[fs] += n - taken;
  }
  const std::uint32_t* hits = lists.data() + trueList * stride;
  if (matches)
    for (std::uint32_t i = 0; i < sizes[trueList]; ++i) matches[hits[i]] = 1;
  return sizes[trueList];
}

}  // namespace qd::expr
