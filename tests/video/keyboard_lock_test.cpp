// The keyboard lock state: CAPSLOCK, CAPSLOFF, KEYBD, and the case of typed
// letters under Caps Lock.
#include <gtest/gtest.h>

#include "support/toolkit_fixture.h"
#include "video/video.h"

namespace qd {
namespace {

using KeyboardLockTest = testing::ToolkitFixture;

// Changes the keyboard's lock byte through capslock and capsloff and reads it back through keybd,
// lockFlags and typed keys. Both calls are made twice to show that they set and clear 0x40 and do
// not toggle it: 0x30 becomes 0x70, then 0x30 again.
TEST_F(KeyboardLockTest, CapsLockOnAndOffLeaveTheOtherBits) {
  rt().keyboard.setLockFlags(0x30);  // Num Lock and Scroll Lock on
  capslock(rt());
  capslock(rt());
  EXPECT_TRUE(keybd(rt(), 2));
  EXPECT_EQ(rt().keyboard.lockFlags(), 0x70);
  capsloff(rt());
  capsloff(rt());
  EXPECT_FALSE(keybd(rt(), 2));
  EXPECT_EQ(rt().keyboard.lockFlags(), 0x30);
}

// Numbers 1 to 4 stand for bits 0x80, 0x40, 0x20 and 0x10; 0 and 5 answer false even for 0xFF.
TEST_F(KeyboardLockTest, KeybdReportsTheFourStates) {
  const struct {
    std::uint8_t flags;
    bool expect[6];
  } cases[] = {
      {0x00, {false, false, false, false, false, false}}, {0x80, {false, true, false, false, false, false}},
      {0x40, {false, false, true, false, false, false}},  {0x20, {false, false, false, true, false, false}},
      {0x10, {false, false, false, false, true, false}},  {0xFF, {false, true, true, true, true, false}},
  };
  for (const auto& c : cases) {
    rt().keyboard.setLockFlags(c.flags);
    for (int n = 0; n <= 5; ++n) EXPECT_EQ(keybd(rt(), n), c.expect[n]) << int(c.flags) << " n=" << n;
  }
}

// Caps Lock swaps the case and does not just raise it, so B arrives as b.
TEST_F(KeyboardLockTest, TypedLettersFollowCapsLock) {
  capslock(rt());
  term.feed({'a', 'B'});
  EXPECT_EQ(rt().keyboard.inkey(0), 'A');
  EXPECT_EQ(rt().keyboard.inkey(0), 'b');
  capsloff(rt());
  term.feed({'a'});
  EXPECT_EQ(rt().keyboard.inkey(0), 'a');
}

}  // namespace
}  // namespace qd
