// The form letter editor on its own: the frame and legend, the Line/Col
// display, F1 help, F2 field placeholders, F3 the date, F10 and Esc.
#include "shell/form_editor.h"

#include "shell/run_state.h"
#include "shell/shell_fixture.h"
#include "toolkit/environment.h"
#include "video/video.h"

namespace qd::shelltest {
namespace {

using key::Enter;
using key::Esc;
using key::F1;
using key::F10;
using key::F2;
using key::F3;

// Each test queues its keys in the terminal first and then calls edit, which runs the editor until
// a queued key ends it. Results are read afterwards from st.tempform and from the screens the
// terminal recorded, one per key wait, so screen n shows what was visible just before key n
// (counted from 0) was read.
class FormEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Runtime& r = rt();
    r.vars.declarePublic("C_NORMCOL") = Value::chr("W/B,GR+/R,,,W/N");
    r.vars.declarePublic("C_POPCOL") = Value::chr("N/W,W+/B,,,N/BG");
    r.vars.declarePublic("XPLODE") = Value::logic(true);
    r.screen.setColor("W/B,GR+/R,,,W/N");
    registerToolkitProcedures(r);
    // The saving cases end with F10, which reaches the editor through this binding to CTRLW.
    r.keyboard.hotKeys().set(F10, "CTRLW");
    // Field names padded as a caller might pass them.
    st.f_field = Value::array(2);
    *st.f_field.at(1) = Value::chr("NAME      ");
    *st.f_field.at(2) = Value::chr("CITY");
    // Descriptions pair with f_field by position, counted from 1: entry 2 describes CITY.
    st.f_fdescr = Value::array(2);
    *st.f_fdescr.at(1) = Value::chr("Customer name");
    *st.f_fdescr.at(2) = Value::chr("City");
  }

  // Built on the first call, which SetUp makes, and the same object from then on, so colours and
  // key bindings last through the test.
  Runtime& rt() {
    if (!rt_) rt_ = std::make_unique<Runtime>(term, dir.path() + "/printer.out");
    return *rt_;
  }
  bool edit(const std::string& start) {
    st.tempform = start;
    return editform(rt(), st);
  }
  std::string seen(std::size_t key, int row, int col, int len) const {
    return RecordingTerminal::cells(term.screens().at(key), row, col, len);
  }

  test::TempWorkDir dir;
  RecordingTerminal term;
  FormlState st;

 private:
  // Declared last so that it is destroyed first, while the terminal and directory it was built
  // with still exist.
  std::unique_ptr<Runtime> rt_;
};

TEST_F(FormEditorTest, LineAndColumnShowLeftAlignedOnTheBottomFrame) {
  f_l_u(rt(), st, 0, 12, 7);
  const ScreenBuffer& s = rt().screen.buffer();
  EXPECT_EQ(RecordingTerminal::cells(s, 24, 6, 19), "Line: 12  Col: 7   ");
  EXPECT_EQ(s.attr(24, 6), rt().screen.standardAttr());
  // Each number has four cells: 12345 does not fit and turns into stars, while 1234 fills its
  // cells and leaves no blank before the frame.
  f_l_u(rt(), st, 0, 12345, 1234);
  EXPECT_EQ(RecordingTerminal::cells(s, 24, 6, 19), "Line: ****Col: 1234");
}

TEST_F(FormEditorTest, FrameLegendAndSaveWithF10) {
  const std::string before = rt().screen.buffer().save(0, 0, 24, 79);
  term.feedText("Hi");
  term.feed({F10});
  EXPECT_TRUE(edit(""));
  EXPECT_EQ(st.tempform, "Hi");
  // The legend covers columns 6 to 67, which leaves the insert mode its own place from column 72.
  EXPECT_EQ(seen(0, 0, 6, 62), " F1:HELP   F2:Field picklist   F3:DATE   F10:SAVE  ESC:CANCEL ");
  EXPECT_EQ(term.screens()[0].attr(0, 6), rt().screen.enhancedAttr());
  EXPECT_EQ(seen(0, 0, 72, 5), " INS ") << "the insert mode, right of the legend";
  EXPECT_EQ(term.screens()[0].ch(0, 0), 0xDA);
  EXPECT_EQ(term.screens()[0].ch(24, 79), 0xD9);
  EXPECT_EQ(rt().screen.buffer().save(0, 0, 24, 79), before) << "the screen comes back";
  EXPECT_TRUE(rt().keyboard.insertMode());
  EXPECT_TRUE(keybd(rt(), 2)) << "Caps Lock on again";
}

TEST_F(FormEditorTest, EscLeavesAtOnceWhenNothingChangedAndAsksFirstWhenSomethingDid) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    bool saved;
    std::string text;
  } cases[] = {
      {"unchanged: no question", {key::Right, Esc}, false, "old text"},
      {"changed, Y", {'X', Esc, 'y'}, false, "old text"},
      {"changed, N: back to editing", {'X', Esc, 'n', '!', F10}, true, "X!old text"},
      {"changed, Esc again: back to editing", {'X', Esc, Esc, F10}, true, "Xold text"},
      {"other keys are no answer", {'X', Esc, 'q', 304, Enter, F10, 'Y'}, false, "old text"},
  };
  // The cases share one terminal, so a key left over from one would be read by the next; the
  // pending check rules that out. It also proves the first case asks nothing, as no key is queued
  // for an answer. In the last case q, 304, Enter and F10 are swallowed by the question until Y
  // abandons the text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::feedAll(term, c.keys);
    EXPECT_EQ(edit("old text"), c.saved);
    EXPECT_EQ(st.tempform, c.text);
    EXPECT_EQ(term.pending(), 0u);
  }
}

TEST_F(FormEditorTest, TheQuestionTakesTheLegendsPlaceAndGivesItBack) {
  term.feed({'X', Esc, 'n', F10});
  EXPECT_TRUE(edit(""));
  // Screens at each key wait: X | Esc | the question | back to editing.
  EXPECT_EQ(seen(2, 0, 6, 44), " Abandon the changes to this letter ? (Y/N) ");
  // The question takes 44 cells and these 18 blanks make up the legend's 62.
  EXPECT_EQ(seen(2, 0, 50, 18), std::string(18, ' ')) << "the rest of the legend is covered";
  EXPECT_EQ(term.screens()[2].attr(0, 6), rt().screen.enhancedAttr());
  EXPECT_EQ(seen(3, 0, 6, 62), " F1:HELP   F2:Field picklist   F3:DATE   F10:SAVE  ESC:CANCEL ");
}

TEST_F(FormEditorTest, OnA24RowTerminalTheTextStopsARowShortSoTheLegendAndLineColStay) {
  term.setRows(24);
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\r\n";
  term.feed({key::CtrlPgDn, 'x', F10});
  EXPECT_TRUE(edit(text));
  const ScreenBuffer& last = term.screens().back();
  EXPECT_EQ(RecordingTerminal::cells(last, 22, 1, 2), "x ") << "the cursor's line at the window's new bottom";
  EXPECT_EQ(RecordingTerminal::cells(last, 23, 0, 80), "\xB3" + std::string(78, ' ') + "\xB3")
      << "a row without text, the one the terminal leaves out";
  EXPECT_EQ(RecordingTerminal::cells(last, 24, 6, 6), "Line: ");
}

TEST_F(FormEditorTest, TextWrapsAtTheFormWidth) {
  st.width = 60;
  std::string words;
  for (int i = 0; i < 15; ++i) words += "word ";  // 75 characters, wider than 60
  term.feedText(words);
  term.feed({F10});
  EXPECT_TRUE(edit(""));
  // A soft break is 0x8D and a line feed, unlike the CR LF of a typed Enter. All 75 characters
  // would fit the 78-column window, so finding one at all shows that st.width counts. Breaking
  // after 11 or 12 five-character words gives 55 or 60, both within the bounds.
  const auto wrap = st.tempform.find("\x8D\n");
  ASSERT_NE(wrap, std::string::npos) << st.tempform;
  EXPECT_LE(wrap, 60u);
  EXPECT_GT(wrap, 50u) << "wrapped at the width, not at the 78-column window";
}

TEST_F(FormEditorTest, F3InsertsTheDatePlaceholderAtTheCursor) {
  term.feed({key::Right, F3, F10});
  EXPECT_TRUE(edit("ab"));
  EXPECT_EQ(st.tempform,
            "a\xAE"
            "DTOC(date())\xAF"
            "b");
  // Twelve characters of expression plus the two marks; the expression itself is stored, not
  // today's date.
  EXPECT_EQ(datePlaceholder().size(), 14u);
}

TEST_F(FormEditorTest, F2InsertsTheChosenFieldWithoutTrailingBlanks) {
  struct Case {
    std::vector<int> keys;
    std::string inserted;
  } cases[] = {
      {{F2, Enter, 'N'}, "\xAENAME\xAF"},
      {{F2, Enter, 'Y'}, "\xAE\xDDNAME\xAF"},
      {{F2, Enter, Esc}, "\xAE\xDDNAME\xAF"},
      {{F2, key::Down, Enter, 'n'},
       "\xAE"
       "CITY\xAF"},
      {{F2, Esc}, ""},
  };
  // After a field is chosen, the next key answers the proper format question: Y and Esc both put
  // 0xDD before the name, N leaves it out. Esc in the list itself inserts nothing and returns to
  // the editor, so the F10 added here still saves.
  for (const Case& c : cases) {
    test::feedAll(term, c.keys);
    term.feed({F10});
    EXPECT_TRUE(edit(""));
    EXPECT_EQ(st.tempform, c.inserted);
    EXPECT_EQ(term.pending(), 0u);
  }
  // Called directly to show that the blanks are removed here, whatever the pick list does.
  EXPECT_EQ(fieldPlaceholder("NAME      ", false), "\xAENAME\xAF");
}

TEST_F(FormEditorTest, F1ShowsTheHelpWindowUntilAKey) {
  term.feed({F1, 'z', F10});
  EXPECT_TRUE(edit("text"));
  // The z only closes the help window; had it reached the editor, it would be in the text.
  EXPECT_EQ(st.tempform, "text");
  // Keys: F1 | z (read by the help window) | F10
  EXPECT_EQ(seen(1, 3, 12, 32), "Help with Creating a Form Letter");
  const std::string line9 = "to insert the DATE. (inserted values are surrounded by \xAE \xAF )   ";
  EXPECT_EQ(seen(1, 9, 12, static_cast<int>(line9.size())), line9);
  EXPECT_EQ(seen(1, 22, 12, 21), "  ........press a key");
  EXPECT_EQ(seen(2, 3, 12, 10), std::string(10, ' ')) << "the help window is gone";
}

}  // namespace
}  // namespace qd::shelltest
