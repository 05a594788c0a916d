// The form library FORM.DBF / FORM.DBT: one record per form letter, a
// description and the letter's text as a memo. Opening (and creating it on
// the first run in a directory), the pick list of descriptions and the three
// main-menu flows: Select form, Create new Form, Edit current form. Records
// are only ever appended; each save is one append or one replace by the
// table layer, so a program killed between two saves loses nothing saved.
#pragma once

#include <string>
#include <string_view>

#include "forms/form_store.h"

namespace qd {

class Runtime;
class Table;
struct FormlState;

// Selects the first free work area, creates FORM.DBF there when it is
// missing, opens it with the alias FORM and reselects the data table.
// A FORM.DBF without the library's fields (another program's table) ends the
// program with a message before anything is typed into it.
void openFormLibrary(Runtime& rt, const FormlState& st);
// The open form library, or nullptr when it could not be opened.
Table* formLibrary(Runtime& rt);
// Selects the form library's work area; false when it is not open.
bool selectFormLibrary(Runtime& rt);
// DESCRIPT and MEMO_ORIG of the library's current record.
std::string formDescription(Runtime& rt);
std::string formText(Runtime& rt);

// A description of the library as the screen shows it, in the run's code
// page (a character it lacks as the first character of its substitute), and
// as UTF-8 (for a PDF's title).
std::string shownDescription(Runtime& rt, std::string_view description);
std::string descriptionUtf8(Runtime& rt, std::string_view description);

// PICK_FORML: the descriptions of all forms in MCHOICE; the chosen record
// number or 0. Needs the library selected; leaves it on its last record.
int pick_forml(Runtime& rt);

// The main-menu flows; each reselects the data table when done.
void selectForm(Runtime& rt, FormlState& st);
void createForm(Runtime& rt, FormlState& st);
void editCurrentForm(Runtime& rt, FormlState& st);

}  // namespace qd
