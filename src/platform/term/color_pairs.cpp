// Attribute bytes to colour pairs and video attributes.
#include "platform/term/color_pairs.h"

namespace qd::term {
namespace {

// 8 colours: index bg*8+fg (CGA, 0-63). A terminal such as screen or the
// Linux console has 63 pairs besides pair 0, the terminal's own default
// colours, which is not used: whatever the user's theme, light grey on
// black is sent as such. One combination goes without a pair: magenta on
// magenta, shown as a blank (or bright text as bold white) on magenta.
constexpr int kUnpairedIndex = 5 * 8 + 5;
constexpr int kStandInIndex = 5 * 8 + 7;  // white on magenta

int packedPair(int index) noexcept {
  if (index == kUnpairedIndex) index = kStandInIndex;
  return index < kUnpairedIndex ? index + 1 : index;
}

}  // namespace

CellLook lookOf(std::uint8_t attr, ColorMode mode) noexcept {
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  CellLook look;
  look.blink = (attr & 0x80) != 0;
  switch (mode) {
    case ColorMode::Sixteen: look.pair = 1 + bg * 16 + fg; break;
    case ColorMode::Eight:
      look.pair = packedPair(bg * 8 + (fg & 7));
      look.bold = (fg & 8) != 0;
      look.blank = bg == 5 && fg == 5;  // bright text there is white, the stand-in's colour
      break;
    case ColorMode::Monochrome:
      // Grey, white (bold) and reverse video, as a monochrome adapter shows
      // them; dark grey (the dimmed screen, the background pattern) dim,
      // never brighter than the window in front of it.
      look.bold = (fg & 8) != 0 && fg != 8;
      look.dim = fg == 8;
      look.reverse = bg != 0;
      look.invisible = look.blank = fg == bg;
      break;
  }
  return look;
}

int pairCount(ColorMode mode) noexcept {
  switch (mode) {
    case ColorMode::Sixteen: return 128;
    case ColorMode::Eight: return 63;  // 64 combinations, one without a pair
    case ColorMode::Monochrome: return 0;
  }
  return 0;
}

PairColors pairColors(int pair, ColorMode mode) noexcept {
  if (mode == ColorMode::Sixteen) {
    int i = pair - 1;
    return {cgaToAnsi(i % 16), cgaToAnsi(i / 16)};
  }
  if (mode == ColorMode::Eight) {
    const int index = pair <= kUnpairedIndex ? pair - 1 : pair;
    return {cgaToAnsi(index % 8), cgaToAnsi(index / 8)};
  }
  return {7, 0};
}

}  // namespace qd::term
