// Dates the xBase way: Julian day numbers (2451545 is 2000-01-01), 0 the
// empty date; the dBASE III default format mm/dd/yy with CENTURY off and
// EPOCH 1900; DTOS texts and the YYYYMMDD bytes of date fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qd {

struct CivilDate {
  int year = 0, month = 0, day = 0;  // all 0 for the empty date
};

// The Gregorian leap years, and the days of month m (1-12) of year y: the
// one table of month lengths, for the date functions and for the fast
// reads of date fields.
constexpr bool isLeapYear(int y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
constexpr int daysInMonth(int y, int m) noexcept {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// Day number of a Gregorian date; 0 when the date does not exist (Feb 30,
// month 13, day 0) or lies outside the years 1 to 9999.
std::int32_t julianDay(int year, int month, int day) noexcept;
// The calendar date of a day number; all zero for 0 or an out-of-range day.
CivilDate civilDate(std::int32_t julianDay) noexcept;

// DTOC(): "mm/dd/yy" ("mm/dd/yyyy" with century); "  /  /  " when empty.
std::string dtoc(std::int32_t julianDay, bool century = false);
// CTOD(): reads month, day and year in that order; a run of non-digits
// separates them and leading non-digits are ignored; a year of 0-99 lies in
// the century of `epoch` when yy >= epoch mod 100, else in the next one.
// Anything that is not a real date gives the empty date (0), with no error.
std::int32_t ctod(std::string_view text, int epoch = 1900) noexcept;
// DTOS(): "YYYYMMDD"; 8 blanks when empty.
std::string dtos(std::int32_t julianDay);
// The bytes of a date field (YYYYMMDD) to a day number; blank or invalid
// bytes give the empty date.
std::int32_t dateFromDtos(std::string_view raw) noexcept;
// Whether those bytes hold a real date (dateFromDtos would not give 0).
bool isDtosDate(std::string_view raw) noexcept;
// DTOC() of the date those bytes hold, without going through a day number:
// 8 bytes at out, "mm/dd/yy" rearranged from YYYYMMDD, or the empty date's
// "  /  /  " when they hold none.
void dtocFromDtos(std::string_view raw, char* out8) noexcept;
// DATE(): today's date, local time, on the wall clock (wall_clock.h).
std::int32_t today() noexcept;

}  // namespace qd
