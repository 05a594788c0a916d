// CAPSLOCK, CAPSLOFF, KEYBD: the keyboard's lock state, kept in the console's
// flag byte (the console applies Caps Lock to typed letters).
#include "platform/runtime/runtime.h"
#include "video/video.h"

namespace qd {

namespace {
constexpr std::uint8_t kCapsLock = 0x40;
}

void capslock(Runtime& rt) { rt.keyboard.setLockFlags(static_cast<std::uint8_t>(rt.keyboard.lockFlags() | kCapsLock)); }

void capsloff(Runtime& rt) {
  rt.keyboard.setLockFlags(static_cast<std::uint8_t>(rt.keyboard.lockFlags() & ~kCapsLock));
}

bool keybd(const Runtime& rt, int which) {
  if (which < 1 || which > 4) return false;
  // 1 insert (bit 7), 2 Caps Lock (6), 3 Num Lock (5), 4 Scroll Lock (4).
  const auto bit = static_cast<std::uint8_t>(0x80 >> (which - 1));
  return (rt.keyboard.lockFlags() & bit) != 0;
}

}  // namespace qd
