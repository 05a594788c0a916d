// The environment text byte for byte, its restore (order, hot keys, Caps
// Lock, colour), nesting, and T_STAT, SETK, CTRLW.
#include <gtest/gtest.h>

#include "platform/console/keys.h"
#include "platform/core/code_pages.h"
#include "support/toolkit_fixture.h"
#include "toolkit/environment.h"
#include "video/video.h"

namespace qd {
namespace {

using EnvironmentTest = testing::ToolkitFixture;

// Saves the toolkit environment to one string with save_env, then either checks its fixed places
// or changes the live state and hands the string to rest_env. The string starts with 4000 bytes of
// screen, then come 4 lock flags, 30 places of colour, 19 setting flags, 21 blanks, the read-exit
// flag and a two-place count of hot keys: 4077 in all before the hot key entries. The restore
// tests alter what they saved first, so a restore that does nothing cannot pass. The last three
// tests call t_stat, setk and ctrlw directly.
TEST_F(EnvironmentTest, TextLayoutWithoutHotKeys) {
  paintPattern();
  rt().keyboard.setLockFlags(0x40 | 0x10);  // Caps Lock, Scroll Lock
  rt().screen.setColor("W/B,GR+/R,,,W/N");
  for (int n = 1; n <= 19; ++n) rt().settings.set(static_cast<Setting>(n), n % 3 == 0);
  rt().settings.setReadExit(true);

  const std::string env = save_env(rt());
  ASSERT_EQ(env.size(), 4077u);
  EXPECT_EQ(env.substr(0, 4000), snapshot());
  // One letter each for Insert, Caps, Num and Scroll Lock, in the order of keybd's numbers 1 to 4:
  // 0x40 | 0x10 sets the second and the fourth.
  EXPECT_EQ(env.substr(4000, 4), "FTFT");
  const std::string colour = rt().screen.color();
  ASSERT_LE(colour.size(), 30u);
  EXPECT_EQ(env.substr(4004, 30), colour + std::string(30 - colour.size(), ' '));
  std::string settings;
  // The expected letters come from t_stat and not from the n % 3 pattern set above, because
  // numbers 13 and 14 both answer for Intensity.
  for (int n = 1; n <= 19; ++n) settings += t_stat(rt(), n) ? 'T' : 'F';
  EXPECT_EQ(env.substr(4034, 19), settings);
  EXPECT_EQ(settings.substr(12, 2), settings[12] == 'T' ? "TT" : "FF");  // 13 and 14 agree
  EXPECT_EQ(env.substr(4053, 21), std::string(21, ' '));
  EXPECT_EQ(env.substr(4074, 1), "T");
  EXPECT_EQ(env.substr(4075, 2), " 0");
}

TEST_F(EnvironmentTest, CellsBeyondCodePage437TravelAfterTheHotKeys) {
  rt().keyboard.hotKeys().set(key::F10, "CTRLW");
  rt().screen.buffer().writeText(4, 2, "\xC8\xC2\xC0\xCD", 7, *CodePage::load(1251));  // ИВАН
  const std::string env = save_env(rt());
  EXPECT_EQ(env.substr(4075, 2), " 1");
  // An entry takes 19 places: the key number right-aligned in 4, then the name padded to 15. One
  // entry fills 4077 to 4095, so the mark for the code points begins at 4096.
  EXPECT_EQ(env.substr(4077, 19), "  -9CTRLW          ");
  EXPECT_EQ(env.substr(4096, ScreenBuffer::kCodePointsMark.size()), ScreenBuffer::kCodePointsMark);
  rt().screen.clear();
  rt().keyboard.hotKeys().remove(key::F10);
  rest_env(rt(), env);
  // rowText gives UTF-8, where each of the four Cyrillic letters takes two bytes, so eight bytes
  // cover columns 2 to 5.
  EXPECT_EQ(rt().screen.buffer().rowText(4).substr(2, 8), "ИВАН");
  EXPECT_NE(rt().keyboard.hotKeys().find(key::F10), nullptr);
}

TEST_F(EnvironmentTest, HotKeyEntries) {
  rt().keyboard.hotKeys().set(key::F10, "CTRLW");
  rt().keyboard.hotKeys().set(key::F2, "Q_ALT_GET");
  rt().keyboard.hotKeys().set(28, "HELP");
  const std::string env = save_env(rt());
  ASSERT_EQ(env.size(), 4077u + 3 * 19);
  EXPECT_EQ(env.substr(4075, 2), " 3");
  EXPECT_EQ(env.substr(4077, 19), "  -9CTRLW          ");
  EXPECT_EQ(env.substr(4096, 19), "  -1Q_ALT_GET      ");
  EXPECT_EQ(env.substr(4115, 19), "  28HELP           ");

  rt().keyboard.hotKeys().remove(key::F10);
  rt().keyboard.hotKeys().remove(key::F2);
  // F3 is assigned after the save and is not in the text. rest_env adds the three saved keys to
  // the table and does not replace it, hence 3 + 1 = 4 entries.
  rt().keyboard.hotKeys().set(key::F3, "LATER");
  rest_env(rt(), env);
  const auto& e = rt().keyboard.hotKeys().entries();
  ASSERT_EQ(e.size(), 4u);  // the one assigned since the save stays
  EXPECT_EQ(*rt().keyboard.hotKeys().find(key::F10), "CTRLW");
  EXPECT_EQ(*rt().keyboard.hotKeys().find(key::F2), "Q_ALT_GET");
  EXPECT_EQ(*rt().keyboard.hotKeys().find(key::F3), "LATER");
}

TEST_F(EnvironmentTest, RestorePutsScreenSettingsColourAndLocksBack) {
  rt().screen.setColor("GR+/B,W+/R,,,W/N");  // 17 characters as given
  paintPattern();
  rt().keyboard.setLockFlags(0x40);  // Caps Lock on, insert off
  rt().settings.set(Setting::Bell, true);
  rt().settings.set(Setting::Wrap, false);
  const std::string colour = rt().screen.color();
  const std::string screenBefore = snapshot();
  const std::string env = save_env(rt());

  screen().clear(0, 0, 24, 79, 0x07);
  rt().screen.setColor("W/N");
  // Num and Scroll Lock were off when the text was made and go on here. That they stay on after
  // rest_env shows that it applies just the Insert and Caps Lock letters of the four.
  rt().keyboard.setLockFlags(0x80 | 0x20 | 0x10);  // insert, Num, Scroll; Caps off
  rt().settings.set(Setting::Bell, false);
  rt().settings.set(Setting::Wrap, true);
  rt().settings.setReadExit(true);

  rest_env(rt(), env);
  EXPECT_EQ(snapshot(), screenBefore);
  EXPECT_EQ(rt().screen.color(), colour);
  EXPECT_TRUE(keybd(rt(), 2));   // Caps Lock back on
  EXPECT_FALSE(keybd(rt(), 1));  // insert back off
  EXPECT_TRUE(keybd(rt(), 3));   // Num and Scroll Lock keep their state
  EXPECT_TRUE(keybd(rt(), 4));
  EXPECT_TRUE(rt().settings.on(Setting::Bell));
  EXPECT_FALSE(rt().settings.on(Setting::Wrap));
  EXPECT_FALSE(rt().settings.readExit());
}

TEST_F(EnvironmentTest, ColourIsPaddedAndRestoredWithoutTheBlanks) {
  rt().screen.setColor("N/BG,N/W,,,BG+/N");
  const std::string colour = rt().screen.color();
  const std::string env = save_env(rt());
  EXPECT_EQ(env.substr(4004 + colour.size(), 30 - colour.size()), std::string(30 - colour.size(), ' '));
  rt().screen.setColor("W/N,N/W,,,W/N");
  rest_env(rt(), env);
  // Compared with the colour as it was before padding, so blanks left at its end would fail here.
  EXPECT_EQ(rt().screen.color(), colour);
}

// A colour text longer than its 30 places would shift every later field; it
// is kept to the pairs the drawing uses.
TEST_F(EnvironmentTest, OverlongColourKeepsTheLayout) {
  // As written this is 34 characters, 4 more than the field holds.
  rt().screen.setColor("GR+*/RB,W+*/BG,GR/RB,GR/RB,BG+*/RB");
  ASSERT_GT(rt().screen.color().size(), 30u);
  // The colour text itself is cut for the save, so the three attributes are kept as numbers and
  // compared after the restore.
  const int s = standard(rt()), e = enhanced(rt()), u = unselected(rt());
  rt().settings.set(Setting::Wrap, true);
  const std::string env = save_env(rt());
  ASSERT_EQ(env.size(), 4077u);
  // WRAP is setting 19, the last flag, at 4034 + 18 = 4052. A colour running over its field would
  // push it away from there.
  EXPECT_EQ(env[4034 + 18], 'T');  // WRAP still in its place
  rt().screen.setColor("W/N,N/W,N/N,N/N,N/W");
  rest_env(rt(), env);
  EXPECT_EQ(standard(rt()), s);
  EXPECT_EQ(enhanced(rt()), e);
  EXPECT_EQ(unselected(rt()), u);
}

TEST_F(EnvironmentTest, NestedSaveAndRestore) {
  paintPattern();
  rt().screen.setColor("W/B");
  const std::string outerScreen = snapshot();
  const std::string outerColour = rt().screen.color();
  const std::string outer = save_env(rt());

  // The inner text is taken with Caps Lock on, another colour, other cells and one more hot key,
  // so each of the two restores has a state of its own to bring back.
  capslock(rt());
  rt().screen.setColor("N/W");
  att(rt(), 0, 0, 24, 79, 8, "\xB1");
  rt().keyboard.hotKeys().set(key::F2, "Q_ALT_GET");
  const std::string innerScreen = snapshot();
  const std::string inner = save_env(rt());

  rt().screen.setColor("W/R");
  capsloff(rt());
  screen().clear(0, 0, 24, 79, 0x47);
  rest_env(rt(), inner);
  EXPECT_EQ(snapshot(), innerScreen);
  EXPECT_TRUE(keybd(rt(), 2));
  EXPECT_EQ(rt().screen.color().substr(0, 3), "N/W");

  rest_env(rt(), outer);
  EXPECT_EQ(snapshot(), outerScreen);
  EXPECT_FALSE(keybd(rt(), 2));
  EXPECT_EQ(rt().screen.color(), outerColour);
  EXPECT_NE(rt().keyboard.hotKeys().find(key::F2), nullptr);  // not listed in the outer text: stays
}

// Numbers run from 1 to 19. 13 and 14 both follow Intensity and 4 follows Confirm, while numbers
// outside the range answer false.
TEST_F(EnvironmentTest, TStatNumbers) {
  rt().settings.set(Setting::Intensity, true);
  EXPECT_TRUE(t_stat(rt(), 13));
  EXPECT_TRUE(t_stat(rt(), 14));
  rt().settings.set(Setting::Intensity, false);
  EXPECT_FALSE(t_stat(rt(), 13));
  EXPECT_FALSE(t_stat(rt(), 14));
  rt().settings.set(Setting::Confirm, true);
  EXPECT_TRUE(t_stat(rt(), 4));
  rt().settings.set(Setting::Confirm, false);
  EXPECT_FALSE(t_stat(rt(), 4));
  for (int n : {0, 20, -1}) EXPECT_FALSE(t_stat(rt(), n)) << n;
}

// setk returns how many keys are assigned, whatever the arrays can hold: arrays of 2 get the first
// two in order of assignment and the result is still 3. A null array is skipped, and slots past
// the last key stay undefined.
TEST_F(EnvironmentTest, SetkFillsWhatFits) {
  rt().keyboard.hotKeys().set(key::F2, "A1");
  rt().keyboard.hotKeys().set(key::F3, "A2");
  rt().keyboard.hotKeys().set(key::F10, "CTRLW");
  EXPECT_EQ(setk(rt()), 3);
  ArrayData keys(2), names(2);
  EXPECT_EQ(setk(rt(), &keys, &names), 3);
  EXPECT_EQ(keys[0].num(), -1);
  EXPECT_EQ(keys[1].num(), -2);
  EXPECT_EQ(names[0].str(), "A1");
  EXPECT_EQ(names[1].str(), "A2");
  ArrayData four(4);
  EXPECT_EQ(setk(rt(), nullptr, &four), 3);
  EXPECT_EQ(four[2].str(), "CTRLW");
  EXPECT_TRUE(four[3].isUndef());
}

TEST_F(EnvironmentTest, CtrlwReplacesTheTypeAhead) {
  rt().keyboard.stuff("abc");
  // ctrlw drops the waiting abc before it queues its own key, so the second inkey finds nothing
  // and gives 0.
  ctrlw(rt());
  EXPECT_EQ(rt().keyboard.inkey(), key::CtrlW);
  EXPECT_EQ(rt().keyboard.inkey(), 0);

  // A hot key holds its procedure as a name, so the toolkit's procedures are registered before
  // runHotKey has to find CTRLW.
  registerToolkitProcedures(rt());
  rt().keyboard.hotKeys().set(key::F10, "CTRLW");
  EXPECT_TRUE(rt().keyboard.runHotKey(key::F10));
  EXPECT_EQ(rt().keyboard.inkey(), key::CtrlW);
}

}  // namespace
}  // namespace qd
