// Creating an empty dBASE III table from a field-spec string such as
// "DESCRIPT,C,50:MEMO_ORIG,M:" (entries NAME,TYPE,LEN,DEC separated by ":"),
// through the temporary structure table M_A_K_DB.DBF; and TAKEOUT, the n-th
// token of a delimited text.
#pragma once

#include <string>
#include <string_view>

namespace qd {

class WorkAreas;

// Needs a free current work area; never replaces an existing file (name or
// name + ".dbf"). True when the table file exists afterwards. The current
// work area is left free.
bool createTableFromSpec(WorkAreas& areas, std::string_view name, std::string_view spec);

// What a builder killed half way leaves in the current directory: the
// structure table M_A_K_DB.DBF and the temporaries of the files it was
// making. Removed under the builders' lock, before anything lists the
// directory's tables.
void removeBuilderLeftovers();

// The n-th token (1 upwards) between the occurrences of the first character
// of delimiters; "" when there is none. A NUL byte ends the text.
std::string takeout(std::string_view text, std::string_view delimiters, int n);

}  // namespace qd
