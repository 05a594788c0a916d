// The fast form of a condition (see fast_condition.h): building the steps
// from the tree for one table.
#include "platform/expr/fast/fast_condition.h"

#include <cstring>
#include <vector>

#include "platform/expr/builtins.h"
#include "platform/expr/fast/fast_bytes.h"
#include "platform/expr/operators.h"
#include "platform/expr/syntax_tree.h"
#include "platform/table/field_codec.h"
#include "platform/table/work_areas.h"
#include "platform/value/dates.h"
#include "platform/value/numbers.h"
#include "platform/value/text.h"

namespace qd::expr {
namespace {

using Code = FastStep::Code;

// Whether the tree calls a function of the program's own that only the
// program knows (it might select another area or open a table).
bool callsProgram(const Node& n, const KnownPrograms& programs) noexcept {
  if (n.op == Op::ProgramCall && !programs.isSameSoundex(n.name)) return true;
  for (const auto& k : n.kids)
    if (callsProgram(*k, programs)) return true;
  return false;
}

class Builder {
 public:
  Builder(FastCondition& fc, const Table* t, const KnownPrograms& programs) : fc_(fc), t_(t), programs_(programs) {}

  // Compiles n so that it continues at onTrue / onFalse; returns the index
  // of its first step. The right operand is built first, as the left one's
  // continuation.
  std::int32_t emit(const Node& n, std::int32_t onTrue, std::int32_t onFalse) {
    switch (n.op) {
      case Op::And: {
        std::int32_t right = emit(*n.kids[1], onTrue, onFalse);
        return emit(*n.kids[0], right, onFalse);
      }
      case Op::Or: {
        std::int32_t right = emit(*n.kids[1], onTrue, onFalse);
        return emit(*n.kids[0], onTrue, right);
      }
      case Op::Not: return emit(*n.kids[0], onFalse, onTrue);
      default: break;
    }
    FastStep s;
    if (!leaf(n, s)) {
      s = FastStep{};
      if (!buildValueLeaf(n, *t_, programs_, fc_.values, fc_.scratchBytes, s)) {
        s = FastStep{};
        s.code = Code::Tree;
        s.node = &n;
      }
    } else {
      const auto& fields = t_->fields();
      if (s.field >= 0) {
        s.offset = static_cast<std::uint32_t>(fields[static_cast<std::size_t>(s.field)].offset);
        s.len = static_cast<std::uint32_t>(fields[static_cast<std::size_t>(s.field)].len);
      }
      if (s.field2 >= 0) {
        s.offset2 = static_cast<std::uint32_t>(fields[static_cast<std::size_t>(s.field2)].offset);
        s.len2 = static_cast<std::uint32_t>(fields[static_cast<std::size_t>(s.field2)].len);
      }
    }
    if (s.code == Code::TextField) wordCompare(s);
    if (s.code == Code::NumField || s.code == Code::NumFields) scaledNumbers(s);
    s.onTrue = onTrue;
    s.onFalse = onFalse;
    fc_.steps.push_back(s);
    return static_cast<std::int32_t>(fc_.steps.size() - 1);
  }

 private:
  // The field of the current table an unaliased name (or FIELD->name)
  // reads, with its type; -1 when it is none.
  int fieldOf(const Node& n, char& type) const {
    bool current = n.op == Op::Name || (n.op == Op::Field && n.alias.empty() && !n.areaByExpr);
    if (!current || !t_) return -1;
    int i = t_->fieldIndex(n.name);
    if (i < 0) return -1;
    type = inPlaceType(t_->fields()[static_cast<std::size_t>(i)]);
    return type ? i : -1;
  }

  bool leaf(const Node& n, FastStep& s) const {
    char type = 0;
    if (n.op == Op::Name || n.op == Op::Field) {
      s.field = fieldOf(n, type);
      if (s.field < 0 || type != 'L') return false;
      s.code = Code::LogicField;
      return true;
    }
    if (n.op == Op::Call && n.fn->id == BuiltinId::Empty && n.kids.size() == 1) {
      s.field = fieldOf(*n.kids[0], type);
      if (s.field < 0) return false;
      switch (type) {
        case 'C': s.code = Code::EmptyText; return true;
        case 'N': s.code = Code::EmptyNum; return true;
        case 'D': s.code = Code::EmptyDate; return true;
        case 'L': s.code = Code::EmptyLogic; return true;
        default: return false;  // memo: its text is in the .DBT
      }
    }
    if (!isRelation(n.op)) return false;
    s.op = n.op;
    const Node& a = *n.kids[0];
    const Node& b = *n.kids[1];
    char ta = 0, tb = 0;
    int fa = fieldOf(a, ta), fb = fieldOf(b, tb);
    if (fa >= 0 && fb >= 0) {
      if (ta != tb) return false;
      s.field = fa;
      s.field2 = fb;
      switch (ta) {
        case 'C': s.code = Code::TextFields; return true;
        case 'N': s.code = n.op == Op::Contains ? Code::Tree : Code::NumFields; return s.code != Code::Tree;
        case 'D': s.code = n.op == Op::Contains ? Code::Tree : Code::DateFields; return s.code != Code::Tree;
        default: return false;
      }
    }
    const Node* lit = nullptr;
    if (fa >= 0 && b.op == Op::Literal) {
      s.field = fa;
      lit = &b;
    } else if (fb >= 0 && a.op == Op::Literal) {
      s.field = fb;
      ta = tb;
      lit = &a;
      s.swapped = true;
    } else {
      return false;
    }
    const Value& v = lit->lit;
    if (ta == 'C' && v.isText()) {
      s.code = Code::TextField;
      s.text = v.str();
      return true;
    }
    if (n.op == Op::Contains) return false;
    if (ta == 'N' && v.isNum()) {
      s.code = Code::NumField;
      s.number = v.num();
      return true;
    }
    if (ta == 'D' && v.isDate()) {
      s.code = Code::DateField;
      s.day = v.day();
      return true;
    }
    return false;
  }

  // field = "literal" (and #) with a literal of 1 to 8 bytes no longer than
  // the field, the usual test of a code, becomes one masked compare of the
  // word at the field's offset when those 8 bytes lie inside the record.
  void wordCompare(FastStep& s) const {
    const auto& f = t_->fields().back();
    const auto recordLen = static_cast<std::uint32_t>(f.offset + f.len);
    const std::size_t n = s.text.size();
    if (s.swapped || (s.op != Op::Eq && s.op != Op::Ne) || n == 0 || n > 8 || n > s.len || s.offset + 8 > recordLen)
      return;
    s.code = Code::TextPrefix;
    // Laid out in memory as the field's bytes are, whatever the byte order.
    char word[8] = {}, mask[8] = {};
    std::memcpy(word, s.text.data(), n);
    std::memset(mask, 0xFF, n);
    std::memcpy(&s.word, word, 8);
    std::memcpy(&s.mask, mask, 8);
  }

  // A numeric compare whose fields can be read as scaled integers: a
  // literal becomes the range of integers the relation holds for (worked
  // out with the same arithmetic the field's value is made with, so both
  // agree on every integer); two fields with decimals at most 3 apart are
  // compared as integers of the same scale (distinct decimals of at most
  // 15 digits are distinct doubles, in the same order).
  void scaledNumbers(FastStep& s) const {
    const auto& fields = t_->fields();
    s.dec = fields[static_cast<std::size_t>(s.field)].dec;
    if (!scaledReadable(s.offset, s.len, s.dec)) return;
    if (s.code == Code::NumFields) {
      s.dec2 = fields[static_cast<std::size_t>(s.field2)].dec;
      if (!scaledReadable(s.offset2, s.len2, s.dec2) || s.dec - s.dec2 > 3 || s.dec2 - s.dec > 3) return;
      const int to = s.dec > s.dec2 ? s.dec : s.dec2;
      for (int i = s.dec; i < to; ++i) s.scale *= 10;
      for (int i = s.dec2; i < to; ++i) s.scale2 *= 10;
      s.scaled = true;
      return;
    }
    const double c = s.number;
    if (c != c) return;  // NaN
    Op op = s.op;
    if (s.swapped) {  // c op field: field op' c
      switch (op) {
        case Op::Lt: op = Op::Gt; break;
        case Op::Le: op = Op::Ge; break;
        case Op::Gt: op = Op::Lt; break;
        case Op::Ge: op = Op::Le; break;
        default: break;
      }
    }
    const std::int64_t atLeast = scaledBound(c, s.dec, false), above = scaledBound(c, s.dec, true);
    constexpr std::int64_t kLow = INT64_MIN, kHigh = INT64_MAX;
    switch (op) {
      case Op::Lt: s.lo = kLow, s.hi = atLeast; break;
      case Op::Ge: s.lo = atLeast, s.hi = kHigh; break;
      case Op::Gt: s.lo = above, s.hi = kHigh; break;
      case Op::Le: s.lo = kLow, s.hi = above; break;
      case Op::Eq:
      case Op::ExactEq: s.lo = atLeast, s.hi = above; break;
      case Op::Ne: s.lo = atLeast, s.hi = above, s.negate = true; break;
      default: return;
    }
    s.scaled = true;
  }

  FastCondition& fc_;
  const Table* t_;
  const KnownPrograms& programs_;
};

}  // namespace

void buildFastCondition(FastCondition& fc, const Node& root, const Table* t, std::uint64_t generation,
                        const KnownPrograms& programs) {
  fc.generation = generation;
  fc.table = t;
  fc.steps.clear();
  fc.values.clear();
  fc.scratchBytes = 0;
  fc.usable = t != nullptr && !t->fields().empty() && !callsProgram(root, programs);
  if (!fc.usable) return;
  fc.anchorField = 0;
  fc.anchorOffset = static_cast<std::uint32_t>(t->fields()[0].offset);
  fc.entry = Builder(fc, t, programs).emit(root, FastStep::kTrue, FastStep::kFalse);
  fc.scratch.text.assign(fc.scratchBytes, '\0');
  fc.bytesOnly = true;
  for (const FastStep& s : fc.steps)
    if (s.code == Code::Tree) fc.bytesOnly = false;
}

}  // namespace qd::expr
