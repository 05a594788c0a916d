// The screen's side of a query fault (query/query_fault.h): the count, the
// view and the print run's search run the query under a guard that shows the
// fault in a message box and gives up that one road.
#pragma once

#include <cstdint>
#include <functional>

#include "query/query_fault.h"

namespace qd {

class Runtime;

// Shows the fault's lines (queryFaultLines) in a message box and waits for a
// key.
void reportQueryFault(Runtime& rt, const RuntimeError& e, std::uint32_t recno);

// Runs op, which compiles (onRecord false) or evaluates the query; on a
// query fault, tidy (when given) puts back what op left half done (a wait
// box, a colour), the fault is reported (for an evaluation, at the current
// record of the current table) and false returned. Any other error passes on.
bool underQueryGuard(Runtime& rt, const std::function<void()>& op, bool onRecord = true,
                     const std::function<void()>& tidy = {});

}  // namespace qd
