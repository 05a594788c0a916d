// The interactive query builder (QUERY): builds, step by step from pick lists
// of fields, operators and values, a record-selection condition over the
// current table and keeps it as the text of an xBase logical expression in
// the public memory variable QUERY_EXP. The same window counts and shows the
// matching records and saves, restores and edits queries (QUERIES.DBF).
//
// QLIKE(a, b), the query texts' own "sounds like" test, is registered into the
// expression engine by registerQueryFunctions.
#pragma once

#include <string>
#include <string_view>

#include "platform/expr/expr_engine.h"
#include "platform/value/value.h"

namespace qd {

class Runtime;

// QUERY(): the field list is taken from the table of the current work area.
// Returns the final QUERY_EXP, or "" at once when no table is open there.
std::string query(Runtime& rt);
// QUERY(FLD_COUNT, FIELDS, FIELD_DESC): the caller's field names and the texts
// shown for them (same index), of which the first fldCount are used.
std::string query(Runtime& rt, int fldCount, const ArrayData& fields, const ArrayData& fieldDesc);

// Readies rt.expr for query texts (idempotent; query() does it as well, and
// so does every other road that evaluates a query): QLIKE registered, and
// SET EPOCH 1950, so that a two-digit year means 1950-2049 in a CTOD of a
// query as in a date typed for one.
void registerQueryFunctions(Runtime& rt);

// The epoch of query texts and date entries: dates are typed and shown with
// two-digit years and the builder's conditions read them back with CTOD;
// with the classic 1900 a date of this century picked from the table
// (01/15/25) would be read as 1925 and match nothing.
inline constexpr int kQueryEpoch = 1950;
// QLIKE as the expression engine calls it (what registerQueryFunctions
// registers).
ProgramFunction qlikeFunction();

// QLIKE: the two texts have the same Soundex code (SOUNDEX of the value
// layer: blanks and every other non-letter byte are skipped).
bool qlike(std::string_view first, std::string_view second);

// The name of the public variable that holds the query text.
inline constexpr std::string_view kQueryVar = "QUERY_EXP";

}  // namespace qd
