// What happens when a query text fails while it is evaluated. A query comes
// from the builder, from the user's own typing or from QUERIES.DBF, and the
// type probe cannot see every fault before a record is read (QLIKE(...)+1
// is only found out on the first record): such a fault stops the road that
// evaluates the query (count, view, the print run's search) with a message
// naming the fault and the record, and leaves the query as it is. Errors of
// the table itself (a damaged file) are not the query's and keep the
// platform's error policy. The guard that shows the message on the screen is
// the builder's (query_builder/query_guard.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/errors.h"

namespace qd {

// True for the faults of the query text itself: an expression error (it does
// not parse, a type mismatch, a result that is not logical) or a name that
// is neither a field nor a variable.
bool isQueryFault(const RuntimeError& e) noexcept;

// The platform's text of an error as lines of a message box: indented, and
// broken at blanks so that every line fits the box (a word too long for a
// line is cut; at most four lines).
std::vector<std::string> faultDetailLines(const RuntimeError& e);

// The message lines: where the query failed (record 0: before any record,
// the text cannot be read), the platform's description of the fault, and
// that the query is kept.
std::vector<std::string> queryFaultLines(const RuntimeError& e, std::uint32_t recno);

}  // namespace qd
