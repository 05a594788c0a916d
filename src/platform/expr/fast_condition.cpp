// The fast form of a condition (see fast_condition.h): building it from the
// tree for one table, and running it on the current record.
#include "platform/expr/fast_condition.h"

#include <cstring>
#include <vector>

#include "platform/expr/builtins.h"
#include "platform/expr/evaluator.h"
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

// EMPTY() of a date field: eight blanks are the common empty date; eight
// digits with a year other than 0000, a month 01-12 and a day within the
// month (February up to 28) are a real date (tested on the eight bytes as
// one word); anything else (February 29, odd bytes) is left to isDtosDate.
inline bool emptyDate(std::string_view raw) noexcept {
  if (raw.size() == 8) {
    // The last day of each month that needs no leap-year rule, by month
    // number (0 and 13-15 are no month: no day passes).
    static constexpr unsigned char kPlainDays[16] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 0, 0, 0};
    std::uint64_t word;
    std::memcpy(&word, raw.data(), 8);
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull, kDigits = 0x3030303030303030ull;
    // Worked out without branches (blank and dated fields alternate at
    // random in a table): every byte 0x30-0x3F, and still so with 6 added,
    // is every byte a digit; the year's digits are not all 0.
    const bool blank = word == 0x2020202020202020ull;
    const bool digits = ((word & kHigh) == kDigits) & (((word + 0x0606060606060606ull) & kHigh) == kDigits);
    // The digits' values, the year in the low four bytes; month and day as
    // two-digit numbers from the high four at once (10 x the first digit of
    // each pair plus the second: byte 0 the month, byte 2 the day).
    const std::uint64_t values = word - kDigits;
    const auto md = static_cast<std::uint32_t>(values >> 32);
    const std::uint32_t pairs = (md * 10 + (md >> 8)) & 0x00FF00FFu;
    const unsigned m = pairs & 0xFF, d = pairs >> 16;
    const bool plainDate = digits & (static_cast<std::uint32_t>(values) != 0) & (m < 16) &
                           (d - 1 < kPlainDays[m & 15]);
    // One branch, taken for next to no record: the two outcomes are joined
    // into one value before it is tested (the empty asm keeps the compiler
    // from testing them one by one, a branch that would go either way).
    unsigned known = static_cast<unsigned>(blank) | static_cast<unsigned>(plainDate);
    asm("" : "+r"(known));
    if (__builtin_expect(known != 0, 1)) return blank;
  }
  return !isDtosDate(raw);
}

// A numeric field's value, the usual layout read in one pass: blanks, an
// optional minus, digits, an optional point and digits, up to the field's
// end, at most 15 digits. Any other bytes go to dbf::decodeNumber; the value
// is computed as it computes it (one exact division), so both agree.
inline double fieldNumber(std::string_view raw) noexcept {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = raw.data();
  const char* const end = p + raw.size();
  while (p < end && *p == ' ') ++p;
  const bool neg = p < end && *p == '-';
  p += neg;
  const char* const digits = p;
  std::uint64_t mant = 0;
  while (p < end && static_cast<unsigned>(*p - '0') < 10) mant = mant * 10 + static_cast<unsigned>(*p++ - '0');
  std::ptrdiff_t count = p - digits, frac = 0;
  if (p < end && *p == '.') {
    const char* const point = ++p;
    while (p < end && static_cast<unsigned>(*p - '0') < 10) mant = mant * 10 + static_cast<unsigned>(*p++ - '0');
    frac = p - point;
    count += frac;
  }
  if (p != end || count > 15) return dbf::decodeNumber(raw);
  const double v = static_cast<double>(mant) / kPow10[frac];
  return neg ? -v : v;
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
    if (s.code == Code::TextField) wordCompare(s);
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
  fc.bytesOnly = true;
  for (const FastStep& s : fc.steps)
    if (s.code == Code::Tree) fc.bytesOnly = false;
}

namespace {

// One leaf on the record at `rec`; ctx (for the tree walker's leaves) is
// never used when the condition is bytesOnly.
[[gnu::always_inline]] inline bool evalLeaf(const FastStep& s, const char* rec, EngineContext* ctx, bool exact) {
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
      double f = fieldNumber(bytes(s.offset, s.len));
      r = s.swapped ? orderedRelation(s.op, s.number, f) : orderedRelation(s.op, f, s.number);
      break;
    }
    case Code::NumFields:
      r = orderedRelation(s.op, fieldNumber(bytes(s.offset, s.len)), fieldNumber(bytes(s.offset2, s.len2)));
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
    case Code::EmptyNum: r = fieldNumber(bytes(s.offset, s.len)) == 0.0; break;
    case Code::EmptyDate: r = emptyDate(bytes(s.offset, s.len)); break;
    case Code::EmptyLogic: r = !dbf::decodeLogical(bytes(s.offset, s.len)); break;
    default: r = Evaluator(*ctx, false).cond(*s.node); break;
  }
  return r;
}

// The program over the record at `rec`, leaf after leaf.
[[gnu::always_inline]] inline bool runSteps(const FastCondition& fc, const char* rec, EngineContext* ctx, bool exact) {
  const FastStep* steps = fc.steps.data();
  std::int32_t pc = fc.entry;
  while (pc >= 0) {
    const FastStep& s = steps[pc];
    pc = evalLeaf(s, rec, ctx, exact) ? s.onTrue : s.onFalse;
  }
  return pc == FastStep::kTrue;
}

}  // namespace

bool runFastCondition(const FastCondition& fc, const Table* t, EngineContext& ctx, bool exact) {
  // The record buffer: every field's bytes lie in it at the field's offset.
  const char* rec = t->raw(fc.anchorField).data() - fc.anchorOffset;
  return runSteps(fc, rec, &ctx, exact);
}

bool runFastConditionOnBytes(const FastCondition& fc, const char* record, bool exact) {
  return runSteps(fc, record, nullptr, exact);
}

std::uint32_t runFastConditionOnRecords(const FastCondition& fc, const char* first, std::uint32_t count,
                                        std::uint32_t recordLen, bool exact, unsigned char* matches) {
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
  std::vector<std::uint32_t>& lists = fc.lists;
  std::vector<std::uint32_t>& sizes = fc.listSizes;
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
      // `count` records, the i-th numbered recordAt(i), each to its list.
      auto splitRecords = [&](auto leaf, auto recordAt, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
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
      } else if (s.code == Code::NumField) {
        const std::uint32_t len = s.len;
        const Op op = s.op;
        const double number = s.number;
        const bool swapped = s.swapped;
        split([base, len, op, number, swapped](std::size_t at) {
          const double f = fieldNumber(std::string_view(base + at, len));
          return swapped ? orderedRelation(op, number, f) : orderedRelation(op, f, number);
        });
      } else if (s.code == Code::EmptyDate) {
        const std::uint32_t len = s.len;
        split([base, len](std::size_t at) { return emptyDate(std::string_view(base + at, len)); });
      } else {
        split([&s, first, exact](std::size_t at) { return evalLeaf(s, first + at, nullptr, exact); });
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
