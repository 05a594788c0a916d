// What an output file name would write over, before anything is written: a
// program that writes letters (or any text) to a file the user names checks
// the name here first. An existing entry is found whatever the case of its
// name, through symbolic links; dBASE tables and memo files are recognised
// by their header bytes, whatever their names, so a table is never replaced
// by text because it was given an unusual extension.
#pragma once

#include <string>
#include <string_view>

namespace qd {

enum class OutputTarget {
  New,         // nothing of that name: the file is created
  Regular,     // an ordinary file: replacing it needs the user's yes
  DbaseTable,  // refused: a dBASE table
  DbaseMemo,   // refused: a dBASE memo file
  NotRegular,  // refused: a directory, a FIFO, a device, ...
};

struct OutputCheck {
  OutputTarget target = OutputTarget::New;
  // The existing entry as it is named on disk (the case found), or the name
  // as given for a new file.
  std::string path;
  // For NotRegular: what it is, in words ("a directory", "a device", ...).
  std::string kind;
};

// Looks at the entry `name` resolves to.
OutputCheck checkOutputFile(std::string_view name);

// True when the file starts with a dBASE table header (any of the dBASE,
// FoxPro and Visual FoxPro version bytes, a plausible date, header and
// record lengths, and the descriptors' end mark where a descriptor ends).
bool looksLikeDbaseTable(const std::string& path);
// True when the file is a memo file: the memo of a table of the same base
// name beside it, or a file whose header is that of a dBASE III/IV or
// FoxPro memo file (the next free block where the file ends).
bool looksLikeDbaseMemo(const std::string& path);

// One line that says why a refused target cannot take the output, naming
// the file as `shown`; "" for New and Regular.
std::string outputRefusal(const OutputCheck& check, std::string_view shown);

}  // namespace qd
