// The row a 24-row terminal leaves out of the 25-row screen.
#include <gtest/gtest.h>

#include "platform/term/viewport.h"

namespace qd::term {
namespace {

// Text on every row but those given, which hold the background pattern or a box's blank inside.
ScreenBuffer screenWithTextlessRows(std::initializer_list<int> textless) {
  // A textless row is not an empty one: shading, vertical borders and a solid block all fall under
  // that heading here, next to plain blanks.
  ScreenBuffer s;
  for (int r = 0; r < kRows; ++r) s.write(r, 0, "\xB3 row text \xB3", 7);
  for (int r : textless) {
    s.clear(r, 0, r, 79, 8);
    s.write(r, 0, "\xB1\xB1\xB3   \xBA\xB3\xDB", 8);
  }
  return s;
}

TEST(Viewport, TheRowLeftOutIsOneWithoutText) {
  const struct {
    const char* what;
    std::initializer_list<int> textless;
    int cursor, previous, hidden;
  } cases[] = {
      {"the lowest such row", {3, 17, 24}, 5, -1, 24},
      {"never the cursor's", {3, 17, 24}, 24, -1, 17},
      {"the one left out before, while it still qualifies", {3, 17, 24}, 5, 3, 3},
      {"the one before no longer qualifies", {17, 24}, 5, 3, 24},
      {"all rows carry text: the bottom one", {}, 5, -1, 24},
      {"all rows carry text, cursor at the bottom: the top one", {}, 24, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // After the buffer come the terminal's row count, the cursor's row and the row hidden before,
    // -1 for none. With rows 3, 17 and 24 free and the cursor on 24, the choice moves up to 17.
    EXPECT_EQ(hiddenRow(screenWithTextlessRows(c.textless), 24, c.cursor, c.previous), c.hidden);
  }
  EXPECT_EQ(hiddenRow(screenWithTextlessRows({3}), 25, 5, -1), -1) << "25 rows show everything";
}

TEST(Viewport, AHorizontalLineOrAJunctionIsText) {
  ScreenBuffer s = screenWithTextlessRows({10, 11});
  s.set(11, 40, 0xC4, 7);  // ─
  s.set(10, 0, 0xC3, 7);   // ├
  // One line or junction character disqualifies each of the two rows, so no textless row is left
  // and the bottom one goes.
  EXPECT_EQ(hiddenRow(s, 24, 0, -1), 24);
}

TEST(Viewport, RowsMapBothWays) {
  // With row 12 hidden, terminal row 12 shows screen row 13, which must map back to 12; -1 hides
  // nothing.
  for (int hidden : {-1, 0, 12, 24})
    for (int t = 0; t < 24; ++t) EXPECT_EQ(terminalRowOf(screenRowAt(t, hidden), hidden), t);
  EXPECT_EQ(terminalRowOf(12, 12), -1);
}

}  // namespace
}  // namespace qd::term
