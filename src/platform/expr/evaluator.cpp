// The evaluator of compiled expression trees (see evaluator.h).
#include "platform/expr/evaluator.h"

#include <algorithm>

#include <array>
#include <cmath>

#include "platform/core/errors.h"
#include "platform/core/scope_guard.h"
#include "platform/expr/builtins.h"
#include "platform/expr/expr_errors.h"
#include "platform/expr/fast/fast_bytes.h"
#include "platform/expr/operators.h"
#include "platform/memvar/memvars.h"
#include "platform/table/field_codec.h"
#include "platform/table/work_areas.h"
#include "platform/value/dates.h"
#include "platform/value/numbers.h"
#include "platform/value/text.h"

namespace qd::expr {
namespace {

// Being noreturn, it can stand as the last statement of a function that returns a value, as in
// eval() and areaOf().
[[noreturn]] void mismatch() { throw ExpressionError(kTypeMismatch); }

// Puts the current area back however the evaluation below ends.
class AreaSwitch {
 public:
  // The current area is saved before select() moves away from it. If select() throws here, the
  // destructor doesn't run, so nothing is restored.
  AreaSwitch(WorkAreas& areas, int area) : areas_(areas), saved_(areas.current()) { areas_.select(area); }
  ~AreaSwitch() {
    // A destructor is noexcept by default: an exception leaving it would end the process, so a
    // failed restore is swallowed.
    try {
      areas_.select(saved_);
    } catch (...) {
    }
  }
  AreaSwitch(const AreaSwitch&) = delete;
  AreaSwitch& operator=(const AreaSwitch&) = delete;

 private:
  WorkAreas& areas_;
  int saved_;
};

}  // namespace

// The generation is read once here and compared with the tags in the nodes' caches. Those caches
// live in the tree and outlast this evaluator, so the tag is what tells a later evaluation whether
// they still hold.
Evaluator::Evaluator(EngineContext& ctx, bool probe) noexcept
    : ctx_(ctx), probe_(probe), generation_(ctx.areas.generation()) {}

bool Evaluator::exact() const noexcept { return ctx_.engine.exact; }
int Evaluator::decimals() const noexcept { return ctx_.engine.decimals; }
int Evaluator::epoch() const noexcept { return ctx_.engine.epoch; }

// Looks the name up only when the generation or the table differs from the cached pair. A miss is
// cached too, as index -1 and type 0, so a name that is really a variable costs no field search on
// each record. A null table also gives -1.
int Evaluator::fieldIn(const Node& n, const Table* t) noexcept {
  FieldCache& c = n.cache;
  if (c.generation == generation_ && c.table == t) return c.index;
  c.generation = generation_;
  c.table = t;
  c.index = t ? t->fieldIndex(n.name) : -1;
  c.type = c.index >= 0 ? inPlaceType(t->fields()[static_cast<std::size_t>(c.index)]) : 0;
  return c.index;
}

// The selector expression runs in the area that is current now, before any switch. Unlike
// aliasArea(), it is worked out on each call, since its value can change from record to record.
int Evaluator::areaOf(const Node& n) {
  if (n.areaByExpr) {
    Value sel = eval(*n.kids[0]);
    if (sel.isNum()) {
      double d = sel.num();
      // Written as a negated range so that NaN fails as well, and tested before the cast because
      // an out-of-range double has no defined int value. The fraction is dropped: 2.7 selects area
      // 2, while 0.5 is refused.
      if (!(d >= 1 && d <= WorkAreas::kMaxAreas)) throw UndefinedAliasError(std::string(ltrimView(strOf(d, 20, 0))));
      return static_cast<int>(d);
    }
    if (sel.isText()) {
      int a = ctx_.areas.areaOf(std::string(alltrimView(sel.str())));
      if (a == 0) throw UndefinedAliasError(std::string(alltrimView(sel.str())));
      return a;
    }
    mismatch();
  }
  if (n.alias.empty()) return ctx_.areas.current();
  int a = aliasArea(n);
  if (a == 0) throw UndefinedAliasError(n.alias);
  return a;
}

// The lookup is kept until currentKnown_ is cleared. Whatever may change the current area during
// an evaluation has to clear it, as aliasExpr() and programCall() do.
const Table* Evaluator::currentTable() noexcept {
  if (!currentKnown_) {
    current_ = ctx_.areas.table(0);
    currentKnown_ = true;
  }
  return current_;
}

// Area 0, meaning no such alias, is cached like any other answer; the callers decide whether that
// is an error.
int Evaluator::aliasArea(const Node& n) noexcept {
  FieldCache& c = n.cache;
  if (c.areaGeneration != generation_) {
    c.areaGeneration = generation_;
    c.area = ctx_.areas.areaOf(n.alias);
  }
  return c.area;
}

// Callers must test the returned table before using index, which stays untouched on the early
// returns. An unknown alias gives nullptr here, leaving the error to field().
const Table* Evaluator::boundField(const Node& n, int& index) noexcept {
  const Table* t = nullptr;
  if (n.op == Op::Name) {
    t = currentTable();
  } else if (n.op == Op::Field && !n.areaByExpr) {
    if (n.alias.empty()) {
      t = currentTable();
    } else {
      int area = aliasArea(n);
      if (area == 0) return nullptr;
      t = ctx_.areas.table(area);
    }
  } else {
    return nullptr;
  }
  index = fieldIn(n, t);
  return index >= 0 ? t : nullptr;
}

// Never throws for an unsuitable node: it returns kind None and the caller falls back to eval(),
// which finds the value or raises the proper error. A text result is a view into the literal or
// the record's bytes, so it must be used before the record changes.
Operand Evaluator::operand(const Node& n) {
  Operand o;
  switch (n.op) {
    case Op::Literal:
      switch (n.lit.kind()) {
        case Kind::Char:
        case Kind::Memo:
          o.kind = Operand::Kind::Text;
          o.text = n.lit.str();
          break;
        case Kind::Num:
          o.kind = Operand::Kind::Number;
          o.number = n.lit.num();
          break;
        case Kind::Date:
          o.kind = Operand::Kind::Date;
          o.day = n.lit.day();
          break;
        case Kind::Logic:
          o.kind = Operand::Kind::Logic;
          o.logic = n.lit.logic();
          break;
        default: break;
      }
      return o;
    case Op::Name:
    case Op::Field: {
      int i = -1;
      const Table* t = boundField(n, i);
      if (!t) return o;
      // The type letter was filled in by fieldIn() through the boundField() call just above, so it
      // belongs to this table and field.
      switch (n.cache.type) {
        case 'C':
          o.kind = Operand::Kind::Text;
          o.text = t->raw(i);
          break;
        case 'N':
          o.kind = Operand::Kind::Number;
          o.number = dbf::decodeNumber(t->raw(i));
          break;
        case 'D':
          o.kind = Operand::Kind::Date;
          o.day = dbf::decodeDate(t->raw(i));
          break;
        case 'L':
          o.kind = Operand::Kind::Logic;
          o.logic = dbf::decodeLogical(t->raw(i));
          break;
        default: break;  // memo: its text is in the .DBT
      }
      return o;
    }
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div: {
      Operand a = operand(*n.kids[0]);
      // Only number with number is worked out here. Other pairs, such as a date plus a number or
      // two texts, yield None and go through arithmetic() instead.
      if (a.kind != Operand::Kind::Number) return Operand{};
      Operand b = operand(*n.kids[1]);
      if (b.kind != Operand::Kind::Number) return Operand{};
      o.kind = Operand::Kind::Number;
      switch (n.op) {
        case Op::Add: o.number = a.number + b.number; break;
        case Op::Sub: o.number = a.number - b.number; break;
        case Op::Mul: o.number = a.number * b.number; break;
        // A zero divisor gives 0 rather than infinity or NaN: 5 / 0 is 0.
        default: o.number = b.number == 0.0 ? 0.0 : a.number / b.number; break;
      }
      return o;
    }
    default: return o;
  }
}

// A field of the current table hides a memory variable of the same name; the variable is tried
// only when fieldIn() finds nothing.
Value Evaluator::name(const Node& n) {
  const Table* t = currentTable();
  int i = fieldIn(n, t);
  if (i >= 0) return t->value(i);
  if (const Value* v = ctx_.vars.find(n.name)) return *v;
  throw UndefinedNameError(n.name);
}

Value Evaluator::field(const Node& n) {
  int area = areaOf(n);
  const Table* t = ctx_.areas.table(area);
  // With no alias text, as when an expression chose the area, the error carries the area number
  // instead.
  if (!t) throw UndefinedAliasError(n.alias.empty() ? std::to_string(area) : n.alias);
  int i = fieldIn(n, t);
  if (i < 0) throw UndefinedNameError(n.name);
  return t->value(i);
}

Value Evaluator::aliasExpr(const Node& n) {
  int area = areaOf(n);
  if (!ctx_.areas.table(area)) throw UndefinedAliasError(n.alias.empty() ? std::to_string(area) : n.alias);
  // When an expression names the area, it is kid 0 and the body moves to kid 1.
  const Node& body = *n.kids[n.areaByExpr ? 1 : 0];
  // Working out the area may have cached the outer table; without this the body would read its
  // bare names from that one.
  currentKnown_ = false;
  // The body may select areas of its own: afterwards the current area is
  // not known, whether it gave a value or an error.
  const ScopeGuard forget([this]() noexcept { currentKnown_ = false; });
  // Declared after the guard so that it is destroyed first: the old area is selected again, and
  // only then is the cached table forgotten.
  const AreaSwitch in(ctx_.areas, area);
  return eval(body);
}

Value Evaluator::index(const Node& n) {
  Value base = eval(*n.kids[0]);
  Value i = eval(*n.kids[1]);
  if (!base.isArray() || !i.isNum()) mismatch();
  double d = i.num();
  // Subscripts start at 1. For an array of 3, 2.9 reads element 2, while 0.5 and 3.5 are both out
  // of bounds.
  if (!(d >= 1 && d <= static_cast<double>(base.size()))) throw ExpressionError(kBoundError);
  return *base.at(static_cast<std::size_t>(d));
}

Value Evaluator::call(const Node& n) {
  // A fixed array spares an allocation for the argument list. The loop indexes it by kid number,
  // so a call node must not have more than kMaxBuiltinArgs kids.
  std::array<Value, kMaxBuiltinArgs> args;
  int argc = static_cast<int>(n.kids.size());
  for (int i = 0; i < argc; ++i) args[static_cast<std::size_t>(i)] = eval(*n.kids[static_cast<std::size_t>(i)]);
  return n.fn->fn(*this, args.data(), argc);
}

Value Evaluator::programCall(const Node& n) {
  const ProgramFunction* fn = n.program;
  if (!fn) {
    // A node not bound to a function looks the name up at each call, so one registered after
    // compiling is found. This comes before the probe check, which makes an unknown function
    // undefined to TYPE() rather than "UI".
    auto it = ctx_.programs.find(n.name);
    if (it == ctx_.programs.end()) throw UndefinedFunctionError(n.name);
    fn = &it->second;
  }
  if (probe_) {
    // A function whose meaning is known is checked as a built-in is: two
    // texts, or the text is refused (rather than selecting every record).
    if (std::find(ctx_.sameSoundex.begin(), ctx_.sameSoundex.end(), n.name) != ctx_.sameSoundex.end()) {
      if (n.kids.size() != 2) throw ExpressionError("Wrong number of parameters");
      for (const auto& k : n.kids)
        if (!eval(*k).isText()) throw ExpressionError("Type mismatch");
    }
    throw ProgramNeeded{};
  }
  std::vector<Value> args;
  args.reserve(n.kids.size());
  for (const auto& k : n.kids) args.push_back(eval(*k));
  Value v = (*fn)(args);
  // The program's function may have selected another area or opened a table.
  currentKnown_ = false;
  // Taking the new generation makes the nodes' cached fields and areas stale for the rest of this
  // evaluation if the function changed the areas.
  generation_ = ctx_.areas.generation();
  return v;
}

// Tries both sides as operands first. Differing kinds, a side that is None, and Contains on
// anything but texts drop to the general path below. Starting again there is harmless, since
// operand() changes nothing but caches.
bool Evaluator::compare(const Node& n) {
  Operand a = operand(*n.kids[0]);
  if (a.kind != Operand::Kind::None) {
    Operand b = operand(*n.kids[1]);
    if (a.kind == b.kind) {
      switch (a.kind) {
        case Operand::Kind::Text: return textRelation(n.op, a.text, b.text, exact());
        case Operand::Kind::Number:
          if (n.op != Op::Contains) return orderedRelation(n.op, a.number, b.number);
          break;
        case Operand::Kind::Date:
          if (n.op != Op::Contains) return orderedRelation(n.op, a.day, b.day);
          break;
        case Operand::Kind::Logic:
          if (n.op != Op::Contains) return orderedRelation(n.op, a.logic ? 1 : 0, b.logic ? 1 : 0);
          break;
        default: break;
      }
    }
  }
  Value x = eval(*n.kids[0]);
  Value y = eval(*n.kids[1]);
  return relation(n.op, x, y, exact());
}

// The argument is evaluated in full only when operand() can't read it, as with a memo or a
// variable. Day 0 counts as the empty date.
bool Evaluator::emptyCall(const Node& n) {
  const Node& arg = *n.kids[0];
  Operand o = operand(arg);
  switch (o.kind) {
    case Operand::Kind::Text: return isBlankText(o.text);
    case Operand::Kind::Number: return o.number == 0.0;
    case Operand::Kind::Date: return o.day == 0;
    case Operand::Kind::Logic: return !o.logic;
    default: return isEmptyValue(eval(arg));
  }
}

bool Evaluator::cond(const Node& n) {
  switch (n.op) {
    case Op::And:
    case Op::Or: {
      const bool a = cond(*n.kids[0]);
      // The probe looks at both sides: a name or a mismatch that this record
      // happens to skip would stop the program on the next record.
      if (!probe_ && (n.op == Op::And ? !a : a)) return a;
      const bool b = cond(*n.kids[1]);
      return n.op == Op::And ? a && b : a || b;
    }
    case Op::Not: return !cond(*n.kids[0]);
    case Op::Call:
      if (n.fn->id == BuiltinId::Empty && n.kids.size() == 1) return emptyCall(n);
      break;
    case Op::IIf: {
      bool c = cond(*n.kids[0]);
      return cond(*n.kids[c ? 1 : 2]);
    }
    case Op::Name:
    case Op::Field: {
      // Only a logical field or literal value ends here; a logical memory variable comes back as
      // None and is read by eval() below.
      Operand o = operand(n);
      if (o.kind == Operand::Kind::Logic) return o.logic;
      break;
    }
    default:
      if (isRelation(n.op)) return compare(n);
      break;
  }
  Value v = eval(n);
  if (!v.isLogic()) mismatch();
  return v.logic();
}

Value Evaluator::eval(const Node& n) {
  switch (n.op) {
    case Op::Literal: return n.lit;
    case Op::Name: return name(n);
    case Op::Memvar:
      if (const Value* v = ctx_.vars.find(n.name)) return *v;
      throw UndefinedNameError(n.name);
    case Op::Field: return field(n);
    case Op::AliasExpr: return aliasExpr(n);
    case Op::Index: return index(n);
    case Op::Neg:
    case Op::Pos: return unarySign(n.op, eval(*n.kids[0]));
    // cond() handles these three itself and hands only other nodes back to eval(), so the two
    // functions don't call each other endlessly on one node.
    case Op::Not:
    case Op::And:
    case Op::Or: return Value::logic(cond(n));
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
    case Op::Mod:
    case Op::Pow: {
      // Separate locals fix the order, left before right; as arguments of one call they could be
      // evaluated in either order.
      Value a = eval(*n.kids[0]);
      Value b = eval(*n.kids[1]);
      return arithmetic(n.op, a, b, decimals());
    }
    case Op::Eq:
    case Op::ExactEq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
    case Op::Contains: return Value::logic(compare(n));
    case Op::Call:
      if (n.fn->id == BuiltinId::Empty && n.kids.size() == 1) return Value::logic(emptyCall(n));
      return call(n);
    case Op::ProgramCall: return programCall(n);
    case Op::IIf: {
      // Only the chosen branch is evaluated, in a probe too, so TYPE() reports the type of the
      // branch the current record selects.
      bool c = cond(*n.kids[0]);
      return eval(*n.kids[c ? 1 : 2]);
    }
  }
  mismatch();
}

}  // namespace qd::expr
