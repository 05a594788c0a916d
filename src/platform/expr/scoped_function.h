// A program function bound for the length of a scope: registered when the
// object is made; when the scope ends, however it ends, the name is bound to
// what the function answers outside it. So a function that refers to the
// state of one call (the tag browser's IS_IT_TAG) never outlives that state.
#pragma once

#include <string>
#include <utility>

#include "platform/expr/expr_engine.h"

namespace qd {

class ScopedFunction {
 public:
  ScopedFunction(ExprEngine& engine, std::string name, ProgramFunction inside, ProgramFunction outside)
      : engine_(engine), name_(std::move(name)), outside_(std::move(outside)) {
    engine_.registerFunction(name_, std::move(inside));
  }
  ~ScopedFunction() { engine_.registerFunction(std::move(name_), std::move(outside_)); }
  ScopedFunction(const ScopedFunction&) = delete;
  ScopedFunction& operator=(const ScopedFunction&) = delete;

 private:
  ExprEngine& engine_;
  std::string name_;
  ProgramFunction outside_;
};

}  // namespace qd
