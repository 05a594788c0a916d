// Console: positioned output and boxes, settings, the keyboard buffer, Caps
// Lock, hot keys and the throttled drawing.
#include <gtest/gtest.h>

#include "console_fixture.h"
#include "platform/console/keys.h"
#include "platform/console/scoped_hot_key.h"

namespace qd {
namespace {

TEST_F(ConsoleTest, SayWritesInTheStandardColourAndMovesTheCursor) {
  con.screen.setColor("W/B,GR+/R");
  con.screen.say(2, 5, "Hello");
  EXPECT_EQ(row(2).substr(5, 5), "Hello");
  EXPECT_EQ(con.screen.buffer().attr(2, 5), 23);
  EXPECT_EQ(con.screen.row(), 2);
  EXPECT_EQ(con.screen.col(), 10);
  con.screen.say(3, 0, "x", 78);
  EXPECT_EQ(con.screen.buffer().attr(3, 0), 78);
  con.screen.say(4, 78, "abc");  // clipped at the row's end
  EXPECT_EQ(rtrim(row(4)).substr(78), "ab");
  EXPECT_EQ(row(5).substr(0, 1), " ");
}

TEST_F(ConsoleTest, ClearUsesTheStandardColourAndPutsTheCursorAtItsCorner) {
  con.screen.say(10, 10, "XXXXXXXX");
  con.screen.setColor("N/BG");
  con.screen.clear(10, 12, 11, 14);
  EXPECT_EQ(row(10).substr(10, 8), "XX   XXX");
  EXPECT_EQ(con.screen.buffer().attr(11, 14), 48);
  EXPECT_EQ(con.screen.buffer().attr(11, 15), 7);
  EXPECT_EQ(con.screen.row(), 10);
  EXPECT_EQ(con.screen.col(), 12);
  con.screen.clear();
  EXPECT_EQ(con.screen.buffer().attr(24, 79), 48);
}

TEST_F(ConsoleTest, BoxDrawsASingleFrameOrALine) {
  con.screen.setColor("GR+/B");
  con.screen.say(6, 11, "inside");
  con.screen.box(5, 10, 8, 20);
  auto text = [&](int r, int l, int n) {
    std::string s;
    for (int c = l; c < l + n; ++c) s.push_back(static_cast<char>(con.screen.buffer().ch(r, c)));
    return cp437ToUtf8(s);
  };
  EXPECT_EQ(text(5, 10, 11), "┌─────────┐");
  EXPECT_EQ(text(6, 10, 11), "│inside   │");  // the interior is kept
  EXPECT_EQ(text(8, 10, 11), "└─────────┘");
  EXPECT_EQ(con.screen.buffer().attr(8, 20), 0x1E);
  con.screen.box(12, 30, 12, 34);
  EXPECT_EQ(text(12, 29, 7), " ───── ");
}

TEST_F(ConsoleTest, SettingsByNumberWithIntensityTwice) {
  EXPECT_FALSE(con.settings.on(Setting::Confirm));
  EXPECT_TRUE(con.settings.on(Setting::Bell));
  EXPECT_TRUE(con.settings.on(Setting::Console));
  EXPECT_TRUE(con.settings.on(Setting::Escape));
  EXPECT_TRUE(con.settings.on(13));
  con.settings.set(Setting::Intensity2, false);
  EXPECT_FALSE(con.settings.on(13));
  EXPECT_FALSE(con.settings.on(14));
  con.settings.set(Setting::Intensity, true);
  EXPECT_TRUE(con.settings.on(14));
  con.settings.set(Setting::Wrap, true);
  EXPECT_TRUE(con.settings.on(19));
  EXPECT_FALSE(con.settings.on(0));
  EXPECT_FALSE(con.settings.on(20));
  EXPECT_FALSE(con.settings.on(-1));
}

TEST_F(ConsoleTest, InsertModeIsBitSevenOfTheLockFlags) {
  con.keyboard.setLockFlags(0x60);
  con.keyboard.setInsertMode(true);
  EXPECT_EQ(con.keyboard.lockFlags(), 0xE0);
  EXPECT_TRUE(con.keyboard.insertMode());
  con.keyboard.setInsertMode(false);
  EXPECT_EQ(con.keyboard.lockFlags(), 0x60);
}

TEST_F(ConsoleTest, InkeyLastkeyNextkey) {
  EXPECT_EQ(con.keyboard.inkey(), 0);  // nothing waiting: at once
  EXPECT_EQ(con.keyboard.lastKey(), 0);
  term.feed({'a', key::F2});
  EXPECT_EQ(con.keyboard.nextKey(), 'a');
  EXPECT_EQ(con.keyboard.nextKey(), 'a');  // a peek takes nothing
  EXPECT_EQ(con.keyboard.lastKey(), 0);
  EXPECT_EQ(con.keyboard.inkey(0), 'a');
  EXPECT_EQ(con.keyboard.inkey(0.5), key::F2);
  EXPECT_EQ(con.keyboard.lastKey(), key::F2);
  EXPECT_EQ(con.keyboard.inkey(0.01), 0);  // timed out
  EXPECT_EQ(con.keyboard.lastKey(), key::F2);
  EXPECT_THROW(con.keyboard.waitKey(), HeadlessTerminal::ScriptExhausted);
}

TEST_F(ConsoleTest, KeyboardStuffingReplacesWhatWaits) {
  con.keyboard.pushKey('x');
  con.keyboard.stuff("ab;c");
  EXPECT_EQ(con.keyboard.inkey(), 'a');
  EXPECT_EQ(con.keyboard.inkey(), 'b');
  EXPECT_EQ(con.keyboard.inkey(), 13);  // ";" is queued as Enter
  EXPECT_EQ(con.keyboard.inkey(), 'c');
  EXPECT_EQ(con.keyboard.inkey(), 0);
  // Stuffed keys come before the terminal's.
  term.feed('t');
  con.keyboard.stuff("\x17");
  con.keyboard.pushKey(key::F10);
  EXPECT_EQ(con.keyboard.inkey(0), key::CtrlW);
  EXPECT_EQ(con.keyboard.inkey(0), key::F10);
  EXPECT_EQ(con.keyboard.inkey(0), 't');
  con.keyboard.stuff("zz");
  con.keyboard.clearTypeahead();
  EXPECT_EQ(con.keyboard.inkey(), 0);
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
  EXPECT_TRUE(con.keyboard.keyLookDue());
  EXPECT_FALSE(con.keyboard.keyLookDue());
  clock.at += std::chrono::milliseconds(32);
  EXPECT_FALSE(con.keyboard.keyLookDue());
  clock.at += std::chrono::milliseconds(1);
  EXPECT_TRUE(con.keyboard.keyLookDue());
  EXPECT_FALSE(con.keyboard.keyLookDue());
  con.keyboard.pushKey('x');
  EXPECT_TRUE(con.keyboard.keyLookDue());
  EXPECT_EQ(con.keyboard.inkey(), 'x');
  EXPECT_FALSE(con.keyboard.keyLookDue());
  // The headless terminal's looks cost nothing: every one is due.
  HeadlessTerminal cheap;
  Console every(cheap, printer, clock);
  EXPECT_TRUE(every.keyboard.keyLookDue());
  EXPECT_TRUE(every.keyboard.keyLookDue());
}

TEST_F(ConsoleTest, TypeaheadHoldsAtMostItsSize) {
  con.keyboard.setTypeahead(3);
  con.keyboard.stuff("abcdef");
  std::string got;
  while (int k = con.keyboard.inkey()) got.push_back(static_cast<char>(k));
  EXPECT_EQ(got, "abc");
}

TEST_F(ConsoleTest, CapsLockTurnsTheCaseOfTypedLettersOnly) {
  con.keyboard.setLockFlags(0x40);
  term.feed({'a', 'B', '1', key::Up});
  EXPECT_EQ(con.keyboard.nextKey(), 'A');
  EXPECT_EQ(con.keyboard.inkey(0), 'A');
  EXPECT_EQ(con.keyboard.inkey(0), 'b');
  EXPECT_EQ(con.keyboard.inkey(0), '1');
  EXPECT_EQ(con.keyboard.inkey(0), key::Up);
  con.keyboard.stuff("aB");  // stuffed keys arrive as they were stuffed
  EXPECT_EQ(con.keyboard.inkey(), 'a');
  EXPECT_EQ(con.keyboard.inkey(), 'B');
  con.keyboard.setLockFlags(0);
  term.feed('a');
  EXPECT_EQ(con.keyboard.inkey(0), 'a');
}

TEST_F(ConsoleTest, HotKeyTableKeepsItsOrder) {
  HotKeys& hk = con.keyboard.hotKeys();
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
  con.keyboard.registerProcedure("ctrlw", [&] {
    ++runs;
    con.keyboard.stuff("\x17");
  });
  EXPECT_TRUE(con.keyboard.hasProcedure("CTRLW"));
  EXPECT_FALSE(con.keyboard.hasProcedure("HELP"));
  con.keyboard.hotKeys().set(key::F10, "CTRLW");
  con.keyboard.hotKeys().set(key::F2, "MISSING");
  term.feed(key::F10);
  EXPECT_EQ(con.keyboard.inkey(0), key::F10);  // a plain INKEY runs nothing
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(con.keyboard.runHotKey(key::F10));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(con.keyboard.inkey(), key::CtrlW);
  EXPECT_FALSE(con.keyboard.runHotKey(key::F2));  // bound, but no such procedure
  EXPECT_FALSE(con.keyboard.runHotKey('a'));
}

TEST_F(ConsoleTest, AHotKeyDoesNotReenterItsOwnProcedure) {
  int depth = 0, maxDepth = 0;
  bool innerRan = true;
  con.keyboard.registerProcedure("HELP", [&] {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    if (depth == 1) innerRan = con.keyboard.runHotKey(key::F1);
    --depth;
  });
  con.keyboard.hotKeys().set(key::F1, "HELP");
  EXPECT_TRUE(con.keyboard.runHotKey(key::F1));
  EXPECT_FALSE(innerRan);
  EXPECT_EQ(maxDepth, 1);
  EXPECT_TRUE(con.keyboard.runHotKey(key::F1));  // and runs again once it has returned
}

// A key bound for a scope: gone when the scope ends, however it ends, and
// its name left naming a procedure that does nothing (a key a saved
// environment brings back runs nothing that is gone).
TEST_F(ConsoleTest, AScopedHotKeyIsUnboundAtTheEndOfItsScope) {
  int runs = 0;
  try {
    const ScopedHotKey f2(con, key::F2, "Q_ALT_GET", [&] { ++runs; });
    EXPECT_TRUE(con.keyboard.runHotKey(key::F2));
    throw std::runtime_error("an error in the screen");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(con.keyboard.runHotKey(key::F2));
  con.keyboard.hotKeys().set(key::F2, "Q_ALT_GET");
  EXPECT_TRUE(con.keyboard.runHotKey(key::F2));
  EXPECT_EQ(runs, 1);
}

TEST_F(ConsoleTest, DrawingIsThrottledButEveryWaitDrawsTheScreen) {
  long before = term.presents();
  for (int i = 0; i < 1000000; ++i) con.screen.refresh(false);
  for (int i = 0; i < 200000; ++i) con.screen.say(0, 0, "counting");
  // A million calls finish in far less than a second; at ~30 frames a second
  // only a handful may have been drawn.
  EXPECT_LT(term.presents() - before, 200);
  con.screen.say(1, 0, "shown");
  con.screen.setCursor(1, 5);
  term.feed('k');
  EXPECT_EQ(con.keyboard.inkey(0), 'k');
  EXPECT_EQ(rtrim(shownRow(1)), "shown");
  EXPECT_EQ(term.cursorRow(), 1);
  EXPECT_EQ(term.cursorCol(), 5);
  con.screen.refresh(true);
  long n = term.presents();
  con.screen.refresh(true);
  EXPECT_EQ(term.presents(), n + 1);
}

TEST_F(ConsoleTest, CursorVisibilityFollowsCursorSetting) {
  con.screen.refresh(true);
  EXPECT_TRUE(term.cursorVisible());
  con.settings.set(Setting::Cursor, false);
  con.screen.refresh(true);
  EXPECT_FALSE(term.cursorVisible());
  con.settings.set(Setting::Cursor, true);
  con.screen.showCursor(false);
  con.screen.refresh(true);
  EXPECT_FALSE(term.cursorVisible());
}

TEST_F(ConsoleTest, ColourDisplay) {
  unsetenv("NO_COLOR");
  EXPECT_TRUE(con.screen.colorDisplay());
  setenv("NO_COLOR", "1", 1);
  EXPECT_FALSE(con.screen.colorDisplay());
  setenv("NO_COLOR", "", 1);  // empty means not set
  EXPECT_TRUE(con.screen.colorDisplay());
  unsetenv("NO_COLOR");
  con.screen.forceMonochrome(true);
  EXPECT_FALSE(con.screen.colorDisplay());
  con.screen.forceMonochrome(false);
  term.setColors(false);
  EXPECT_FALSE(con.screen.colorDisplay());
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
