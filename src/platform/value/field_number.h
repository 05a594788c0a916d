// Numeric field bytes read as numbers: the one home of that, for the table's
// decoder, the evaluator and the fast paths alike. A field's value as a
// double (parseFieldNumber) and, for the fast compares, as an integer
// scaled by its decimals (readScaledNumber), both giving the same value.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qd {

// The powers of ten a field's digits are divided by, as exact doubles.
inline constexpr double kFieldPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The layouts parseFieldNumber does not read in one pass: a plus sign,
// asterisks, trailing bytes, more than 15 digits.
double parseOtherFieldNumber(std::string_view raw) noexcept;

// Bytes of a numeric field (right-aligned digits, maybe blank or with a
// sign) to a double; blank or unreadable bytes give 0, asterisks (a value
// that overflowed the field) NaN. Exactly the value strtod would give for
// the digits read. The usual layout (blanks, an optional minus, digits, an
// optional point and digits, up to the field's end, at most 15 digits) is
// read here in one pass; any other goes to parseOtherFieldNumber, which
// computes the value the same way (one exact division), so both agree.
inline double parseFieldNumber(std::string_view raw) noexcept {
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
  if (p != end || count > 15) return parseOtherFieldNumber(raw);
  const double v = static_cast<double>(mant) / kFieldPow10[frac];
  return neg ? -v : v;
}

// A numeric field of at most 16 bytes whose scaled integer can be read by
// readScaledNumber: `dec` decimals with room for the point, and 16 bytes
// ending at the field's end inside the record (the read starts before it).
inline bool scaledReadable(std::uint32_t offset, std::uint32_t len, int dec) noexcept {
#if defined(__SSE2__)
  return len >= 1 && len <= 16 && offset + len >= 16 && dec >= 0 &&
         (dec == 0 || static_cast<std::uint32_t>(dec) + 1 <= len);
#else
  (void)offset, (void)len, (void)dec;
  return false;
#endif
}

// Eight digit values (0-9, the first in the lowest byte) as one number.
inline std::uint32_t eightDigits(std::uint64_t v) noexcept {
  v = (v * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
  return static_cast<std::uint32_t>(((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32);
}

#if defined(__SSE2__)
// The 16 bytes ending at a numeric field's end classified at once: true for
// the layout the table writes (blanks, an optional minus, digits, then with
// dec > 0 the point at its place and dec digits, at most 15 digits in all),
// with `values` the digits' values in their places (every other byte 0:
// blanks, the point, the minus and the bytes before the field) and
// `negative` set for a minus.
inline bool scaledDigits(const char* end, std::uint32_t len, int dec, __m128i& values, bool& negative) noexcept {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
  const __m128i t = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  // Only the field's own bytes (the top len) count as digits.
  const __m128i inField = _mm_cmpgt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                         _mm_set1_epi8(static_cast<char>(15 - static_cast<int>(len))));
  const __m128i isDigit = _mm_and_si128(_mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(9)), t), inField);
  const auto D = static_cast<unsigned>(_mm_movemask_epi8(isDigit));
  const auto Bl = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
  const auto Mi = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('-'))));
  const auto Pt = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
  // Bit i is byte i of the 16; the field is the top len of them.
  const unsigned field = (0xFFFFu << (16 - len)) & 0xFFFFu;
  const unsigned pointBit = dec ? 1u << (15 - dec) : 0u;
  const unsigned intMask = field & (dec ? pointBit - 1 : 0xFFFFu);
  const unsigned fracMask = field & ~intMask & ~pointBit;
  // The bytes before the field and the leading blanks: one run from bit 0.
  const unsigned lead = (~field & 0xFFFFu) | (Bl & intMask);
  const unsigned minus = Mi & intMask;
  const unsigned next = lead + 1;  // the bit just past the run
  const unsigned digits = intMask & ~lead & ~minus;
  // Tested together, without a branch each (the outcome is nearly always yes).
  const bool ok = ((Pt & field) == pointBit) & ((D & fracMask) == fracMask) & ((lead & next) == 0) &
                  ((minus == 0) | (minus == next)) & ((D & digits) == digits) &
                  ((digits | fracMask) != 0xFFFFu);  // at most 15 digits
  values = _mm_and_si128(t, isDigit);
  negative = minus != 0;
  return ok;
}
#endif

// The value of a numeric field times 10^dec, read from its bytes in the
// layout scaledDigits takes. False for any other bytes (asterisks, trailing
// blanks, a point elsewhere, more digits): parseFieldNumber reads those. For
// the bytes it takes the value is parseFieldNumber's: the same digits over
// 10^dec. `end` is the field's end; the 16 bytes before it are read.
inline bool readScaledNumber(const char* end, std::uint32_t len, int dec, std::int64_t& out) noexcept {
#if defined(__SSE2__)
  __m128i vals;
  bool minus;
  if (__builtin_expect(!scaledDigits(end, len, dec, vals, minus), 0)) return false;
  // The point taken out by moving the bytes before it up one place (byte 0
  // becomes a leading 0).
  std::uint64_t lo, hi;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&lo), vals);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&hi), _mm_unpackhi_epi64(vals, vals));
  if (dec) {
    __extension__ using U128 = unsigned __int128;
    const U128 all = (static_cast<U128>(hi) << 64) | lo;
    const int q = 15 - dec;  // the point's byte
    const U128 below = (static_cast<U128>(1) << (8 * q)) - 1;
    const U128 moved = ((all & below) << 8) | (all & ~below);  // the point's byte is 0
    lo = static_cast<std::uint64_t>(moved);
    hi = static_cast<std::uint64_t>(moved >> 64);
  }
  const auto m = static_cast<std::int64_t>(std::uint64_t{eightDigits(lo)} * 100000000u + eightDigits(hi));
  out = minus ? -m : m;
  return true;
#else
  (void)end, (void)len, (void)dec, (void)out;
  return false;
#endif
}

// The digits of a field that is not negative, in the layout scaledDigits
// takes, as one number whose order is its value's: the digits' values in
// their 16 places read big-end first (blanks, the point and the bytes before
// the field count 0). Two fields of the same decimals, or a field and a
// bound made by digitKeyOf with its decimals, compare as their values do,
// with no digit converted. False for a minus or any other layout.
__extension__ using DigitKey = unsigned __int128;
inline bool readDigitKey(const char* end, std::uint32_t len, int dec, DigitKey& key) noexcept {
#if defined(__SSE2__)
  __m128i vals;
  bool minus;
  const bool ok = scaledDigits(end, len, dec, vals, minus) & !minus;
  std::uint64_t lo, hi;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&hi), vals);  // bytes 0-7: the high half
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&lo), _mm_unpackhi_epi64(vals, vals));
  if constexpr (std::endian::native == std::endian::little) {
    hi = __builtin_bswap64(hi);
    lo = __builtin_bswap64(lo);
  }
  key = (static_cast<DigitKey>(hi) << 64) | lo;
  return ok;
#else
  (void)end, (void)len, (void)dec, (void)key;
  return false;
#endif
}
// The key of a scaled integer 0 <= m < 10^15 as a field with `dec`
// decimals would hold it (the point's place left 0).
inline DigitKey digitKeyOf(std::int64_t m, int dec) noexcept {
  DigitKey key = 0, place = 1;
  int at = 0;  // the byte from the right
  auto put = [&](DigitKey digit) {
    key += digit * place;
    place <<= 8;
    ++at;
  };
  for (int i = 0; i < dec; ++i, m /= 10) put(static_cast<DigitKey>(m % 10));
  if (dec > 0) put(0);
  for (; m > 0 && at < 16; m /= 10) put(static_cast<DigitKey>(m % 10));
  return key;
}

// The value parseFieldNumber gives for the scaled integer m of a field with
// `dec` decimals.
inline double scaledValue(std::int64_t m, int dec) noexcept {
  return m < 0 ? -(static_cast<double>(-m) / kFieldPow10[dec]) : static_cast<double>(m) / kFieldPow10[dec];
}

// The least scaled integer (of at most 15 digits) whose value is >= c, or
// > c when `strict`: the values grow with the integers, so every relation of
// a field with c is a range of its scaled integers.
inline std::int64_t scaledBound(double c, int dec, bool strict) noexcept {
  constexpr std::int64_t kMax = 999999999999999;
  std::int64_t lo = -kMax, hi = kMax + 1;  // the answer lies in [lo, hi]
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    const double v = scaledValue(mid, dec);
    if (strict ? v > c : v >= c) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

}  // namespace qd
