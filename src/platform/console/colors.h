// The colour setting: up to five comma-separated pairs fg/bg (standard,
// enhanced, border, background, unselected) with the letters N B G BG R RB GR
// W, "+" for high intensity and "*" for blink, in either case. Setting a text
// with empty entries leaves those slots alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qd {

class ColorSetting {
 public:
  enum Slot { Standard = 0, Enhanced = 1, Border = 2, Background = 3, Unselected = 4 };
  ColorSetting();  // "W/N,N/W,N/N,N/N,N/W"

  // Returns the setting text in force before the call.
  std::string set(std::string_view spec);
  // The current setting text (each slot as it was last given, joined by commas).
  std::string text() const;
  std::uint8_t attr(Slot s) const noexcept { return attrs_[s]; }

  // One pair "GR+/R" as an attribute byte (bg*16 + fg, +8 for "+", +128 for
  // "*"); false when it is not a pair.
  static bool parsePair(std::string_view pair, std::uint8_t& attr);

 private:
  std::array<std::string, 5> texts_;
  std::array<std::uint8_t, 5> attrs_;
};

}  // namespace qd
