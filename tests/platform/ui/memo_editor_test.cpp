// The memo editor: typing, word wrap at the line length, editing keys,
// saving with soft returns, Esc, view mode, horizontal scrolling, the key
// handler protocol, hot keys and large texts.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <tuple>

#include "platform/console/keys.h"
#include "platform/ui/memo_document.h"
#include "platform/ui/memo_editor.h"
#include "support/headless_runtime.h"

namespace qd {
namespace {

using test::HeadlessRuntime;
const std::string kSoft = "\x8D\n";

std::string withoutSoftReturns(std::string s) {
  for (std::size_t p; (p = s.find(kSoft)) != std::string::npos;) s.erase(p, 2);
  return s;
}

struct Editor : HeadlessRuntime {
  Editor() { con().settings.set(Setting::Scoreboard, false); }
  std::string run(const std::string& text, const MemoOptions& opt = {}) {
    return memoEdit(rt, text, 1, 1, 23, 78, opt);
  }
};

TEST(MemoEditor, TypesAndSaves) {
  Editor e;
  e.type("Dear Sir");
  e.keys({key::Enter});
  e.type("Hello");
  e.keys({key::CtrlW});
  EXPECT_EQ(e.run(""), "Dear Sir\r\nHello");
  EXPECT_EQ(e.con().keyboard.lastKey(), key::CtrlW);
  EXPECT_EQ(e.text(1, 1, 9), "Dear Sir ");
  EXPECT_EQ(e.text(2, 1, 6), "Hello ");
}

TEST(MemoEditor, EscGivesBackTheOriginal) {
  Editor e;
  e.type("xyz");
  e.keys({key::Esc});
  EXPECT_EQ(e.run("abc"), "abc");
  EXPECT_EQ(e.con().keyboard.lastKey(), key::Esc);
}

TEST(MemoEditor, EscAsksWithScoreboardOnAfterChanges) {
  HeadlessRuntime h;  // SCOREBOARD is on by default
  std::string question;
  h.con().keyboard.registerProcedure("LOOK", [&] { question = h.text(0, 60, 17); });
  h.con().keyboard.hotKeys().set(key::F9, "LOOK");
  // No change: Esc leaves at once. After a change: "n" goes on editing.
  h.type("x");
  h.keys({key::Esc, 'n', 'y', key::Esc, 'y'});
  h.con().keyboard.setInsertMode(true);
  EXPECT_EQ(memoEdit(h.rt, "abc", 1, 1, 23, 78), "abc");
  EXPECT_EQ(h.text(0, 60, 17), std::string(17, ' '));  // the question is gone
  EXPECT_EQ(h.text(0, 60, 8), std::string(8, ' '));    // and so is <insert>
  EXPECT_EQ(h.term.pending(), 0u);
}

TEST(MemoEditor, WrapsAtTheLineLengthInAWiderWindow) {
  Editor e;
  const std::string words = "Please find enclosed the statement of your account for the last quarter of the year.";
  e.type(words);
  e.keys({key::CtrlW});
  MemoOptions opt;
  opt.lineLength = 60;
  std::string out = e.run("", opt);
  // The soft return comes after the last word that fits, its blank kept.
  EXPECT_EQ(out, "Please find enclosed the statement of your account for the " + kSoft + "last quarter of the year.");
  EXPECT_EQ(e.text(1, 1, 62), "Please find enclosed the statement of your account for the" + std::string(4, ' '));
  EXPECT_EQ(e.text(2, 1, 25), "last quarter of the year.");
}

TEST(MemoEditor, SoftReturnsInTheTextReflow) {
  Editor e;
  e.keys({key::CtrlW});
  MemoOptions opt;
  opt.lineLength = 20;
  EXPECT_EQ(e.run("one two " + kSoft + "three four five six", opt), "one two three four " + kSoft + "five six");
}

struct EditCase {
  const char* name;
  bool insert;
  std::string text;
  std::vector<int> keys;
  std::string expected;
};

TEST(MemoEditor, EditingKeys) {
  const EditCase cases[] = {
      {"insert mode inserts", true, "world", {'h', 'i', ' '}, "hi world"},
      {"overwrite mode overwrites", false, "world", {'W'}, "World"},
      {"enter splits the line", true, "abcd", {key::Right, key::Right, key::Enter}, "ab\r\ncd"},
      {"enter in overwrite goes to the next line", false, "abc\r\ndef", {key::Enter, 'X'}, "abc\r\nXef"},
      {"backspace at a line start joins", true, "ab\r\ncd", {key::Down, key::Backspace}, "abcd"},
      {"backspace deletes left", true, "abcd", {key::End, key::Backspace}, "abc"},
      {"del deletes at the cursor", true, "abcd", {key::Del}, "bcd"},
      {"del at the line end joins", true, "ab\r\ncd", {key::End, key::Del}, "abcd"},
      {"tab inserts blanks to the next stop", true, "ab", {key::Right, key::Tab}, "a   b"},
      {"tab in overwrite only moves", false, "abcdef", {key::Tab, 'X'}, "abcdXf"},
      {"ctrl-y deletes the line", true, "one\r\ntwo\r\nthree", {key::Down, key::CtrlY}, "one\r\nthree"},
      {"ctrl-y on the last line empties it", true, "one\r\ntwo", {key::Down, key::CtrlY}, "one\r\n"},
      {"ctrl-t deletes the word right", true, "hello big world", {key::CtrlT}, "big world"},
      {"ctrl-t at a line end joins", true, "ab\r\ncd", {key::End, key::CtrlT}, "abcd"},
      {"ctrl-b leaves a wrapped paragraph as it is", true, "abc", {key::CtrlB}, "abc"},
      {"arrows", true, "abc\r\ndef", {key::Down, key::Right, 'X'}, "abc\r\ndXef"},
      {"left and right cross lines",
       true,
       "ab\r\ncd",
       {key::End, key::Right, 'X', key::Left, key::Left, 'Y'},
       "abY\r\nXcd"},
      {"up and down keep the column",
       true,
       "abcdef\r\nxy\r\nmnopqr",
       {key::CtrlPgDn, key::Up, key::Up, 'X'},
       "abcdefX\r\nxy\r\nmnopqr"},
      {"home and end", true, "abc", {key::End, 'X', key::Home, 'Y'}, "YabcX"},
      {"ctrl-pgdn and ctrl-pgup", true, "abc\r\ndef", {key::CtrlPgDn, 'X', key::CtrlPgUp, 'Y'}, "Yabc\r\ndefX"},
      {"ctrl-left goes a word left", true, "abc def", {key::End, key::CtrlLeft, 'X'}, "abc Xdef"},
      {"ctrl-home goes to the window's top",
       true,
       "a\r\nb\r\nc",
       {key::Down, key::Down, key::CtrlHome, 'X'},
       "Xa\r\nb\r\nc"},
      {"typed bytes of the code page", true, "", {174, 221, 175}, "\xAE\xDD\xAF"},
  };
  for (const EditCase& c : cases) {
    Editor e;
    if (!c.insert) e.term.feed(key::Ins);  // the editor starts in insert mode
    for (int k : c.keys) e.term.feed(k);
    e.term.feed(key::CtrlW);
    EXPECT_EQ(e.run(c.text), c.expected) << c.name;
  }
}

TEST(MemoEditor, PageKeysMoveAWindowAtATime) {
  Editor e;
  std::string text;
  for (int i = 1; i <= 30; ++i) text += (i > 1 ? "\r\n" : "") + std::string("line ") + std::to_string(i);
  e.con().keyboard.setInsertMode(true);
  e.keys({key::PgDn, 'X', key::PgDn, key::PgUp, 'Y', key::CtrlW});
  std::string out = memoEdit(e.rt, text, 1, 1, 5, 78);         // five rows
  EXPECT_NE(out.find("\r\nXYline 6\r\n"), std::string::npos);  // back at the column left
  EXPECT_EQ(e.text(1, 1, 8), "XYline 6");                      // the window moved with the cursor
}

// Near the end PgDn shows the last full window rather than scrolling the
// text away; the cursor still moves by a window.
TEST(MemoEditor, PgDnKeepsTheLastWindowFull) {
  Editor e;
  std::string text;
  for (int i = 1; i <= 12; ++i) text += (i > 1 ? "\r\n" : "") + std::string("line ") + std::to_string(i);
  e.con().keyboard.setInsertMode(true);
  std::vector<std::string> seen;
  e.con().keyboard.registerProcedure("LOOK", [&] {
    seen.clear();
    for (int r = 1; r <= 5; ++r) seen.push_back(e.text(r, 1, 7));
  });
  e.con().keyboard.hotKeys().set(key::F9, "LOOK");
  e.keys({key::PgDn, key::PgDn, key::F9, 'X', key::CtrlW});
  std::string out = memoEdit(e.rt, text, 1, 1, 5, 78);  // five rows
  EXPECT_EQ(seen, (std::vector<std::string>{"line 8 ", "line 9 ", "line 10", "line 11", "line 12"}));
  EXPECT_NE(out.find("\r\nXline 11\r\n"), std::string::npos);
}

// Where asked (the form editor, whose help says so), Ctrl-Y deletes from the
// cursor to the end of the line; elsewhere it deletes the whole line.
TEST(MemoEditor, CtrlYToTheLineEndWhereAsked) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> keys;
    std::string expected;
  };
  const Case cases[] = {
      {"from mid-line", "hello world\r\nnext", {key::Right, key::Right, key::Right, key::CtrlY}, "hel\r\nnext"},
      {"at the line start empties it, keeping the line", "one\r\ntwo", {key::CtrlY}, "\r\ntwo"},
      {"at the line end does nothing", "one\r\ntwo", {key::End, key::CtrlY}, "one\r\ntwo"},
  };
  for (const Case& c : cases) {
    Editor e;
    MemoOptions opt;
    opt.ctrlYToLineEnd = true;
    for (int k : c.keys) e.term.feed(k);
    e.term.feed(key::CtrlW);
    EXPECT_EQ(e.run(c.text, opt), c.expected) << c.name;
  }
}

// Whatever mode an earlier screen left, an editor the user types in starts
// inserting (a date typed before "01/01/27" must not overwrite it), shows
// the mode where it is asked to, and Ins switches the shared mode.
TEST(MemoEditor, StartsInInsertModeAndShowsTheModeWhereAsked) {
  Editor e;
  e.con().keyboard.setInsertMode(false);
  std::vector<std::string> shown;
  e.con().keyboard.registerProcedure("LOOK", [&] { shown.push_back(e.text(0, 70, 5)); });
  e.con().keyboard.hotKeys().set(key::F9, "LOOK");
  MemoOptions opt;
  opt.modeShown = {0, 70, -1};
  e.type("ABC");
  e.keys({key::F9, key::Ins, key::F9, 'X', key::CtrlW});
  EXPECT_EQ(e.run("01/01/27", opt), "ABCX1/01/27");
  EXPECT_EQ(shown, (std::vector<std::string>{" INS ", " OVR "}));
  EXPECT_FALSE(e.con().keyboard.insertMode());
  // A view that cannot be edited leaves the mode alone.
  Editor view;
  MemoOptions viewOnly;
  viewOnly.allowEdit = false;
  view.keys({key::Esc});
  view.run("text", viewOnly);
  EXPECT_FALSE(view.con().keyboard.insertMode());
}

TEST(MemoEditor, ScrollsSidewaysWhenLinesAreWiderThanTheWindow) {
  Editor e;
  e.type("abcdefghijklmnopqrstuvwxyz0123");
  std::string seen;
  int cursorCol = -1;
  e.con().keyboard.registerProcedure("LOOK", [&] {
    seen = e.text(1, 1, 20);
    cursorCol = e.con().screen.col();
  });
  e.con().keyboard.hotKeys().set(key::F9, "LOOK");
  e.keys({key::F9, key::Home, key::CtrlW});
  MemoOptions opt;
  opt.lineLength = 40;
  EXPECT_EQ(memoEdit(e.rt, "", 1, 1, 5, 20, opt), "abcdefghijklmnopqrstuvwxyz0123");
  EXPECT_EQ(seen, "lmnopqrstuvwxyz0123 ");
  EXPECT_EQ(cursorCol, 20);
  EXPECT_EQ(e.text(1, 1, 20), "abcdefghijklmnopqrst");
}

TEST(MemoEditor, ViewOnly) {
  Editor e;
  e.keys({'x', key::CtrlY, key::Enter, key::Del, key::Down, key::CtrlW});
  MemoOptions opt;
  opt.allowEdit = false;
  EXPECT_EQ(e.run("one\r\ntwo", opt), "one\r\ntwo");
  EXPECT_EQ(e.text(1, 1, 3), "one");
}

// Records the handler's calls; answers from a script (0 when it runs out)
// and can feed the user's next key on each call.
struct Udf {
  HeadlessRuntime& h;
  std::vector<int> answers;
  std::vector<int> drip;
  std::vector<std::tuple<int, int, int, int>> calls;  // mode, line, col, last key
  MemoHandler handler() {
    return [this](int mode, int line, int col) {
      calls.emplace_back(mode, line, col, h.con().keyboard.lastKey());
      if (!drip.empty()) {
        h.term.feed(drip.front());
        drip.erase(drip.begin());
      }
      if (answers.empty()) return 0;
      int a = answers.front();
      answers.erase(answers.begin());
      return a;
    };
  }
};

TEST(MemoEditor, HandlerModesAndPositions) {
  Editor e;
  e.con().keyboard.setInsertMode(true);
  Udf u{e, {}, {}, {}};
  e.keys({key::F2, 'a', 'b', key::F2, key::CtrlW});
  MemoOptions opt;
  opt.handler = u.handler();
  EXPECT_EQ(e.run("", opt), "ab");
  using C = std::tuple<int, int, int, int>;
  // Start-up 3; F2 with the text unchanged 1; typed keys with more waiting
  // get no idle call; F2 after changes 2; Ctrl-W offered too.
  EXPECT_EQ(u.calls, (std::vector<C>{{3, 1, 0, 0}, {1, 1, 0, key::F2}, {2, 1, 2, key::F2}, {2, 1, 2, key::CtrlW}}));
}

TEST(MemoEditor, HandlerIdleAfterOwnKeysWhenNoKeyWaits) {
  Editor e;
  std::string text;
  for (int i = 1; i <= 12; ++i) text += (i > 1 ? "\r\n" : "") + std::string("line number ") + std::to_string(i);
  Udf u{e, {}, {}, {}};
  // The keys come one at a time, each fed by the previous call.
  for (int i = 0; i < 11; ++i) u.drip.push_back(key::Down);
  for (int i = 0; i < 7; ++i) u.drip.push_back(key::Right);
  u.drip.push_back(key::Esc);
  MemoOptions opt;
  opt.handler = u.handler();
  EXPECT_EQ(e.run(text, opt), text);
  ASSERT_GE(u.calls.size(), 2u);
  auto idle = u.calls[u.calls.size() - 2];  // the last idle call before Esc
  EXPECT_EQ(idle, std::make_tuple(0, 12, 7, int(key::Right)));
  EXPECT_EQ(std::get<0>(u.calls.back()), 1);  // Esc offered with the text unchanged
  EXPECT_EQ(u.calls.size(), 1u + 18u + 1u);   // start, one idle per key, Esc
}

// A key offered to the handler and then acted on by the editor (Ctrl-Y with
// the answer 0) is followed by an idle call too, so a Line/Col display
// shows where the cursor went; an ignored key (32) is not.
TEST(MemoEditor, HandlerIdleAfterOfferedKeysTheEditorActedOn) {
  for (int answer : {0, 32}) {
    Editor e;
    std::vector<std::tuple<int, int, int>> calls;
    MemoOptions opt;
    opt.handler = [&](int mode, int line, int col) {
      calls.emplace_back(mode, line, col);
      if (mode == 3) e.keys({key::Down, key::End});
      if (mode == 0 && e.con().keyboard.lastKey() == key::End) e.keys({key::CtrlY});
      if (mode == 0 && e.con().keyboard.lastKey() == key::CtrlY) e.keys({key::Esc});
      if (mode == 1 && e.con().keyboard.lastKey() == key::CtrlY) {
        if (answer == 32) e.keys({key::Esc});  // no idle call to wait for
        return answer;
      }
      return 0;
    };
    e.run("one\r\ntwo\r\nthree", opt);
    using C = std::tuple<int, int, int>;
    std::vector<C> expected{{3, 1, 0}, {0, 2, 3}, {1, 2, 3}};
    if (answer == 0) expected.push_back({0, 2, 0});                     // on "three", at its start
    expected.push_back({answer == 0 ? 2 : 1, 2, answer == 0 ? 0 : 3});  // Esc
    EXPECT_EQ(calls, expected) << answer;
  }
}

TEST(MemoEditor, HandlerAnswers) {
  struct AnswerCase {
    const char* name;
    std::vector<int> keys;
    std::vector<int> answers;  // after the start-up call's 0
    std::string expected;
    int lastKey;
  };
  const AnswerCase cases[] = {
      {"32 ignores ctrl-y", {key::CtrlY, key::CtrlW}, {32, 0}, "abc", key::CtrlW},
      {"0 runs ctrl-y", {key::CtrlY, key::CtrlW}, {0, 0}, "", key::CtrlW},
      {"0 on esc leaves", {'x', key::Esc}, {0}, "abc", key::Esc},
      {"23 for a function key saves", {'x', key::F5}, {23}, "xabc", key::CtrlW},
      {"27 for a function key aborts", {'x', key::F5}, {27}, "abc", key::Esc},
      {"33 inserts the key as data",
       {key::CtrlB, key::CtrlW},
       {33, 0},
       "\x02"
       "abc",
       key::CtrlW},
      {"a key code acts as that key", {key::F5, 'x', key::CtrlW}, {key::End, 0}, "abcx", key::CtrlW},
  };
  for (const AnswerCase& c : cases) {
    Editor e;
    e.con().keyboard.setInsertMode(true);
    Udf u{e, {0}, {}, {}};
    u.answers.insert(u.answers.end(), c.answers.begin(), c.answers.end());
    for (int k : c.keys) e.term.feed(k);
    MemoOptions opt;
    opt.handler = u.handler();
    EXPECT_EQ(e.run("abc", opt), c.expected) << c.name;
    EXPECT_EQ(e.con().keyboard.lastKey(), c.lastKey) << c.name;
  }
}

TEST(MemoEditor, StartUpRepeatsWhileToggling) {
  Editor e;
  Udf u{e, {22, 0}, {}, {}};  // insert mode toggled (off: the editor starts with it on), then done
  e.keys({'x', key::CtrlW});
  MemoOptions opt;
  opt.handler = u.handler();
  EXPECT_EQ(e.run("abc", opt), "xbc");
  EXPECT_EQ(std::get<0>(u.calls[0]), 3);
  EXPECT_EQ(std::get<0>(u.calls[1]), 3);
}

TEST(MemoEditor, KeysStuffedByTheHandlerAreTyped) {
  Editor e;
  e.con().keyboard.setInsertMode(true);
  const std::string placeholder =
      "\xAE"
      "DTOC(date())"
      "\xAF";
  MemoOptions opt;
  int idleCalls = 0;
  opt.handler = [&](int mode, int, int) {
    if (mode == 0) ++idleCalls;
    if (mode == 0 || mode == 3) return 0;
    if (e.con().keyboard.lastKey() == key::F3) {
      e.con().keyboard.stuff(placeholder);
      return 0;
    }
    if (e.con().keyboard.lastKey() == key::F2) {
      e.con().keyboard.stuff(
          "\xAE"
          "NAME"
          "\xAF");
      return 32;
    }
    return 0;
  };
  e.keys({key::F3, key::F2});
  e.type("!");
  e.keys({key::CtrlW});
  EXPECT_EQ(e.run("Dear ", opt), placeholder +
                                     "\xAE"
                                     "NAME"
                                     "\xAF"
                                     "!Dear ");
}

TEST(MemoEditor, HotKeyF10SavesThroughCtrlW) {
  Editor e;
  e.con().keyboard.registerProcedure("CTRLW", [&] { e.con().keyboard.stuff("\x17"); });
  e.con().keyboard.hotKeys().set(key::F10, "CTRLW");
  e.con().keyboard.setInsertMode(true);
  int offered = 0;
  MemoOptions opt;
  opt.handler = [&](int mode, int, int) {
    if (mode == 1 || mode == 2) {
      ++offered;
      EXPECT_EQ(e.con().keyboard.lastKey(), key::CtrlW);  // F10 itself never reaches the handler
    }
    return 0;
  };
  e.type("new ");
  e.keys({key::F10});
  EXPECT_EQ(e.run("text", opt), "new text");
  EXPECT_EQ(offered, 1);
  EXPECT_EQ(e.con().keyboard.lastKey(), key::CtrlW);
}

// Edits re-wrap only from the line before them; after any run of edits the
// text must wrap exactly as the same text wrapped from scratch (its soft
// returns dropped). Random key runs over narrow windows and line lengths
// that scroll sideways, in both insert modes.
TEST(MemoEditor, EditedTextWrapsAsIfWrappedAfresh) {
  const int editKeys[] = {key::Enter, key::Backspace, key::Del,      key::Up,   key::Down,     key::Left,    key::Right,
                          key::Home,  key::End,       key::PgUp,     key::PgDn, key::CtrlY,    key::CtrlT,   key::CtrlB,
                          key::Tab,   key::CtrlPgUp,  key::CtrlPgDn, key::Ins,  key::CtrlHome, key::CtrlLeft};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    Editor e;
    e.con().keyboard.setInsertMode(seed % 2 == 1);
    const int len = 3 + static_cast<int>(rng() % 30);
    for (int i = 0; i < 600; ++i) {
      const auto r = rng() % 100;
      if (r < 55) e.term.feed('a' + static_cast<int>(rng() % 5));
      else if (r < 75) e.term.feed(' ');
      else e.term.feed(editKeys[rng() % std::size(editKeys)]);
    }
    e.term.feed(key::CtrlW);
    MemoOptions opt;
    opt.lineLength = len;
    const std::string out = memoEdit(e.rt, "", 1, 1, 1 + static_cast<int>(rng() % 8), 20, opt);
    EXPECT_EQ(MemoDocument(out, len, 4).text(), out) << "seed " << seed << ", line length " << len;
  }
}

TEST(MemoEditor, LargeTexts) {
  // A 100 KB text of short paragraphs, and a 4000-character import in one
  // paragraph: edited at the far end and at the start.
  std::string many;
  while (many.size() < 100 * 1024) many += "The quick brown fox jumps over the lazy dog again.\r\n";
  Editor e;
  e.con().keyboard.setInsertMode(true);
  e.keys({key::CtrlPgDn});
  e.type("END");
  e.keys({key::CtrlPgUp});
  e.type("START ");
  e.keys({key::CtrlW});
  MemoOptions opt;
  opt.lineLength = 60;
  EXPECT_EQ(e.run(many, opt), "START " + many + "END");

  std::string import;
  while (import.size() < 4000) import += "word" + std::to_string(import.size() % 97) + " ";
  Editor f;
  f.con().keyboard.setInsertMode(true);
  f.type("X");
  for (int i = 0; i < 200; ++i) f.term.feed(key::Down);
  f.type("Y");
  f.keys({key::CtrlW});
  std::string out = f.run(import, opt);
  std::string flat = withoutSoftReturns(out);
  EXPECT_EQ(flat.substr(0, 5), "X" + import.substr(0, 4));
  EXPECT_EQ(flat.size(), import.size() + 2);
  EXPECT_NE(out.find(kSoft), std::string::npos);
}

}  // namespace
}  // namespace qd
