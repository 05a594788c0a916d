// The fast form of a condition (see fast_condition.h): building it from the
// tree for one table, and running it on the current record.
#include "platform/expr/fast_condition.h"

#include <cstring>
#include <vector>

#include "platform/expr/builtins.h"
#include "platform/expr/evaluator.h"
#include "platform/expr/fast_bytes.h"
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
      case Op::Not:
        return emit(*n.kids[0], onFalse, onTrue);
      default:
        break;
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
    if (s.swapped || (s.op != Op::Eq && s.op != Op::Ne) || n == 0 || n > 8 || n > s.len ||
        s.offset + 8 > recordLen)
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
      case Op::Eq: case Op::ExactEq: s.lo = atLeast, s.hi = above; break;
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

namespace {

// One leaf on the record at `rec`; ctx (for the tree walker's leaves) is
// never used when the condition is bytesOnly.
// `values` and `text` are the condition's steps of values and a scratch for
// them.
[[gnu::always_inline]] inline bool evalLeaf(const FastStep& s, const char* rec, EngineContext* ctx, bool exact,
                                            const ValueStep* values, char* text) {
  auto bytes = [rec](std::uint32_t off, std::uint32_t len) { return std::string_view(rec + off, len); };
  bool r;
  switch (s.code) {
    case Code::TextField: {
      std::string_view f = bytes(s.offset, s.len);
      r = s.swapped ? textStep(s.op, s.text, f, exact) : textStep(s.op, f, s.text, exact);
      break;
    }
    case Code::TextPrefix: {
      if (exact) {  // "=" then compares the whole field
        r = textStep(s.op, bytes(s.offset, s.len), s.text, exact);
        break;
      }
      std::uint64_t w;
      std::memcpy(&w, rec + s.offset, 8);
      r = ((w & s.mask) == s.word) == (s.op == Op::Eq);
      break;
    }
    case Code::TextFields:
      r = textStep(s.op, bytes(s.offset, s.len), bytes(s.offset2, s.len2), exact);
      break;
    case Code::NumField: {
      double f = readFieldNumber(bytes(s.offset, s.len));
      r = s.swapped ? orderedRelation(s.op, s.number, f) : orderedRelation(s.op, f, s.number);
      break;
    }
    case Code::NumFields:
      r = orderedRelation(s.op, readFieldNumber(bytes(s.offset, s.len)), readFieldNumber(bytes(s.offset2, s.len2)));
      break;
    case Code::DateField: {
      std::int32_t f = dbf::decodeDate(bytes(s.offset, s.len));
      r = s.swapped ? orderedRelation(s.op, s.day, f) : orderedRelation(s.op, f, s.day);
      break;
    }
    case Code::DateFields:
      r = orderedRelation(s.op, dbf::decodeDate(bytes(s.offset, s.len)), dbf::decodeDate(bytes(s.offset2, s.len2)));
      break;
    case Code::LogicField: r = dbf::decodeLogical(bytes(s.offset, s.len)); break;
    case Code::EmptyText: r = isBlankText(bytes(s.offset, s.len)); break;
    case Code::EmptyNum: r = readFieldNumber(bytes(s.offset, s.len)) == 0.0; break;
    case Code::EmptyDate: r = emptyDate(bytes(s.offset, s.len)); break;
    case Code::EmptyLogic: r = !dbf::decodeLogical(bytes(s.offset, s.len)); break;
    case Code::Values: case Code::ValuesEmpty: case Code::SoundexIs: case Code::SoundexSame: case Code::TextIs:
      r = runValueLeaf(s, values, rec, text, exact);
      break;
    default: r = Evaluator(*ctx, false).cond(*s.node); break;
  }
  return r;
}

// The program over the record at `rec`, leaf after leaf.
[[gnu::always_inline]] inline bool runSteps(FastCondition& fc, const char* rec, EngineContext* ctx, bool exact) {
  const FastStep* steps = fc.steps.data();
  const ValueStep* values = fc.values.data();
  char* text = fc.scratch.text.data();
  std::int32_t pc = fc.entry;
  while (pc >= 0) {
    const FastStep& s = steps[pc];
    pc = evalLeaf(s, rec, ctx, exact, values, text) ? s.onTrue : s.onFalse;
  }
  return pc == FastStep::kTrue;
}

}  // namespace

bool runFastCondition(FastCondition& fc, const Table* t, EngineContext& ctx, bool exact) {
  // The record buffer: every field's bytes lie in it at the field's offset.
  const char* rec = t->raw(fc.anchorField).data() - fc.anchorOffset;
  return runSteps(fc, rec, &ctx, exact);
}

bool runFastConditionOnBytes(FastCondition& fc, const char* record, bool exact) {
  return runSteps(fc, record, nullptr, exact);
}

std::uint32_t runFastConditionOnRecords(FastCondition& fc, const char* first, std::uint32_t count,
                                        std::uint32_t recordLen, bool exact, unsigned char* matches) {
  return runFastConditionOnRecords(fc, fc.scratch, first, count, recordLen, exact, matches);
}

std::uint32_t runFastConditionOnRecords(const FastCondition& fc, FastScratch& scratch, const char* first,
                                        std::uint32_t count, std::uint32_t recordLen, bool exact,
                                        unsigned char* matches) {
  // Leaf by leaf over the records rather than record by record: each step
  // takes the list of the records that reach it and splits it, without a
  // branch, into the lists of its two next steps, so the loop tests one
  // leaf many times over (its branches predictable) instead of jumping
  // from leaf to leaf as each record's bytes decide. A step only ever goes
  // on to steps built before it (lower indexes), so taking the steps from
  // the highest index down finds each list complete. Every record follows
  // one path, so it tests the same leaves as runSteps would.
  if (matches) std::memset(matches, 0, count);
  if (count == 0 || fc.entry == FastStep::kFalse) return 0;
  if (fc.entry == FastStep::kTrue) {
    if (matches) std::memset(matches, 1, count);
    return count;
  }
  const std::size_t steps = fc.steps.size();
  const std::size_t trueList = steps, falseList = steps + 1, stride = count + 1;  // +1: the spare store
  std::vector<std::uint32_t>& lists = scratch.lists;
  std::vector<std::uint32_t>& sizes = scratch.listSizes;
  if (scratch.text.size() < fc.scratchBytes) scratch.text.assign(fc.scratchBytes, '\0');
  const ValueStep* const values = fc.values.data();
  char* const text = scratch.text.data();
  lists.resize((steps + 2) * stride);
  sizes.assign(steps + 2, 0);
  auto slot = [&](std::int32_t next) {
    return next >= 0 ? static_cast<std::size_t>(next) : next == FastStep::kTrue ? trueList : falseList;
  };
  // The entry step's list is every record in order: it is never written
  // out, its step reads the record numbers from its loop.
  sizes[static_cast<std::size_t>(fc.entry)] = count;
  for (std::size_t k = steps; k-- > 0;) {
    const std::uint32_t n = sizes[k];
    if (n == 0) continue;
    const FastStep& s = fc.steps[k];
    const std::uint32_t* in = lists.data() + k * stride;
    const bool everyRecord = k == static_cast<std::size_t>(fc.entry);
    const std::size_t ts = slot(s.onTrue), fs = slot(s.onFalse);
    std::uint32_t* tOut = lists.data() + ts * stride + sizes[ts];
    std::uint32_t* fOut = lists.data() + fs * stride + sizes[fs];
    std::uint32_t taken = 0;
    if (ts == fs) {
      for (std::uint32_t i = 0; i < n; ++i) tOut[i] = everyRecord ? i : in[i];
      taken = n;
    } else {
      // The leaf's kind is chosen once for the list; the common kinds get a
      // loop of their own with the step's constants in registers.
      const char* const base = first + s.offset;
      // `reaching` records, the i-th numbered recordAt(i), each to its list.
      auto splitRecords = [&](auto leaf, auto recordAt, std::uint32_t reaching) {
        for (std::uint32_t i = 0; i < reaching; ++i) {
          const std::uint32_t rec = recordAt(i);
          const bool r = leaf(static_cast<std::size_t>(rec) * recordLen);
          *tOut = rec;
          *fOut = rec;
          tOut += r;
          fOut += !r;
        }
      };
      auto split = [&](auto leaf) {
        if (everyRecord) splitRecords(leaf, [](std::uint32_t i) { return i; }, n);
        else splitRecords(leaf, [in](std::uint32_t i) { return in[i]; }, n);
      };
      std::uint32_t* const tFirst = tOut;
      std::uint64_t literalKey = 0;
      if (s.code == Code::TextPrefix && !exact) {
        const std::uint64_t mask = s.mask, word = s.word;
        const bool eq = s.op == Op::Eq;
        split([base, mask, word, eq](std::size_t at) {
          std::uint64_t w;
          std::memcpy(&w, base + at, 8);
          return ((w & mask) == word) == eq;
        });
      } else if (s.code == Code::EmptyDate && s.len == 8) {
        // Blank dates are told from the others first, one compare a record
        // (dated and blank ones alternate at random); only the dated ones
        // are then looked at closely, in place in the false list.
        std::uint32_t* const dated = fOut;
        split([base](std::size_t at) {
          std::uint64_t w;
          std::memcpy(&w, base + at, 8);
          return w == 0x2020202020202020ull;
        });
        const auto datedCount = static_cast<std::uint32_t>(fOut - dated);
        fOut = dated;  // each record is read before its place is written again
        splitRecords([base](std::size_t at) { return emptyDate(std::string_view(base + at, 8)); },
                     [dated](std::uint32_t i) { return dated[i]; }, datedCount);
      } else if (s.code == Code::NumField && s.scaled) {
        const char* const end = base + s.len;
        const std::uint32_t len = s.len;
        const int dec = s.dec;
        const std::int64_t lo = s.lo, hi = s.hi;
        const bool negate = s.negate;
        split([end, len, dec, lo, hi, negate, &s](std::size_t at) {
          std::int64_t m;
          if (__builtin_expect(readScaledNumber(end + at, len, dec, m), 1)) return ((m >= lo) & (m < hi)) != negate;
          const double f = readFieldNumber(std::string_view(end + at - len, len));
          return s.swapped ? orderedRelation(s.op, s.number, f) : orderedRelation(s.op, f, s.number);
        });
      } else if (s.code == Code::NumFields && s.scaled) {
        const char* const end = base + s.len;
        const char* const end2 = first + s.offset2 + s.len2;
        const std::uint32_t len = s.len, len2 = s.len2;
        const int dec = s.dec, dec2 = s.dec2;
        const std::int64_t scale = s.scale, scale2 = s.scale2;
        const Op op = s.op;
        split([end, end2, len, len2, dec, dec2, scale, scale2, op](std::size_t at) {
          std::int64_t a = 0, b = 0;
          if (__builtin_expect(readScaledNumber(end + at, len, dec, a) & readScaledNumber(end2 + at, len2, dec2, b), 1))
            return orderedRelation(op, a * scale, b * scale2);
          return orderedRelation(op, readFieldNumber(std::string_view(end + at - len, len)),
                                 readFieldNumber(std::string_view(end2 + at - len2, len2)));
        });
      } else if (s.code == Code::NumField) {
        const std::uint32_t len = s.len;
        const Op op = s.op;
        const double number = s.number;
        const bool swapped = s.swapped;
        split([base, len, op, number, swapped](std::size_t at) {
          const double f = readFieldNumber(std::string_view(base + at, len));
          return swapped ? orderedRelation(op, number, f) : orderedRelation(op, f, number);
        });
      } else if (s.code == Code::EmptyDate) {
        const std::uint32_t len = s.len;
        split([base, len](std::size_t at) { return emptyDate(std::string_view(base + at, len)); });
      } else if (s.code == Code::LogicField || s.code == Code::EmptyLogic) {
        const bool want = s.code == Code::LogicField;
        split([base, want](std::size_t at) { return dbf::isTrueByte(base[at]) == want; });
      } else if (s.code == Code::EmptyText) {
        const std::uint32_t len = s.len;
        split([base, len](std::size_t at) { return blankBytes(base + at, len); });
      } else if ((s.code == Code::DateField && s.len == 8 && dateKeyOfDay(s.day, literalKey)) ||
                 (s.code == Code::DateFields && s.len == 8 && s.len2 == 8)) {
        // Dates in the order of their YYYYMMDD bytes read as one number.
        const Op op = s.op;
        if (s.code == Code::DateField) {
          const std::uint64_t lit = literalKey;
          const bool swapped = s.swapped;
          split([base, op, lit, swapped](std::size_t at) {
            const std::uint64_t f = dateKey(base + at);
            return swapped ? orderedRelation(op, lit, f) : orderedRelation(op, f, lit);
          });
        } else {
          const char* const base2 = first + s.offset2;
          split([base, base2, op](std::size_t at) {
            return orderedRelation(op, dateKey(base + at), dateKey(base2 + at));
          });
        }
      } else if (s.code == Code::TextField && s.swapped && s.op == Op::Contains && !s.text.empty() &&
                 s.text.size() <= s.len) {
        // "literal" $ field: the literal's first byte looked for with
        // memchr, the rest compared where it is found.
        const std::string_view lit = s.text;
        const std::uint32_t len = s.len;
        split([base, lit, len](std::size_t at) {
          const char* p = base + at;
          const char* const last = p + (len - lit.size());  // the last place the literal can start
          while (p <= last) {
            p = static_cast<const char*>(std::memchr(p, lit[0], static_cast<std::size_t>(last - p) + 1));
            if (!p) return false;
            if (std::memcmp(p + 1, lit.data() + 1, lit.size() - 1) == 0) return true;
            ++p;
          }
          return false;
        });
      } else if (s.code == Code::TextField && !exact && (s.op == Op::Contains || s.op == Op::Eq || s.op == Op::Ne)) {
        const std::string_view lit = s.text;
        const std::uint32_t len = s.len;
        const Op op = s.op;
        const bool swapped = s.swapped;
        split([base, lit, len, op, swapped](std::size_t at) {
          const std::string_view f(base + at, len);
          return swapped ? textStep(op, lit, f, false) : textStep(op, f, lit, false);
        });
      } else if (s.code == Code::TextField && !exact && !s.swapped && s.op >= Op::Lt && s.op <= Op::Ge &&
                 !s.text.empty() && s.text.size() <= 8 && s.text.size() <= s.len && s.offset + 8 <= recordLen) {
        // field < "literal" and the like for a literal of 1 to 8 bytes: the
        // field's first bytes and the literal as numbers in byte order (the
        // field, at least as long, compares as equal on a tie).
        char lit[8] = {}, mask[8] = {};
        std::memcpy(lit, s.text.data(), s.text.size());
        std::memset(mask, 0xFF, s.text.size());
        std::uint64_t litWord, maskWord;
        std::memcpy(&litWord, lit, 8);
        std::memcpy(&maskWord, mask, 8);
        const std::uint64_t key = bigEndian(litWord);
        const Op op = s.op;
        split([base, maskWord, key, op](std::size_t at) {
          std::uint64_t w;
          std::memcpy(&w, base + at, 8);
          return orderedRelation(op, bigEndian(w & maskWord), key);
        });
      } else if (s.code == Code::Values && s.vtype == 'L' && values[s.va].code == ValueStep::Code::LogicField &&
                 values[s.vb].code == ValueStep::Code::LogicField) {
        const char* const a = first + values[s.va].offset;
        const char* const b = first + values[s.vb].offset;
        const Op op = s.op;
        split([a, b, op](std::size_t at) {
          return orderedRelation(op, dbf::isTrueByte(a[at]) ? 1 : 0, dbf::isTrueByte(b[at]) ? 1 : 0);
        });
      } else if (s.code == Code::Values && s.vtype == 'N' &&
                 (values[s.va].code == ValueStep::Code::Year || values[s.va].code == ValueStep::Code::Month) &&
                 values[values[s.va].a].code == ValueStep::Code::DateField && values[values[s.va].a].len == 8 &&
                 values[s.vb].code == ValueStep::Code::NumLit) {
        // YEAR() or MONTH() of a date field against a constant: the digits
        // of a real date read in place, 0 for no date (as the leaf of
        // values works them out), in a loop of its own.
        const char* const date = first + values[values[s.va].a].offset;
        const bool year = values[s.va].code == ValueStep::Code::Year;
        const double lit = values[s.vb].number;
        const Op op = s.op;
        split([date, year, lit, op](std::size_t at) {
          const char* const p = date + at;
          int v = 0;
          if (!emptyDate(std::string_view(p, 8)))
            v = year ? ((p[0] - '0') * 10 + (p[1] - '0')) * 100 + (p[2] - '0') * 10 + (p[3] - '0')
                     : (p[4] - '0') * 10 + (p[5] - '0');
          return orderedRelation(op, static_cast<double>(v), lit);
        });
      } else if (s.code == Code::Values && s.vtype == 'C' && values[s.va].code == ValueStep::Code::Dtos &&
                 values[values[s.va].a].code == ValueStep::Code::DateField && values[values[s.va].a].len == 8 &&
                 values[s.vb].code == ValueStep::Code::TextLit) {
        // DTOS() of a date field against a constant: a real date's bytes
        // themselves, eight blanks for no date, compared in a loop of their own.
        const char* const date = first + values[values[s.va].a].offset;
        const std::string_view lit = values[s.vb].text;
        const Op op = s.op;
        split([date, lit, op, exact](std::size_t at) {
          const std::string_view raw(date + at, 8);
          return textRelation(op, emptyDate(raw) ? std::string_view("        ") : raw, lit, exact);
        });
      } else if (s.code == Code::TextIs && !exact) {
        split([&s, first, values](std::size_t at) { return runTextIs(s, values, first + at); });
      } else if (s.code >= Code::Values && s.code <= Code::TextIs) {
        split([&s, first, exact, values, text](std::size_t at) {
          return runValueLeaf(s, values, first + at, text, exact);
        });
      } else {
        split([&s, first, exact, values, text](std::size_t at) {
          return evalLeaf(s, first + at, nullptr, exact, values, text);
        });
      }
      taken = static_cast<std::uint32_t>(tOut - tFirst);
    }
    sizes[ts] += taken;
    if (ts != fs) sizes[fs] += n - taken;
  }
  const std::uint32_t* hits = lists.data() + trueList * stride;
  if (matches)
    for (std::uint32_t i = 0; i < sizes[trueList]; ++i) matches[hits[i]] = 1;
  return sizes[trueList];
}


}  // namespace qd::expr
