// The built-in functions of the expression language. Every one is pure: it
// reads its arguments, the work areas or the clock and computes a value; none
// writes, deletes, opens or runs anything, so the type probe may call them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/value/value.h"

namespace qd::expr {

class Evaluator;

using BuiltinFn = Value (*)(Evaluator& ev, Value* args, int argc);

enum class BuiltinId : std::uint8_t { Generic, Empty };

struct Builtin {
  std::string_view name;
  int minArgs;
  int maxArgs;
  // Constant arguments give a constant result (not DATE, RECNO, ...).
  bool foldable;
  BuiltinFn fn;
  BuiltinId id = BuiltinId::Generic;
};

// Most arguments any built-in takes.
inline constexpr int kMaxBuiltinArgs = 6;

// The built-in of that name (upper case, 10 significant characters), or
// nullptr. IIF and IF are not here: they evaluate only one branch and are
// nodes of their own.
const Builtin* findBuiltin(std::string_view upperName) noexcept;

}  // namespace qd::expr
