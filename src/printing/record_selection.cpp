// Walking the selected records of a print run.
#include "printing/record_selection.h"

#include <algorithm>

#include "platform/runtime/runtime.h"

namespace qd::printing {

// Joins record numbers into sorted ranges and walks a table over them, or over the records that
// pass a condition. RecordWalk keeps its place in nextRecno_ and, for a list, in range_; both move
// only forward, which is why the ranges must be sorted and joined beforehand. total() counts from
// the selection itself, not from that place.
RecordRanges joinRanges(RecordRanges ranges) {
  std::sort(ranges.begin(), ranges.end());
  RecordRanges joined;
  for (const auto& r : ranges) {
    // Adjacent ranges join as well as overlapping ones: (1,3) and (4,6) become (1,6). The 64-bit
    // sum keeps a range ending at the highest 32-bit number from wrapping to 0.
    if (!joined.empty() && r.first <= joined.back().second + std::uint64_t{1})
      joined.back().second = std::max(joined.back().second, r.second);
    else joined.push_back(r);
  }
  return joined;
}

RecordRanges recordRanges(std::span<const std::uint32_t> recnos) {
  RecordRanges ranges;
  ranges.reserve(recnos.size());
  for (const std::uint32_t r : recnos) ranges.emplace_back(r, r);
  return joinRanges(std::move(ranges));
}

RecordWalk::RecordWalk(Runtime& rt, Table& table, Selection selection, std::function<void()> pause)
    : rt_(rt), table_(table), sel_(std::move(selection)), pause_(std::move(pause)), nextRecno_(sel_.start) {}

bool RecordWalk::selected(std::uint32_t recno) {
  table_.goTo(recno);
  if (!sel_.condition) return true;
  // The pause comes before the 1024th record is tested, so if it throws, nextRecno_ has not moved
  // and that record is tried again.
  if (pause_ && (++tested_ & 1023u) == 0) pause_();
  return rt_.expr.test(sel_.condition);
}

bool RecordWalk::next() {
  if (given_ >= sel_.limit) return false;
  const std::uint32_t count = table_.recCount();
  if (sel_.records) {
    const RecordRanges& r = *sel_.records;
    while (range_ < r.size() && r[range_].second < nextRecno_) ++range_;
    if (range_ == r.size()) return false;
    const std::uint32_t recno = std::max(nextRecno_, r[range_].first);
    if (recno < 1 || recno > count) return false;
    table_.goTo(recno);
    nextRecno_ = recno + 1;
    ++given_;
    return true;
  }
  while (nextRecno_ >= 1 && nextRecno_ <= count) {
    const std::uint32_t recno = nextRecno_;
    const bool hit = selected(recno);  // a failure leaves nextRecno_ on this record
    ++nextRecno_;
    if (hit) {
      ++given_;
      return true;
    }
  }
  return false;
}

std::uint64_t RecordWalk::total() {
  const std::uint32_t count = table_.recCount();
  const std::uint32_t start = sel_.start;
  if (start > count) return 0;
  std::uint64_t n = 0;
  if (sel_.records) {
    for (const auto& [first, last] : *sel_.records) {
      const std::uint32_t to = std::min(last, count);
      // Checking both bounds first keeps the unsigned subtraction from wrapping. Range (5,20) with
      // start 8 and 15 records gives 15 - 8 + 1 = 8.
      if (to >= start && to >= first) n += to - std::max(first, start) + 1;
    }
  } else if (!sel_.condition) {
    n = count - start + 1;
  } else {
    const std::uint32_t here = table_.recNo();
    if (start == 1) {
      n = rt_.expr.count(sel_.condition).matches;
    } else {
      for (std::uint32_t r = start; r <= count; ++r) {
        table_.goTo(r);
        n += rt_.expr.test(sel_.condition) ? 1u : 0u;
      }
    }
    table_.goTo(here);
  }
  return std::min(n, sel_.limit);
}

}  // namespace qd::printing
