// Reading --records LIST.
#include "batch/record_list.h"

#include <charconv>
#include <string>

#include "batch/batch_errors.h"

namespace qd::batch {

namespace {

// Reads a list of record numbers and ranges: parseRecordList cuts it at commas and spaces, and
// recordNumber turns each number into an integer, refusing 0, overflow and trailing characters. A
// single number becomes a range whose two ends are equal. The ranges are gathered in the order
// given and go through joinRanges last.
std::uint32_t recordNumber(std::string_view text, std::string_view list) {
  std::uint32_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n == 0)
    throw UsageError("--records '" + std::string(list) + "': '" + std::string(text) +
                     "' is not a record number (1, 2, ...) or a range (5-9)");
  return n;
}

}  // namespace

RecordRanges parseRecordList(std::string_view list) {
  RecordRanges ranges;
  std::size_t at = 0;
  while (at <= list.size()) {
    std::size_t end = list.find_first_of(", ", at);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view item = list.substr(at, end - at);
    at = end + 1;
    // Two separators in a row, as in "3, 7", leave an empty item between them, which is skipped.
    if (item.empty()) {
      if (end == list.size()) break;
      continue;
    }
    const std::size_t dash = item.find('-');
    const std::uint32_t first = recordNumber(item.substr(0, dash), list);
    // An item such as "5-" passes an empty text here, which recordNumber refuses.
    const std::uint32_t last = dash == std::string_view::npos ? first : recordNumber(item.substr(dash + 1), list);
    if (last < first)
      throw UsageError("--records '" + std::string(list) + "': the range " + std::string(item) + " runs backwards");
    ranges.emplace_back(first, last);
  }
  if (ranges.empty()) throw UsageError("--records needs at least one record number");
  return printing::joinRanges(std::move(ranges));
}

}  // namespace qd::batch
