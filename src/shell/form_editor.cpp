// EDITFORM and its key handler F_L_U: the framed full-screen memo editor, the
// Line/Col display on the bottom frame, the help window (F1), the field pick
// window with its proper-format question (F2), the date placeholder (F3) and
// the question before Esc throws changes away.
#include "shell/form_editor.h"

#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/get_read.h"
#include "platform/ui/list_picker.h"
#include "platform/ui/memo_editor.h"
#include "platform/value/text.h"
#include "shell/run_state.h"
#include "toolkit/help_window.h"
#include "toolkit/windows.h"
#include "video/video.h"

namespace qd {

namespace {

// The memo editor's answer that makes it ignore the key it reported.
constexpr int kIgnoreKey = 32;

constexpr std::string_view kLegend = " F1:HELP   F2:Field picklist   F3:DATE   F10:SAVE  ESC:CANCEL ";
constexpr int kLegendRow = 0, kLegendCol = 6;
constexpr int kModeCol = 72;  // INS / OVR, right of the legend on the top frame

// A number left-aligned in four positions; more than four digits show as
// four asterisks.
std::string fourLeft(int n) {
  std::string s = std::to_string(n);
  if (s.size() > 4) return "****";
  s.resize(4, ' ');
  return s;
}

void editorHelp(Runtime& rt) {
  static constexpr HelpLine kLines[] = {
      {3, "Help with Creating a Form Letter"},
      {5, "Type in the text of the letter as you would like it to appear."},
      {6, "Press F2 to insert fields from the database (i.e NAME,ADDRESS)"},
      {7, "where you would like these to appear. At print time, the fields"},
      {8, "will be replaced by the actual database contents. Press F3"},
      {9, "to insert the DATE. (inserted values are surrounded by \xAE \xAF )   "},
      {11, "Keys which may be used for editing:"},
      {12, "     Ctrl-Y          Delete to end of line"},
      {13, "     Ctrl-T          Delete one word to the right"},
      {14, "     Ctrl-B          Reformat current paragraph"},
      {15, "     F10             Save work and exit"},
      {16, "     Escape          Exit - do not save work"},
      {17, "     F2              Insert a field from a list"},
      {18, "     F3              Insert the current date"},
      {19, "     As well as the normal cursor movement keys."},
  };
  helpWindow(rt, kLines);
}

// The convert question: "Y" or "N"; Esc keeps "Y".
bool askProperFormat(Runtime& rt) {
  Console& con = rt.console;
  Value answer = Value::chr("Y");
  con.screen.say(8, 47, "Convert this field to ");
  con.screen.say(9, 47, "proper format ? ");
  std::vector<GetField> gets(1);
  gets[0].row = 9;
  gets[0].col = 64;
  gets[0].var = &answer;
  gets[0].picture = "!";
  gets[0].valid = [](const Value& v) { return v.str() == "Y" || v.str() == "N"; };
  gets[0].name = "ANSWER";
  readGets(rt, gets);
  return answer.str() != "N";
}

// Esc after the text was changed: a one-line question in place of the key
// legend. Y leaves without saving; N or Esc goes back to editing; other
// keys are not taken as an answer.
bool confirmAbandon(Runtime& rt) {
  constexpr std::string_view kQuestion = " Abandon the changes to this letter ? (Y/N) ";
  Console& con = rt.console;
  const int right = kLegendCol + static_cast<int>(kLegend.size()) - 1;
  const std::string legend = con.screen.buffer().save(kLegendRow, kLegendCol, kLegendRow, right);
  std::string line(kQuestion);
  line.resize(kLegend.size(), ' ');
  prnt(rt, kLegendRow, kLegendCol, line, enhanced(rt));
  const int row = con.screen.row(), col = con.screen.col();
  con.screen.setCursor(kLegendRow, kLegendCol + static_cast<int>(kQuestion.size()) - 1);
  int k = 0;
  while (k != 'Y' && k != 'y' && k != 'N' && k != 'n' && k != key::Esc) k = con.keyboard.waitKey();
  con.screen.buffer().restore(kLegendRow, kLegendCol, kLegendRow, right, legend);
  con.screen.setCursor(row, col);
  return k == 'Y' || k == 'y';
}

void fieldPickWindow(Runtime& rt, const FormlState& st) {
  Console& con = rt.console;
  const ScopedWindow window(rt, "sel_f", 3, 45, 22, 75);
  con.screen.box(7, 46, 7, 74);
  con.screen.sayGlyphs(7, 45, "\xC3");
  con.screen.sayGlyphs(7, 75, "\xB4");
  con.screen.say(4, 46, "Use \x19\x18 to point to field");
  con.screen.say(5, 46, "Press ENTER to accept ");
  con.screen.say(6, 46, "Press ESCAPE to abandon");
  const ArrayData none;
  const ArrayData& descriptions = st.f_fdescr.arr() ? *st.f_fdescr.arr() : none;
  const int n = listPick(rt, 8, 46, 21, 74, descriptions);
  bxx(rt, 3, 45, 22, 75);  // clears the legend and the list
  if (n > 0) {
    const bool proper = askProperFormat(rt);
    const Value* name = st.f_field.at(static_cast<std::size_t>(n));
    if (name && name->isText()) con.keyboard.stuff(fieldPlaceholder(name->str(), proper));
  }
}

}  // namespace

std::string datePlaceholder() { return std::string(1, kOpenMark) + "DTOC(date())" + kCloseMark; }

std::string fieldPlaceholder(std::string_view fieldName, bool properFormat) {
  std::string p(1, kOpenMark);
  if (properFormat) p += kProperMark;
  p += rtrimView(fieldName);
  p += kCloseMark;
  return p;
}

int f_l_u(Runtime& rt, const FormlState& st, int mode, int line, int col) {
  const int attr = standard(rt);
  prnt(rt, 24, 6, "Line: " + fourLeft(line), attr);
  prnt(rt, 24, 16, "Col: " + fourLeft(col), attr);
  // Keys are acted on only when the editor reports one; the idle call still
  // sees the key that closed the help window and must not act on it again.
  if (mode != 1 && mode != 2) return 0;
  switch (rt.keyboard.lastKey()) {
    case key::F1: editorHelp(rt); return 0;
    case key::F3:
      rt.keyboard.stuff(datePlaceholder());  // inserted at the cursor as if typed
      return 0;
    case key::F2: fieldPickWindow(rt, st); return kIgnoreKey;
    case key::Esc:
      // A single key must not throw a whole letter away unasked.
      return mode == 2 && !confirmAbandon(rt) ? kIgnoreKey : 0;
    default: return 0;
  }
}

bool editform(Runtime& rt, FormlState& st, MemoPlace* place) {
  Console& con = rt.console;
  const std::string screen = con.screen.buffer().save(0, 0, 24, 79);
  con.settings.set(Setting::Scoreboard, false);  // the editor's own question is not used: F_L_U asks
  bxx(rt, 0, 0, 24, 79);
  prnt(rt, kLegendRow, kLegendCol, kLegend, enhanced(rt));
  capsloff(rt);
  MemoOptions options;
  options.allowEdit = true;
  options.handler = [&rt, &st](int mode, int line, int col) { return f_l_u(rt, st, mode, line, col); };
  if (st.width > 0) options.lineLength = st.width;
  options.place = place;
  options.codePage = st.letterPage;
  options.modeShown = {kLegendRow, kModeCol, enhanced(rt)};
  options.ctrlYToLineEnd = true;  // as the editor's help lists it
  // On a 24-row terminal the text stops a row short, so that the row the
  // terminal leaves out is that blank one, never the legend or Line/Col.
  const int bottom = con.screen.terminalRows() < kRows ? 22 : 23;
  st.tempform = memoEdit(rt, st.tempform, 1, 1, bottom, 78, options);
  capslock(rt);
  con.screen.buffer().restore(0, 0, 24, 79, screen);
  return con.keyboard.lastKey() != key::Esc;
}

}  // namespace qd
