// The screen the toolkit demo draws and the window it opens over it, shared by
// the demo program and the tmux test that checks the window leaves the screen
// beneath exactly as it was.
#pragma once

#include <cstdio>
#include <string>

#include "platform/runtime/runtime.h"
#include "toolkit/windows.h"
#include "video/video.h"

namespace qd::demo {

// The window "mm" of the demo, with its shadow strip inside the screen.
constexpr int kWinTop = 3, kWinLeft = 10, kWinBottom = 18, kWinRight = 60;

// A background of shaded text in many attributes (drawn with the video
// primitives), so that any cell not put back shows, and a status row.
inline void drawToolkitBackground(Runtime& rt) {
  rt.screen.setColor("W/B,GR+/R,,,W/N");
  att(rt, 0, 0, 24, 79, 8, "\xB1");
  for (int row = 0; row < 24; ++row) {
    char text[96];
    std::snprintf(text, sizeof text, "%02d \xB0\xB2 the quick brown fox %c%c jumps over the lazy dog \xDB", row,
                  'A' + row % 26, 'a' + row % 26);
    prnt(rt, row, (row * 3) % 20, text, 1 + row % 15 + 16 * (row % 8));
  }
  bxx(rt, 20, 62, 22, 76, 0x4E, 3, 0x08);
  prnt(rt, 24, 0, "BASE: o opens, c closes, q quits", 0x70);
}

inline void openDemoWindow(Runtime& rt) {
  makewind(rt, "mm", kWinTop, kWinLeft, kWinBottom, kWinRight, "W/B,GR+/R,,,W/N");
  rt.screen.say(kWinTop + 1, kWinLeft + 2, "WINDOW OPEN");
}

inline void closeDemoWindow(Runtime& rt) { killwind(rt, "mm"); }

}  // namespace qd::demo
