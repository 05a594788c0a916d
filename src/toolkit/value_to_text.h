// VAR2CHAR: the text form of a named value (a memory variable, a field of the
// current table, or any expression text): character as is (trailing blanks
// kept), date as DTOC, number as its STR() text without surrounding blanks,
// logical ".T."/".F.", memo "".
#pragma once

#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace qd {

class Runtime;

// VAR2CHAR(name): evaluated afresh against the current record and variables.
std::string var2char(Runtime& rt, std::string_view exprText);
// The same text form for a value held directly (ONE_READ's variables).
std::string var2char(Runtime& rt, const Value& value);

}  // namespace qd
