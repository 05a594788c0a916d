// Pick lists: MCHOICE's box, title, first-letter jumps on capitals and
// wrap-around; POPEX's box and file matching; BIGELEM and ALENGTH.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/console/keys.h"
#include "support/toolkit_fixture.h"
#include "toolkit/pick_lists.h"
#include "toolkit/windows.h"

namespace qd {
namespace {

// Runs the pick lists mchoice and popex with their keys queued beforehand, since both go on
// reading keys until an item is chosen or the list is left. The box is gone again when they
// return, so its look is read from the terminal's shownAtKey, while the live screen is compared
// with before_, the picture taken in SetUp. FilePickTest builds on the same fixture and adds files
// for popex to match. The constants are the code page 437 bytes of three box corners and the
// horizontal line.
constexpr std::uint8_t kTL = 0xDA, kH = 0xC4, kBL = 0xC0, kBR = 0xD9;

// The array gets the larger of size and the number of items. Slots beyond the items stay
// unassigned, so texts({"One", "Two"}, 10) has ten slots with two filled.
ArrayData texts(std::initializer_list<const char*> items, std::size_t size = 0) {
  ArrayData a(std::max(size, items.size()));
  std::size_t i = 0;
  for (const char* s : items) a[i++] = Value::chr(s);
  return a;
}

class PickListsTest : public testing::ToolkitFixture {
 protected:
  // The pattern is painted before before_ is taken, because the tests expect exactly that picture
  // once a list has closed.
  void SetUp() override {
    ToolkitFixture::SetUp();
    inittes(rt());
    paintPattern();
    before_ = snapshot();
  }
  // Runs MCHOICE over ALPHA, beta, Gamma with the keys given.
  int pickGreek(std::initializer_list<int> keys) {
    term.feed(keys);
    return mchoice(rt(), greek_, 6, 25, 18, 45, "Select DBF");
  }
  ArrayData greek_ = texts({"ALPHA", "beta", "Gamma"});
  std::string before_;
};

TEST_F(PickListsTest, ChoiceBoxShrinksToAShortListAndShowsTheTitle) {
  EXPECT_EQ(pickGreek({key::Enter}), 1);
  const ScreenBuffer& s = term.shownAtKey();
  EXPECT_EQ(s.ch(6, 25), kTL);
  EXPECT_EQ(cells(s, 6, 26, 10), "Select DBF");
  // The rows passed, 6 to 18, are a limit. Three items need rows 7 to 9, which puts the bottom
  // frame at 6 + 3 + 1 = 10.
  EXPECT_EQ(s.ch(10, 25), kBL);  // rows 6 to 10 for three items
  EXPECT_EQ(s.ch(10, 45), kBR);
  EXPECT_EQ(cells(s, 7, 26, 5), "ALPHA");
  EXPECT_EQ(cells(s, 9, 26, 5), "Gamma");
  EXPECT_EQ(snapshot(), before_);

  // Five arguments: no title, the top frame stays whole.
  term.feed(key::Esc);
  EXPECT_EQ(mchoice(rt(), greek_, 6, 10, 16, 65), 0);
  for (int col = 11; col <= 64; ++col) EXPECT_EQ(term.shownAtKey().ch(6, col), kH) << col;
  EXPECT_EQ(snapshot(), before_);
}

struct KeysCase {
  std::vector<int> keys;
  int result;
};

TEST_F(PickListsTest, ChoiceKeys) {
  // Results count items from 1, and Esc gives 0 wherever the bar stands. In the third case G moves
  // to 3, Down wraps to 1 and Enter returns 1.
  const KeysCase cases[] = {
      {{'B', key::Enter}, 2},                   // a capital jumps
      {{'b', key::Enter}, 1},                   // a small letter does nothing
      {{'G', key::Down, key::Enter}, 1},        // Down on the last wraps to the first
      {{key::Up, key::Enter}, 3},               // Up on the first wraps to the last
      {{key::PgDn, key::PgDn, key::Enter}, 1},  // PgDn on the last wraps too
      {{key::Down, key::Home, key::Enter}, 2},  // Home does nothing
      {{key::End, key::Left, key::Right, key::Enter}, 1},
      {{key::Down, key::Down, key::Enter}, 3},
      {{key::Down, key::Esc}, 0},
  };
  for (const auto& c : cases) {
    for (int k : c.keys) term.feed(k);
    EXPECT_EQ(mchoice(rt(), greek_, 6, 25, 18, 45, "Select DBF"), c.result) << c.keys[0];
    // A key left unread would be taken by the next case, so even the keys that do nothing must
    // have been consumed.
    EXPECT_EQ(term.pending(), 0u);
    EXPECT_EQ(snapshot(), before_);
  }
}

// The search for a capital starts after the current item and wraps. From Abc, one A lands on Axe
// (3), a second goes round to Abc (1) and a third is back on Axe.
TEST_F(PickListsTest, RepeatedLetterMovesBetweenItemsWithIt) {
  const ArrayData items = texts({"Abc", "Bcd", "Axe"});
  term.feed({'A', key::Enter});
  EXPECT_EQ(mchoice(rt(), items, 5, 30, 15, 60, "[Pick Field]"), 3);
  term.feed({'A', 'A', key::Enter});
  EXPECT_EQ(mchoice(rt(), items, 5, 30, 15, 60, "[Pick Field]"), 1);
  term.feed({'A', 'A', 'A', key::Enter});
  EXPECT_EQ(mchoice(rt(), items, 5, 30, 15, 60, "[Pick Field]"), 3);
}

// With the last argument true the letter itself ends the call, so no Enter is queued.
TEST_F(PickListsTest, AlphRetChoosesOnTheLetter) {
  term.feed({'G'});
  EXPECT_EQ(mchoice(rt(), greek_, 6, 25, 18, 45, "x", true), 3);
  EXPECT_EQ(term.pending(), 0u);
}

TEST_F(PickListsTest, OnlyLeadingAssignedItemsCountAndAnEmptyListEndsAtOnce) {
  const ArrayData partly = texts({"One", "Two"}, 10);
  term.feed({key::Up, key::Enter});
  EXPECT_EQ(mchoice(rt(), partly, 5, 30, 15, 60), 2);  // wraps to the last filled item
  // Two filled items out of ten slots: the bottom frame sits at 5 + 2 + 1 = 8.
  EXPECT_EQ(term.shownAtKey().ch(8, 30), kBL);

  // No key is queued for either empty list, so mchoice has to return 0 without asking for one.
  const ArrayData none(4);
  EXPECT_EQ(mchoice(rt(), none, 5, 30, 15, 60, "[Pick Field]"), 0);
  EXPECT_EQ(snapshot(), before_);
  EXPECT_EQ(mchoice(rt(), Value::array(0), 5, 30, 15, 60), 0);
}

TEST(FirstLetters, CapitalisesLettersOnly) {
  const ArrayData items{Value::chr("alpha"), Value::chr("Beta"), Value::chr(""), Value::chr("1st"), Value::chr("zed")};
  // The empty text adds no character, so the result is shorter than the list: zed is the fifth
  // item, but its Z is the fourth letter.
  EXPECT_EQ(firstLetters(items, 5), "AB1Z");
  EXPECT_EQ(firstLetters(items, 2), "AB");
}

class FilePickTest : public PickListsTest {
 protected:
  void touch(const char* name) { std::ofstream(dir() / name) << "x"; }
};

TEST_F(FilePickTest, NoPatternOrNoMatchShowsNothing) {
  touch("a.txt");
  // The screen comparison alone would miss a box that was drawn and taken away again; the
  // unchanged count of presents rules that out.
  const long presents = term.presents();
  EXPECT_EQ(popex(rt(), ""), "");
  EXPECT_EQ(popex(rt(), "   "), "");
  EXPECT_EQ(popex(rt(), "*.dbf"), "");
  touch(".hidden");  // hidden files are not offered, whatever the pattern
  EXPECT_EQ(popex(rt(), ".*"), "");
  EXPECT_EQ(term.presents(), presents);
  EXPECT_EQ(snapshot(), before_);
}

TEST_F(FilePickTest, ThreeMatchingFilesInABoxFromRowTenToFifteen) {
  touch("Cletter.TXT");
  touch("alpha.txt");
  touch("Beta.Txt");
  touch("other.doc");
  touch(".hidden.txt");
  // A directory is not offered even though its name matches the pattern.
  std::filesystem::create_directory(dir() / "folder.txt");

  // The list is sorted without regard to case: alpha.txt, Beta.Txt, Cletter.TXT. One Down
  // therefore reaches Beta.Txt, whereas byte order would have put alpha.txt last.
  term.feed({key::Down, key::Enter});
  EXPECT_EQ(popex(rt(), "*.TXT"), "Beta.Txt");
  const ScreenBuffer& s = term.shownAtKey();
  EXPECT_EQ(s.ch(10, 30), kTL);
  EXPECT_EQ(s.ch(15, 50), kBR);
  EXPECT_EQ(cells(s, 11, 31, 9), "alpha.txt");
  EXPECT_EQ(cells(s, 13, 31, 11), "Cletter.TXT");
  // The box has four inner rows, 11 to 14, so three files leave the last one blank.
  EXPECT_EQ(cells(s, 14, 31, 5), std::string(5, ' '));
  EXPECT_EQ(snapshot(), before_);

  for (int k : {key::Esc, key::Left, key::Right}) {
    term.feed(k);
    EXPECT_EQ(popex(rt(), "*.txt"), "") << k;
  }
  term.feed({'c', key::Enter});  // a letter jumps, either case, without a handler
  EXPECT_EQ(popex(rt(), "*.txt"), "Cletter.TXT");
}

struct PopexBoxCase {
  int files, top, bottom;
};

// One or two files get 2 inner rows and five get 6. At 19 files the box reaches rows 2 to 22 with
// 19 inner rows, and 25 files do not make it taller.
TEST_F(FilePickTest, BoxHeightFollowsTheNumberOfFiles) {
  const PopexBoxCase cases[] = {{1, 11, 14}, {2, 11, 14}, {5, 9, 16}, {19, 2, 22}, {25, 2, 22}};
  int made = 0;
  for (const auto& c : cases) {
    // Files pile up from case to case, so the cases must be listed in rising order of files.
    while (made < c.files) {
      char name[32];
      std::snprintf(name, sizeof name, "f%02d.dat", ++made);
      touch(name);
    }
    term.feed(key::Esc);
    popex(rt(), "*.dat");
    EXPECT_EQ(term.shownAtKey().ch(c.top, 30), kTL) << c.files;
    EXPECT_EQ(term.shownAtKey().ch(c.bottom, 30), kBL) << c.files;
  }
}

// bigelem gives the length of the longest character element and passes over numbers: 123456 has
// six digits, yet "abcd" decides the result, 4. alength counts the assigned elements at the front,
// and a logical false counts as assigned.
TEST(ArrayMeasures, BigelemAndAlength) {
  EXPECT_EQ(bigelem(ArrayData{Value::integer(12345), Value::integer(1)}), 0);
  EXPECT_EQ(bigelem(ArrayData{Value::chr("ab"), Value::integer(123456), Value::chr("abcd")}), 4);
  EXPECT_EQ(bigelem(ArrayData{}), 0);
  EXPECT_EQ(bigelem(Value::chr("not an array")), 0);

  ArrayData ten(10);
  EXPECT_EQ(alength(ten), 0);
  for (int i = 0; i < 3; ++i) ten[static_cast<std::size_t>(i)] = Value::chr("x");
  EXPECT_EQ(alength(ten), 3);
  for (auto& v : ten) v = Value::logic(false);
  EXPECT_EQ(alength(ten), 10);
  Value arr = Value::array(5);
  *arr.at(1) = Value::integer(1);
  EXPECT_EQ(alength(arr), 1);
}

}  // namespace
}  // namespace qd
