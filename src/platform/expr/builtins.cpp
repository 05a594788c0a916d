// The built-in functions of the expression language (see builtins.h).
#include "platform/expr/builtins.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/errors.h"
#include "platform/core/scope_guard.h"
#include "platform/expr/evaluator.h"
#include "platform/expr/expr_errors.h"
#include "platform/expr/operators.h"
#include "platform/table/work_areas.h"
#include "platform/value/dates.h"
#include "platform/value/memo_lines.h"
#include "platform/value/numbers.h"
#include "platform/value/text.h"
#include "platform/value/transform.h"

namespace qd::expr {
namespace {

// Holds the expression language's built-in functions and finds them by name. findBuiltin returns a
// row of kBuiltins, and the row's function is called with the evaluator, the argument array and
// the argument count. Small readers (text, number, whole, date) check that an argument is there
// and has the right type, and throw ExpressionError if not, so most functions start with them and
// then work on plain C++ values. The evaluator supplies what lies outside the arguments: the run's
// code page, the epoch, the exact setting and the current table.
[[noreturn]] void argumentError() { throw ExpressionError(kArgumentError); }

// An undefined argument counts as left out, so a caller can skip an optional argument and still
// give a later one.
bool given(Value* a, int argc, int i) { return i < argc && !a[i].isUndef(); }

const std::string& text(Value* a, int argc, int i) {
  if (i >= argc || !a[i].isText()) argumentError();
  return a[i].str();
}

double number(Value* a, int argc, int i) {
  if (i >= argc || !a[i].isNum()) argumentError();
  return a[i].num();
}

// A count or position argument: truncated, kept within long's range.
long whole(Value* a, int argc, int i) {
  // Everything beyond 1e12 becomes 2^40 (about 1.1e12) with its sign, because converting an
  // out-of-range double to long is undefined. The limit also leaves room for sums such as len +
  // start + 1 in fSubstr. NaN fails d > 0 and so becomes the negative limit.
  double d = number(a, argc, i);
  if (!std::isfinite(d)) return d > 0 ? 1L << 40 : -(1L << 40);
  d = std::trunc(d);
  if (d > 1e12) return 1L << 40;
  if (d < -1e12) return -(1L << 40);
  return static_cast<long>(d);
}

long wholeOr(Value* a, int argc, int i, long dflt) { return given(a, argc, i) ? whole(a, argc, i) : dflt; }

std::int32_t date(Value* a, int argc, int i) {
  if (i >= argc || !a[i].isDate()) argumentError();
  return a[i].day();
}

Value integer(double d) { return Value::num(d, resultWidth(d), 0); }
Value chr(std::string s) { return Value::chr(std::move(s)); }
Value chr(std::string_view s) { return Value::chr(std::string(s)); }

// Turns a requested length into a size before anything is allocated: zero and negative lengths
// give 0, and one above kMaxBuiltString is an overflow error.
std::size_t builtLength(long n) {
  if (n <= 0) return 0;
  if (static_cast<unsigned long>(n) > kMaxBuiltString) throw ExpressionError(kStringOverflow);
  return static_cast<std::size_t>(n);
}

// May be null when no table is open there; the functions on the work area test for it and answer
// with fixed values.
Table* currentTable(Evaluator& ev) { return ev.areas().table(0); }

// ---- texts ----------------------------------------------------------------

// Case follows the code page of the run's text (the table's letters).
Value fUpper(Evaluator& ev, Value* a, int n) { return chr(ev.engine().textCodePage().upperText(text(a, n, 0))); }
Value fLower(Evaluator& ev, Value* a, int n) { return chr(ev.engine().textCodePage().lowerText(text(a, n, 0))); }
Value fAlltrim(Evaluator&, Value* a, int n) { return chr(alltrimView(text(a, n, 0))); }
Value fRtrim(Evaluator&, Value* a, int n) { return chr(rtrimView(text(a, n, 0))); }
Value fLtrim(Evaluator&, Value* a, int n) { return chr(ltrimView(text(a, n, 0))); }

// Texts of a UTF-8 run are counted in characters: the byte where the
// character `k` (0-based) of s begins, s.size() past its last.
std::size_t utf8ByteOf(std::string_view s, long k) {
  // Bytes of the form 10xxxxxx continue a character and are not counted. In C3 A9 61 (an accented
  // letter, then "a") character 1 begins at byte 2, and character 2 is past the end, which gives
  // the size, 3.
  std::size_t i = 0;
  for (long seen = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (seen++ == k) return i;
  }
  return s.size();
}
long utf8Length(std::string_view s) {
  long n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}
bool countsCharacters(Evaluator& ev) { return ev.engine().textCodePage().isUtf8(); }
// The characters from..from+count of s (both clamped), as bytes.
std::string_view characters(std::string_view s, long from, long count, bool utf8) {
  // Callers keep from within the text, since substr throws when it starts past the end. In UTF-8
  // both ends are looked up as character starts, so a cut never falls inside a well-formed
  // character.
  if (!utf8) return s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
  const std::size_t b = utf8ByteOf(s, from), e = utf8ByteOf(s, from + count);
  return s.substr(b, e - b);
}

Value fSubstr(Evaluator& ev, Value* a, int n) {
  const std::string& s = text(a, n, 0);
  const bool utf8 = countsCharacters(ev);
  long len = utf8 ? utf8Length(s) : static_cast<long>(s.size());
  long start = whole(a, n, 1);
  // A negative start counts from the end: with length 5, -2 becomes 4, the last character but one.
  // One that reaches before the text, such as -9, is raised to 1, and 0 also means 1.
  if (start < 0) start = std::max(1L, len + start + 1);
  if (start == 0) start = 1;
  if (start > len) return chr(std::string());
  long count = given(a, n, 2) ? whole(a, n, 2) : len;
  if (count <= 0) return chr(std::string());
  // The count is cut to what is left from start. For "ABCDE" from 4 with no count, min(5, 5 - 3)
  // gives 2, hence "DE".
  return chr(characters(s, start - 1, std::min(count, len - (start - 1)), utf8));
}

Value fLeft(Evaluator& ev, Value* a, int n) {
  const std::string& s = text(a, n, 0);
  long k = whole(a, n, 1);
  if (k <= 0) return chr(std::string());
  const bool utf8 = countsCharacters(ev);
  const long len = utf8 ? utf8Length(s) : static_cast<long>(s.size());
  return chr(characters(s, 0, std::min(k, len), utf8));
}

Value fRight(Evaluator& ev, Value* a, int n) {
  const std::string& s = text(a, n, 0);
  long k = whole(a, n, 1);
  if (k <= 0) return chr(std::string());
  const bool utf8 = countsCharacters(ev);
  const long len = utf8 ? utf8Length(s) : static_cast<long>(s.size());
  // Limiting k to the length keeps len - take from going negative, so asking for more than there
  // is returns the whole text.
  const long take = std::min(k, len);
  return chr(characters(s, len - take, take, utf8));
}

// The length of a text in bytes, or in characters for a UTF-8 run, or the number of elements of an
// array. Any other type is an argument error.
Value fLen(Evaluator& ev, Value* a, int n) {
  if (n < 1) argumentError();
  if (a[0].isText())
    return integer(
        static_cast<double>(countsCharacters(ev) ? utf8Length(a[0].str()) : static_cast<long>(a[0].str().size())));
  if (a[0].isArray()) return integer(static_cast<double>(a[0].size()));
  argumentError();
}

Value fAt(Evaluator& ev, Value* a, int n) {
  const std::string& in = text(a, n, 1);
  const std::size_t at = atPosition(text(a, n, 0), in);
  // The search works on bytes, with 0 for not found. In a UTF-8 run the position is changed to
  // characters by counting those before the match: a match at byte 4, after one two-byte character
  // and one letter, has 2 characters before it and yields 3.
  if (at == 0 || !countsCharacters(ev)) return integer(static_cast<double>(at));
  return integer(static_cast<double>(utf8Length(std::string_view(in).substr(0, at - 1)) + 1));
}

Value fSpace(Evaluator&, Value* a, int n) { return chr(std::string(builtLength(whole(a, n, 0)), ' ')); }

Value fReplicate(Evaluator&, Value* a, int n) {
  const std::string& s = text(a, n, 0);
  long times = whole(a, n, 1);
  if (times <= 0 || s.empty()) return chr(std::string());
  // The product is taken in double because times can be as large as 2^40, and an integer product
  // could wrap and slip under the limit. The test comes before reserve, so an oversized request
  // allocates nothing.
  if (static_cast<double>(s.size()) * static_cast<double>(times) > static_cast<double>(kMaxBuiltString))
    throw ExpressionError(kStringOverflow);
  std::string r;
  r.reserve(s.size() * static_cast<std::size_t>(times));
  for (long i = 0; i < times; ++i) r += s;
  return chr(std::move(r));
}

Value fStrtran(Evaluator&, Value* a, int n) {
  const std::string& s = text(a, n, 0);
  const std::string& f = text(a, n, 1);
  std::string_view r = given(a, n, 2) ? std::string_view(text(a, n, 2)) : std::string_view();
  long start = wholeOr(a, n, 3, 1);
  long count = wholeOr(a, n, 4, -1);
  // strtran reports a result over kMaxConcat as std::length_error; it is turned into the
  // language's own overflow error here, so that callers see one kind of exception. A left-out
  // replacement is an empty view, which deletes the matches.
  try {
    return chr(strtran(s, f, r, start, count, kMaxConcat));
  } catch (const std::length_error&) {
    throw ExpressionError(kStringOverflow);
  }
}

Value fSoundex(Evaluator&, Value* a, int n) { return chr(soundex(text(a, n, 0))); }

Value fChr(Evaluator&, Value* a, int n) {
  long c = whole(a, n, 0);
  // Only the low eight bits count, so 321 gives byte 65 ("A") and -1 gives byte 255. The result is
  // one byte in every code page, UTF-8 included.
  return chr(std::string(1, static_cast<char>(static_cast<unsigned long>(c) & 0xFF)));
}

Value fAsc(Evaluator&, Value* a, int n) {
  const std::string& s = text(a, n, 0);
  return integer(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
}

// Shared by PADR, PADL and PADC; where is the side that is filled, 'C' meaning both. Values that
// are not text are first written as text, numbers without their leading blanks. Arrays and
// undefined values match no case and leave s empty, so the result is all fill.
Value pad(Value* a, int n, char where) {
  if (n < 1) argumentError();
  std::string s;
  switch (a[0].kind()) {
    case Kind::Char:
    case Kind::Memo: s = a[0].str(); break;
    case Kind::Num: s = std::string(ltrimView(strOf(a[0]))); break;
    case Kind::Date: s = dtoc(a[0].day()); break;
    case Kind::Logic: s.assign(1, a[0].logic() ? 'T' : 'F'); break;
    default: break;
  }
  std::size_t len = builtLength(whole(a, n, 1));
  char fill = ' ';
  if (given(a, n, 2)) {
    const std::string& f = text(a, n, 2);
    if (!f.empty()) fill = f[0];
  }
  // A text that is too long is cut, not refused. PADL keeps the end ("12345" to 3 gives "345"),
  // while PADR and PADC keep the beginning ("123").
  if (s.size() >= len) return chr(s.substr(where == 'L' ? s.size() - len : 0, len));
  std::size_t gap = len - s.size();
  if (where == 'R') return chr(s + std::string(gap, fill));
  if (where == 'L') return chr(std::string(gap, fill) + s);
  // An odd gap puts the extra fill on the right: a gap of 5 gives 2 on the left and 3 on the
  // right.
  return chr(std::string(gap / 2, fill) + s + std::string(gap - gap / 2, fill));
}
Value fPadr(Evaluator&, Value* a, int n) { return pad(a, n, 'R'); }
Value fPadl(Evaluator&, Value* a, int n) { return pad(a, n, 'L'); }
Value fPadc(Evaluator&, Value* a, int n) { return pad(a, n, 'C'); }

// The positions are parameters because MEMOLINE has its line number at index 2, which moves tab
// size and wrap one place on from where MLCOUNT has them. Arguments left out keep MemoLayout's
// defaults, and given sizes are held to 1..65535 before they are narrowed to int.
MemoLayout layoutOf(Value* a, int n, int lenAt, int tabAt, int wrapAt) {
  MemoLayout l;
  if (given(a, n, lenAt)) l.lineLength = static_cast<int>(std::clamp(whole(a, n, lenAt), 1L, 65535L));
  if (given(a, n, tabAt)) l.tabSize = static_cast<int>(std::clamp(whole(a, n, tabAt), 1L, 65535L));
  if (given(a, n, wrapAt)) {
    if (!a[wrapAt].isLogic()) argumentError();
    l.wrap = a[wrapAt].logic();
  }
  return l;
}

Value fMlcount(Evaluator&, Value* a, int n) {
  return integer(static_cast<double>(mlcount(text(a, n, 0), layoutOf(a, n, 1, 2, 3))));
}

Value fMemoline(Evaluator&, Value* a, int n) {
  return chr(memoline(text(a, n, 0), wholeOr(a, n, 2, 1), layoutOf(a, n, 1, 3, 4)));
}

// ---- numbers --------------------------------------------------------------

Value fStr(Evaluator&, Value* a, int n) {
  double d = number(a, n, 0);
  // Without a length the Value itself is passed, not the bare number d, so that strOf can use the
  // width and decimals it carries.
  if (!given(a, n, 1)) return chr(strOf(a[0]));
  long len = whole(a, n, 1);
  long dec = wholeOr(a, n, 2, -1);
  // Clamped while still long, since whole can return values that do not fit an int. The lower
  // bound of -1 keeps the mark that wholeOr sets for decimals left out.
  len = std::clamp(len, -1L, static_cast<long>(kMaxBuiltString));
  dec = std::clamp(dec, -1L, static_cast<long>(kMaxBuiltString));
  return chr(strOf(d, static_cast<int>(len), static_cast<int>(dec)));
}

Value fVal(Evaluator&, Value* a, int n) { return valOf(text(a, n, 0)); }

Value fTransform(Evaluator&, Value* a, int n) {
  if (n < 2) argumentError();
  if (a[0].isArray() || a[0].isUndef()) argumentError();
  std::string r = transform(a[0], text(a, n, 1));
  if (r.size() > kMaxConcat) throw ExpressionError(kStringOverflow);
  return chr(std::move(r));
}

Value fRound(Evaluator&, Value* a, int n) {
  double d = number(a, n, 0);
  long dec = std::clamp(whole(a, n, 1), -300L, 300L);
  double r = roundDecimal(d, static_cast<int>(dec));
  // The value records the decimals it was rounded to, at most 255, and none when dec is zero or
  // negative.
  return Value::num(r, resultWidth(r), dec > 0 ? static_cast<int>(std::min(dec, 255L)) : 0);
}

Value fInt(Evaluator&, Value* a, int n) {
  double d = number(a, n, 0);
  return integer(std::isfinite(d) ? std::trunc(d) : d);
}

Value fAbs(Evaluator&, Value* a, int n) {
  double d = number(a, n, 0);
  // Keeps the argument's width and decimals, unlike fInt, which works out a new width and has no
  // decimals.
  return Value::num(std::fabs(d), a[0].width(), a[0].dec());
}

// Returns one of the two arguments unchanged, so its width and decimals come along. On a tie the
// test a >= b holds, so MAX returns the first argument and MIN the second, which shows when equal
// numbers carry different formats. A number and a date cannot be compared and are an argument
// error.
Value maxMin(Value* a, int n, bool wantMax) {
  if (n < 2) argumentError();
  if (a[0].isNum() && a[1].isNum()) return (a[0].num() >= a[1].num()) == wantMax ? a[0] : a[1];
  if (a[0].isDate() && a[1].isDate()) return (a[0].day() >= a[1].day()) == wantMax ? a[0] : a[1];
  argumentError();
}
Value fMax(Evaluator&, Value* a, int n) { return maxMin(a, n, true); }
Value fMin(Evaluator&, Value* a, int n) { return maxMin(a, n, false); }

// ---- dates ----------------------------------------------------------------

Value fCtod(Evaluator& ev, Value* a, int n) { return Value::date(ctod(text(a, n, 0), ev.epoch())); }
Value fDtoc(Evaluator&, Value* a, int n) { return chr(dtoc(date(a, n, 0))); }
Value fDtos(Evaluator&, Value* a, int n) { return chr(dtos(date(a, n, 0))); }
Value fDate(Evaluator&, Value*, int) { return Value::date(today()); }
Value fYear(Evaluator&, Value* a, int n) { return Value::num(civilDate(date(a, n, 0)).year, 5, 0); }
Value fMonth(Evaluator&, Value* a, int n) { return Value::num(civilDate(date(a, n, 0)).month, 3, 0); }
Value fDay(Evaluator&, Value* a, int n) { return Value::num(civilDate(date(a, n, 0)).day, 3, 0); }

// Day 0 is the empty date and has no weekday, hence 0. Julian day 2451545 (1 January 2000) gives
// 2451546 % 7 = 6, plus 1 is 7, a Saturday.
int dayOfWeek(std::int32_t jd) { return jd == 0 ? 0 : static_cast<int>((jd + 1) % 7) + 1; }  // 1 = Sunday

Value fDow(Evaluator&, Value* a, int n) { return Value::num(dayOfWeek(date(a, n, 0)), 3, 0); }

Value fCdow(Evaluator&, Value* a, int n) {
  static constexpr const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  int d = dayOfWeek(date(a, n, 0));
  // The weekday is 0 for an empty date; the test gives an empty text instead of reading kDays at
  // -1. fCmonth guards its month the same way.
  return chr(std::string(d ? kDays[d - 1] : ""));
}

Value fCmonth(Evaluator&, Value* a, int n) {
  static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
  int m = civilDate(date(a, n, 0)).month;
  return chr(std::string(m ? kMonths[m - 1] : ""));
}

// ---- values, arrays, types ------------------------------------------------

Value fEmpty(Evaluator&, Value* a, int n) {
  if (n < 1) argumentError();
  return Value::logic(isEmptyValue(a[0]));
}

Value fAscan(Evaluator& ev, Value* a, int n) {
  if (n < 2) argumentError();
  // A first argument that is not an array is answered with 0, the same as not found, and is no
  // error.
  if (!a[0].isArray()) return integer(0);
  const Value& x = a[1];
  long size = static_cast<long>(a[0].size());
  long start = std::max(1L, wholeOr(a, n, 2, 1));
  long count = wholeOr(a, n, 3, size);
  bool exact = ev.exact();
  // Positions are 1-based, and the loop ends at the array's end or when count runs out, whichever
  // is first. With 5 elements, start 4 and no count, only 4 and 5 are looked at. A count of zero
  // or less finds nothing.
  for (long i = start; i <= size && count > 0; ++i, --count)
    if (scanMatches(*a[0].at(static_cast<std::size_t>(i)), x, exact)) return integer(static_cast<double>(i));
  return integer(0);
}

Value fValtype(Evaluator&, Value* a, int n) {
  if (n < 1) argumentError();
  return chr(std::string(1, a[0].typeLetter()));
}

Value fType(Evaluator& ev, Value* a, int n) {
  const std::string& t = text(a, n, 0);
  EngineContext& ctx = ev.context();
  // The text given to TYPE may itself call TYPE, so the nesting is counted in the context and
  // stopped at 16 levels before it can exhaust the stack. The test precedes the increment, so a
  // refused call leaves the count as it was.
  if (ctx.typeDepth >= 16) throw ExpressionError(kTooComplex);
  ++ctx.typeDepth;
  // Brings the count back down on every way out, also when evaluating the text throws; otherwise
  // failed calls would add up until TYPE refused every text.
  const ScopeGuard leave([&ctx]() noexcept { --ctx.typeDepth; });
  return chr(ev.engine().type(t));
}

// ---- the current work area --------------------------------------------------

Value fRecno(Evaluator& ev, Value*, int) {
  Table* t = currentTable(ev);
  return Value::num(t ? t->recNo() : 0, 7, 0);
}
Value fReccount(Evaluator& ev, Value*, int) {
  Table* t = currentTable(ev);
  return Value::num(t ? t->recCount() : 0, 7, 0);
}
Value fDeleted(Evaluator& ev, Value*, int) {
  Table* t = currentTable(ev);
  return Value::logic(t && t->deleted());
}
Value fEof(Evaluator& ev, Value*, int) {
  Table* t = currentTable(ev);
  // Without a table both EOF and BOF are true, while RECNO and RECCOUNT give 0 and DELETED is
  // false. A loop that runs until EOF therefore ends at once.
  return Value::logic(!t || t->eof());
}
Value fBof(Evaluator& ev, Value*, int) {
  Table* t = currentTable(ev);
  return Value::logic(!t || t->bof());
}

// Sorted by name for the binary search in findBuiltin.
constexpr Builtin kBuiltins[] = {
    {"ABS", 1, 1, true, fAbs},
    {"ALLTRIM", 1, 1, true, fAlltrim},
    {"ASC", 1, 1, true, fAsc},
    {"ASCAN", 2, 4, false, fAscan},
    {"AT", 2, 2, true, fAt},
    {"BOF", 0, 0, false, fBof},
    {"CDOW", 1, 1, true, fCdow},
    {"CHR", 1, 1, true, fChr},
    {"CMONTH", 1, 1, true, fCmonth},
    {"CTOD", 1, 1, true, fCtod},
    {"DATE", 0, 0, false, fDate},
    {"DAY", 1, 1, true, fDay},
    {"DELETED", 0, 0, false, fDeleted},
    {"DOW", 1, 1, true, fDow},
    {"DTOC", 1, 1, true, fDtoc},
    {"DTOS", 1, 1, true, fDtos},
    {"EMPTY", 1, 1, true, fEmpty, BuiltinId::Empty},
    {"EOF", 0, 0, false, fEof},
    {"INT", 1, 1, true, fInt},
    {"LASTREC", 0, 0, false, fReccount},
    {"LEFT", 2, 2, true, fLeft},
    {"LEN", 1, 1, true, fLen},
    {"LOWER", 1, 1, true, fLower},
    {"LTRIM", 1, 1, true, fLtrim},
    {"MAX", 2, 2, true, fMax},
    {"MEMOLINE", 1, 5, true, fMemoline},
    {"MIN", 2, 2, true, fMin},
    {"MLCOUNT", 1, 4, true, fMlcount},
    {"MONTH", 1, 1, true, fMonth},
    {"PADC", 2, 3, true, fPadc},
    {"PADL", 2, 3, true, fPadl},
    {"PADR", 2, 3, true, fPadr},
    {"RECCOUNT", 0, 0, false, fReccount},
    {"RECNO", 0, 0, false, fRecno},
    {"REPLICATE", 2, 2, true, fReplicate},
    {"RIGHT", 2, 2, true, fRight},
    {"ROUND", 2, 2, true, fRound},
    {"RTRIM", 1, 1, true, fRtrim},
    {"SOUNDEX", 1, 1, true, fSoundex},
    {"SPACE", 1, 1, true, fSpace},
    {"STR", 1, 3, true, fStr},
    {"STRTRAN", 2, 5, true, fStrtran},
    {"SUBSTR", 2, 3, true, fSubstr},
    {"TRANSFORM", 2, 2, true, fTransform},
    {"TRIM", 1, 1, true, fRtrim},
    {"TYPE", 1, 1, false, fType},
    {"UPPER", 1, 1, true, fUpper},
    {"VAL", 1, 1, true, fVal},
    {"VALTYPE", 1, 1, true, fValtype},
    {"YEAR", 1, 1, true, fYear},
};
// findBuiltin's binary search finds a name only in a table in strict order.
static_assert(std::adjacent_find(std::begin(kBuiltins), std::end(kBuiltins),
                                 [](const Builtin& a, const Builtin& b) { return a.name >= b.name; }) ==
                  std::end(kBuiltins),
              "kBuiltins must be sorted by name, each name once");

}  // namespace

const Builtin* findBuiltin(std::string_view name) noexcept {
  const Builtin* b = std::begin(kBuiltins);
  const Builtin* e = std::end(kBuiltins);
  const Builtin* it = std::lower_bound(b, e, name, [](const Builtin& x, std::string_view n) { return x.name < n; });
  // lower_bound gives the first name not below the one sought, which may be a different name or
  // the end, so equality is still checked. The match is exact, in capitals as in the table:
  // neither "abs" nor a shortened "SUBS" is found, and the result is null. The pointer leads into
  // the static table and stays valid.
  return it != e && it->name == name ? it : nullptr;
}

}  // namespace qd::expr
