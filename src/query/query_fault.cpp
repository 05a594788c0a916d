// Describing a query text's fault on a record (see query_fault.h).
#include "query/query_fault.h"


namespace qd {

namespace {

// A message box line holds at most this much of the platform's text.
constexpr std::size_t kMaxDetail = 70;

}  // namespace

bool isQueryFault(const RuntimeError& e) noexcept {
  return e.errorClass() == ErrorClass::Expression || e.errorClass() == ErrorClass::UndefinedName;
}

std::string faultDetail(const RuntimeError& e) {
  std::string detail = "  " + e.rest();
  if (detail.size() > kMaxDetail) detail.resize(kMaxDetail);
  return detail;
}

std::vector<std::string> queryFaultLines(const RuntimeError& e, std::uint32_t recno) {
  std::string where = recno > 0 ? "The query cannot be evaluated on record " + std::to_string(recno) + ":"
                                : "The query cannot be read:";
  return {std::move(where), faultDetail(e), "The query is kept; \"Edit current Query\" can change it."};
}

}  // namespace qd
