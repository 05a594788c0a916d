// Value texts the modal screens show: any value as one line of the table
// browser, and the test for a date text that stands for the empty date.
#pragma once

#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace qd {

// A value as a one-line text: character as is, number as STR(), date as
// DTOC(), logical "T"/"F", memo "<Memo>", anything else "".
std::string displayText(const Value& v, bool century);

// True when the text holds no digit (a date entry left blank).
bool blankDateText(std::string_view text) noexcept;

}  // namespace qd
