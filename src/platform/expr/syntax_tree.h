// The compiled form of an expression: a tree of nodes built once by the
// parser and walked by the evaluator for every record. Names that may be
// fields keep a small cache of their field index per table, so a condition
// evaluated over a million records resolves each name once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/expr/expr_engine.h"
#include "platform/expr/fast/fast_condition.h"
#include "platform/value/value.h"

namespace qd {
class Table;
}

namespace qd::expr {

struct Builtin;

enum class Op : std::uint8_t {
  Literal,
  Name,       // unaliased: a field of the current area, else a variable
  Memvar,     // M->x, MEMVAR->x: a variable only
  Field,      // FIELD->x, alias->x, (n)->x: a field only
  AliasExpr,  // alias->(expr), (n)->(expr): expr with that area selected
  Index,      // a[i]
  Neg,
  Pos,
  Not,
  And,
  Or,
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  Pow,
  Eq,
  ExactEq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  Contains,
  Call,         // a built-in function
  ProgramCall,  // a function registered by the program (or unknown)
  IIf,
};

inline bool isRelation(Op op) noexcept {
  switch (op) {
    case Op::Eq:
    case Op::ExactEq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
    case Op::Contains: return true;
    default: return false;
  }
}

// What a name resolved to the last time it was read: its field index in
// that table (-1: no field, so a variable) and, for an alias, its area. Valid
// while the work areas' generation is unchanged (no table opened or closed
// since), so a condition evaluated over a million records looks its names up
// once.
struct FieldCache {
  std::uint64_t generation = ~std::uint64_t{0};
  const Table* table = nullptr;
  int index = -1;
  char type = 0;
  std::uint64_t areaGeneration = ~std::uint64_t{0};
  int area = 0;
};

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Node {
  Op op = Op::Literal;
  std::uint16_t height = 1;                  // longest path to a leaf, bounded by the parser
  Value lit;                                 // Literal
  std::string name;                          // Name/Memvar/Field: upper case, 10 chars; calls: the function name
  std::string alias;                         // Field/AliasExpr: the alias (upper case); Name: the name in full
  bool areaByExpr = false;                   // Field/AliasExpr: kids[0] gives the area (number or alias text)
  const Builtin* fn = nullptr;               // Call
  const ProgramFunction* program = nullptr;  // ProgramCall, when registered at compile time
  std::vector<NodePtr> kids;
  mutable FieldCache cache;
};

}  // namespace qd::expr

namespace qd {

class CompiledExpr {
 public:
  std::string text;
  expr::NodePtr root;
  // The condition's fast form for the table it was last tested on.
  expr::FastCondition fast;
};

}  // namespace qd
