// Names the print run must not write letters to: an output file name that
// resolves to a file the program holds open or owns (the data table and its
// memo file, FORM.DBF, FORM.DBT, QUERIES.DBF) would destroy the user's data
// when the alternate file replaces it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qd {

class Runtime;

// The name the alternate output creates: ".TXT" added when the last
// component has no extension.
std::string alternateFileName(std::string_view name);

// One of the program's own files, as an output name would reach it.
struct OwnedFile {
  std::string name;  // without directory, as it is (or would be) on disk
  std::string role;  // what it is to the user, as a predicate: "is the data table ..."
};

// The program's own file that the output name `name` would replace,
// compared without regard to case after ".TXT" is added; nothing when it is
// free. Memo files count only where they exist.
std::optional<OwnedFile> ownedFileFor(Runtime& rt, std::string_view name);

}  // namespace qd
