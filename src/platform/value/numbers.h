// Numbers the xBase way: every number carries the integer-part width and the
// decimals that STR() shows; these helpers give the widths of literals,
// arithmetic results and VAL(), the STR() texts, decimal rounding (half away
// from zero on about 15 significant digits, so 8.995 rounds to 9.00) and the
// parsing of numeric field bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace qd {

// Longest text STR(), SPACE(), REPLICATE() and the pads may build.
inline constexpr std::size_t kMaxBuiltString = 65535;

// Characters STR(n) gives: width + (dec > 0 ? dec + 1 : 0).
int strLength(int width, int dec) noexcept;
// The integer-part width of a number shown in `total` characters with `dec`
// decimals (the inverse of strLength), at least 1.
int intWidthOf(int total, int dec) noexcept;

// A number of a numeric field N(len, dec): STR() gives `len` characters.
Value fieldNumber(double d, int len, int dec) noexcept;

// The result width of + - * / and the like: 10, or 20 for values above
// 9 999 999 999 or below -999 999 999.
int resultWidth(double d) noexcept;

// x rounded to dec decimals (dec may be negative: tens, hundreds...), half
// away from zero on the value's 15 significant digits.
double roundDecimal(double x, int dec) noexcept;

// x in fixed notation with exactly dec decimals (rounded as roundDecimal),
// no padding, no minus sign when it rounds to zero. "" for NaN/infinity.
std::string formatFixed(double x, int dec);

// STR(n): right-aligned in strLength(width, dec) characters; asterisks when
// the integer part does not fit.
std::string strOf(const Value& n);
// STR(n, len[, dec]): len counts the sign and the point; len <= 0 means 10;
// a missing dec (pass -1) means no decimals. len asterisks on overflow.
std::string strOf(double n, int len, int dec = -1);

// A numeric literal of an expression text ("25000", "12.5", ".5"): width 10,
// or the digit count (+1 without a point) for 10 or more integer digits.
// Returns false when the text is not a number.
bool numberLiteral(std::string_view text, Value& out);

// VAL(c): skips leading space/TAB/CR/LF, reads a sign and digits up to a
// second point or any other character. Width = length of c, dec = the digits
// read after the point.
Value valOf(std::string_view text);

// Numeric field bytes to a number: parseFieldNumber, field_number.h.

// The bytes of a numeric field of `dec` decimals when they already are the
// text STR() gives for their value at the field's width, as dBASE writes
// them: blanks, an optional minus, the integer digits without a leading
// zero, with decimals the point and exactly dec digits, 15 digits at most,
// no minus zero. That text without its leading blanks then (LTRIM(STR())
// without formatting the number); empty when the bytes are anything else.
// `maxDigits` above 15 takes longer numbers too: a letter prints a field of
// 16 or more significant digits as it is stored, where a double (and so
// STR()) keeps only 15 of them.
std::string_view storedNumberText(std::string_view raw, int dec, std::size_t maxDigits = 15) noexcept;

}  // namespace qd
