// STANDARD, ENHANCED, UNSELECTED: the attribute bytes of the current colour
// setting's standard, enhanced and unselected pairs, as the console parsed
// them (so they match what the console itself draws).
#include "platform/runtime/runtime.h"
#include "video/video.h"

namespace qd {

int standard(const Runtime& rt) { return rt.screen.standardAttr(); }
int enhanced(const Runtime& rt) { return rt.screen.enhancedAttr(); }
int unselected(const Runtime& rt) { return rt.screen.unselectedAttr(); }

}  // namespace qd
