// Attribute bytes to colour pairs and video attributes.
#include "platform/term/color_pairs.h"

namespace qd::term {
namespace {

constexpr int kDefaultIndex = 0 * 8 + 7;  // background 0, foreground 7 in CGA order

// 8 colours: index bg*8+fg (CGA, 0-63); the default combination is pair 0,
// the others fill pairs 1-63.
int packedPair(int index) noexcept {
  if (index == kDefaultIndex) return 0;
  return index < kDefaultIndex ? index + 1 : index;
}

}  // namespace

CellLook lookOf(std::uint8_t attr, ColorMode mode) noexcept {
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  CellLook look;
  look.blink = (attr & 0x80) != 0;
  switch (mode) {
    case ColorMode::Sixteen:
      look.pair = 1 + bg * 16 + fg;
      break;
    case ColorMode::Eight:
      look.pair = packedPair(bg * 8 + (fg & 7));
      look.bold = (fg & 8) != 0;
      break;
    case ColorMode::Monochrome:
      // Grey, white (bold) and reverse video, as a monochrome adapter shows them.
      look.bold = (fg & 8) != 0;
      look.reverse = bg != 0;
      look.invisible = fg == bg;
      break;
  }
  return look;
}

int pairCount(ColorMode mode) noexcept {
  switch (mode) {
    case ColorMode::Sixteen: return 128;
    case ColorMode::Eight: return 63;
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
    int index = pair <= kDefaultIndex ? pair - 1 : pair;
    if (pair == 0) index = kDefaultIndex;
    return {cgaToAnsi(index % 8), cgaToAnsi(index / 8)};
  }
  return {7, 0};
}

}  // namespace qd::term
