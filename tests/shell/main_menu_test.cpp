// The main menu: the first run in a directory, the main screen and its status
// texts, the width and output items, items that need a current form, the
// query label, and Quit's information panel.
#include "shell/shell_fixture.h"

namespace qd::shelltest {
namespace {

using key::Enter;
using key::Esc;

class MainMenuTest : public ShellScenario {};

TEST_F(MainMenuTest, FirstRunCreatesTheFormLibraryAndShowsTheMainScreen) {
  // Select form (nothing to offer: a message, a key), Edit and Print
  // (ignored without a form), Quit.
  keys({'S', ' ', 'E', 'P', 'Q', ' '});
  const Outcome o = run({"CUSTOMER"});
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(fileThere("FORM.DBF"));
  EXPECT_TRUE(fileThere("FORM.DBT"));

  EXPECT_EQ(seen(0, 1, 5, 22), "[Form Letters Utility]");
  EXPECT_EQ(seen(0, 1, 65, 14), "[No Query    ]");
  EXPECT_EQ(seen(0, 21, 4, 65), "CURRENT FORM ->" + std::string(50, ' '));
  EXPECT_EQ(seen(0, 22, 4, 23), "DATAFILE     ->CUSTOMER");
  const char* items[] = {"Select form",        "Create new Form",      "Edit current form",
                         "Print form letters", "Build Query  ",        "Form width : 80",
                         "Output to :PRINTER", "Tag records to print", "Quit"};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(seen(0, 2 + i, 8, static_cast<int>(std::string(items[i]).size())), items[i]) << "item " << i + 1;
  }
  // The light-shade background and the status box.
  EXPECT_EQ(term.screens()[0].ch(15, 60), 0xB0);
  EXPECT_EQ(term.screens()[0].attr(15, 60), 8);
  EXPECT_EQ(term.screens()[0].ch(20, 1), 0xDA);
  EXPECT_EQ(term.screens()[0].ch(23, 78), 0xD9);

  // Select form with an empty library says so and how to make one, and
  // leaves no current form; Edit and Print then change nothing.
  EXPECT_TRUE(term.sawText("There are no form letters yet."));
  EXPECT_TRUE(term.sawText("Choose \"Create new Form\" to write the first one."));
  for (std::size_t k = 1; k <= 4; ++k) {
    EXPECT_EQ(seen(k, 21, 4, 65), "CURRENT FORM ->" + std::string(50, ' ')) << "key " << k;
  }
  for (int r = 0; r < kRows; ++r) EXPECT_EQ(seen(4, r, 0, kCols), seen(2, r, 0, kCols)) << "row " << r;
}

TEST_F(MainMenuTest, WidthAndOutputItemsShowTheirNewValues) {
  keys({'F'});
  keys(text("132"));  // three digits fill the field and end the prompt
  keys({'O', 'O', 'F', Esc, 'Q', ' '});
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  // Keys: F 1 3 2 | O | O | F Esc | Q
  EXPECT_EQ(seen(4, 7, 8, 15), "Form width :132");
  EXPECT_EQ(seen(4, 8, 8, 18), "Output to :PRINTER");
  EXPECT_EQ(seen(5, 8, 8, 18), "Output to :FILE   ");
  EXPECT_EQ(seen(6, 8, 8, 18), "Output to :PRINTER");
  // Esc at the width prompt keeps the width; the highlight stays on item 6.
  EXPECT_EQ(seen(8, 7, 8, 15), "Form width :132");
  const ScreenBuffer& menu = term.screens()[8];
  EXPECT_NE(menu.attr(7, 8), menu.attr(2, 8)) << "item 6 is highlighted";
  EXPECT_EQ(menu.attr(3, 8), menu.attr(2, 8));
}

// A width no letter can be laid out at is refused with a message; the
// width stays as it was. The bounds themselves are taken.
TEST_F(MainMenuTest, AFormWidthOutsideFiveTo254IsRefused) {
  const struct {
    const char* typed;
    bool refused;
    const char* after;  // the width item once back at the menu
  } cases[] = {{"4", true, " 80"},  {"0", true, " 80"},   {"255", true, " 80"},
               {"5", false, "  5"}, {"999", true, "  5"}, {"254", false, "254"}};
  std::vector<std::size_t> backAtMenu;  // the key read next at the menu, per case
  std::size_t fed = 0;
  auto feed = [&](const std::vector<int>& k) {
    keys(k);
    fed += k.size();
  };
  for (const auto& c : cases) {
    feed({'F'});
    feed(text(c.typed));
    if (std::string_view(c.typed).size() < 3) feed({Enter});  // three digits end the prompt
    if (c.refused) feed({' '});                               // the message
    backAtMenu.push_back(fed);
  }
  keys({'Q', ' '});
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::size_t k = backAtMenu[i];
    const bool asked = RecordingTerminal::screenHas(term.screens().at(k - 1), "The form width must be from 5 to 254");
    EXPECT_EQ(asked, cases[i].refused) << cases[i].typed;
    EXPECT_EQ(seen(k, 7, 8, 15), std::string("Form width :") + cases[i].after) << cases[i].typed;
  }
}

// F1 at the main menu, in the query builder and at the print run's
// questions: a help window of the editor's kind, its lines inside the
// frame; a key closes it and the screen under it comes back.
TEST_F(MainMenuTest, F1ShowsAHelpWindowAtTheMenuTheBuilderAndThePrintQuestions) {
  makeForms({{"REMINDER", kLetter}});
  keys({key::F1, ' '});                        // the menu
  keys({'B', key::F1, ' ', key::End, Enter});  // the builder, then its Quit
  keys({'S', Enter, 'P', key::F1, ' ', Esc});  // the count question, then Esc
  keys({'Q', ' '});
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  const struct {
    const char* title;
    std::size_t f1;  // the key index of F1
  } cases[] = {{"Help with the Main Menu", 0},
               {"Help with the Online Query Builder", 3},
               {"Help with Printing Form Letters", 10}};
  for (const auto& c : cases) {
    const ScreenBuffer& help = term.screens().at(c.f1 + 1);
    EXPECT_EQ(seen(c.f1 + 1, 3, 12, static_cast<int>(std::string_view(c.title).size())), c.title);
    EXPECT_EQ(seen(c.f1 + 1, 22, 12, 21), "  ........press a key") << c.title;
    for (int r = 3; r <= 21; ++r) {
      EXPECT_EQ(help.ch(r, 75), help.ch(4, 75)) << c.title << ": row " << r << " reaches the frame";
      EXPECT_EQ(help.ch(r, 5), help.ch(4, 5)) << c.title;
    }
    EXPECT_NE(help.ch(4, 75), ' ');
    for (int r = 0; r < kRows; ++r)
      EXPECT_EQ(seen(c.f1 + 2, r, 0, kCols), seen(c.f1, r, 0, kCols)) << c.title << ": row " << r << " restored";
  }
}

TEST_F(MainMenuTest, QueryLabelsFollowQueryExp) {
  runtime().vars.declarePublic("QUERY_EXP") = Value::chr("  (CITY=\"BOSTON\")");
  keys({'Q', ' '});
  ASSERT_EQ(run({"CUSTOMER"}).code, 0);
  EXPECT_EQ(seen(0, 1, 65, 14), "[Query Active]");
  EXPECT_EQ(seen(0, 6, 8, 13), "Modify Query ");
  EXPECT_EQ(runtime().vars.find("QUERY_EXP")->str(), "  (CITY=\"BOSTON\")") << "a query in force stays";
}

TEST_F(MainMenuTest, EscAtTheMenuQuitsThroughTheInformationPanel) {
  keys({Esc, 'x'});
  const Outcome o = run({"CUSTOMER"});
  EXPECT_EQ(o.code, 0);
  ASSERT_EQ(term.keysTaken(), 2u);
  const ScreenBuffer& panel = term.screens()[1];
  EXPECT_EQ(RecordingTerminal::cells(panel, 0, 0, kCols), std::string(kCols, ' '));
  // Fifteen lines: rows 2-4, 8-13, 17-20, 22, 24; rows 2 and 8 indented.
  for (int row : {2, 8}) EXPECT_NE(panel.ch(row, 9), ' ') << "row " << row;
  for (int row : {3, 4, 9, 10, 11, 12, 13, 17, 18, 19, 20, 22, 24}) {
    EXPECT_NE(panel.ch(row, 5), ' ') << "row " << row;
  }
  for (int row : {1, 5, 6, 7, 14, 15, 16, 21, 23}) {
    EXPECT_EQ(RecordingTerminal::cells(panel, row, 0, kCols), std::string(kCols, ' ')) << "row " << row;
  }
  EXPECT_TRUE(RecordingTerminal::screenHas(panel, "FORM.DBF"));
  EXPECT_EQ(runtime().screen.row(), 0);
  EXPECT_EQ(runtime().screen.col(), 0);
}

}  // namespace
}  // namespace qd::shelltest
