// Reading ESCDELAY.
#include "platform/term/escape_delay.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace qd::term {

// Turns the ESCDELAY text into a delay, accepting it only when from_chars consumes the whole
// string.
int escapeDelayMs(const char* escdelay) noexcept {
  if (escdelay == nullptr || *escdelay == '\0') return kDefaultEscapeDelayMs;
  const char* end = escdelay + std::strlen(escdelay);
  long long ms = 0;
  const auto [ptr, ec] = std::from_chars(escdelay, end, ms);
  if (ptr != end || ms < 0) return kDefaultEscapeDelayMs;
  // Digits too many for long long leave ms at 0 but are all consumed, so they reach this cap.
  if (ec == std::errc::result_out_of_range) return kMaxEscapeDelayMs;
  if (ec != std::errc()) return kDefaultEscapeDelayMs;
  return static_cast<int>(std::min<long long>(ms, kMaxEscapeDelayMs));
}

}  // namespace qd::term
