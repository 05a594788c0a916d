// Printing through the CUPS spooler: the readiness rule, exposed for tests.
#pragma once

#include <string_view>

namespace qd::print {

// A destination is ready when its printer-state is 3 (idle) or 4
// (processing), printer-is-accepting-jobs is "true" and no entry of the
// comma-separated printer-state-reasons ends in "-error".
bool cupsDestinationReady(std::string_view state, std::string_view accepting, std::string_view reasons) noexcept;

}  // namespace qd::print
