// Dates the xBase way: day-number arithmetic, DTOC/CTOD in mm/dd/yy, DTOS.
#include "platform/value/dates.h"

#include <cstring>
#include <ctime>

#include "platform/core/wall_clock.h"

namespace qd {
namespace {

// Converts between day numbers, calendar dates and texts, with 0 as the empty date throughout. The
// text readers pick out the digits and leave the verdict to julianDay, which gives 0 for a date
// that does not exist. The writers go through civilDate and print the blank form when its year is
// 0. isDtosDate and dtocFromDtos work on field bytes alone, so their range checks must stay in
// step with julianDay's.
constexpr std::int32_t kFirstDay = 1721426;  // 0001-01-01
constexpr std::int32_t kLastDay = 5373484;   // 9999-12-31

void put2(std::string& s, int v) {
  s.push_back(static_cast<char>('0' + (v / 10) % 10));
  s.push_back(static_cast<char>('0' + v % 10));
}

}  // namespace

std::int32_t julianDay(int y, int m, int d) noexcept {
  // The month is tested before daysInMonth runs, because that indexes its table with m - 1.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return 0;
  // Fliegel & Van Flandern, proleptic Gregorian calendar.
  int a = (14 - m) / 12;
  // Years are counted from March, which puts the leap day last: 2000-01-01 has a = 1, y2 = 6799
  // and m2 = 10, giving 2451545.
  int y2 = y + 4800 - a;
  int m2 = m + 12 * a - 3;
  return d + (153 * m2 + 2) / 5 + 365 * y2 + y2 / 4 - y2 / 100 + y2 / 400 - 32045;
}

CivilDate civilDate(std::int32_t jd) noexcept {
  CivilDate c;
  if (jd < kFirstDay || jd > kLastDay) return c;
  int a = jd + 32044;
  // 400 Gregorian years hold 146097 days and four Julian years 1461; b is the century, cc the day
  // within it.
  int b = (4 * a + 3) / 146097;
  int cc = a - 146097 * b / 4;
  int d = (4 * cc + 3) / 1461;
  int e = cc - 1461 * d / 4;
  int m = (5 * e + 2) / 153;
  c.day = e - (153 * m + 2) / 5 + 1;
  // Here m is 0 for March, so 10 and 11 are January and February of the following year, which m /
  // 10 adds below.
  c.month = m + 3 - 12 * (m / 10);
  c.year = 100 * b + d - 4800 + m / 10;
  return c;
}

std::string dtoc(std::int32_t jd, bool century) {
  CivilDate c = civilDate(jd);
  if (c.year == 0) return century ? "  /  /    " : "  /  /  ";
  std::string s;
  s.reserve(10);
  put2(s, c.month);
  s.push_back('/');
  put2(s, c.day);
  s.push_back('/');
  if (century) put2(s, c.year / 100);
  put2(s, c.year % 100);
  return s;
}

std::int32_t ctod(std::string_view text, int epoch) noexcept {
  long parts[3] = {0, 0, 0};
  int found = 0;
  std::size_t i = 0, n = text.size();
  while (found < 3) {
    while (i < n && (text[i] < '0' || text[i] > '9')) ++i;
    if (i >= n) break;
    long v = 0;
    int digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
      if (++digits > 6) return 0;  // no field of a date is that long
      v = v * 10 + (text[i] - '0');
      ++i;
    }
    parts[found++] = v;
  }
  if (found < 3) return 0;
  long year = parts[2];
  if (year < 100) {
    long base = epoch / 100 * 100;
    // With epoch 1930, year 30 becomes 1930 and year 29 becomes 2029.
    year += (year >= epoch % 100) ? base : base + 100;
  }
  if (year > 9999) return 0;
  return julianDay(static_cast<int>(year), static_cast<int>(parts[0]), static_cast<int>(parts[1]));
}

std::string dtos(std::int32_t jd) {
  CivilDate c = civilDate(jd);
  if (c.year == 0) return std::string(8, ' ');
  std::string s;
  s.reserve(8);
  put2(s, c.year / 100);
  put2(s, c.year % 100);
  put2(s, c.month);
  put2(s, c.day);
  return s;
}

std::int32_t dateFromDtos(std::string_view raw) noexcept {
  if (raw.size() < 8) return 0;
  int v[8];
  for (int i = 0; i < 8; ++i) {
    char c = raw[static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return 0;
    v[i] = c - '0';
  }
  int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
  int m = v[4] * 10 + v[5];
  int d = v[6] * 10 + v[7];
  return julianDay(y, m, d);
}

bool isDtosDate(std::string_view raw) noexcept {
  if (raw.size() < 8) return false;
  for (std::size_t i = 0; i < 8; ++i)
    if (raw[i] < '0' || raw[i] > '9') return false;
  int y = (raw[0] - '0') * 1000 + (raw[1] - '0') * 100 + (raw[2] - '0') * 10 + (raw[3] - '0');
  int m = (raw[4] - '0') * 10 + (raw[5] - '0');
  int d = (raw[6] - '0') * 10 + (raw[7] - '0');
  return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

void dtocFromDtos(std::string_view raw, char* out8) noexcept {
  if (!isDtosDate(raw)) {
    std::memcpy(out8, "  /  /  ", 8);
    return;
  }
  // The century bytes are dropped: 20000131 gives 01/31/00.
  const char text[8] = {raw[4], raw[5], '/', raw[6], raw[7], '/', raw[2], raw[3]};
  std::memcpy(out8, text, 8);
}

std::int32_t today() noexcept {
  const std::time_t t = wallClockNow();
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return 0;
  // tm counts years from 1900 and months from 0.
  return julianDay(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

}  // namespace qd
