// Console: positioned output and boxes, settings, the keyboard buffer, Caps
// Lock, hot keys and the throttled drawing.
#include <gtest/gtest.h>

#include "console_fixture.h"
#include "platform/console/keys.h"
#include "platform/console/scoped_hot_key.h"

namespace qd {
namespace {

TEST_F(ConsoleTest, SayWritesInTheStandardColourAndMovesTheCursor) {
  con.setColor("W/B,GR+/R");
  con.say(2, 5, "Hello");
  EXPECT_EQ(row(2).substr(5, 5), "Hello");
  EXPECT_EQ(con.screen().attr(2, 5), 23);
  EXPECT_EQ(con.row(), 2);
  EXPECT_EQ(con.col(), 10);
  con.say(3, 0, "x", 78);
  EXPECT_EQ(con.screen().attr(3, 0), 78);
  con.say(4, 78, "abc");  // clipped at the row's end
  EXPECT_EQ(rtrim(row(4)).substr(78), "ab");
  EXPECT_EQ(row(5).substr(0, 1), " ");
}

TEST_F(ConsoleTest, ClearUsesTheStandardColourAndPutsTheCursorAtItsCorner) {
  con.say(10, 10, "XXXXXXXX");
  con.setColor("N/BG");
  con.clear(10, 12, 11, 14);
  EXPECT_EQ(row(10).substr(10, 8), "XX   XXX");
  EXPECT_EQ(con.screen().attr(11, 14), 48);
  EXPECT_EQ(con.screen().attr(11, 15), 7);
  EXPECT_EQ(con.row(), 10);
  EXPECT_EQ(con.col(), 12);
  con.clear();
  EXPECT_EQ(con.screen().attr(24, 79), 48);
}

TEST_F(ConsoleTest, BoxDrawsASingleFrameOrALine) {
  con.setColor("GR+/B");
  con.say(6, 11, "inside");
  con.box(5, 10, 8, 20);
  auto text = [&](int r, int l, int n) {
    std::string s;
    for (int c = l; c < l + n; ++c) s.push_back(static_cast<char>(con.screen().ch(r, c)));
    return cp437ToUtf8(s);
  };
  EXPECT_EQ(text(5, 10, 11), "┌─────────┐");
  EXPECT_EQ(text(6, 10, 11), "│inside   │");  // the interior is kept
  EXPECT_EQ(text(8, 10, 11), "└─────────┘");
  EXPECT_EQ(con.screen().attr(8, 20), 0x1E);
  con.box(12, 30, 12, 34);
  EXPECT_EQ(text(12, 29, 7), " ───── ");
}

TEST_F(ConsoleTest, SettingsByNumberWithIntensityTwice) {
  EXPECT_FALSE(con.setting(Setting::Confirm));
  EXPECT_TRUE(con.setting(Setting::Bell));
  EXPECT_TRUE(con.setting(Setting::Console));
  EXPECT_TRUE(con.setting(Setting::Escape));
  EXPECT_TRUE(con.setting(13));
  con.set(Setting::Intensity2, false);
  EXPECT_FALSE(con.setting(13));
  EXPECT_FALSE(con.setting(14));
  con.set(Setting::Intensity, true);
  EXPECT_TRUE(con.setting(14));
  con.set(Setting::Wrap, true);
  EXPECT_TRUE(con.setting(19));
  EXPECT_FALSE(con.setting(0));
  EXPECT_FALSE(con.setting(20));
  EXPECT_FALSE(con.setting(-1));
}

TEST_F(ConsoleTest, InsertModeIsBitSevenOfTheLockFlags) {
  con.setLockFlags(0x60);
  con.setInsertMode(true);
  EXPECT_EQ(con.lockFlags(), 0xE0);
  EXPECT_TRUE(con.insertMode());
  con.setInsertMode(false);
  EXPECT_EQ(con.lockFlags(), 0x60);
}

TEST_F(ConsoleTest, InkeyLastkeyNextkey) {
  EXPECT_EQ(con.inkey(), 0);  // nothing waiting: at once
  EXPECT_EQ(con.lastKey(), 0);
  term.feed({'a', key::F2});
  EXPECT_EQ(con.nextKey(), 'a');
  EXPECT_EQ(con.nextKey(), 'a');  // a peek takes nothing
  EXPECT_EQ(con.lastKey(), 0);
  EXPECT_EQ(con.inkey(0), 'a');
  EXPECT_EQ(con.inkey(0.5), key::F2);
  EXPECT_EQ(con.lastKey(), key::F2);
  EXPECT_EQ(con.inkey(0.01), 0);  // timed out
  EXPECT_EQ(con.lastKey(), key::F2);
  EXPECT_THROW(con.waitKey(), HeadlessTerminal::ScriptExhausted);
}

TEST_F(ConsoleTest, KeyboardStuffingReplacesWhatWaits) {
  con.pushKey('x');
  con.keyboard("ab;c");
  EXPECT_EQ(con.inkey(), 'a');
  EXPECT_EQ(con.inkey(), 'b');
  EXPECT_EQ(con.inkey(), 13);  // ";" is queued as Enter
  EXPECT_EQ(con.inkey(), 'c');
  EXPECT_EQ(con.inkey(), 0);
  // Stuffed keys come before the terminal's.
  term.feed('t');
  con.keyboard("\x17");
  con.pushKey(key::F10);
  EXPECT_EQ(con.inkey(0), key::CtrlW);
  EXPECT_EQ(con.inkey(0), key::F10);
  EXPECT_EQ(con.inkey(0), 't');
  con.keyboard("zz");
  con.clearTypeahead();
  EXPECT_EQ(con.inkey(), 0);
}

// A terminal whose look at the keyboard is a system call, as a real one's:
// long work looks at it at the first chance, then once its interval is
// over, and whenever keys already wait in the type-ahead.
TEST(KeyLookTest, DueFirstThenOncePerIntervalOrWhenKeysWait) {
  // A clock that stands where the test puts it; it starts at the clock's
  // epoch, as a machine that has just booted does.
  struct SteppedClock : MonotonicClock {
    time_point at{};
    time_point now() const noexcept override { return at; }
  } clock;
  struct Looks33 : HeadlessTerminal {
    int keyLookIntervalMs() const noexcept override { return 33; }
  } term;
  Printer printer("/dev/null");
  Console con(term, printer, clock);
  EXPECT_TRUE(con.keyLookDue());
  EXPECT_FALSE(con.keyLookDue());
  clock.at += std::chrono::milliseconds(32);
  EXPECT_FALSE(con.keyLookDue());
  clock.at += std::chrono::milliseconds(1);
  EXPECT_TRUE(con.keyLookDue());
  EXPECT_FALSE(con.keyLookDue());
  con.pushKey('x');
  EXPECT_TRUE(con.keyLookDue());
  EXPECT_EQ(con.inkey(), 'x');
  EXPECT_FALSE(con.keyLookDue());
  // The headless terminal's looks cost nothing: every one is due.
  HeadlessTerminal cheap;
  Console every(cheap, printer, clock);
  EXPECT_TRUE(every.keyLookDue());
  EXPECT_TRUE(every.keyLookDue());
}

TEST_F(ConsoleTest, TypeaheadHoldsAtMostItsSize) {
  con.setTypeahead(3);
  con.keyboard("abcdef");
  std::string got;
  while (int k = con.inkey()) got.push_back(static_cast<char>(k));
  EXPECT_EQ(got, "abc");
}

TEST_F(ConsoleTest, CapsLockTurnsTheCaseOfTypedLettersOnly) {
  con.setLockFlags(0x40);
  term.feed({'a', 'B', '1', key::Up});
  EXPECT_EQ(con.nextKey(), 'A');
  EXPECT_EQ(con.inkey(0), 'A');
  EXPECT_EQ(con.inkey(0), 'b');
  EXPECT_EQ(con.inkey(0), '1');
  EXPECT_EQ(con.inkey(0), key::Up);
  con.keyboard("aB");  // stuffed keys arrive as they were stuffed
  EXPECT_EQ(con.inkey(), 'a');
  EXPECT_EQ(con.inkey(), 'B');
  con.setLockFlags(0);
  term.feed('a');
  EXPECT_EQ(con.inkey(0), 'a');
}

TEST_F(ConsoleTest, HotKeyTableKeepsItsOrder) {
  HotKeys& hk = con.hotKeys();
  hk.set(key::F10, "ctrlw");
  hk.set(key::F2, "Q_ALT_GET");
  hk.set(key::F3, "Q_DATE");
  hk.set(key::F2, "other_proc_with_long_name");  // keeps its place
  using E = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(hk.entries(), (E{{-9, "CTRLW"}, {-1, "OTHER_PROC"}, {-2, "Q_DATE"}}));
  hk.remove(key::F2);
  EXPECT_EQ(hk.entries(), (E{{-9, "CTRLW"}, {-2, "Q_DATE"}}));
  hk.set(key::F10, "");  // an empty name removes
  hk.set(key::F2, "X");
  EXPECT_EQ(hk.entries(), (E{{-2, "Q_DATE"}, {-1, "X"}}));
  ASSERT_NE(hk.find(-1), nullptr);
  EXPECT_EQ(*hk.find(-1), "X");
  EXPECT_EQ(hk.find(28), nullptr);
}

TEST_F(ConsoleTest, HotKeysRunOnlyWhenAWaitStateAsks) {
  int runs = 0;
  con.registerProcedure("ctrlw", [&] {
    ++runs;
    con.keyboard("\x17");
  });
  EXPECT_TRUE(con.hasProcedure("CTRLW"));
  EXPECT_FALSE(con.hasProcedure("HELP"));
  con.hotKeys().set(key::F10, "CTRLW");
  con.hotKeys().set(key::F2, "MISSING");
  term.feed(key::F10);
  EXPECT_EQ(con.inkey(0), key::F10);  // a plain INKEY runs nothing
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(con.runHotKey(key::F10));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(con.inkey(), key::CtrlW);
  EXPECT_FALSE(con.runHotKey(key::F2));  // bound, but no such procedure
  EXPECT_FALSE(con.runHotKey('a'));
}

TEST_F(ConsoleTest, AHotKeyDoesNotReenterItsOwnProcedure) {
  int depth = 0, maxDepth = 0;
  bool innerRan = true;
  con.registerProcedure("HELP", [&] {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    if (depth == 1) innerRan = con.runHotKey(key::F1);
    --depth;
  });
  con.hotKeys().set(key::F1, "HELP");
  EXPECT_TRUE(con.runHotKey(key::F1));
  EXPECT_FALSE(innerRan);
  EXPECT_EQ(maxDepth, 1);
  EXPECT_TRUE(con.runHotKey(key::F1));  // and runs again once it has returned
}

// A key bound for a scope: gone when the scope ends, however it ends, and
// its name left naming a procedure that does nothing (a key a saved
// environment brings back runs nothing that is gone).
TEST_F(ConsoleTest, AScopedHotKeyIsUnboundAtTheEndOfItsScope) {
  int runs = 0;
  try {
    const ScopedHotKey f2(con, key::F2, "Q_ALT_GET", [&] { ++runs; });
    EXPECT_TRUE(con.runHotKey(key::F2));
    throw std::runtime_error("an error in the screen");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(con.runHotKey(key::F2));
  con.hotKeys().set(key::F2, "Q_ALT_GET");
  EXPECT_TRUE(con.runHotKey(key::F2));
  EXPECT_EQ(runs, 1);
}

TEST_F(ConsoleTest, DrawingIsThrottledButEveryWaitDrawsTheScreen) {
  long before = term.presents();
  for (int i = 0; i < 1000000; ++i) con.refresh(false);
  for (int i = 0; i < 200000; ++i) con.say(0, 0, "counting");
  // A million calls finish in far less than a second; at ~30 frames a second
  // only a handful may have been drawn.
  EXPECT_LT(term.presents() - before, 200);
  con.say(1, 0, "shown");
  con.setCursor(1, 5);
  term.feed('k');
  EXPECT_EQ(con.inkey(0), 'k');
  EXPECT_EQ(rtrim(shownRow(1)), "shown");
  EXPECT_EQ(term.cursorRow(), 1);
  EXPECT_EQ(term.cursorCol(), 5);
  con.refresh(true);
  long n = term.presents();
  con.refresh(true);
  EXPECT_EQ(term.presents(), n + 1);
}

TEST_F(ConsoleTest, CursorVisibilityFollowsCursorSetting) {
  con.refresh(true);
  EXPECT_TRUE(term.cursorVisible());
  con.set(Setting::Cursor, false);
  con.refresh(true);
  EXPECT_FALSE(term.cursorVisible());
  con.set(Setting::Cursor, true);
  con.showCursor(false);
  con.refresh(true);
  EXPECT_FALSE(term.cursorVisible());
}

TEST_F(ConsoleTest, ColourDisplay) {
  unsetenv("NO_COLOR");
  EXPECT_TRUE(con.colorDisplay());
  setenv("NO_COLOR", "1", 1);
  EXPECT_FALSE(con.colorDisplay());
  setenv("NO_COLOR", "", 1);  // empty means not set
  EXPECT_TRUE(con.colorDisplay());
  unsetenv("NO_COLOR");
  con.forceMonochrome(true);
  EXPECT_FALSE(con.colorDisplay());
  con.forceMonochrome(false);
  term.setColors(false);
  EXPECT_FALSE(con.colorDisplay());
}

TEST(RefreshThrottleTest, FirstFrameIsDueEvenAtTheClocksEpoch) {
  struct SteppedClock : MonotonicClock {
    time_point at{};
    time_point now() const noexcept override { return at; }
  } clock;
  RefreshThrottle throttle(clock);
  auto dueWithin = [&](unsigned calls) {
    bool any = false;
    for (unsigned i = 0; i < calls; ++i) any = throttle.due() || any;
    return any;
  };
  EXPECT_TRUE(dueWithin(RefreshThrottle::kCheckEvery));
  EXPECT_FALSE(dueWithin(RefreshThrottle::kCheckEvery * 4));
  clock.at += RefreshThrottle::kInterval;
  EXPECT_TRUE(dueWithin(RefreshThrottle::kCheckEvery));
}

}  // namespace
}  // namespace qd
