// The interactive query builder (QUERY): builds, step by step from pick lists
// of fields, operators and values, a record-selection condition over the
// current table and keeps it as the text of an xBase logical expression in
// the public memory variable QUERY_EXP. The same window counts and shows the
// matching records and saves, restores and edits queries (QUERIES.DBF).
#pragma once

#include <string>

#include "platform/value/value.h"
#include "query/query_functions.h"

namespace qd {

class Runtime;

// QUERY(): the field list is taken from the table of the current work area.
// Returns the final QUERY_EXP, or "" at once when no table is open there.
std::string query(Runtime& rt);
// QUERY(FLD_COUNT, FIELDS, FIELD_DESC): the caller's field names and the texts
// shown for them (same index), of which the first fldCount are used.
std::string query(Runtime& rt, int fldCount, const ArrayData& fields, const ArrayData& fieldDesc);

}  // namespace qd
