// The evaluator: walks a compiled tree against the work areas and the
// memory variables. Conditions go through cond(), which reads fields in
// place (the record buffer's bytes: texts as views, numbers and dates parsed
// straight from them) and so evaluates the usual query shapes without
// building a Value per record. In probe mode (TYPE) a function of the
// program's own is never called: ProgramNeeded is thrown, and .AND. and .OR.
// evaluate both sides, so what the current record would skip is checked too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/expr/expr_engine.h"
#include "platform/expr/syntax_tree.h"

namespace qd {
class WorkAreas;
class MemVars;
class Table;
}  // namespace qd

namespace qd::expr {

// Thrown by a probe that reached a function of the program's own.
struct ProgramNeeded {};

// What evaluation needs from the engine that owns it.
struct EngineContext {
  WorkAreas& areas;
  MemVars& vars;
  ExprEngine& engine;
  std::unordered_map<std::string, ProgramFunction>& programs;
  // The program's functions that compare Soundex codes: TYPE() checks their
  // arguments (two texts) though it never calls them.
  const std::vector<std::string>& sameSoundex;
  int typeDepth = 0;  // nesting of TYPE() calls inside evaluations
};

// An operand read without building a Value: a text view, a number, a date
// or a logical; None when the node is not of a shape read that way.
struct Operand {
  enum class Kind : std::uint8_t { None, Text, Number, Date, Logic } kind = Kind::None;
  std::string_view text;
  double number = 0.0;
  std::int32_t day = 0;
  bool logic = false;
};

class Evaluator {
 public:
  Evaluator(EngineContext& ctx, bool probe) noexcept;

  Value eval(const Node& n);
  // A logical result; anything else is a type mismatch.
  bool cond(const Node& n);

  WorkAreas& areas() noexcept { return ctx_.areas; }
  ExprEngine& engine() noexcept { return ctx_.engine; }
  EngineContext& context() noexcept { return ctx_; }
  bool exact() const noexcept;
  int decimals() const noexcept;
  int epoch() const noexcept;
  bool probing() const noexcept { return probe_; }

 private:
  // The table a Field/AliasExpr node refers to, and its area number.
  int areaOf(const Node& n);
  // Field index of the node's name in t (-1 when it is no field of t).
  int fieldIn(const Node& n, const Table* t) noexcept;
  // The area an alias names (cached per node), 0 when none.
  int aliasArea(const Node& n) noexcept;
  // The table of the current area, looked up once per evaluation.
  const Table* currentTable() noexcept;
  // The table and field index a field-reading node refers to (nullptr when
  // it is no field, e.g. a Name that is a variable). Does not throw.
  const Table* boundField(const Node& n, int& index) noexcept;
  // Literals, fields, and + - * / on them, read without building Values.
  Operand operand(const Node& n);
  Value name(const Node& n);
  Value field(const Node& n);
  Value aliasExpr(const Node& n);
  Value index(const Node& n);
  Value call(const Node& n);
  Value programCall(const Node& n);
  bool compare(const Node& n);
  bool emptyCall(const Node& n);

  EngineContext& ctx_;
  bool probe_;
  std::uint64_t generation_;
  bool currentKnown_ = false;
  const Table* current_ = nullptr;
};

}  // namespace qd::expr
