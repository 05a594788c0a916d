// The batch commands of quilldoc, for scripts and cron: print, count, forms
// and queries. They sit beside the interactive program on the same engine
// (the form library, the query store, the letter formatter and the count the
// screens use) and never draw a screen. main() hands them the command line
// when its first word names one.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace qd::batch {

// True when `word` names a batch command.
bool isCommand(std::string_view word);

// Which of standard output and error are terminals.
struct Terminals {
  bool err = false;   // a progress bar may be drawn there
  bool out = false;   // text from files is shown escaped, in the terminal's set
  bool same = false;  // both are the one terminal: no bar over the letters
};
// Those of this process (descriptors 1 and 2).
Terminals standardTerminals();

// Runs `quilldoc ARGS...` where args[0] names a batch command; results go to
// `out`, messages (each "quilldoc COMMAND: ...") and the progress bar to
// `err`. Returns the exit status: 0 done, 1 failed, 2 a usage error.
int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const Terminals& terminals);

// The lines of `quilldoc --help` that list the commands.
std::string commandsSummary();

}  // namespace qd::batch
