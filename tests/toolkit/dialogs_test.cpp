// The dialogs on the headless screen: box coordinates and texts of MSG,
// MESSYN (every argument form), PLSWAIT, ONE_READ and P_READY, the keys that
// answer them, and the screen put back exactly afterwards.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/console/keys.h"
#include "support/toolkit_fixture.h"
#include "toolkit/dialogs.h"
#include "toolkit/windows.h"

namespace qd {
namespace {

// Runs the dialogs with their answering keys queued beforehand, because a call returns only after
// its box has been removed. What the user saw is therefore read from term.shownAtKey(), the screen
// as it stood at the last key read, while the live screen serves for the box of plswait, which
// stays open between calls. SetUp paints a pattern over the whole screen and keeps a copy, and
// expectScreenBack compares against it to show that a closed dialog left no trace.
constexpr std::uint8_t kTL = 0xDA, kTR = 0xBF, kBR = 0xD9, kBL = 0xC0;

class DialogsTest : public testing::ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    inittes(rt());
    rt().screen.setColor("W/B,GR+/R,,,W/N");
    // Painting has to come before the snapshot, which is the reference for every later comparison.
    // The pattern uses only the letters A to Z, so a frame character can't come from it.
    paintPattern();
    before_ = snapshot();
  }
  // The frame of a box as the terminal showed it when the last key was read.
  void expectBox(int t, int l, int b, int r) {
    // The shadow lies one row below and one column to the left of the box, so the helper reads row
    // b + 1 and column l - 1. A box passed here must leave that room on the screen.
    const ScreenBuffer& s = term.shownAtKey();
    EXPECT_EQ(s.ch(t, l), kTL) << t << "," << l;
    EXPECT_EQ(s.ch(t, r), kTR) << t << "," << r;
    EXPECT_EQ(s.ch(b, l), kBL) << b << "," << l;
    EXPECT_EQ(s.ch(b, r), kBR) << b << "," << r;
    EXPECT_NE(s.ch(t, l - 1), kTL);
    EXPECT_EQ(s.attr(b + 1, l - 1), 7);  // the shadow
    EXPECT_EQ(s.attr(b + 1, r - 1), 7);
    EXPECT_NE(s.ch(t, r + 1), kTR);
  }
  std::string shownAt(int row, int col, int len) { return cells(term.shownAtKey(), row, col, len); }
  void expectScreenBack() {
    EXPECT_EQ(snapshot(), before_);
    // Nine characters cover the first two colour pairs, "W/B" and "GR+/R", with the comma between
    // them; the rest of the setting is not compared.
    EXPECT_EQ(rt().screen.color().substr(0, 9), "W/B,GR+/R");
  }
  std::string before_;
};

struct MsgCase {
  std::vector<std::string> lines;
  int top, left, bottom, right;
};

TEST_F(DialogsTest, MessageBoxIsCentredOnTheLongestLine) {
  const std::vector<std::string> ten{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  // The right edge lies the longest line plus 3 columns from the left one: 33 characters give 57 -
  // 21 = 36, and 16 give 49 - 30 = 19. "No matches" is shorter than the key prompt, so the prompt
  // decides and the box spans 18. The top stays at row 8 and the bottom is 10 plus the lines
  // shown, so three lines end at 13 and nine at 19.
  const MsgCase cases[] = {
      {{"No matches"}, 8, 30, 11, 48},
      {{"Printer apparently not ready", "Press a key when printer is ready", "Or press ESCAPE to abort"},
       8,
       21,
       13,
       57},
      {{"sixteen chars..."}, 8, 30, 11, 49},  // odd width: the left half dropped
      {ten, 8, 30, 19, 48},                   // only the first nine lines
  };
  for (const auto& c : cases) {
    term.feed('x');
    msg(rt(), c.lines);
    expectBox(c.top, c.left, c.bottom, c.right);
    const int n = static_cast<int>(std::min<std::size_t>(c.lines.size(), 9));
    for (int k = 1; k <= n; ++k) {
      const std::string& line = c.lines[static_cast<std::size_t>(k - 1)];
      EXPECT_EQ(shownAt(8 + k, c.left + 2, static_cast<int>(line.size())), line);
    }
    EXPECT_EQ(shownAt(9 + n, c.left + 2, 14), "Press a key...");
    EXPECT_EQ(term.shownAtKey().attr(9, c.left + 2), 0x30);  // the pop-up colour N/BG
    EXPECT_EQ(rt().keyboard.lastKey(), 'x');
    expectScreenBack();
  }
}

TEST_F(DialogsTest, YesNoQuestionAloneAnswersWithTheFirstChoice) {
  term.feed(key::Enter);
  EXPECT_TRUE(messyn(rt(), "Abort ?"));
  expectBox(12, 31, 15, 42);
  EXPECT_EQ(shownAt(13, 32, 7), "Abort ?");
  EXPECT_EQ(shownAt(14, 33, 3), "YES");
  EXPECT_EQ(shownAt(14, 38, 2), "NO");
  EXPECT_EQ(term.shownAtKey().attr(14, 33), 0x70);  // highlighted at the start (N/W)
  expectScreenBack();

  // Esc gives the same false as the second choice; only lastKey tells the two apart.
  term.feed(key::Esc);
  EXPECT_FALSE(messyn(rt(), "Abort ?"));
  EXPECT_EQ(rt().keyboard.lastKey(), key::Esc);
  // The initial of a choice answers at once, in lower case too, with no Enter queued after it.
  term.feed('n');
  EXPECT_FALSE(messyn(rt(), "Abort ?"));
  EXPECT_EQ(term.pending(), 0u);
  term.feed({key::Right, key::Enter});
  EXPECT_FALSE(messyn(rt(), "Abort ?"));
  expectScreenBack();
}

// The result tells whether the first choice was taken, not whether the answer was yes. A caller
// that lists "No" first must read true as no.
TEST_F(DialogsTest, YesNoWithChoicesNoFirstMeansTrueForNo) {
  term.feed(key::Enter);
  EXPECT_TRUE(messyn(rt(), "Import a text file as a shell ?", "No", "Yes"));
  term.feed('y');
  EXPECT_FALSE(messyn(rt(), "Import a text file as a shell ?", "No", "Yes"));
}

struct MessynCase {
  std::string question, c1, c2;
  int left, right;  // the box, from row 12 to 15
  int col1, col2;
};

TEST_F(DialogsTest, YesNoBoxIsCentredOnTheQuestion) {
  // The question fixes the left edge: "Go ?" starts at 33 with either pair of choices, while the
  // right edge moves from 44 to 41 as the choices lose three characters. The first choice starts
  // two columns inside the left edge, and the second follows after two blanks.
  const MessynCase cases[] = {
      {"Go ?", "YES", "NO", 33, 44, 35, 40},  // width 11, the choices centred in it
      {"Go ?", "A", "B", 33, 41, 35, 38},
      {"Go ?!", "A", "B", 32, 41, 34, 37},  // an odd question: the left half dropped
  };
  for (const auto& c : cases) {
    term.feed(key::Enter);
    EXPECT_TRUE(messyn(rt(), c.question, c.c1, c.c2));
    expectBox(12, c.left, 15, c.right);
    EXPECT_EQ(shownAt(13, c.left + 1, static_cast<int>(c.question.size())), c.question);
    EXPECT_EQ(shownAt(14, c.col1, static_cast<int>(c.c1.size())), c.c1) << c.question << c.c1;
    EXPECT_EQ(shownAt(14, c.col2, static_cast<int>(c.c2.size())), c.c2) << c.question << c.c1;
    expectScreenBack();
  }
}

TEST_F(DialogsTest, PleaseWaitOpensAndClosesAndLeavesTheCallersColour) {
  plswait(rt(), false);  // closed: nothing happens
  EXPECT_EQ(snapshot(), before_);

  rt().screen.refresh(true);  // the terminal was just drawn: no draw is due
  plswait(rt(), true);
  EXPECT_TRUE(plswaitOpen(rt()));
  EXPECT_EQ(cells(screen(), 11, 21, 14), "Please wait...");
  // The caller works next without waiting for a key: the box is on the
  // terminal already.
  EXPECT_EQ(cells(term.shown(), 11, 21, 14), "Please wait...");
  EXPECT_EQ(screen().ch(10, 20), kTL);
  EXPECT_EQ(screen().ch(12, 60), kBR);
  EXPECT_EQ(screen().attr(11, 21), 0x30);
  rt().screen.say(0, 0, "caller");
  EXPECT_EQ(screen().attr(0, 0), 23);  // the caller's W/B

  plswait(rt(), false);
  EXPECT_FALSE(plswaitOpen(rt()));
  EXPECT_EQ(cells(screen(), 0, 0, 6), "caller");
  // The caller's own text on row 0 is undone by hand, 80 cells of two bytes each being the first
  // 160 bytes of the snapshot. Whatever still differs would come from the box.
  screen().restore(0, 0, 0, 79, before_.substr(0, 160));
  EXPECT_EQ(snapshot(), before_);
}

TEST_F(DialogsTest, PleaseWaitWithAMessage) {
  plswait(rt(), true, "Looking...");
  EXPECT_EQ(cells(screen(), 11, 21, 10), "Looking...");
  plswait(rt(), false);
  EXPECT_EQ(snapshot(), before_);
}

TEST_F(DialogsTest, OneReadBoxFitsThePromptAndTheValue) {
  Value width = Value::num(80, 3, 0);
  term.feed(key::Esc);
  one_read(rt(), "Form width ", width, "999", "width");
  // Each field takes a prompt row and a value row, so one field ends at row 9 and two at row 11.
  // The right edge is 12 plus the longer of prompt and value, 12 + 50 = 62 for the description,
  // but no less than 24, which this 11-character prompt shows.
  expectBox(6, 10, 9, 24);
  EXPECT_EQ(shownAt(7, 11, 11), "Form width ");
  EXPECT_EQ(shownAt(8, 11, 3), " 80");
  EXPECT_EQ(rt().keyboard.lastKey(), key::Esc);
  EXPECT_EQ(width.num(), 80);
  expectScreenBack();

  Value descript = Value::chr(std::string(50, ' '));
  term.feedText("abc");
  term.feed(key::Enter);
  one_read(rt(), "Enter a description for the form letter", descript, "@!", "descript");
  expectBox(6, 10, 9, 62);
  EXPECT_EQ(descript.str(), "ABC" + std::string(47, ' '));
  expectScreenBack();

  Value outfile = Value::chr("QUILLDOC.PRN");
  term.feed(key::Enter);
  one_read(rt(), "Output to file:", outfile, "@K", "outfile");
  expectBox(6, 10, 9, 27);
  EXPECT_EQ(outfile.str(), "QUILLDOC.PRN");
}

TEST_F(DialogsTest, OneReadWithTwoFieldsAndTheCursorState) {
  Value a = Value::chr("one  "), b = Value::chr("two  ");
  rt().settings.set(Setting::Cursor, false);
  rt().screen.showCursor(false);
  // One Enter is needed for each field; the second one ends the read.
  term.feed({key::Enter, key::Enter});
  one_read(rt(), {{"First", &a, "", "a"}, {"Second", &b, "", "b"}});
  expectBox(6, 10, 11, 24);
  EXPECT_EQ(shownAt(7, 11, 5), "First");
  EXPECT_EQ(shownAt(8, 11, 5), "one  ");
  EXPECT_EQ(shownAt(9, 11, 6), "Second");
  EXPECT_EQ(shownAt(10, 11, 5), "two  ");
  EXPECT_TRUE(term.cursorVisibleAtKey());  // shown during the edit
  EXPECT_FALSE(rt().screen.cursorVisible());
  expectScreenBack();

  // With no fields the call must return without drawing or needing a key, and none is queued here.
  const long presents = term.presents();
  one_read(rt(), std::vector<ReadField>{});
  EXPECT_EQ(term.presents(), presents);
  EXPECT_EQ(snapshot(), before_);
}

TEST_F(DialogsTest, PrinterReadyShowsNothing) {
  const long presents = term.presents();
  EXPECT_TRUE(p_ready(rt()));
  EXPECT_EQ(term.presents(), presents);
  EXPECT_EQ(snapshot(), before_);
}

TEST_F(DialogsTest, PrinterNotReadyAsksUntilReadyOrEsc) {
  const auto missing = dir() / "spool";
  // The printer path lies in a directory that does not exist yet, so this second Runtime starts
  // with no printer, while it shares the terminal and its key queue with the fixture's own.
  Runtime offline(term, (missing / "lp").string());
  inittes(offline);
  term.feed({'x', key::Esc});
  EXPECT_FALSE(p_ready(offline));
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(cells(term.shownAtKey(), 9, 23, 28), "Printer apparently not ready");
  EXPECT_EQ(cells(term.shownAtKey(), 12, 23, 14), "Press a key...");
  EXPECT_EQ(term.shownAtKey().ch(13, 57), kBR);

  term.feed({'x', 'y', 'z'});
  // Declared outside the hook so that the pipe still exists when p_ready tries the printer again.
  std::unique_ptr<test::PrinterPipe> printer;
  // The terminal counts keys from its creation: 'x' and Esc above were 1 and 2, so the new 'x' is
  // 3 and 'y' is 4. The printer appears just before 'y' closes the second message, the next try
  // succeeds, and 'z' stays in the queue.
  term.onKey(4, [&] {  // the printer comes ready while the second message waits
    std::filesystem::create_directory(missing);
    printer = std::make_unique<test::PrinterPipe>((missing / "lp").string());
  });
  EXPECT_TRUE(p_ready(offline));
  EXPECT_EQ(term.pending(), 1u);
}

}  // namespace
}  // namespace qd
