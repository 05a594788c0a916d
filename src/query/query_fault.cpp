// Describing a query text's fault on a record (see query_fault.h).
#include "query/query_fault.h"

#include <string_view>

namespace qd {

namespace {

// A message box line holds at most this much of the platform's text (the
// box, with its frame and margins, then fits the 80 columns).
constexpr std::size_t kMaxDetail = 70;
constexpr std::size_t kMaxDetailLines = 4;

}  // namespace

bool isQueryFault(const RuntimeError& e) noexcept {
  return e.errorClass() == ErrorClass::Expression || e.errorClass() == ErrorClass::UndefinedName;
}

std::vector<std::string> faultDetailLines(const RuntimeError& e) {
  constexpr std::string_view kIndent = "  ";
  constexpr std::size_t kWidth = kMaxDetail - kIndent.size();
  std::vector<std::string> lines;
  const std::string text = e.rest();
  std::string_view rest = text;
  while (!rest.empty() && lines.size() < kMaxDetailLines) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.empty()) break;
    std::size_t take = rest.size();
    if (take > kWidth) {
      const std::size_t blank = rest.rfind(' ', kWidth);
      take = blank != std::string_view::npos && blank > 0 ? blank : kWidth;
    }
    lines.push_back(std::string(kIndent) + std::string(rest.substr(0, take)));
    rest.remove_prefix(take);
  }
  if (lines.empty()) lines.emplace_back(kIndent);
  return lines;
}

std::vector<std::string> queryFaultLines(const RuntimeError& e, std::uint32_t recno) {
  std::string where = recno > 0 ? "The query cannot be evaluated on record " + std::to_string(recno) + ":"
                                : "The query cannot be read:";
  std::vector<std::string> lines{std::move(where)};
  for (std::string& detail : faultDetailLines(e)) lines.push_back(std::move(detail));
  lines.emplace_back("The query is kept; \"Edit current Query\" can change it.");
  return lines;
}

}  // namespace qd
