// The program's entry (QUILLDOC): the command line, the console set-up, the
// choice and opening of the data table, and the hand-over to the main menu.
// main() and the scenario tests both run the whole program through
// runQuilldoc, with the real terminal or the headless one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qd {

class Runtime;

inline constexpr std::string_view kUsageLine = " Usage : QUILLDOC  <dbf>";
inline constexpr int kExitUsage = 2;

// What the command line asks for. Options are looked at before anything is
// shown; every other argument is the table name (further ones are ignored).
// A word that starts with "-" and is no option is a usage error, said before
// the screen starts; after "--" every word is an argument.
struct CommandLine {
  enum class Action { Run, Help, Version, BadOption } action = Action::Run;
  std::vector<std::string> args;  // the arguments for runQuilldoc
  std::string badOption;          // BadOption: the word not understood
};
CommandLine parseCommandLine(const std::vector<std::string>& argv);  // without argv[0]
std::string helpText();
std::string versionText();

// Runs QUILLDOC with its arguments (args[0], when present, is the table name)
// until it ends; returns the exit code: 0 after Quit or Esc in the table pick
// list, kExitUsage after the usage line, non-zero after a run-time error that
// ended the program. `farewell` (when given) receives what the program must
// still say once the full-screen display is gone: the usage line (after the
// reason, when a data table is refused) or the message of the error that
// ended it.
int runQuilldoc(Runtime& rt, const std::vector<std::string>& args, std::string* farewell = nullptr);

// The start-up routine itself. Returns the exit code when the program ends
// here (kExitUsage after the usage line, 0 after Esc in the pick list);
// otherwise Quit (or the error policy) ends it by throwing ProgramExit.
// `said` (when given) receives the lines it ended with (the usage line, or
// the refusal of a data table named like one of the program's own tables
// FORM, QUERIES or M_A_K_DB, followed by the usage line).
int quilldoc(Runtime& rt, const std::vector<std::string>& args, std::string* said = nullptr);

}  // namespace qd
