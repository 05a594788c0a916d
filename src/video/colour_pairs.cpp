// STANDARD, ENHANCED, UNSELECTED: the attribute bytes of the current colour
// setting's standard, enhanced and unselected pairs, as the console parsed
// them (so they match what the console itself draws).
#include "platform/runtime/runtime.h"
#include "video/video.h"

namespace qd {

int standard(const Runtime& rt) { return rt.console.standardAttr(); }
int enhanced(const Runtime& rt) { return rt.console.enhancedAttr(); }
int unselected(const Runtime& rt) { return rt.console.unselectedAttr(); }

}  // namespace qd
