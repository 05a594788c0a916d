// The print run of the main menu's "Print form letters": merges the current
// form with records of the data table (consecutive records from the first,
// the records matching QUERY_EXP, or the tagged records in TAG) and sends one
// letter per record to the printer (one page each, optionally viewed and
// edited first) or to a text file (letters separated by five line breaks).
#pragma once

namespace qd {

class Runtime;
struct FormlState;

// Needs the data table selected and on its first record, and a current form.
// The screen is as it was when it returns.
void printRun(Runtime& rt, FormlState& st);

}  // namespace qd
