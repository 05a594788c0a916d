// The kernels of a fast condition over a list of records (see
// condition_kernels.h): one per kind of leaf, the step's constants taken
// into registers once for the list. A kind whose bytes or constants fall
// outside what its kernel reads goes to anyLeaf, the plain leaf.
#include "platform/expr/fast/condition_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/expr/fast/fast_bytes.h"
#include "platform/expr/fast/record_leaf.h"
#include "platform/expr/operators.h"
#include "platform/table/field_codec.h"
#include "platform/value/field_number.h"
#include "platform/value/numbers.h"
#include "platform/value/text.h"

namespace qd::expr {
namespace {

using Code = FastStep::Code;
using VCode = ValueStep::Code;

// Any leaf, record by record, as evalLeaf tests it.
void anyLeaf(const FastStep& s, const KernelInput& in, RecordSplit& split) {
  const char* const first = in.first;
  const bool exact = in.exact;
  const ValueStep* const values = in.values;
  char* const text = in.text;
  split([&s, first, exact, values, text](std::size_t at) {
    return evalLeaf(s, first + at, nullptr, exact, values, text);
  });
}

// field = or # a literal of 1 to 8 bytes: one masked word.
void textPrefix(const FastStep& s, const KernelInput& in, RecordSplit& split) {
  if (in.exact) return anyLeaf(s, in, split);  // "=" then compares the whole field
  const char* const base = in.first + s.offset;
  const std::uint64_t mask = s.mask, word = s.word;
  const bool eq = s.op == Op::Eq;
  split([base, mask, word, eq](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, base + at, 8);
    return ((w & mask) == word) == eq;
  });
}

// A character field against a literal: "literal" $ field looks for the
// literal's first byte with memchr; = # $ without EXACT in line; an
// ordered compare with a literal of 1 to 8 bytes as numbers in byte order.
void textField(const FastStep& s, const KernelInput& in, RecordSplit& split) {
  const char* const base = in.first + s.offset;
  const std::string_view lit = s.text;
  const std::uint32_t len = s.len;
  const Op op = s.op;
  if (s.swapped && op == Op::Contains && !lit.empty() && lit.size() <= len) {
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
  } else if (!in.exact && (op == Op::Contains || op == Op::Eq || op == Op::Ne)) {
    const bool swapped = s.swapped;
    split([base, lit, len, op, swapped](std::size_t at) {
      const std::string_view f(base + at, len);
      return swapped ? textStep(op, lit, f, false) : textStep(op, f, lit, false);
    });
  } else if (!in.exact && !s.swapped && op >= Op::Lt && op <= Op::Ge && !lit.empty() && lit.size() <= 8 &&
             lit.size() <= len && s.offset + 8 <= in.recordLen) {
    // The field, at least as long as the literal, compares as equal on a tie.
    char litBytes[8] = {}, maskBytes[8] = {};
    std::memcpy(litBytes, lit.data(), lit.size());
    std::memset(maskBytes, 0xFF, lit.size());
    std::uint64_t litWord, maskWord;
    std::memcpy(&litWord, litBytes, 8);
    std::memcpy(&maskWord, maskBytes, 8);
    const std::uint64_t key = bigEndian(litWord);
    split([base, maskWord, key, op](std::size_t at) {
      std::uint64_t w;
      std::memcpy(&w, base + at, 8);
      return orderedRelation(op, bigEndian(w & maskWord), key);
    });
  } else {
    anyLeaf(s, in, split);
  }
}

// A numeric field against a constant: read as a scaled integer tested
// against the range of integers the relation holds for; the bytes that
// are no scaled integer (and the fields that cannot be read so) as doubles.
void numField(const FastStep& s, const KernelInput& in, RecordSplit& split) {
  const char* const base = in.first + s.offset;
  const std::uint32_t len = s.len;
  if (!s.scaled) {
    const Op op = s.op;
    const double number = s.number;
    const bool swapped = s.swapped;
    split([base, len, op, number, swapped](std::size_t at) {
      const double f = parseFieldNumber(std::string_view(base + at, len));
      return swapped ? orderedRelation(op, number, f) : orderedRelation(op, f, number);
    });
    return;
  }
  const char* const end = base + len;
  const int dec = s.dec;
  const std::int64_t lo = s.lo, hi = s.hi;
  const bool negate = s.negate;
  // A field that is not negative is set against the bounds as digits, in
  // place (readDigitKey); a negative one as its scaled integer.
  constexpr std::int64_t kMaxDigits = 999999999999999;
  const bool aboveLo = lo <= 0, belowHi = hi > kMaxDigits;
  const bool neverLo = lo > kMaxDigits, neverHi = hi <= 0;
  const DigitKey loKey = digitKeyOf(std::clamp<std::int64_t>(lo, 0, kMaxDigits), dec);
  const DigitKey hiKey = digitKeyOf(std::clamp<std::int64_t>(hi, 0, kMaxDigits), dec);
  split([end, len, dec, lo, hi, negate, aboveLo, belowHi, neverLo, neverHi, loKey, hiKey, &s](std::size_t at) {
    DigitKey k;
    if (__builtin_expect(readDigitKey(end + at, len, dec, k), 1))
      return ((aboveLo | (!neverLo & (k >= loKey))) & (belowHi | (!neverHi & (k < hiKey)))) != negate;
    std::int64_t m;
    if (readScaledNumber(end + at, len, dec, m)) return ((m >= lo) & (m < hi)) != negate;
    const double f = parseFieldNumber(std::string_view(end + at - len, len));
    return s.swapped ? orderedRelation(s.op, s.number, f) : orderedRelation(s.op, f, s.number);
  });
}

// Two numeric fields of the same decimals whose bytes are no digit keys
// (a minus, asterisks, another layout): kept out of the kernel's loop, so
// the loop's test stays small enough to be inlined into it.
[[gnu::noinline, gnu::cold]] bool numFieldsSlow(Op op, const char* a, std::uint32_t len, const char* b,
                                                std::uint32_t len2, int dec) noexcept {
  std::int64_t x = 0, y = 0;
  if (readScaledNumber(a, len, dec, x) & readScaledNumber(b, len2, dec, y)) return orderedRelation(op, x, y);
  return orderedRelation(op, parseFieldNumber(std::string_view(a - len, len)),
                         parseFieldNumber(std::string_view(b - len2, len2)));
}

// Two numeric fields: both scaled integers brought to one scale.
void numFields(const FastStep& s, const KernelInput& in, RecordSplit& split) {
  if (!s.scaled) return anyLeaf(s, in, split);
  const char* const end = in.first + s.offset + s.len;
  const char* const end2 = in.first + s.offset2 + s.len2;
  const std::uint32_t len = s.len, len2 = s.len2;
  const int dec = s.dec, dec2 = s.dec2;
  const std::int64_t scale = s.scale, scale2 = s.scale2;
  const Op op = s.op;
  if (dec == dec2) {
    // The same decimals: two fields that are not negative compare as their
    // digits in place (readDigitKey), the others as scaled integers.
    split([ end, end2, len, len2, dec, op ](std::size_t at) __attribute__((always_inline)) {
      DigitKey ka, kb;
      if (__builtin_expect(readDigitKey(end + at, len, dec, ka) & readDigitKey(end2 + at, len2, dec, kb), 1))
        return orderedRelation(op, ka, kb);
      return numFieldsSlow(op, end + at, len, end2 + at, len2, dec);
    });
    return;
  }
  split([end, end2, len, len2, dec, dec2, scale, scale2, op](std::size_t at) {
    std::int64_t a = 0, b = 0;
    if (__builtin_expect(readScaledNumber(end + at, len, dec, a) & readScaledNumber(end2 + at, len2, dec2, b), 1))
      return orderedRelation(op, a * scale, b * scale2);
    return orderedRelation(op, parseFieldNumber(std::string_view(end + at - len, len)),
                           parseFieldNumber(std::string_view(end2 + at - len2, len2)));
  });
}

// Dates in the order of their YYYYMMDD bytes read as one number.
void dateField(const FastStep& s, const KernelInput& in, RecordSplit& split) {
  std::uint64_t lit = 0;
  if (s.len != 8 || !dateKeyOfDay(s.day, lit)) return anyLeaf(s, in, split);
  const char* const base = in.first + s.offset;
  const Op op = s.op;
  const bool swapped = s.swapped;
  split([base, op, lit, swapped](std::size_t at) {
    const std::uint64_t f = dateKey(base + at);
    return swapped ? orderedRelation(op, lit, f) : orderedRelation(op, f, lit);
  });
}

void dateFields(const FastStep& s, const KernelInput& in, RecordSplit& split) {
  if (s.len != 8 || s.len2 != 8) return anyLeaf(s, in, split);
  const char* const base = in.first + s.offset;
  const char* const base2 = in.first + s.offset2;
  const Op op = s.op;
  split([base, base2, op](std::size_t at) { return orderedRelation(op, dateKey(base + at), dateKey(base2 + at)); });
}

// A logical field, or EMPTY() of one.
void logicField(const FastStep& s, const KernelInput& in, RecordSplit& split) {
  const char* const base = in.first + s.offset;
  const bool want = s.code == Code::LogicField;
  split([base, want](std::size_t at) { return dbf::isTrueByte(base[at]) == want; });
}

void emptyText(const FastStep& s, const KernelInput& in, RecordSplit& split) {
  const char* const base = in.first + s.offset;
  const std::uint32_t len = s.len;
  split([base, len](std::size_t at) { return blankBytes(base + at, len); });
}

// EMPTY() of a date field.
void emptyDateField(const FastStep& s, const KernelInput& in, RecordSplit& split) {
  const char* const base = in.first + s.offset;
  if (s.len != 8) {
    const std::uint32_t len = s.len;
    split([base, len](std::size_t at) { return emptyDate(std::string_view(base + at, len)); });
    return;
  }
  // Blank dates are told from the others first, one compare a record
  // (dated and blank ones alternate at random); only the dated ones are
  // then looked at closely, in place in the false list.
  std::uint32_t* const dated = split.falseEnd();
  split([base](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, base + at, 8);
    return w == 0x2020202020202020ull;
  });
  const auto datedCount = static_cast<std::uint32_t>(split.falseEnd() - dated);
  split.restartFalse(dated);
  split.records([base](std::size_t at) { return emptyDate(std::string_view(base + at, 8)); },
                [dated](std::uint32_t i) { return dated[i]; }, datedCount);
}

// Any leaf of values, record by record.
void valueLeaf(const FastStep& s, const KernelInput& in, RecordSplit& split) {
  const char* const first = in.first;
  const bool exact = in.exact;
  const ValueStep* const values = in.values;
  char* const text = in.text;
  split([&s, first, exact, values, text](std::size_t at) { return runValueLeaf(s, values, first + at, text, exact); });
}

// The records whose leaf of values the kernel's quick reading cannot
// settle go to the plain leaf one by one.
struct PlainValueLeaf {
  const FastStep& s;
  const KernelInput& in;
  [[gnu::noinline]] bool operator()(std::size_t at) const noexcept {
    return runValueLeaf(s, in.values, in.first + at, in.text, in.exact);
  }
};

// A piece of a text joined by "+": a constant, or a field's bytes with
// its blanks trimmed off the right, the left, or both.
struct TextPiece {
  std::string_view lit;  // a constant when `field` is false
  bool field = false, right = false, left = false;
  std::uint32_t offset = 0, len = 0;
};
constexpr int kMaxPieces = 8;

// The pieces of text step i, in order; false when it is not a join of
// constants and (trimmed) fields or has more than kMaxPieces of them.
bool textPieces(const ValueStep* v, std::int32_t i, TextPiece* out, int& n) {
  const ValueStep& x = v[i];
  if (x.code == VCode::Concat) return textPieces(v, x.a, out, n) && textPieces(v, x.b, out, n);
  if (n == kMaxPieces) return false;
  TextPiece p;
  if (x.code == VCode::TextLit) {
    p.lit = x.text;
  } else {
    const ValueStep* f = &x;
    if (x.code == VCode::Rtrim || x.code == VCode::Ltrim || x.code == VCode::Alltrim) {
      p.right = x.code != VCode::Ltrim;
      p.left = x.code != VCode::Rtrim;
      f = &v[x.a];
    }
    if (f->code != VCode::TextField) return false;
    p.field = true;
    p.offset = f->offset;
    p.len = f->len;
  }
  out[n++] = p;
  return true;
}

// A text of the record = or # a constant, without EXACT: the text starts
// with the constant. LTRIM() or ALLTRIM() of STR() of a numeric field is
// the field's own bytes from the first digit or minus when they are STR's
// text (storedNumberText); a join of constants and trimmed fields
// (TRIM(CITY)+", "+STATE) is compared piece by piece with the constant,
// nothing copied. Any other text goes to the plain leaf.
void textValueIs(const FastStep& s, const KernelInput& in, RecordSplit& split) {
  const ValueStep* const v = in.values;
  const ValueStep& a = v[s.va];
  const std::string_view lit = v[s.vb].text;
  const bool eq = s.op == Op::Eq;
  const PlainValueLeaf plain{s, in};
  if ((a.code == VCode::Ltrim || a.code == VCode::Alltrim) && v[a.a].code == VCode::StrField &&
      v[v[a.a].a].code == VCode::NumField) {
    const ValueStep& num = v[v[a.a].a];
    const char* const base = in.first + num.offset;
    const std::uint32_t len = num.len;
    const int dec = v[a.a].dec;
    split([base, len, dec, lit, eq, plain](std::size_t at) {
      const std::string_view t = storedNumberText(std::string_view(base + at, len), dec);
      if (__builtin_expect(t.empty(), 0)) return plain(at);
      return (t.size() >= lit.size() && std::memcmp(t.data(), lit.data(), lit.size()) == 0) == eq;
    });
    return;
  }
  TextPiece pieces[kMaxPieces];
  int n = 0;
  if (a.code != VCode::Concat || !textPieces(v, s.va, pieces, n)) return valueLeaf(s, in, split);
  const char* const first = in.first;
  // A first piece that is a field trimmed on the right only starts with its
  // first byte when that is no blank: most records are told apart by that
  // one byte, without trimming anything.
  const bool quick = !lit.empty() && pieces[0].field && !pieces[0].left && pieces[0].len > 0;
  const std::uint32_t quickAt = pieces[0].offset;
  const char lead = lit.empty() ? '\0' : lit[0];
  split([&pieces, n, first, lit, eq, quick, quickAt, lead](std::size_t at) {
    if (quick) {
      const char c = first[at + quickAt];
      if (c != ' ' && c != lead) return !eq;
    }
    std::string_view rest = lit;  // the constant's bytes not yet matched
    for (int k = 0; k < n && !rest.empty(); ++k) {
      const TextPiece& p = pieces[k];
      std::string_view x = p.lit;
      if (p.field) {
        x = std::string_view(first + at + p.offset, p.len);
        if (p.right) x = rtrimView(x);
        if (p.left) x = ltrimView(x);
      }
      const std::size_t m = std::min(x.size(), rest.size());
      if (std::memcmp(x.data(), rest.data(), m) != 0) return !eq;
      rest.remove_prefix(m);
    }
    return rest.empty() == eq;
  });
}

// VAL() of a character field against a constant: blanks, a sign and up to
// 15 digits read in place as a whole number (exact as a double, as VAL
// gives it); a point or more digits after them go to the plain leaf.
void valOfField(const FastStep& s, const KernelInput& in, RecordSplit& split) {
  const ValueStep& text = in.values[in.values[s.va].a];
  const char* const base = in.first + text.offset;
  const std::uint32_t len = text.len;
  const double lit = in.values[s.vb].number;
  const Op op = s.op;
  const PlainValueLeaf plain{s, in};
  split([base, len, lit, op, plain](std::size_t at) {
    const char* p = base + at;
    const char* const end = p + len;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    const bool neg = p < end && *p == '-';
    p += p < end && (*p == '-' || *p == '+');
    const char* const digits = p;
    std::uint64_t m = 0;
    while (p < end && p - digits < 15 && static_cast<unsigned>(*p - '0') < 10)
      m = m * 10 + static_cast<unsigned>(*p++ - '0');
    if (__builtin_expect(p < end && (*p == '.' || static_cast<unsigned>(*p - '0') < 10), 0)) return plain(at);
    const double value = neg ? -static_cast<double>(m) : static_cast<double>(m);
    return orderedRelation(op, value, lit);
  });
}

// The product of two numeric fields against a constant (PRICE*QTY>10000):
// the fields' scaled integers multiplied exactly and set against the
// constant at the same scale. Where the two lie within one unit of the
// last place (or a field's bytes are no scaled integer) the record goes to
// the plain leaf, whose doubles decide it; everywhere else both orders are
// the same, since the doubles' rounding stays far below one unit.
void productOfFields(const FastStep& s, const KernelInput& in, RecordSplit& split) {
  const ValueStep* const v = in.values;
  const ValueStep& x = v[v[s.va].a];
  const ValueStep& y = v[v[s.va].b];
  const double lit = v[s.vb].number;
  const int scale = x.dec + y.dec;
  if (x.code != VCode::NumField || y.code != VCode::NumField || !scaledReadable(x.offset, x.len, x.dec) ||
      !scaledReadable(y.offset, y.len, y.dec) || x.len + y.len > 15 || scale > 15 ||
      !(std::fabs(lit) * kFieldPow10[scale] < 1e15))
    return valueLeaf(s, in, split);
  const double bound = lit * kFieldPow10[scale];
  const char* const xEnd = in.first + x.offset + x.len;
  const char* const yEnd = in.first + y.offset + y.len;
  const std::uint32_t xLen = x.len, yLen = y.len;
  const int xDec = x.dec, yDec = y.dec;
  const Op op = s.op;
  const PlainValueLeaf plain{s, in};
  split([ xEnd, yEnd, xLen, yLen, xDec, yDec, bound, op, plain ](std::size_t at) __attribute__((always_inline)) {
    std::int64_t a = 0, b = 0;
    if (__builtin_expect(!(readScaledNumber(xEnd + at, xLen, xDec, a) & readScaledNumber(yEnd + at, yLen, yDec, b)), 0))
      return plain(at);
    const double diff = static_cast<double>(a * b) - bound;
    if (__builtin_expect(diff > -1.0 && diff < 1.0, 0)) return plain(at);
    return orderedRelation(op, diff, 0.0);
  });
}

// Two values compared: the shapes with a loop of their own (two logical
// fields; YEAR() or MONTH() of a date field against a constant; DTOS() of
// a date field against a constant), the others as valueLeaf runs them.
void values(const FastStep& s, const KernelInput& in, RecordSplit& split) {
  const ValueStep* const v = in.values;
  const ValueStep& a = v[s.va];
  const ValueStep& b = v[s.vb];
  const Op op = s.op;
  auto dateFieldOf = [v](const ValueStep& x) {
    return v[x.a].code == VCode::DateField && v[x.a].len == 8 ? &v[x.a] : nullptr;
  };
  if (s.vtype == 'L' && a.code == VCode::LogicField && b.code == VCode::LogicField) {
    const char* const pa = in.first + a.offset;
    const char* const pb = in.first + b.offset;
    split([pa, pb, op](std::size_t at) {
      return orderedRelation(op, dbf::isTrueByte(pa[at]) ? 1 : 0, dbf::isTrueByte(pb[at]) ? 1 : 0);
    });
  } else if (s.vtype == 'N' && (a.code == VCode::Year || a.code == VCode::Month) && dateFieldOf(a) &&
             b.code == VCode::NumLit) {
    // The digits of a real date read in place, 0 for no date (as the leaf
    // of values works them out).
    const char* const date = in.first + dateFieldOf(a)->offset;
    const bool year = a.code == VCode::Year;
    const double lit = b.number;
    if ((op == Op::Eq || op == Op::Ne) && lit >= 1 && lit <= (year ? 9999 : 12) && lit == std::floor(lit)) {
      // = a year or month that can be: its digits as a word, compared
      // first; only the few records whose bytes have them are then checked
      // to be a date at all.
      const int want = static_cast<int>(lit);
      char digits[4] = {};
      if (year) {
        digits[0] = static_cast<char>('0' + want / 1000), digits[1] = static_cast<char>('0' + want / 100 % 10);
        digits[2] = static_cast<char>('0' + want / 10 % 10), digits[3] = static_cast<char>('0' + want % 10);
      } else {
        digits[0] = static_cast<char>('0' + want / 10), digits[1] = static_cast<char>('0' + want % 10);
      }
      const unsigned char rest = year ? 0xFF : 0x00;
      const unsigned char maskBytes[4] = {0xFF, 0xFF, rest, rest};
      std::uint32_t key, mask;  // laid out as the bytes lie, whatever the byte order
      std::memcpy(&key, digits, 4);
      std::memcpy(&mask, maskBytes, 4);
      const char* const at0 = year ? date : date + 4;
      const bool eq = op == Op::Eq;
      split([date, at0, key, mask, eq](std::size_t at) {
        std::uint32_t w;
        std::memcpy(&w, at0 + at, 4);
        if ((w & mask) != (key & mask)) return !eq;
        return emptyDate(std::string_view(date + at, 8)) != eq;
      });
      return;
    }
    split([date, year, lit, op](std::size_t at) {
      const char* const p = date + at;
      int y = 0;
      if (!emptyDate(std::string_view(p, 8)))
        y = year ? ((p[0] - '0') * 10 + (p[1] - '0')) * 100 + (p[2] - '0') * 10 + (p[3] - '0')
                 : (p[4] - '0') * 10 + (p[5] - '0');
      return orderedRelation(op, static_cast<double>(y), lit);
    });
  } else if (s.vtype == 'C' && a.code == VCode::Dtos && dateFieldOf(a) && b.code == VCode::TextLit) {
    // A real date's bytes themselves, eight blanks for no date.
    const char* const date = in.first + dateFieldOf(a)->offset;
    const std::string_view lit = b.text;
    const bool exact = in.exact;
    split([date, lit, op, exact](std::size_t at) {
      const std::string_view raw(date + at, 8);
      return textRelation(op, emptyDate(raw) ? std::string_view("        ") : raw, lit, exact);
    });
  } else if (s.vtype == 'C' && b.code == VCode::TextLit && !in.exact && (op == Op::Eq || op == Op::Ne)) {
    textValueIs(s, in, split);
  } else if (s.vtype == 'N' && a.code == VCode::Val && v[a.a].code == VCode::TextField && b.code == VCode::NumLit) {
    valOfField(s, in, split);
  } else if (s.vtype == 'N' && a.code == VCode::Mul && b.code == VCode::NumLit) {
    productOfFields(s, in, split);
  } else {
    valueLeaf(s, in, split);
  }
}

// A field's text through trims, slices and a change of case = a constant.
void textIs(const FastStep& s, const KernelInput& in, RecordSplit& split) {
  if (in.exact) return valueLeaf(s, in, split);
  const char* const first = in.first;
  const ValueStep* const values = in.values;
  split([&s, first, values](std::size_t at) { return runTextIs(s, values, first + at); });
}

}  // namespace

std::uint32_t splitByLeaf(const FastStep& s, const KernelInput& in, RecordSplit& split) {
  switch (s.code) {
    case Code::TextField: textField(s, in, split); break;
    case Code::TextPrefix: textPrefix(s, in, split); break;
    case Code::NumField: numField(s, in, split); break;
    case Code::NumFields: numFields(s, in, split); break;
    case Code::DateField: dateField(s, in, split); break;
    case Code::DateFields: dateFields(s, in, split); break;
    case Code::LogicField:
    case Code::EmptyLogic: logicField(s, in, split); break;
    case Code::EmptyText: emptyText(s, in, split); break;
    case Code::EmptyDate: emptyDateField(s, in, split); break;
    case Code::Values: values(s, in, split); break;
    case Code::ValuesEmpty:
    case Code::SoundexIs:
    case Code::SoundexSame: valueLeaf(s, in, split); break;
    case Code::TextIs: textIs(s, in, split); break;
    case Code::TextFields:
    case Code::EmptyNum:
    case Code::Tree: anyLeaf(s, in, split); break;
  }
  return split.taken();
}

}  // namespace qd::expr
