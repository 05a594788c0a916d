// Light-bar menu: keys to choices, the highlight, messages, hot keys.
#include <gtest/gtest.h>

#include "platform/console/keys.h"
#include "platform/ui/menu.h"
#include "support/headless_runtime.h"

namespace qd {
namespace {

using test::HeadlessRuntime;
// Keys are queued on a headless terminal before menuTo runs, and the tests check the 1-based
// choice it returns, with 0 for no choice. To look at the screen while the menu is still open, a
// test binds F2 to a registered procedure, which runs between the other queued keys and records
// what it sees.
constexpr std::uint8_t kStd = 0x07, kEnh = 0x70;  // W/N and N/W

// The two blanks before Quit and the lower-case add are needed by the letter-key cases.
std::vector<MenuPrompt> threePrompts() {
  return {{2, 3, "Build", "Make a new one"}, {3, 3, "  Quit", "Leave"}, {4, 3, "add", "Add one"}};
}

struct MenuCase {
  const char* name;
  int initial;
  bool wrap;
  std::vector<int> keys;
  int expected;
};

TEST(Menu, KeysChooseItems) {
  const MenuCase cases[] = {
      {"enter on the start item", 2, false, {key::Enter}, 2},
      {"below range starts on the first", 0, false, {key::Enter}, 1},
      {"above range starts on the last", 9, false, {key::Enter}, 3},
      {"down then enter", 1, false, {key::Down, key::Enter}, 2},
      {"right moves like down", 1, false, {key::Right, key::Right, key::Enter}, 3},
      {"left moves like up", 3, false, {key::Left, key::Enter}, 2},
      {"up stops at the top without wrap", 1, false, {key::Up, key::Enter}, 1},
      {"down stops at the bottom without wrap", 3, false, {key::Down, key::Enter}, 3},
      {"up wraps to the last with wrap", 1, true, {key::Up, key::Enter}, 3},
      {"down wraps to the first with wrap", 3, true, {key::Down, key::Enter}, 1},
      {"end", 1, false, {key::End, key::Enter}, 3},
      {"home", 3, false, {key::Home, key::Enter}, 1},
      {"pgdn chooses", 2, false, {key::PgDn}, 2},
      {"pgup chooses", 3, false, {key::PgUp}, 3},
      {"esc gives 0", 2, false, {key::Esc}, 0},
      {"letter after leading blanks, either case", 1, false, {'q'}, 2},
      {"capital letter of a lower-case prompt", 1, false, {'A'}, 3},
      {"letter with no prompt is ignored", 1, false, {'z', key::Down, key::Enter}, 2},
  };
  for (const MenuCase& c : cases) {
    HeadlessRuntime h;
    h.con().settings.set(Setting::Wrap, c.wrap);
    for (int k : c.keys) h.term.feed(k);
    EXPECT_EQ(menuTo(h.rt, threePrompts(), c.initial), c.expected) << c.name;
    // An empty queue and the right last key show that the menu ended on the final key, not earlier
    // with the same number by luck. For {'z', Down, Enter}, z changes nothing, Down moves 1 to 2
    // and Enter returns 2.
    EXPECT_EQ(h.term.pending(), 0u) << c.name;
    EXPECT_EQ(h.con().keyboard.lastKey(), c.keys.back()) << c.name;
  }
}

TEST(Menu, PaintsPromptsAndHighlight) {
  HeadlessRuntime h;
  // Starting at -1 makes the later check against 1 fail if the hot key never ran its procedure.
  int seenHighlight = -1;
  h.con().keyboard.registerProcedure("LOOK", [&] {
    // Down came before F2, so row 3 must be highlighted over all six cells, leading blanks
    // included, and the other rows plain.
    seenHighlight = h.attrs(3, 3, 6, kEnh) && h.attrs(2, 3, 5, kStd) && h.attrs(4, 3, 3, kStd);
    EXPECT_FALSE(h.con().screen.cursorVisible());
  });
  h.con().keyboard.hotKeys().set(key::F2, "LOOK");
  h.keys({key::Down, key::F2, key::Enter});
  EXPECT_EQ(menuTo(h.rt, threePrompts(), 1), 2);
  EXPECT_EQ(seenHighlight, 1);
  EXPECT_EQ(h.text(2, 3, 5), "Build");
  EXPECT_EQ(h.text(3, 3, 6), "  Quit");
  EXPECT_TRUE(h.con().screen.cursorVisible());
}

TEST(Menu, MessagesOnTheMessageRow) {
  HeadlessRuntime h;
  h.con().screen.setMessageRow(23);
  std::string first, second;
  // The first F2 fills first; as that is then non-empty, the second F2 fills second.
  h.con().keyboard.registerProcedure("LOOK", [&] { (first.empty() ? first : second) = h.text(23, 0, 16); });
  h.con().keyboard.hotKeys().set(key::F2, "LOOK");
  h.keys({key::F2, key::Down, key::F2, key::Esc});
  EXPECT_EQ(menuTo(h.rt, threePrompts(), 1), 0);
  EXPECT_EQ(first, "Make a new one  ");
  EXPECT_EQ(second, "Leave           ");  // the longer message was blanked first
}

TEST(Menu, NoPromptsGivesZeroWithoutWaiting) {
  HeadlessRuntime h;
  h.keys({key::Enter});
  EXPECT_EQ(menuTo(h.rt, {}, 1), 0);
  // The Enter is still queued, so no key was read.
  EXPECT_EQ(h.term.pending(), 1u);
}

}  // namespace
}  // namespace qd
