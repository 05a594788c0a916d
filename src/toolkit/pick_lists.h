// Pick lists: MCHOICE (a boxed, titled list over an array of texts, wrapping
// at both ends, first-letter jumps on capitals), its key handler T_MC_UDF_,
// POPEX (a list of the files matching a wildcard pattern), and the array
// measures BIGELEM and ALENGTH.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace qd {

class Runtime;

// MCHOICE(array, top, left, bottom, right [, title [, alph_ret]]): window
// "arr", the bottom shrunk to top + items + 1 for a short list; the title is
// written on the top frame at column left + 1. Returns the chosen item
// (1 upwards) or 0. Items end before the first never-assigned element.
int mchoice(Runtime& rt, const ArrayData& items, int top, int left, int bottom, int right,
            std::optional<std::string_view> title = std::nullopt, bool alphRet = false);
// The same over an array value (a non-array shows an empty list).
int mchoice(Runtime& rt, const Value& array, int top, int left, int bottom, int right,
            std::optional<std::string_view> title = std::nullopt, bool alphRet = false);

// The per-call state MCHOICE gives its handler.
struct McChoiceState {
  std::string firstLtrs;  // one capital (or other first character) per item
  bool alphRet = false;   // a first-letter key chooses at once
};
// FIRST_LTRS of the items 1 ... n: each first character, a-z made capital;
// an empty item adds nothing.
std::string firstLetters(const ArrayData& items, int n);
// T_MC_UDF_(mode): the list picker's handler for MCHOICE (reads the last key,
// may queue a key). Answers 0 abort, 1 choose, 2 go on, 3 first-letter jump.
int t_mc_udf(Runtime& rt, const McChoiceState& state, int mode);

// POPEX(pattern): window "skePICK" over the ordinary files matching the
// pattern (case-insensitively, in the directory search's order). Returns the
// chosen name (without directory) or "" (no pattern, no match, Esc/Left/Right).
std::string popex(Runtime& rt, std::string_view skeleton);

// BIGELEM: the greatest length among the text elements, 0 when none.
int bigelem(const ArrayData& items);
int bigelem(const Value& array);
// ALENGTH: the count of elements before the first never-assigned (undefined)
// element, or the size when all are assigned.
int alength(const ArrayData& items);
int alength(const Value& array);

}  // namespace qd
