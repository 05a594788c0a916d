// The functions query texts may call, QLIKE(a, b), the "sounds like" test,
// and the epoch their dates are read in: everything the expression engine
// needs before it evaluates a query, on the screen or in a batch command.
#pragma once

#include <string_view>

#include "platform/expr/expr_engine.h"

namespace qd {

class Runtime;

// Readies rt.expr for query texts (idempotent; the builder does it as well,
// and so does every other road that evaluates a query): QLIKE registered,
// and SET EPOCH 1950, so that a two-digit year means 1950-2049 in a CTOD of a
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
