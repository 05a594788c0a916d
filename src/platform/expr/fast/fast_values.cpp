// Values worked out from a record's bytes (see fast_values.h): building the
// steps of a leaf from the tree, and running them on a record.
#include "platform/expr/fast/fast_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/expr/builtins.h"
#include "platform/expr/fast/fast_bytes.h"
#include "platform/expr/fast/fast_condition.h"
#include "platform/expr/operators.h"
#include "platform/expr/syntax_tree.h"
#include "platform/table/work_areas.h"
#include "platform/value/dates.h"
#include "platform/value/numbers.h"
#include "platform/value/text.h"

// Steps are written as designated initializers, the members not named
// keeping their defaults; g++ 12 warns of those as missing (later versions
// no longer do for designated initializers).
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace qd::expr {

bool KnownPrograms::isSameSoundex(std::string_view name) const noexcept {
  if (!sameSoundex) return false;
  return std::find(sameSoundex->begin(), sameSoundex->end(), name) != sameSoundex->end();
}

namespace {

using VCode = ValueStep::Code;
using SCode = FastStep::Code;

constexpr std::size_t kWhole = ~std::size_t{0};  // a limit that looks at every byte
// The scratch a condition may lay out; a condition needing more (texts of
// many long fields joined) is left to the tree walker.
constexpr std::uint32_t kMaxScratch = 64 * 1024;
// STR's text is built by strOf: at most this long it stays in the string's
// own buffer, with no allocation.
constexpr int kMaxStrText = 15;

// ---- building ----------------------------------------------------------

class ValueBuilder {
 public:
  ValueBuilder(const Table& t, const KnownPrograms& programs, std::vector<ValueStep>& values, std::uint32_t& scratch)
      : t_(t), programs_(programs), values_(values), scratch_(scratch) {}

  // The step of n's value, or -1 when n is not a value these steps compute.
  std::int32_t value(const Node& n) {
    switch (n.op) {
      case Op::Literal: return literal(n.lit);
      case Op::Name:
      case Op::Field: return field(n);
      case Op::Add:
      case Op::Sub:
      case Op::Mul:
      case Op::Div:
      case Op::Mod:
      case Op::Pow: return arithmetic(n);
      case Op::Neg: {
        const std::int32_t a = value(*n.kids[0]);
        if (a < 0 || type(a) != 'N') return -1;
        return add({.code = VCode::Neg, .type = 'N', .a = a});
      }
      case Op::Pos: {
        const std::int32_t a = value(*n.kids[0]);
        return a >= 0 && type(a) == 'N' ? a : -1;
      }
      case Op::Call: return call(n);
      default: return -1;
    }
  }

  char type(std::int32_t i) const noexcept { return values_[static_cast<std::size_t>(i)].type; }
  const ValueStep& step(std::int32_t i) const noexcept { return values_[static_cast<std::size_t>(i)]; }

  // The scratch the steps asked for stays within bounds.
  bool fits() const noexcept { return scratch_ <= kMaxScratch; }

 private:
  std::int32_t add(ValueStep s) {
    if (s.type == 'C' && writes(s.code)) {
      s.out = scratch_;
      scratch_ += s.maxLen;
    }
    values_.push_back(s);
    return static_cast<std::int32_t>(values_.size() - 1);
  }
  static bool writes(VCode c) noexcept {
    switch (c) {
      case VCode::Upper:
      case VCode::Lower:
      case VCode::Concat:
      case VCode::Dtoc:
      case VCode::Str:
      case VCode::StrField:
      case VCode::Soundex: return true;
      default: return false;
    }
  }

  std::int32_t literal(const Value& v) {
    switch (v.kind()) {
      case Kind::Char:
        return add({.code = VCode::TextLit,
                    .type = 'C',
                    .maxLen = static_cast<std::uint32_t>(v.str().size()),
                    .text = v.str()});
      case Kind::Num: return add({.code = VCode::NumLit, .type = 'N', .number = v.num()});
      case Kind::Date: return add({.code = VCode::DateLit, .type = 'D', .day = v.day()});
      case Kind::Logic: return add({.code = VCode::LogicLit, .type = 'L', .logic = v.logic()});
      default: return -1;  // memo texts, arrays, NIL
    }
  }

  std::int32_t field(const Node& n) {
    const bool current = n.op == Op::Name || (n.alias.empty() && !n.areaByExpr);
    if (!current) return -1;
    const int i = t_.fieldIndex(n.name);
    if (i < 0) return -1;  // a variable
    const FieldInfo& f = t_.fields()[static_cast<std::size_t>(i)];
    ValueStep s;
    s.offset = static_cast<std::uint32_t>(f.offset);
    s.len = static_cast<std::uint32_t>(f.len);
    s.type = inPlaceType(f);
    switch (s.type) {
      case 'C':
        s.code = VCode::TextField;
        s.maxLen = s.len;
        break;
      case 'N':
        s.code = VCode::NumField;
        s.width = f.len;
        s.dec = f.dec;
        break;
      case 'D': s.code = VCode::DateField; break;
      case 'L': s.code = VCode::LogicField; break;
      default: return -1;
    }
    return add(s);
  }

  std::int32_t arithmetic(const Node& n) {
    const std::int32_t a = value(*n.kids[0]);
    if (a < 0) return -1;
    const std::int32_t b = value(*n.kids[1]);
    if (b < 0) return -1;
    if (type(a) == 'C' && type(b) == 'C' && n.op == Op::Add) {
      const std::uint64_t len = std::uint64_t{step(a).maxLen} + step(b).maxLen;
      if (len > kMaxConcat || len > kMaxScratch) return -1;
      return add({.code = VCode::Concat, .type = 'C', .a = a, .b = b, .maxLen = static_cast<std::uint32_t>(len)});
    }
    if (type(a) != 'N' || type(b) != 'N') return -1;  // dates and "-" of texts: the tree's
    static constexpr VCode kCodes[] = {VCode::Add, VCode::Sub, VCode::Mul, VCode::Div, VCode::Mod, VCode::Pow};
    const auto k = static_cast<std::size_t>(n.op) - static_cast<std::size_t>(Op::Add);
    return add({.code = kCodes[k], .type = 'N', .a = a, .b = b});
  }

  // A constant whole number argument, as the functions truncate it.
  static bool constantWhole(const Node& n, long& out) {
    if (n.op != Op::Literal || !n.lit.isNum()) return false;
    const double d = n.lit.num();
    if (!std::isfinite(d)) return false;
    const double t = std::trunc(d);
    out = t > 1e12 ? 1L << 40 : t < -1e12 ? -(1L << 40) : static_cast<long>(t);
    return true;
  }

  // UPPER and LOWER change letters only, never a blank into something else
  // or back: trimming and slicing their result is the same as changing the
  // case of the trimmed or sliced text, which is the order the steps take
  // (so the case is changed for as few bytes as the caller looks at).
  std::int32_t reshape(ValueStep s) {
    const ValueStep inner = step(s.a);
    if (inner.code == VCode::Upper || inner.code == VCode::Lower) {
      s.a = inner.a;
      s.maxLen = std::min(s.maxLen, step(inner.a).maxLen);
      const std::int32_t shaped = add(s);
      return add(
          {.code = inner.code, .type = 'C', .a = shaped, .maxLen = step(shaped).maxLen, .caseMap = inner.caseMap});
    }
    return add(s);
  }

  std::int32_t call(const Node& n) {
    if (n.fn == nullptr) return -1;
    const std::string_view name = n.fn->name;
    const std::size_t argc = n.kids.size();
    std::int32_t a = argc >= 1 ? value(*n.kids[0]) : -1;
    if (a < 0) return -1;
    const char ta = type(a);
    const std::uint32_t aLen = step(a).maxLen;
    auto text1 = [&](VCode c) -> std::int32_t {
      if (ta != 'C' || argc != 1) return -1;
      if (c == VCode::Upper || c == VCode::Lower) {
        if (!programs_.caseByBytes || !programs_.upperBytes || !programs_.lowerBytes) return -1;
        // A second change of case undoes the first.
        const ValueStep& inner = step(a);
        if (inner.code == VCode::Upper || inner.code == VCode::Lower) a = inner.a;
        return add({.code = c,
                    .type = 'C',
                    .a = a,
                    .maxLen = aLen,
                    .caseMap = c == VCode::Upper ? programs_.upperBytes : programs_.lowerBytes});
      }
      return reshape({.code = c, .type = 'C', .a = a, .maxLen = aLen});
    };
    auto number1 = [&](VCode c, char want) -> std::int32_t {
      if (ta != want || argc != 1) return -1;
      return add({.code = c, .type = 'N', .a = a});
    };
    if (name == "UPPER") return text1(VCode::Upper);
    if (name == "LOWER") return text1(VCode::Lower);
    if (name == "TRIM" || name == "RTRIM") return text1(VCode::Rtrim);
    if (name == "LTRIM") return text1(VCode::Ltrim);
    if (name == "ALLTRIM") return text1(VCode::Alltrim);
    // In UTF-8 these count characters, not bytes: the evaluator's.
    const bool byteCounts = programs_.caseByBytes;
    if (!byteCounts && (name == "SUBSTR" || name == "LEFT" || name == "RIGHT" || name == "LEN" || name == "AT"))
      return -1;
    if (name == "SUBSTR" || name == "LEFT" || name == "RIGHT") {
      long start = 1, count = -1;
      if (ta != 'C') return -1;
      if (name == "SUBSTR") {
        if (argc < 2 || !constantWhole(*n.kids[1], start)) return -1;
        if (argc == 3 && !constantWhole(*n.kids[2], count)) return -1;
        if (argc == 3 && count <= 0) return literal(Value::chr(std::string()));
      } else {
        if (argc != 2 || !constantWhole(*n.kids[1], count)) return -1;
        if (count <= 0) return literal(Value::chr(std::string()));
      }
      const VCode c = name == "RIGHT" ? VCode::Right : VCode::Substr;
      std::uint32_t len = aLen;
      if (count >= 0) len = static_cast<std::uint32_t>(std::min<long>(len, count));
      return reshape({.code = c, .type = 'C', .a = a, .maxLen = len, .start = start, .count = count});
    }
    if (name == "SOUNDEX") {
      if (ta != 'C' || argc != 1) return -1;
      return add({.code = VCode::Soundex, .type = 'C', .a = a, .maxLen = 4});
    }
    if (name == "DTOS") {
      if (ta != 'D' || argc != 1 || step(a).code != VCode::DateField) return -1;
      return add({.code = VCode::Dtos, .type = 'C', .a = a, .maxLen = 8});
    }
    if (name == "DTOC") {
      if (ta != 'D' || argc != 1) return -1;
      return add({.code = VCode::Dtoc, .type = 'C', .a = a, .maxLen = 8});
    }
    if (name == "STR") {
      if (ta != 'N') return -1;
      if (argc == 1) {
        const ValueStep& f = step(a);
        if (f.code != VCode::NumField || f.width > kMaxStrText) return -1;
        return add({.code = VCode::StrField,
                    .type = 'C',
                    .a = a,
                    .maxLen = static_cast<std::uint32_t>(f.width),
                    .width = f.width,
                    .dec = f.dec});
      }
      long len = 0, dec = -1;
      if (!constantWhole(*n.kids[1], len)) return -1;
      if (argc == 3 && !constantWhole(*n.kids[2], dec)) return -1;
      if (len <= 0) len = 10;
      if (len > kMaxStrText) return -1;
      dec = std::clamp(dec, -1L, static_cast<long>(kMaxBuiltString));
      return add({.code = VCode::Str,
                  .type = 'C',
                  .a = a,
                  .maxLen = static_cast<std::uint32_t>(len),
                  .width = static_cast<int>(len),
                  .dec = static_cast<int>(dec)});
    }
    if (name == "VAL") return ta == 'C' && argc == 1 ? add({.code = VCode::Val, .type = 'N', .a = a}) : -1;
    if (name == "LEN") return ta == 'C' && argc == 1 ? add({.code = VCode::Len, .type = 'N', .a = a}) : -1;
    if (name == "YEAR") return number1(VCode::Year, 'D');
    if (name == "MONTH") return number1(VCode::Month, 'D');
    if (name == "DAY") return number1(VCode::Day, 'D');
    if (name == "AT") {
      if (ta != 'C' || argc != 2) return -1;
      const std::int32_t b = value(*n.kids[1]);
      if (b < 0 || type(b) != 'C') return -1;
      return add({.code = VCode::At, .type = 'N', .a = a, .b = b});
    }
    return -1;
  }

  const Table& t_;
  const KnownPrograms& programs_;
  std::vector<ValueStep>& values_;
  std::uint32_t& scratch_;
};

// The first ASCII letter of a text in capitals (the first byte of its
// Soundex code), 0 when it has none.
char firstLetter(std::string_view s) noexcept {
  for (char ch : s) {
    const char c = upperChar(ch);
    if (c >= 'A' && c <= 'Z') return c;
  }
  return 0;
}

// Whether s's Soundex code is `code`, stopping at the first letter that
// tells otherwise (for most texts, their first letter).
bool soundexIs(std::string_view s, const char* code) noexcept {
  int n = 0;
  char prev = 0;
  for (char ch : s) {
    const char c = upperChar(ch);
    if (c < 'A' || c > 'Z') continue;
    const char k = soundexDigit(c);
    if (n == 0) {
      if (c != code[0]) return false;
      n = 1;
    } else if (k != '0' && k != prev) {
      if (k != code[n]) return false;
      if (++n == 4) return true;
    }
    prev = k;
  }
  if (n == 0) return std::memcmp(code, "0000", 4) == 0;
  for (; n < 4; ++n)
    if (code[n] != '0') return false;
  return true;
}

// ---- running -------------------------------------------------------------

// SUBSTR's rules on the start and count (see builtins.cpp); count -1: to
// the end.
inline std::string_view substrOf(std::string_view x, long start, long count) noexcept {
  const long len = static_cast<long>(x.size());
  if (start < 0) start = std::max(1L, len + start + 1);
  if (start == 0) start = 1;
  if (start > len) return {};
  const long take = count < 0 ? len : std::min(count, len);
  return x.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(take));
}
inline std::string_view rightOf(std::string_view x, long count) noexcept {
  return x.substr(x.size() - std::min(static_cast<std::size_t>(count), x.size()));
}

struct Run {
  const ValueStep* v;
  const char* rec;
  char* scratch;

  const ValueStep& at(std::int32_t i) const noexcept { return v[i]; }

  std::string_view fieldBytes(const ValueStep& s) const noexcept { return {rec + s.offset, s.len}; }

  std::string_view text(std::int32_t i, std::size_t limit) const noexcept {
    const ValueStep& s = at(i);
    switch (s.code) {
      case VCode::TextField: return fieldBytes(s);
      case VCode::TextLit: return s.text;
      case VCode::Upper:
      case VCode::Lower: {
        const std::string_view x = text(s.a, limit);
        char* o = scratch + s.out;
        const std::size_t n = std::min(x.size(), limit);
        const std::uint8_t* map = s.caseMap;
        for (std::size_t k = 0; k < n; ++k) o[k] = static_cast<char>(map[static_cast<unsigned char>(x[k])]);
        return {o, x.size()};
      }
      case VCode::Rtrim: return rtrimView(text(s.a, kWhole));
      case VCode::Ltrim: return ltrimView(text(s.a, kWhole));
      case VCode::Alltrim: return alltrimView(text(s.a, kWhole));
      case VCode::Substr: {
        const std::size_t want =
            s.start < 0 ? kWhole : static_cast<std::size_t>(std::max(s.start, 1L)) - 1 + std::min(limit, kWhole / 2);
        return substrOf(text(s.a, want), s.start, s.count);
      }
      case VCode::Right: return rightOf(text(s.a, kWhole), s.count);
      case VCode::Concat: {
        const std::string_view x = text(s.a, limit);
        const std::size_t fromX = std::min(x.size(), limit);
        const std::string_view y = text(s.b, limit - fromX);
        char* o = scratch + s.out;
        std::memcpy(o, x.data(), fromX);
        std::memcpy(o + fromX, y.data(), std::min(y.size(), limit - fromX));
        return {o, x.size() + y.size()};
      }
      case VCode::Dtos: {
        // A real date's DTOS() is its field's bytes; anything else is blank.
        const std::string_view raw = fieldBytes(at(s.a));
        return !emptyDate(raw) ? raw.substr(0, 8) : std::string_view("        ");
      }
      case VCode::Dtoc: return put(s, dtoc(date(s.a)));
      case VCode::Str: return put(s, strOf(number(s.a), s.width, s.dec));
      case VCode::StrField: {
        // Bytes as dBASE writes them already are STR's text at the width.
        const std::string_view raw = fieldBytes(at(s.a));
        if (!storedNumberText(raw, s.dec).empty()) return raw;
        return put(s, strOf(fieldNumber(parseFieldNumber(raw), s.width, s.dec)));
      }
      case VCode::Soundex: {
        char* o = scratch + s.out;
        soundexCode(text(s.a, kWhole), o);
        return {o, 4};
      }
      default: return {};
    }
  }

  // A short text built by the value layer (in the string's own buffer),
  // copied into the step's scratch.
  std::string_view put(const ValueStep& s, const std::string& built) const noexcept {
    char* o = scratch + s.out;
    const std::size_t n = std::min<std::size_t>(built.size(), s.maxLen);
    std::memcpy(o, built.data(), n);
    return {o, n};
  }

  double number(std::int32_t i) const noexcept {
    const ValueStep& s = at(i);
    switch (s.code) {
      case VCode::NumField: return parseFieldNumber(fieldBytes(s));
      case VCode::NumLit: return s.number;
      case VCode::Add: return number(s.a) + number(s.b);
      case VCode::Sub: return number(s.a) - number(s.b);
      case VCode::Mul: return number(s.a) * number(s.b);
      case VCode::Div: {
        const double x = number(s.a), y = number(s.b);
        return y == 0.0 ? 0.0 : x / y;
      }
      case VCode::Mod: {
        const double x = number(s.a), y = number(s.b);
        return y == 0.0 ? 0.0 : std::fmod(x, y);
      }
      case VCode::Pow: {
        const double x = number(s.a);
        return std::pow(x, number(s.b));
      }
      case VCode::Neg: return -number(s.a);
      case VCode::Val: return valOf(text(s.a, kWhole)).num();
      case VCode::Year:
      case VCode::Month:
      case VCode::Day: {
        const ValueStep& d = at(s.a);
        if (d.code == VCode::DateField) {
          // A real date's parts are its field's digits; no date gives 0.
          const std::string_view raw = fieldBytes(d);
          if (emptyDate(raw)) return 0.0;
          auto digits = [&raw](std::size_t from, std::size_t n) {
            int value = 0;
            for (std::size_t k = from; k < from + n; ++k) value = value * 10 + (raw[k] - '0');
            return static_cast<double>(value);
          };
          return s.code == VCode::Year ? digits(0, 4) : s.code == VCode::Month ? digits(4, 2) : digits(6, 2);
        }
        const CivilDate c = civilDate(date(s.a));
        return s.code == VCode::Year ? c.year : s.code == VCode::Month ? c.month : c.day;
      }
      case VCode::Len: return static_cast<double>(text(s.a, 0).size());
      case VCode::At: {
        const std::string_view x = text(s.a, kWhole);
        return static_cast<double>(atPosition(x, text(s.b, kWhole)));
      }
      default: return 0.0;
    }
  }

  std::int32_t date(std::int32_t i) const noexcept {
    const ValueStep& s = at(i);
    return s.code == VCode::DateField ? dbf::decodeDate(fieldBytes(s)) : s.day;
  }

  bool logic(std::int32_t i) const noexcept {
    const ValueStep& s = at(i);
    return s.code == VCode::LogicField ? dbf::decodeLogical(fieldBytes(s)) : s.logic;
  }
};

// A text that is a field's bytes through trims and slices and at most one
// change of case (outermost, as the builder orders them), compared by = or
// # with a constant: its steps are kept in s.chain, the field's first, so
// the leaf runs them in one loop and compares the changed case byte by
// byte, without writing the text anywhere (TextIs).
void textChain(const std::vector<ValueStep>& values, std::int32_t x, FastStep& s) {
  std::int32_t at = x;
  int n = 0;
  std::int32_t chain[FastStep::kMaxChain];
  s.caseChange = 0;
  const ValueStep* top = &values[static_cast<std::size_t>(at)];
  if (top->code == VCode::Upper || top->code == VCode::Lower) {
    s.caseChange = top->code == VCode::Upper ? 'U' : 'L';
    s.caseMap = top->caseMap;
    at = top->a;
  }
  for (;;) {
    const ValueStep& v = values[static_cast<std::size_t>(at)];
    if (v.code == VCode::TextField) break;
    const bool slice = v.code == VCode::Rtrim || v.code == VCode::Ltrim || v.code == VCode::Alltrim ||
                       v.code == VCode::Substr || v.code == VCode::Right;
    if (!slice || n == FastStep::kMaxChain) return;
    chain[n++] = at;
    at = v.a;
  }
  s.code = SCode::TextIs;
  s.offset = values[static_cast<std::size_t>(at)].offset;
  s.len = values[static_cast<std::size_t>(at)].len;
  s.chainLen = n;
  for (int i = 0; i < n; ++i) s.chain[i] = chain[n - 1 - i];  // innermost first
  const std::string_view lit = values[static_cast<std::size_t>(s.vb)].text;
  bool trimsOnly = true;
  for (int i = 0; i < n; ++i) {
    const VCode c = values[static_cast<std::size_t>(chain[i])].code;
    trimsOnly = trimsOnly && (c == VCode::Rtrim || c == VCode::Ltrim || c == VCode::Alltrim);
  }
  s.rightTrimImplied = trimsOnly && !lit.empty() && lit.back() != ' ';
}

}  // namespace

bool buildValueLeaf(const Node& n, const Table& t, const KnownPrograms& programs, std::vector<ValueStep>& values,
                    std::uint32_t& scratchBytes, FastStep& s) {
  const std::size_t keptValues = values.size();
  const std::uint32_t keptScratch = scratchBytes;
  ValueBuilder b(t, programs, values, scratchBytes);
  auto give_up = [&] {
    values.resize(keptValues);
    scratchBytes = keptScratch;
    return false;
  };
  if (isRelation(n.op)) {
    const std::int32_t x = b.value(*n.kids[0]);
    if (x < 0) return give_up();
    const std::int32_t y = b.value(*n.kids[1]);
    if (y < 0 || b.type(x) != b.type(y)) return give_up();
    if (n.op == Op::Contains && b.type(x) != 'C') return give_up();
    s.code = SCode::Values;
    s.op = n.op;
    s.va = x;
    s.vb = y;
    s.vtype = b.type(x);
    // Without EXACT, = < > and the others look at the shorter text's length
    // of bytes at most: no text needs more bytes than the other side can have.
    s.len = std::min(b.step(x).maxLen, b.step(y).maxLen);
    if (s.vtype == 'C' && (n.op == Op::Eq || n.op == Op::Ne) && b.step(y).code == VCode::TextLit)
      textChain(values, x, s);
  } else if (n.op == Op::Call && n.fn && n.fn->id == BuiltinId::Empty && n.kids.size() == 1) {
    const std::int32_t x = b.value(*n.kids[0]);
    if (x < 0) return give_up();
    s.code = SCode::ValuesEmpty;
    s.va = x;
    s.vtype = b.type(x);
  } else if (n.op == Op::ProgramCall && programs.isSameSoundex(n.name) && n.kids.size() == 2) {
    const std::int32_t x = b.value(*n.kids[0]);
    if (x < 0 || b.type(x) != 'C') return give_up();
    const std::int32_t y = b.value(*n.kids[1]);
    if (y < 0 || b.type(y) != 'C') return give_up();
    // Against a constant text, its code is worked out once.
    const ValueStep& lit = b.step(y).code == VCode::TextLit ? b.step(y) : b.step(x);
    if (lit.code == VCode::TextLit) {
      s.code = SCode::SoundexIs;
      soundexCode(lit.text, s.soundex);
      s.va = &lit == &b.step(y) ? x : y;
    } else {
      s.code = SCode::SoundexSame;
      s.va = x;
      s.vb = y;
    }
  } else {
    return false;
  }
  if (!b.fits()) return give_up();
  return true;
}

bool runTextIs(const FastStep& s, const ValueStep* values, const char* rec) noexcept {
  std::string_view x(rec + s.offset, s.len);
  for (int i = 0; i < s.chainLen; ++i) {
    const ValueStep& v = values[s.chain[i]];
    switch (v.code) {
      case VCode::Rtrim: x = s.rightTrimImplied ? x : rtrimView(x); break;
      case VCode::Ltrim: x = ltrimView(x); break;
      case VCode::Alltrim: x = s.rightTrimImplied ? ltrimView(x) : alltrimView(x); break;
      case VCode::Substr: x = substrOf(x, v.start, v.count); break;
      default: x = rightOf(x, v.count); break;
    }
  }
  // = without EXACT: at least the constant's length, its bytes first.
  const std::string_view lit = values[s.vb].text;
  bool eq = x.size() >= lit.size();
  if (s.caseChange) {
    const std::uint8_t* map = s.caseMap;
    for (std::size_t i = 0; eq && i < lit.size(); ++i)
      eq = static_cast<char>(map[static_cast<unsigned char>(x[i])]) == lit[i];
  } else {
    eq = eq && std::memcmp(x.data(), lit.data(), lit.size()) == 0;
  }
  return (s.op == Op::Eq) == eq;
}

bool runValueLeaf(const FastStep& s, const ValueStep* values, const char* rec, char* scratch, bool exact) noexcept {
  const Run r{values, rec, scratch};
  switch (s.code) {
    case SCode::TextIs:
      if (!exact) return runTextIs(s, values, rec);
      [[fallthrough]];  // EXACT: the whole text, as Values compares it
    case SCode::Values:
      switch (s.vtype) {
        case 'C': {
          const bool whole = s.op == Op::Contains || (exact && s.op != Op::ExactEq);
          const std::size_t limit = whole ? kWhole : s.len;
          const std::string_view x = r.text(s.va, limit);
          return textRelation(s.op, x, r.text(s.vb, limit), exact);
        }
        case 'N': return orderedRelation(s.op, r.number(s.va), r.number(s.vb));
        case 'D': return orderedRelation(s.op, r.date(s.va), r.date(s.vb));
        default: return orderedRelation(s.op, r.logic(s.va) ? 1 : 0, r.logic(s.vb) ? 1 : 0);
      }
    case SCode::ValuesEmpty:
      switch (s.vtype) {
        case 'C': return isBlankText(r.text(s.va, kWhole));
        case 'N': return r.number(s.va) == 0.0;
        case 'D': return r.date(s.va) == 0;
        default: return !r.logic(s.va);
      }
    case SCode::SoundexIs: return soundexIs(r.text(s.va, kWhole), s.soundex);
    case SCode::SoundexSame: {
      // The codes start with the texts' first letters: most pairs differ
      // there, and need no more.
      const std::string_view a = r.text(s.va, kWhole), b = r.text(s.vb, kWhole);
      if (firstLetter(a) != firstLetter(b)) return false;
      char x[4], y[4];
      soundexCode(a, x);
      soundexCode(b, y);
      return std::memcmp(x, y, 4) == 0;
    }
    default: return false;
  }
}

}  // namespace qd::expr
