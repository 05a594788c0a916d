// The texts the query builder writes: one condition of the query in the
// fixed format the rest of the program evaluates, the string literal of a
// typed character value, and the number and connector forms.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/value/text.h"

namespace qd {

// What the builder knows when a condition is complete.
struct ConditionParts {
  char type = 'C';    // type of the left-hand side: C N D L
  std::string field;  // {F}: a field name or an arithmetic chain
  std::string op;     // operator token; "" for a logical field
  std::string other;  // {G}: the field picked with F2, or ""
  // The typed value: C as typed (blanks around it are removed here); N the
  // {n} text (formatNumber); D the {d} text (the date as DTOC shows it);
  // L "T", "F" or " ".
  std::string typed;
  // C: the value was picked from a record (F3): its leading blanks belong
  // to it and stay.
  bool keepLeadingBlanks = false;
};

// The condition text, "(...)". Nothing when a typed character value cannot
// be written as a literal (see quoteLiteral).
std::optional<std::string> conditionText(const ConditionParts& p);

// A text as an xBase string literal: between double quotes, else single
// quotes, else square brackets, whichever the text does not contain; nothing
// when it contains all three ('"', '\'' and ']').
std::optional<std::string> quoteLiteral(std::string_view text);

// A number through the picture "9999999999.99" with the blanks removed:
// always two decimals (25000 -> "25000.00", -3.5 -> "-3.50").
std::string formatNumber(double n);

// The most characters QUERY_EXP may hold.
inline constexpr std::size_t kQueryMaxLen = 220;

}  // namespace qd
