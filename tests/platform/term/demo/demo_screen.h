// The screen the terminal demo draws, shared by the demo program and the
// tests that compare what tmux shows with the headless buffer: boxes and
// lines, every CP437 glyph, every attribute byte.
#pragma once

#include <cstdio>
#include <string>

#include "platform/console/console.h"

namespace qd::demo {

// Rows and columns of the glyph table and of the attribute grid.
constexpr int kGlyphTop = 2, kGlyphLeft = 3;  // 8 rows of 32 glyphs, one column apart
constexpr int kAttrTop = 12, kAttrLeft = 3;   // 8 rows of 32 attributes (0-255)
constexpr int kAttrBottom = kAttrTop + 7;

inline void drawDemoScreen(Console& con) {
  con.screen.setColor("W/B,GR+/R,,,W/N");
  con.screen.clear();
  con.screen.box(0, 0, 24, 79);
  con.screen.say(0, 3,
                 " QUILLDOC terminal demo \xAE\xDD"
                 "field\xAF ");
  ScreenBuffer& s = con.screen.buffer();
  for (int b = 0; b < 256; ++b) {
    int r = kGlyphTop + b / 32, c = kGlyphLeft + (b % 32) * 2;
    s.set(r, c, static_cast<std::uint8_t>(b), 0x1F);
  }
  // Each attribute on two cells: a letter and a shade, so text and colour
  // both show.
  for (int a = 0; a < 256; ++a) {
    int r = kAttrTop + a / 32, c = kAttrLeft + (a % 32) * 2;
    s.set(r, c, static_cast<std::uint8_t>('A' + a % 26), static_cast<std::uint8_t>(a));
    s.set(r, c + 1, 0xB1, static_cast<std::uint8_t>(a));
  }
  con.screen.box(21, 2, 21, 77);
  con.screen.setColor("N/BG");
  con.screen.box(10, 70, 20, 77);
  con.screen.say(23, 2, "\xFB done \x18\x19\x1A\x1B \xDB\xB0\xB2 \x7F");
  con.screen.setCursor(23, 20);
}

}  // namespace qd::demo
