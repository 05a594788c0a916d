// The numeric field layouts that take the long way (see field_number.h).
#include "platform/value/field_number.h"

#include <charconv>
#include <limits>
#include <string>

namespace qd {
namespace {

double fromChars(std::string_view text) noexcept {
  double v = 0.0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  return r.ec == std::errc() ? v : 0.0;
}

}  // namespace

double parseOtherFieldNumber(std::string_view raw) noexcept {
  std::size_t i = 0, n = raw.size();
  while (i < n && raw[i] == ' ') ++i;
  // Asterisks: the value overflowed the field when it was written. It is no
  // number (NaN shows as asterisks again and compares true with nothing).
  if (i < n && raw[i] == '*') return std::numeric_limits<double>::quiet_NaN();
  bool neg = false;
  if (i < n && (raw[i] == '-' || raw[i] == '+')) {
    neg = raw[i] == '-';
    ++i;
  }
  std::size_t start = i;
  std::uint64_t mant = 0;
  int digits = 0, frac = 0;
  bool point = false;
  for (; i < n; ++i) {
    char c = raw[i];
    if (c >= '0' && c <= '9') {
      if (mant != 0 || c != '0') ++digits;
      mant = mant * 10 + static_cast<unsigned>(c - '0');
      if (point) ++frac;
      if (digits > 15 || frac > 22) break;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits > 15 || frac > 22) {
    // Too many digits for the exact fast path: let from_chars round them.
    std::size_t end = start;
    bool p = false;
    while (end < n && ((raw[end] >= '0' && raw[end] <= '9') || (raw[end] == '.' && !p))) {
      if (raw[end] == '.') p = true;
      ++end;
    }
    std::string clean(raw.substr(start, end - start));
    if (!clean.empty() && clean[0] == '.') clean.insert(clean.begin(), '0');
    if (!clean.empty() && clean.back() == '.') clean.pop_back();
    double v = fromChars(clean);
    return neg ? -v : v;
  }
  // mant < 10^16 < 2^53 and 10^frac are exact, so one division rounds
  // correctly: the same double strtod gives.
  double v = static_cast<double>(mant) / kFieldPow10[frac];
  return neg ? -v : v;
}

}  // namespace qd
