// TRANSFORM(): a value formatted with a picture. A picture is optional
// @-functions (up to the first blank) and a template.
//   Numbers: 9 # $ * are digit positions and the first "." the decimal
//   point; the value is rounded and right-aligned, "," shows only between
//   digits, leading blanks under $ or * become $ or *; overflow fills the
//   digit positions with "*". Functions @Z (zero as blanks), @B (left-
//   justified), @( (negative in parentheses), @C / @X (CR / DB after
//   positive / negative numbers). Without a template, the STR() text.
//   Texts: @! upper-cases; a template consumes one byte per position (! upper-
//   cases it, other letters of the picture alphabet keep it, any other
//   character replaces it) and stops at the shorter of text and template;
//   with @R the template's other characters are inserted instead and a short
//   text is padded with blanks. @S<n> keeps the first n characters.
//   Dates: the DTOC() text. Logicals: "T"/"F", or "Y"/"N" for template "Y".
#pragma once

#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace qd {

std::string transform(const Value& v, std::string_view picture);

}  // namespace qd
