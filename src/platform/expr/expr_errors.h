// Errors of the expression engine beyond the platform's common ones: a
// function that neither the engine nor the program knows, and an alias that
// names no open work area. Both count as undefined names (TYPE gives "U").
#pragma once

#include <string>

#include "platform/core/errors.h"

namespace qd::expr {

struct UndefinedFunctionError : RuntimeError {
  explicit UndefinedFunctionError(std::string name, SourceLocation w = SourceLocation::current())
      : RuntimeError(ErrorClass::UndefinedName, "Undefined function", std::move(name), w) {}
  std::string rest() const override { return description() + " " + detail(); }
};

struct UndefinedAliasError : RuntimeError {
  explicit UndefinedAliasError(std::string alias, SourceLocation w = SourceLocation::current())
      : RuntimeError(ErrorClass::UndefinedName, "Alias does not exist", std::move(alias), w) {}
  std::string rest() const override { return description() + " " + detail(); }
};

// The error texts of the engine's expression errors.
inline constexpr const char* kSyntaxError = "Syntax error";
inline constexpr const char* kTypeMismatch = "Type mismatch";
inline constexpr const char* kArgumentError = "Argument error";
inline constexpr const char* kBoundError = "Bound error: array access";
inline constexpr const char* kStringOverflow = "String overflow";
inline constexpr const char* kTooComplex = "Expression too complex";

}  // namespace qd::expr
