// The real terminal backend end to end: the demo program runs in tmux and
// what tmux shows is compared with the headless buffer; keys sent as other
// terminals' bytes decode under each TERM; the terminal is restored on every
// way out; a small terminal waits for a resize.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "demo/demo_screen.h"
#include "platform/print/printer.h"
#include "platform/term/color_pairs.h"
#include "platform/term/headless_terminal.h"
#include "platform/term/viewport.h"
#include "support/case_table.h"
#include "support/required_tool.h"
#include "support/tmux_driver.h"
#include "terminal_key_sequences.h"

namespace qd {
namespace {

using test::TmuxCell;
using test::TmuxOptions;
using test::TmuxSession;

std::vector<std::string> demo(const std::string& mode) { return {QD_TERM_DEMO, mode}; }

#define REQUIRE_TMUX() QD_REQUIRE_TOOL(TmuxSession::tmuxAvailable(), "tmux")

// The demo screen as the headless backend holds it.
ScreenBuffer headlessDemoScreen() {
  HeadlessTerminal term;
  Printer printer("/dev/null");
  Console con(term, printer);
  demo::drawDemoScreen(con);
  return con.screen.buffer();
}

// What a cell of a given attribute looks like in tmux on a terminal with
// 16 or 8 colours.
struct Expected {
  int fg, bg;
  bool bold, blink;
};
Expected expectedLook(std::uint8_t attr, bool sixteen) {
  int fg = attr & 15, bg = (attr >> 4) & 7;
  if (sixteen) return {term::cgaToAnsi(fg), term::cgaToAnsi(bg), false, (attr & 0x80) != 0};
  // 8 colours: bright as bold, every combination in explicit colours
  // (light grey on black too: a light theme must not show it white);
  // magenta on magenta, without a pair of its own, takes white on magenta.
  const int shownFg = (fg & 7) == 5 && bg == 5 ? 7 : fg & 7;
  return {term::cgaToAnsi(shownFg), term::cgaToAnsi(bg), (fg & 8) != 0, (attr & 0x80) != 0};
}

class DemoScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(DemoScreen, ReadsBackFromTmuxExactlyAsFromTheHeadlessBuffer) {
  REQUIRE_TMUX();
  const std::string term = GetParam();
  TmuxSession s(demo("screen"), TmuxOptions{.term = term});
  const bool sixteen = term.find("256color") != std::string::npos;
  ScreenBuffer expected = headlessDemoScreen();
  // With 8 colours magenta on magenta, which has no pair, shows as a blank.
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (!sixteen && term::lookOf(expected.attr(r, c), term::ColorMode::Eight).blank) expected.setChar(r, c, ' ');
  ASSERT_TRUE(s.waitForRow(23, expected.rowText(23)));
  auto shown = s.screen();
  ASSERT_EQ(shown.size(), 25u) << s.dump();
  for (int r = 0; r < kRows; ++r) EXPECT_EQ(shown[static_cast<std::size_t>(r)], expected.rowText(r)) << "row " << r;

  auto cells = s.cells();
  ASSERT_EQ(cells.size(), 25u);
  int wrong = 0;
  for (int r = 0; r < kRows; ++r) {
    ASSERT_EQ(cells[static_cast<std::size_t>(r)].size(), 80u) << "row " << r;
    for (int c = 0; c < kCols; ++c) {
      const TmuxCell& got = cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      Expected want = expectedLook(expected.attr(r, c), sixteen);
      // A blank shows only its background: terminals that erase in the
      // background colour (xterm, linux) let ncurses clear runs of blanks,
      // and tmux keeps no foreground for erased cells.
      const bool blank = expected.ch(r, c) == ' ';
      if ((!blank && (got.fg != want.fg || got.bold != want.bold)) || got.bg != want.bg || got.blink != want.blink) {
        if (++wrong <= 10)
          ADD_FAILURE() << term << " cell " << r << "," << c << " attr " << int(expected.attr(r, c)) << ": fg "
                        << got.fg << " bg " << got.bg << " bold " << got.bold << " blink " << got.blink
                        << ", expected fg " << want.fg << " bg " << want.bg << " bold " << want.bold << " blink "
                        << want.blink;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  // The cursor is where the console put it.
  EXPECT_EQ(s.format("#{cursor_y},#{cursor_x}"), "23,20");
}

INSTANTIATE_TEST_SUITE_P(Terms, DemoScreen, ::testing::Values("tmux-256color", "xterm-256color", "screen", "linux"),
                         test::CaseName());

TEST(TmuxTerminal, GlyphsShowUnderALocaleThatIsNotUtf8) {
  REQUIRE_TMUX();
  TmuxSession s(demo("screen"), TmuxOptions{.env = {"LC_ALL=C", "LANG=C"}});
  const ScreenBuffer expected = headlessDemoScreen();
  ASSERT_TRUE(s.waitForRow(23, expected.rowText(23)));
  auto shown = s.screen();
  for (int r = 0; r < kRows; ++r) EXPECT_EQ(shown[static_cast<std::size_t>(r)], expected.rowText(r)) << "row " << r;
}

TEST(TmuxTerminal, NoColorShowsMonochromeAttributes) {
  REQUIRE_TMUX();
  TmuxSession s(demo("screen"), TmuxOptions{.env = {"NO_COLOR=1"}});
  const ScreenBuffer expected = headlessDemoScreen();
  ASSERT_TRUE(s.waitForRow(23, expected.rowText(23)));
  auto cells = s.cells();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const TmuxCell& got = cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      std::uint8_t a = expected.attr(r, c);
      ASSERT_EQ(got.fg, -1) << r << "," << c;
      ASSERT_EQ(got.bg, -1) << r << "," << c;
      ASSERT_EQ(got.reverse, ((a >> 4) & 7) != 0) << r << "," << c << " attr " << int(a);
      // Dark grey is dim, never brighter than the window (bright stays bold).
      ASSERT_EQ(got.bold, (a & 15) > 8) << r << "," << c << " attr " << int(a);
      ASSERT_EQ(got.dim, (a & 15) == 8) << r << "," << c << " attr " << int(a);
    }
}

// ---- keys ----

class DemoKeys : public ::testing::TestWithParam<const char*> {
 protected:
  // Sends one key and waits for the demo to report it as key number n.
  ::testing::AssertionResult expectKey(TmuxSession& s, long& n, int code) {
    return s.waitForRow(1, "KEY " + std::to_string(++n) + " = " + std::to_string(code) + ".");
  }
};

TEST_P(DemoKeys, EveryKeyDecodesUnderThisTerm) {
  REQUIRE_TMUX();
  TmuxSession s(demo("keys"), TmuxOptions{.term = GetParam()});
  ASSERT_TRUE(s.waitForRow(0, "READY"));
  long n = 0;
  for (const KeyCase& k : terminalSequences()) {
    s.bytes(k.bytes);
    ASSERT_TRUE(expectKey(s, n, k.key)) << "sequence for key " << k.key;
  }
  // Keys as tmux itself sends them, by name.
  struct Named {
    const char* name;
    int key;
  };
  for (Named k : {Named{"F1", key::F1},
                  {"F2", key::F2},
                  {"F10", key::F10},
                  {"Home", key::Home},
                  {"End", key::End},
                  {"PPage", key::PgUp},
                  {"NPage", key::PgDn},
                  {"C-PPage", key::CtrlPgUp},
                  {"C-NPage", key::CtrlPgDn},
                  {"C-Home", key::CtrlHome},
                  {"C-End", key::CtrlEnd},
                  {"IC", key::Ins},
                  {"DC", key::Del},
                  {"BSpace", key::Backspace},
                  {"BTab", key::ShiftTab},
                  {"Tab", key::Tab},
                  {"Enter", key::Enter},
                  {"Up", key::Up},
                  {"Down", key::Down},
                  {"Left", key::Left},
                  {"Right", key::Right},
                  {"C-w", key::CtrlW},
                  {"C-c", 3},
                  {"C-s", 19},
                  {"C-q", 17},
                  {"C-z", 26}}) {
    s.key(k.name);
    ASSERT_TRUE(expectKey(s, n, k.key)) << k.name;
  }
  // Esc alone, then a key: two keys, not one sequence.
  s.key("Escape");
  ASSERT_TRUE(expectKey(s, n, key::Esc));
  s.key("O");
  ASSERT_TRUE(expectKey(s, n, 'O'));
  // Typed UTF-8 arrives as its CP437 byte; a character without one as its substitute.
  s.type("é");
  ASSERT_TRUE(expectKey(s, n, 130));
  s.type("–");
  ASSERT_TRUE(expectKey(s, n, '-'));
  s.type("»");
  ASSERT_TRUE(expectKey(s, n, 175));
}

INSTANTIATE_TEST_SUITE_P(Terms, DemoKeys,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen", "screen-256color", "linux",
                                           "vt220"),
                         test::CaseName());

// ---- restoring the terminal ----

struct WayOut {
  const char* name;
  char key;    // typed to end the demo, or 0
  int signal;  // sent to it, or 0
  int status;  // the demo's exit status as the shell sees it; -1: any non-zero
};

class TerminalRestored : public ::testing::TestWithParam<WayOut> {};

TEST_P(TerminalRestored, AfterTheProgramEnds) {
  REQUIRE_TMUX();
  const WayOut w = GetParam();
  TmuxSession s({QD_TERM_DEMO, "exit"});
  ASSERT_TRUE(s.waitForRow(0, "READY"));
  // While it runs: the alternate screen, raw keys, no echo.
  ASSERT_EQ(s.format("#{alternate_on}"), "1");
  test::TtyModes running = s.ttyModes();
  ASSERT_TRUE(running.has("-icanon") && running.has("-echo")) << running.text;
  if (w.key) {
    s.type(std::string(1, w.key));
  } else {
    int pid = s.programPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, w.signal), 0);
  }
  ASSERT_TRUE(s.waitForExit(std::chrono::seconds(20)));
  if (w.status >= 0) EXPECT_EQ(s.exitStatus(), w.status);
  else EXPECT_NE(s.exitStatus(), 0);
  test::TtyModes modes = s.ttyModes();
  for (const char* flag : {"icanon", "echo", "isig", "icrnl", "ixon", "opost"})
    EXPECT_TRUE(modes.has(flag)) << flag << " in " << modes.text;
  EXPECT_EQ(s.format("#{alternate_on}"), "0");
  EXPECT_EQ(s.format("#{cursor_flag}"), "1");
  EXPECT_EQ(s.format("#{keypad_cursor_flag}"), "0");
}

INSTANTIATE_TEST_SUITE_P(WaysOut, TerminalRestored,
                         ::testing::Values(WayOut{"NormalEnd", 'e', 0, 0}, WayOut{"ProgramExit", 'x', 0, 3},
                                           WayOut{"Sigterm", 0, SIGTERM, 128 + SIGTERM},
                                           WayOut{"Sighup", 0, SIGHUP, 128 + SIGHUP},
                                           WayOut{"Sigint", 0, SIGINT, 128 + SIGINT}, WayOut{"Crash", 'c', 0, -1},
                                           WayOut{"Sigsegv", 0, SIGSEGV, -1}),
                         test::CaseName());

// ---- size ----

TEST(TmuxTerminal, ASmallTerminalAsksToBeEnlargedAndTheScreenFollowsResizes) {
  REQUIRE_TMUX();
  TmuxSession s(demo("screen"), TmuxOptions{.cols = 70, .rows = 20});
  const ScreenBuffer expected = headlessDemoScreen();
  ASSERT_TRUE(s.waitForRow(0, "Please enlarge the terminal to at least 80 x 24."));
  s.resize(80, 25);
  ASSERT_TRUE(s.waitForRow(23, expected.rowText(23)));
  EXPECT_EQ(s.row(0), expected.rowText(0));
  // 24 rows: the screen less one row that carries no text.
  s.resize(80, 24);
  auto withoutOneRow = [&](const TmuxSession::Screen& sc) {
    if (sc.size() != 24) return false;
    for (int h = 0; h < kRows; ++h) {
      bool same = term::rowWithoutText(expected, h);
      for (int t = 0; same && t < 24; ++t)
        same = sc[static_cast<std::size_t>(t)] == expected.rowText(term::screenRowAt(t, h));
      if (same) return true;
    }
    return false;
  };
  ASSERT_TRUE(s.waitFor(withoutOneRow, std::chrono::seconds(10), "the screen less a row without text"));
  s.resize(80, 25);
  ASSERT_TRUE(s.waitForRow(24, expected.rowText(24)));
  // Larger: the screen stays at the top-left corner, the rest is blank.
  s.resize(100, 30);
  ASSERT_TRUE(
      s.waitFor([](const TmuxSession::Screen& sc) { return sc.size() == 30; }, std::chrono::seconds(10), "30 rows"));
  auto rtrim = [](std::string t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  };
  ASSERT_TRUE(s.waitForRow(23, expected.rowText(23)));
  auto shown = s.screen();
  for (int r = 0; r < kRows; ++r) EXPECT_EQ(rtrim(shown[static_cast<std::size_t>(r)]), rtrim(expected.rowText(r)));
  for (int r = kRows; r < 30; ++r) EXPECT_EQ(rtrim(shown[static_cast<std::size_t>(r)]), "");
  // Smaller again while waiting for a key, then back.
  s.resize(80, 23);
  ASSERT_TRUE(s.waitForRow(0, "Please enlarge"));
  s.resize(80, 25);
  ASSERT_TRUE(s.waitForRow(23, expected.rowText(23)));
  s.key("q");
  ASSERT_TRUE(s.waitForExit());
  EXPECT_EQ(s.exitStatus(), 0);
}

}  // namespace
}  // namespace qd
