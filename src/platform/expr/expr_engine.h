// Expression engine: an xBase expression text is compiled once into a tree
// and evaluated many times against the current record and the memory
// variables. The type probe (TYPE) works out a text's type without running
// the program's own registered functions.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace qd {

class WorkAreas;
class MemVars;
class CompiledExpr;  // opaque compiled tree
using CompiledRef = std::shared_ptr<const CompiledExpr>;

// A function of the program's own (QLIKE, IS_IT_TAG). TYPE() never calls it
// and reports "UI" for texts that would need it.
using ProgramFunction = std::function<Value(std::vector<Value>& args)>;

class ExprEngine {
 public:
  ExprEngine(WorkAreas& areas, MemVars& vars);
  ~ExprEngine();

  // Throws ExpressionError when the text does not parse.
  CompiledRef compile(std::string_view text) const;
  // Throws the RuntimeError family (type mismatch, undefined name, ...).
  Value eval(const CompiledExpr& e);
  Value eval(const CompiledRef& e) { return eval(*e); }
  // Compiles (through a small cache) and evaluates.
  Value eval(std::string_view text);
  // Evaluates a condition; a non-logical result is an ExpressionError.
  bool test(const CompiledExpr& e);
  bool test(const CompiledRef& e) { return test(*e); }

  // TYPE(): "C" "N" "D" "L" "M" "A", "U" undefined, "UE" syntax or run-time
  // error, "UI" when a registered program function would have to run.
  std::string type(std::string_view text);

  void registerFunction(std::string name, ProgramFunction fn);

  // SET EXACT (the program never turns it on); SET DECIMALS.
  bool exact = false;
  int decimals = 2;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qd
