// Which file a data table name on the command line means, and the names a
// data table may not have. The interactive start-up and the batch commands
// read a table name the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qd {

// The file named exactly `name` (whatever its case), else `name` + ".dbf";
// nothing when neither exists.
std::optional<std::string> resolveDataTable(std::string_view name);

// The tables the program opens beside the data table under fixed aliases
// (FORM, QUERIES, M_A_K_DB). A data table of one of these names would take
// the alias first, so it is refused: the refusal for `path` (one line with
// a leading blank, as the start-up screen shows it), or "" when it is free.
std::string_view ownTableRefusal(std::string_view path);

// The tables of the current directory a user may open as the data table
// (every *.dbf but the program's own), in the order of the start-up's list:
// what a message about a name that names no table offers instead.
std::vector<std::string> dataTablesHere();

}  // namespace qd
