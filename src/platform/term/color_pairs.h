// How a screen attribute byte (CGA: bits 0-2 foreground, 3 bright, 4-6
// background, 7 blink) is shown on the terminal: colour pair and video
// attributes, for terminals with 16 colours, with 8 (bright as bold, every
// combination sent as explicit colours, never the terminal's default pair)
// and without colours (bright as bold, dark grey as dim).
#pragma once

#include <cstdint>

namespace qd::term {

enum class ColorMode { Monochrome, Eight, Sixteen };

struct CellLook {
  int pair = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool invisible = false;
  bool dim = false;    // the backend uses the terminal's dim attribute where it has one
  bool blank = false;  // draw a blank instead of the character
};

// CGA colour number (0-15) to the terminal's (ANSI) number: red and blue
// swap places (CGA 1 is blue, ANSI 4 is blue).
constexpr int cgaToAnsi(int cga) noexcept { return (cga & 0x0A) | ((cga & 1) << 2) | ((cga & 4) >> 2); }

CellLook lookOf(std::uint8_t attr, ColorMode mode) noexcept;

// The pairs a mode uses, numbered 1..pairCount(mode) (pair 0 is the
// terminal's default pair), and the ANSI colours of each.
int pairCount(ColorMode mode) noexcept;
struct PairColors {
  int fg, bg;
};
PairColors pairColors(int pair, ColorMode mode) noexcept;

}  // namespace qd::term
