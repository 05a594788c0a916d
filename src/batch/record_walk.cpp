// Walking the selected records of a batch print.
#include "batch/record_walk.h"

#include <algorithm>
#include <charconv>

#include "batch/batch_errors.h"
#include "batch/batch_session.h"
#include "platform/runtime/runtime.h"

namespace qd::batch {

namespace {

// The whole text must be digits: "5x", an empty text, 0 and a number over 32 bits are all refused.
// `list` serves only the message.
std::uint32_t recordNumber(std::string_view text, std::string_view list) {
  std::uint32_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n == 0)
    throw UsageError("--records '" + std::string(list) + "': '" + std::string(text) +
                     "' is not a record number (1, 2, ...) or a range (5-9)");
  return n;
}

}  // namespace

// "5-9, 1,2-4" sorts to 1-1, 2-4, 5-9 and joins to the single range 1-9. Since joined ranges never
// overlap, a record listed twice is walked and counted once.
RecordRanges parseRecordList(std::string_view list) {
  RecordRanges ranges;
  std::size_t at = 0;
  while (at <= list.size()) {
    std::size_t end = list.find_first_of(", ", at);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view item = list.substr(at, end - at);
    at = end + 1;
    // A comma followed by a blank, or a separator at either end, yields an empty item, which is
    // skipped. A list of nothing else is refused after the loop.
    if (item.empty()) {
      if (end == list.size()) break;
      continue;
    }
    const std::size_t dash = item.find('-');
    // Without a dash the substring is the whole item. "-5" and "5-" leave one side empty, which
    // recordNumber refuses.
    const std::uint32_t first = recordNumber(item.substr(0, dash), list);
    const std::uint32_t last = dash == std::string_view::npos ? first : recordNumber(item.substr(dash + 1), list);
    if (last < first) throw UsageError("--records '" + std::string(list) + "': the range " + std::string(item) + " runs backwards");
    ranges.emplace_back(first, last);
  }
  if (ranges.empty()) throw UsageError("--records needs at least one record number");
  std::sort(ranges.begin(), ranges.end());
  RecordRanges joined;
  for (const auto& r : ranges) {
    // Ranges that merely touch are joined too. The sum is made in 64 bits so that a range ending
    // at 4294967295 does not wrap to 0.
    if (!joined.empty() && r.first <= joined.back().second + std::uint64_t{1})
      joined.back().second = std::max(joined.back().second, r.second);
    else
      joined.push_back(r);
  }
  return joined;
}

RecordWalk::RecordWalk(Runtime& rt, Table& table, CompiledRef condition, std::optional<RecordRanges> ranges,
                       std::uint32_t start)
    : rt_(rt), table_(table), condition_(std::move(condition)), ranges_(std::move(ranges)), start_(start), nextRecno_(start) {
  // The ranges are sorted and joined, so the end of the last one is the highest number asked for.
  if (ranges_ && !ranges_->empty() && ranges_->back().second > table_.recCount())
    throw CommandFailure(table_.path() + ": has no record " + std::to_string(ranges_->back().second) + " (it holds " +
                         std::to_string(table_.recCount()) + " records)");
}

// Leaves the table on `recno` whatever the answer: next() relies on that, and total() has to go
// back afterwards.
bool RecordWalk::selected(std::uint32_t recno) {
  table_.goTo(recno);
  if (!condition_) return true;
  try {
    return rt_.expr.test(condition_);
  } catch (const RuntimeError& e) {
    throw CommandFailure(table_.path() + ": record " + std::to_string(recno) + ": " + describeError(e) +
                         " in the selection condition");
  }
}

// Resumes at nextRecno_, the lowest number not yet visited. With ranges 2-5 and 9-9 and a start of
// 4 it gives 4, 5, 9, then false. The condition is not consulted when there are ranges.
bool RecordWalk::next() {
  const std::uint32_t count = table_.recCount();
  if (ranges_) {
    const RecordRanges& r = *ranges_;
    while (range_ < r.size() && r[range_].second < nextRecno_) ++range_;
    if (range_ == r.size()) return false;
    const std::uint32_t recno = std::max(nextRecno_, r[range_].first);
    table_.goTo(recno);
    nextRecno_ = recno + 1;
    return true;
  }
  // The test against 1 ends the walk when the increment wraps to 0 after the highest 32-bit
  // number.
  while (nextRecno_ >= 1 && nextRecno_ <= count) {
    const std::uint32_t recno = nextRecno_++;
    if (selected(recno)) return true;
  }
  return false;
}

std::uint64_t RecordWalk::total() {
  const std::uint32_t count = table_.recCount();
  // Also keeps the unsigned subtraction below from wrapping.
  if (start_ > count) return 0;
  if (ranges_) {
    std::uint64_t n = 0;
    for (const auto& [first, last] : *ranges_) {
      // Ranges wholly before the start add nothing; one that straddles it counts from the start:
      // 2-5 with a start of 4 adds 2.
      if (last >= start_) n += last - std::max(first, start_) + 1;
    }
    return n;
  }
  if (!condition_) return count - start_ + 1;
  const std::uint32_t here = table_.recNo();
  std::uint64_t n;
  // The engine's count takes no starting record, so it serves only a walk from record 1; a later
  // start tests record by record.
  if (start_ == 1) {
    try {
      n = rt_.expr.count(condition_).matches;
    } catch (const RuntimeError& e) {
      throw CommandFailure(table_.path() + ": " + describeError(e) + " in the selection condition");
    }
  } else {
    n = 0;
    for (std::uint32_t r = start_; r <= count; ++r) n += selected(r) ? 1u : 0u;
  }
  table_.goTo(here);
  return n;
}

}  // namespace qd::batch
