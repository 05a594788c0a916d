// The information panel shown by the main menu's Quit: what QUILLDOC is, the
// keys that work throughout, and where the forms are kept. Fifteen lines in
// three paragraphs and two single lines; the first line of each of the first
// two paragraphs is indented.
#include "platform/runtime/runtime.h"
#include "shell/main_menu.h"

#ifndef QUILLDOC_VERSION
#define QUILLDOC_VERSION "1.0.0"
#endif

namespace qd {

namespace {

struct PanelLine {
  int row;
  int col;
  const char* text;
};

constexpr PanelLine kPanel[] = {
    {2, 9, "QUILLDOC - the form letter utility for dBASE III tables."},
    {3, 5, "Write a letter once, with placeholders for the fields of a table, and"},
    {4, 5, "print one merged letter for each record, tagged record or query match."},

    {8, 9, "Keys:"},
    {9, 5, "Up, Down and Enter   move in a menu or a list and choose"},
    {10, 5, "First letter         choose a menu item at once"},
    {11, 5, "Esc                  leave a list, a question or the editor unsaved"},
    {12, 5, "F10                  save and leave the editor or an entry box"},
    {13, 5, "F1  F2  F3           in the editor: help, insert a field, the date"},

    {17, 5, "Your form letters are kept in FORM.DBF and FORM.DBT, your saved"},
    {18, 5, "queries in QUERIES.DBF, all in the directory QUILLDOC was started in."},
    {19, 5, "Letters printed to a file go to QUILLDOC.PRN or the name you give"},
    {20, 5, "(.TXT is added to a name without extension). Your table is not changed."},

    {22, 5, "QUILLDOC " QUILLDOC_VERSION},
    {24, 5, "Press any key to leave QUILLDOC."},
};

}  // namespace

void showQuitPanel(Runtime& rt) {
  for (const PanelLine& line : kPanel) rt.screen.say(line.row, line.col, line.text);
}

}  // namespace qd
