// The bytes of date and character fields read in place the quick way, as
// the fast paths of conditions read them: each gives what the table layer's
// decoders (field_codec.h) give for the same bytes. Numeric fields are read
// by platform/value/field_number.h, the one home of that.
#pragma once

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/table/field_codec.h"
#include "platform/table/work_areas.h"
#include "platform/value/dates.h"
#include "platform/value/field_number.h"
#include "platform/value/numbers.h"

namespace qd::expr {

// The type letter a field is read in place as (C N D L), from what the table
// says its bytes are; 0 for a field only Table::value() can read.
inline char inPlaceType(const FieldInfo& f) noexcept {
  switch (fieldBytes(f)) {
    case FieldBytes::Text: return 'C';
    case FieldBytes::Digits: return 'N';
    case FieldBytes::Dtos: return 'D';
    case FieldBytes::Letter: return 'L';
    default: return 0;
  }
}

// EMPTY() of a date field: eight blanks are the common empty date; eight
// digits with a year other than 0000, a month 01-12 and a day within the
// month (February up to 28) are a real date (tested on the eight bytes as
// one word); anything else (February 29, odd bytes) is left to isDtosDate.
inline bool emptyDate(std::string_view raw) noexcept {
  if (raw.size() == 8) {
    // The last day of each month that needs no leap-year rule, by month
    // number (0 and 13-15 are no month: no day passes).
    static constexpr auto kPlainDays = [] {
      std::array<unsigned char, 16> days{};
      for (int m = 1; m <= 12; ++m) days[static_cast<std::size_t>(m)] = static_cast<unsigned char>(daysInMonth(1, m));
      return days;
    }();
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
    const bool plainDate = digits & (static_cast<std::uint32_t>(values) != 0) & (m < 16) & (d - 1 < kPlainDays[m & 15]);
    // One branch, taken for next to no record: the two outcomes are joined
    // into one value before it is tested (the empty asm keeps the compiler
    // from testing them one by one, a branch that would go either way).
    unsigned known = static_cast<unsigned>(blank) | static_cast<unsigned>(plainDate);
    asm("" : "+r"(known));
    if (__builtin_expect(known != 0, 1)) return blank;
  }
  return !isDtosDate(raw);
}

// EMPTY() of a character field's bytes: blanks (a word at a time), TABs,
// CRs and LFs only.
inline bool blankBytes(const char* p, std::uint32_t len) noexcept {
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  std::uint32_t i = 0;
  for (std::uint64_t w; i + 8 <= len; i += 8) {
    std::memcpy(&w, p + i, 8);
    if (w != kBlanks) break;
  }
  for (; i < len; ++i)
    if (p[i] != ' ' && p[i] != '\t' && p[i] != '\r' && p[i] != '\n') return false;
  return true;
}

// Eight bytes as a number whose order is theirs, byte by byte.
inline std::uint64_t bigEndian(std::uint64_t w) noexcept {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(w);
  return w;
}

// A date field's eight bytes as a number in the order of the dates they
// hold: the YYYYMMDD digits read big-end first for a real date, 0 for the
// empty date (blanks, or bytes that are no date, as decodeDate reads them).
inline std::uint64_t dateKey(const char* p) noexcept {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  if (w == 0x2020202020202020ull) return 0;
  const std::string_view raw(p, 8);
  if (emptyDate(raw)) return 0;
  return bigEndian(w);
}
// The key of a day number; false when its DTOS is no eight digits (a year
// past 9999), which no key orders.
inline bool dateKeyOfDay(std::int32_t day, std::uint64_t& key) {
  key = 0;
  if (day == 0) return true;
  const std::string s = dtos(day);
  if (s.size() != 8 || !isDtosDate(s)) return false;
  key = dateKey(s.data());
  return true;
}

}  // namespace qd::expr
