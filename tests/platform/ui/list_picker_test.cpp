// List picker: the item list, keys with and without a handler, the handler's
// modes and answers, scrolling and colours.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/console/keys.h"
#include "platform/ui/list_picker.h"
#include "support/headless_runtime.h"

namespace qd {
namespace {

using test::HeadlessRuntime;
constexpr std::uint8_t kStd = 0x07, kEnh = 0x70;

ArrayData items(std::initializer_list<const char*> texts) {
  ArrayData a;
  for (const char* t : texts) a.push_back(Value::chr(t));
  return a;
}

ArrayData greek() { return items({"ALPHA", "beta", "Gamma", "delta", "Epsilon"}); }

struct PickCase {
  const char* name;
  std::vector<int> keys;
  int expected;
};

TEST(ListPicker, KeysWithoutHandler) {
  const PickCase cases[] = {
      {"enter chooses the first", {key::Enter}, 1},
      {"down", {key::Down, key::Down, key::Enter}, 3},
      {"up stops at the first", {key::Up, key::Enter}, 1},
      {"down stops at the last", {key::End, key::Down, key::Enter}, 5},
      {"end and home", {key::End, key::Home, key::Down, key::Enter}, 2},
      {"ctrl-pgdn and ctrl-pgup", {key::CtrlPgDn, key::Enter}, 5},
      {"pgdn by a page of three", {key::PgDn, key::Enter}, 4},
      {"pgup back", {key::End, key::PgUp, key::Enter}, 2},
      {"ctrl-end and ctrl-home in the window", {key::CtrlEnd, key::Enter}, 3},
      {"letter jumps, either case", {'g', key::Enter}, 3},
      {"letter wraps to the top", {key::End, 'a', key::Enter}, 1},
      {"esc gives 0", {key::Down, key::Esc}, 0},
      {"left gives 0", {key::Left}, 0},
      {"right gives 0", {key::Right}, 0},
      {"other keys are ignored", {key::F5, key::Ins, key::Down, key::Enter}, 2},
  };
  for (const PickCase& c : cases) {
    HeadlessRuntime h;
    for (int k : c.keys) h.term.feed(k);
    EXPECT_EQ(listPick(h.rt, 5, 10, 7, 20, greek()), c.expected) << c.name;
    EXPECT_EQ(h.term.pending(), 0u) << c.name;
  }
}

TEST(ListPicker, ItemsEndAtFirstEmptyOrNonText) {
  HeadlessRuntime h;
  ArrayData a = items({"one", "two", "", "four"});
  h.keys({key::End, key::Enter});
  EXPECT_EQ(listPick(h.rt, 5, 10, 9, 20, a), 2);
  EXPECT_EQ(h.text(7, 10, 11), std::string(11, ' '));

  HeadlessRuntime n;
  ArrayData b = items({"one"});
  b.push_back(Value::integer(3));
  b.push_back(Value::chr("three"));
  n.keys({key::End, key::Enter});
  EXPECT_EQ(listPick(n.rt, 5, 10, 9, 20, b), 1);

  HeadlessRuntime e;
  e.keys({key::Enter});
  EXPECT_EQ(listPick(e.rt, 5, 10, 9, 20, items({""})), 0);  // nothing to pick: no key read
  EXPECT_EQ(e.term.pending(), 1u);
}

TEST(ListPicker, DrawsScrollsAndHidesTheCursor) {
  HeadlessRuntime h;
  std::vector<std::string> seen;
  bool cursorHidden = false, colours = false;
  h.con().keyboard.registerProcedure("LOOK", [&] {
    seen = {h.text(5, 10, 11), h.text(6, 10, 11), h.text(7, 10, 11)};
    cursorHidden = !h.con().screen.cursorVisible();
    colours = h.attrs(7, 10, 11, kEnh) && h.attrs(5, 10, 11, kStd);
  });
  h.con().keyboard.hotKeys().set(key::F2, "LOOK");
  h.keys({key::Down, key::Down, key::Down, key::F2, key::Enter});
  EXPECT_EQ(listPick(h.rt, 5, 10, 7, 20, greek()), 4);
  EXPECT_EQ(seen, (std::vector<std::string>{"beta       ", "Gamma      ", "delta      "}));
  EXPECT_TRUE(cursorHidden);
  EXPECT_TRUE(colours);
  EXPECT_TRUE(h.con().screen.cursorVisible());

  // Items wider than the window are cut.
  HeadlessRuntime w;
  w.keys({key::Enter});
  listPick(w.rt, 5, 10, 7, 13, items({"abcdefgh"}));
  EXPECT_EQ(w.text(5, 10, 5), "abcd ");
}

TEST(ListPicker, InitialItemAndWindowRow) {
  HeadlessRuntime h;
  h.keys({key::Enter});
  EXPECT_EQ(listPick(h.rt, 5, 10, 7, 20, greek(), {}, 4, 1), 4);
  EXPECT_EQ(h.text(5, 10, 5), "Gamma");  // item 4 on the window's second row
  EXPECT_TRUE(h.attrs(6, 10, 5, kEnh));
}

TEST(ListPicker, UnselectableItems) {
  HeadlessRuntime h;
  h.keys({key::Down, key::Enter});
  EXPECT_EQ(listPickWith(h.rt, 5, 10, 9, 20, greek(), {true, false, true}), 3);
  EXPECT_TRUE(h.attrs(6, 10, 11, h.con().screen.unselectedAttr()));
  HeadlessRuntime n;
  EXPECT_EQ(listPickWith(n.rt, 5, 10, 9, 20, items({"a", "b"}), {false, false}), 0);
}

// A handler that logs its calls and answers from a script (2 when it runs
// out). It can also hand the terminal the next key on each call, so keys
// arrive one at a time as a user types them and idle calls can happen.
struct Recorder {
  HeadlessRuntime& h;
  std::vector<int> answers;
  std::vector<int> drip;                              // one key fed per call
  std::vector<std::tuple<int, int, int, int>> calls;  // mode, item, row, last key
  PickerHandler handler() {
    return [this](int mode, int cur, int row) {
      calls.emplace_back(mode, cur, row, h.con().keyboard.lastKey());
      if (!drip.empty()) {
        h.term.feed(drip.front());
        drip.erase(drip.begin());
      }
      if (answers.empty()) return 2;
      int a = answers.front();
      answers.erase(answers.begin());
      return a;
    };
  }
};

TEST(ListPicker, HandlerModes) {
  HeadlessRuntime h;
  // Down (idle after it), Up (idle), Up refused at the top (mode 1, no idle),
  // Enter reaches the handler (mode 3), which selects.
  Recorder r{h, {2, 2, 2, 1}, {key::Up, key::Up, key::Enter}, {}};
  h.keys({key::Down});
  EXPECT_EQ(listPick(h.rt, 5, 10, 7, 20, greek(), r.handler()), 1);
  using C = std::tuple<int, int, int, int>;
  EXPECT_EQ(r.calls,
            (std::vector<C>{{0, 2, 1, key::Down}, {0, 1, 0, key::Up}, {1, 1, 0, key::Up}, {3, 1, 0, key::Enter}}));
}

TEST(ListPicker, NoIdleCallWhileKeysAreWaiting) {
  HeadlessRuntime h;
  Recorder r{h, {1}, {}, {}};
  h.keys({key::Down, key::Down, key::Enter});
  EXPECT_EQ(listPick(h.rt, 5, 10, 7, 20, greek(), r.handler()), 3);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(std::get<0>(r.calls[0]), 3);
}

TEST(ListPicker, HandlerSeesKeysTheListDoesNotHandle) {
  for (int k : {key::Enter, key::Esc, key::Home, key::End, key::Left, key::Right, int('b'), key::F2}) {
    HeadlessRuntime h;
    Recorder r{h, {0}, {}, {}};
    h.keys({k});
    EXPECT_EQ(listPick(h.rt, 5, 10, 7, 20, greek(), r.handler()), 0) << k;
    ASSERT_EQ(r.calls.size(), 1u) << k;
    EXPECT_EQ(std::get<0>(r.calls[0]), 3) << k;
  }
}

TEST(ListPicker, HandlerAnswers) {
  HeadlessRuntime h;
  Recorder r{h, {2, 3, 1}, {}, {}};  // continue; first-letter search on "d"; select
  h.keys({'x', 'd', key::Enter});
  EXPECT_EQ(listPick(h.rt, 5, 10, 7, 20, greek(), r.handler()), 4);

  HeadlessRuntime b;  // a key that moved past the bottom, and answer 0 from there
  Recorder s{b, {0}, {}, {}};
  b.keys({key::CtrlPgDn, key::PgDn});
  EXPECT_EQ(listPick(b.rt, 5, 10, 7, 20, greek(), s.handler()), 0);
  EXPECT_EQ(std::get<0>(s.calls.back()), 2);
}

// The wrap-around handler of a pick list: at either end it queues the key
// that jumps to the other end; a capital queues Right after asking for the
// first-letter search, so the jump is not repeated by the idle call.
TEST(ListPicker, QueuedKeysComeBeforeTheIdleCall) {
  HeadlessRuntime h;
  std::vector<int> modes;
  PickerHandler wrap = [&](int mode, int, int) {
    modes.push_back(mode);
    int k = h.con().keyboard.lastKey();
    if (k == key::Enter) return 1;
    if (k == key::Esc) return 0;
    if (k >= 'A' && k <= 'Z') {
      h.con().keyboard.pushKey(key::Right);
      return 3;
    }
    if (mode == 1) h.con().keyboard.pushKey(key::CtrlPgDn);
    if (mode == 2) h.con().keyboard.pushKey(key::CtrlPgUp);
    if (mode == 0) h.term.feed(key::Enter);  // the user's next key
    return 2;
  };
  h.keys({key::Up});
  EXPECT_EQ(listPick(h.rt, 5, 10, 7, 20, greek(), wrap), 5);
  EXPECT_EQ(modes, (std::vector<int>{1, 0, 3}));

  HeadlessRuntime g;
  std::vector<int>& m = modes;
  m.clear();
  PickerHandler wrap2 = [&](int mode, int, int) {
    m.push_back(mode);
    int k = g.con().keyboard.lastKey();
    if (k == key::Enter) return 1;
    if (k >= 'A' && k <= 'Z') {
      g.con().keyboard.pushKey(key::Right);
      return 3;
    }
    if (mode == 0) g.term.feed(key::Enter);
    return 2;
  };
  g.keys({'E'});
  EXPECT_EQ(listPick(g.rt, 5, 10, 7, 20, greek(), wrap2), 5);
  EXPECT_EQ(m, (std::vector<int>{3, 3, 0, 3}));  // E, the queued Right, idle, Enter
}

}  // namespace
}  // namespace qd
