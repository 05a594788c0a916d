// The kernels of a fast condition over a list of records: one per kind of
// leaf, each splitting the records that reach its step between the lists
// of the step's two next steps. Every kernel gives, record for record,
// what evalLeaf (record_leaf.h) gives; the bytes are taken as they lie in
// the table, whatever its code page.
#pragma once

#include <cstdint>

#include "platform/expr/fast/fast_condition.h"

namespace qd::expr {

// What every kernel of one run reads: the condition's steps of values and
// their scratch, the records and EXACT.
struct KernelInput {
  const ValueStep* values;
  char* text;
  const char* first;  // the first record's delete flag
  std::uint32_t recordLen;
  bool exact;
};

// The records reaching one step (every record of the run, or the step's
// list of record indexes) and where the two next steps' lists go on.
class RecordSplit {
 public:
  RecordSplit(const std::uint32_t* in, bool everyRecord, std::uint32_t reaching, std::uint32_t* toTrue,
              std::uint32_t* toFalse, std::uint32_t recordLen) noexcept
      : in_(in),
        everyRecord_(everyRecord),
        n_(reaching),
        tOut_(toTrue),
        fOut_(toFalse),
        tFirst_(toTrue),
        recordLen_(recordLen) {}

  // Each record to the list its leaf says, without a branch; `leaf` is
  // given the record's byte offset from the first record.
  template <typename Leaf>
  void operator()(Leaf leaf) noexcept {
    if (everyRecord_)
      records(
          leaf, [](std::uint32_t i) { return i; }, n_);
    else
      records(
          leaf, [in = in_](std::uint32_t i) { return in[i]; }, n_);
  }

  // `reaching` records, the i-th numbered recordAt(i), each to its list.
  template <typename Leaf, typename RecordAt>
  void records(Leaf leaf, RecordAt recordAt, std::uint32_t reaching) noexcept {
    for (std::uint32_t i = 0; i < reaching; ++i) {
      const std::uint32_t rec = recordAt(i);
      const bool r = leaf(static_cast<std::size_t>(rec) * recordLen_);
      *tOut_ = rec;
      *fOut_ = rec;
      tOut_ += r;
      fOut_ += !r;
    }
  }

  // For a kernel that splits in two passes: the false list so far, and
  // starting it again at `at` (each record is read before its place is
  // written again).
  std::uint32_t* falseEnd() const noexcept { return fOut_; }
  void restartFalse(std::uint32_t* at) noexcept { fOut_ = at; }

  // Every record to the one next list (both next steps are the same).
  std::uint32_t passAll() noexcept {
    for (std::uint32_t i = 0; i < n_; ++i) tOut_[i] = everyRecord_ ? i : in_[i];
    return n_;
  }
  // How many records went to the true list.
  std::uint32_t taken() const noexcept { return static_cast<std::uint32_t>(tOut_ - tFirst_); }

 private:
  const std::uint32_t* in_;
  bool everyRecord_;
  std::uint32_t n_;
  std::uint32_t *tOut_, *fOut_, *tFirst_;
  std::uint32_t recordLen_;
};

// Splits the records reaching step s by its leaf, in the kernel of its
// kind; returns how many went to the true list.
std::uint32_t splitByLeaf(const FastStep& s, const KernelInput& in, RecordSplit& split);

}  // namespace qd::expr
