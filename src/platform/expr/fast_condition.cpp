// The fast form of a condition (see fast_condition.h): building it from the
// tree for one table, and running it on the current record.
#include "platform/expr/fast_condition.h"

#include <cstring>

#include "platform/expr/builtins.h"
#include "platform/expr/evaluator.h"
#include "platform/expr/operators.h"
#include "platform/expr/syntax_tree.h"
#include "platform/table/work_areas.h"
#include "platform/value/dates.h"
#include "platform/value/numbers.h"
#include "platform/value/text.h"

namespace qd::expr {
namespace {

using Code = FastStep::Code;

bool callsProgram(const Node& n) noexcept {
  if (n.op == Op::ProgramCall) return true;
  for (const auto& k : n.kids)
    if (callsProgram(*k)) return true;
  return false;
}


// The relations of a field's bytes with a text, with the common "=" (a
// prefix test with EXACT off) and "==" done in line.
inline bool textStep(Op op, std::string_view a, std::string_view b, bool exact) noexcept {
  if (!exact && (op == Op::Eq || op == Op::Ne)) {
    bool eq = b.size() <= a.size();
    for (std::size_t i = 0; eq && i < b.size(); ++i) eq = a[i] == b[i];
    return op == Op::Eq ? eq : !eq;
  }
  if (op == Op::ExactEq) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  return textRelation(op, a, b, exact);
}

// EMPTY() of a date field: eight blanks are the common empty date.
inline bool emptyDate(std::string_view raw) noexcept {
  if (raw.size() == 8) {
    std::uint64_t word;
    std::memcpy(&word, raw.data(), 8);
    if (word == 0x2020202020202020ull) return true;
  }
  return !isDtosDate(raw);
}

bool logicByte(std::string_view raw) noexcept {
  return !raw.empty() && (raw[0] == 'T' || raw[0] == 't' || raw[0] == 'Y' || raw[0] == 'y');
}

class Builder {
 public:
  Builder(FastCondition& fc, const Table* t) : fc_(fc), t_(t) {}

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
      case Op::Not:
        return emit(*n.kids[0], onFalse, onTrue);
      default:
        break;
    }
    FastStep s;
    if (!leaf(n, s)) {
      s = FastStep{};
      s.code = Code::Tree;
      s.node = &n;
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
    if (i >= 0) type = t_->fields()[static_cast<std::size_t>(i)].type;
    return i;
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

  FastCondition& fc_;
  const Table* t_;
};

}  // namespace

void buildFastCondition(FastCondition& fc, const Node& root, const Table* t, std::uint64_t generation) {
  fc.generation = generation;
  fc.table = t;
  fc.steps.clear();
  fc.usable = t != nullptr && !t->fields().empty() && !callsProgram(root);
  if (!fc.usable) return;
  fc.anchorField = 0;
  fc.anchorOffset = static_cast<std::uint32_t>(t->fields()[0].offset);
  fc.entry = Builder(fc, t).emit(root, FastStep::kTrue, FastStep::kFalse);
}

bool runFastCondition(const FastCondition& fc, const Table* t, EngineContext& ctx, bool exact) {
  // The record buffer: every field's bytes lie in it at the field's offset.
  const char* rec = t->raw(fc.anchorField).data() - fc.anchorOffset;
  auto bytes = [rec](std::uint32_t off, std::uint32_t len) { return std::string_view(rec + off, len); };
  const FastStep* steps = fc.steps.data();
  std::int32_t pc = fc.entry;
  while (pc >= 0) {
    const FastStep& s = steps[pc];
    bool r;
    switch (s.code) {
      case Code::TextField: {
        std::string_view f = bytes(s.offset, s.len);
        r = s.swapped ? textStep(s.op, s.text, f, exact) : textStep(s.op, f, s.text, exact);
        break;
      }
      case Code::TextFields:
        r = textStep(s.op, bytes(s.offset, s.len), bytes(s.offset2, s.len2), exact);
        break;
      case Code::NumField: {
        double f = parseFieldNumber(bytes(s.offset, s.len));
        r = s.swapped ? orderedRelation(s.op, s.number, f) : orderedRelation(s.op, f, s.number);
        break;
      }
      case Code::NumFields:
        r = orderedRelation(s.op, parseFieldNumber(bytes(s.offset, s.len)), parseFieldNumber(bytes(s.offset2, s.len2)));
        break;
      case Code::DateField: {
        std::int32_t f = dateFromDtos(bytes(s.offset, s.len));
        r = s.swapped ? orderedRelation(s.op, s.day, f) : orderedRelation(s.op, f, s.day);
        break;
      }
      case Code::DateFields:
        r = orderedRelation(s.op, dateFromDtos(bytes(s.offset, s.len)), dateFromDtos(bytes(s.offset2, s.len2)));
        break;
      case Code::LogicField: r = logicByte(bytes(s.offset, s.len)); break;
      case Code::EmptyText: r = isBlankText(bytes(s.offset, s.len)); break;
      case Code::EmptyNum: r = parseFieldNumber(bytes(s.offset, s.len)) == 0.0; break;
      case Code::EmptyDate: r = emptyDate(bytes(s.offset, s.len)); break;
      case Code::EmptyLogic: r = !logicByte(bytes(s.offset, s.len)); break;
      default: r = Evaluator(ctx, false).cond(*s.node); break;
    }
    pc = r ? s.onTrue : s.onFalse;
  }
  return pc == FastStep::kTrue;
}

}  // namespace qd::expr
