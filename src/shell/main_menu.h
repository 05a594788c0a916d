// FORML, the form-letter workbench: sets up the state of a run against the
// table of the current work area, opens the form library beside it, paints
// the main screen and loops on the main menu until Quit ends the program.
#pragma once

#include <string>

#include "platform/value/value.h"

namespace qd {

class Runtime;
struct FormlState;

// FORML(): both field lists are built from the current table's field names.
// Returns "" at once when no table is open in the current work area;
// otherwise it does not return (Quit throws ProgramExit).
std::string forml(Runtime& rt);
// FORML(F_FIELD, F_FDESCR): the field names to offer and the texts shown
// for them (arrays of the same length).
std::string forml(Runtime& rt, const Value& fields, const Value& descriptions);

// The information panel of Quit (written on a cleared screen).
void showQuitPanel(Runtime& rt);

}  // namespace qd
