// xBase numbers used as screen coordinates, attributes and counts: taken as
// 16-bit integers, a fraction truncated toward zero.
#pragma once

#include <cmath>

namespace qd {

inline int xbaseInt(double d) noexcept {
  if (std::isnan(d)) return 0;
  if (d >= 32767.0) return 32767;
  if (d <= -32768.0) return -32768;
  return static_cast<int>(d);  // truncates toward zero
}

}  // namespace qd
