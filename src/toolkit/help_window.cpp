// Drawing a help window and waiting for the key that closes it.
#include "toolkit/help_window.h"

#include "platform/runtime/runtime.h"
#include "toolkit/windows.h"
#include "video/video.h"

namespace qd {

void helpWindow(Runtime& rt, std::span<const HelpLine> lines) {
  const ScopedWindow window(rt, "help_w", 2, 5, 23, 75);
  const int attr = standard(rt);
  for (const HelpLine& line : lines) prnt(rt, line.row, 12, line.text, attr);
  prnt(rt, 22, 12, "  ........press a key", attr);
  rt.keyboard.waitKey();
}

}  // namespace qd
