// Reporting a query text's fault on a record in a message box.
#include "query_builder/query_guard.h"

#include "platform/runtime/runtime.h"
#include "toolkit/dialogs.h"

namespace qd {

void reportQueryFault(Runtime& rt, const RuntimeError& e, std::uint32_t recno) {
  // The keys typed before the fault must not dismiss its message.
  rt.keyboard.clearTypeahead();
  msg(rt, queryFaultLines(e, recno));
}

bool underQueryGuard(Runtime& rt, const std::function<void()>& op, bool onRecord, const std::function<void()>& tidy) {
  try {
    op();
    return true;
  } catch (const RuntimeError& e) {
    if (!isQueryFault(e)) throw;
    const Table* t = rt.areas.table();
    const std::uint32_t recno = onRecord && t && !t->eof() ? t->recNo() : 0;
    if (tidy) tidy();
    reportQueryFault(rt, e, recno);
    return false;
  }
}

}  // namespace qd
