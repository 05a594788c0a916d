// PLSWAIT: the please-wait box, opened by one call and taken down by the
// next; it counts as open while its window is.
#include "platform/runtime/runtime.h"
#include "toolkit/dialogs.h"
#include "toolkit/windows.h"

namespace qd {

namespace {

constexpr std::string_view kWindow = "PL_WAIT";
constexpr CellRect kBox{10, 20, 12, 60};

}  // namespace

bool plswaitOpen(const Runtime& rt) { return windowOpen(rt, kWindow); }

void plswait(Runtime& rt, bool boxOn, std::string_view message) {
  if (!boxOn) {
    killwind(rt, kWindow);
    return;
  }
  // The caller's colour is put back so that its later output is its own
  // while the box stays on the screen.
  const std::string callerColor = rt.screen.color();
  makewind(rt, kWindow, kBox.top, kBox.left, kBox.bottom, kBox.right);
  rt.screen.say(kBox.top + 1, kBox.left + 1, message);
  rt.screen.setColor(callerColor);
  // The caller's work follows with no key wait to draw the screen, so the
  // box is put on the terminal now rather than at the next throttled draw.
  rt.screen.refresh(true);
}

}  // namespace qd
