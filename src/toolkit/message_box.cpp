// MSG, the centred message box that waits for a key, and P_READY, which asks
// with it until the printer is ready or the user gives up with Esc.
#include <algorithm>

#include "platform/console/keys.h"
#include "platform/runtime/runtime.h"
#include "toolkit/dialogs.h"
#include "toolkit/windows.h"

namespace qd {

namespace {
constexpr std::size_t kMaxLines = 9;
}

void msg(Runtime& rt, const std::vector<std::string>& lines) {
  const int n = static_cast<int>(std::min(lines.size(), kMaxLines));
  std::size_t longest = 0;
  for (int k = 0; k < n; ++k) longest = std::max(longest, lines[static_cast<std::size_t>(k)].size());
  const int w = std::max(static_cast<int>(longest) + 1, 16);
  // Centred: the left edge of an odd width lies on a half column, which is
  // dropped (toward zero), and the right edge follows from it.
  const int left = (79 - w - 2) / 2;
  const int right = left + w + 2;
  const int top = 8, bottom = 10 + n;

  ScopedWindow window(rt, "MESS", top, left, bottom, right);
  for (int k = 1; k <= n; ++k) rt.screen.say(8 + k, left + 2, lines[static_cast<std::size_t>(k - 1)]);
  rt.screen.say(9 + n, left + 2, "Press a key...");
  rt.keyboard.inkey(0);  // the key stays the last key for the caller
}

bool p_ready(Runtime& rt) {
  while (!rt.printer.ready()) {
    msg(rt, {"Printer apparently not ready", "Press a key when printer is ready", "Or press ESCAPE to abort"});
    if (rt.keyboard.lastKey() == key::Esc) return false;
  }
  return true;
}

}  // namespace qd
