// Numbers the xBase way: widths, decimal rounding, STR() texts, VAL() and
// numeric literals, and the parsing of numeric field bytes.
#include "platform/value/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace qd {
namespace {

// |x| as decimal digits rounded at `roundDec` decimals: `digits` holds the
// significant digits, `point` how many of them stand before the decimal
// point (it may be <= 0 or beyond the digits, which then read as zeros).
struct Decimal {
  std::string digits;
  int point = 0;
};

Decimal roundedDigits(double x, int roundDec) {
  Decimal d;
  char buf[48];
  // 15 significant digits: what a double holds exactly, so 8.995 reads as
  // 8.99500000000000 and rounds up as its decimal text says.
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
  d.digits.reserve(16);
  d.digits.push_back(buf[0]);
  const char* p = buf + 2;
  while (*p >= '0' && *p <= '9') d.digits.push_back(*p++);
  int exp = 0;
  if (*p == 'e' || *p == 'E') exp = std::atoi(p + 1);
  d.point = exp + 1;
  long keep = static_cast<long>(d.point) + roundDec;
  if (keep < 0) {
    d.digits.clear();
    return d;
  }
  if (keep < static_cast<long>(d.digits.size())) {
    bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
      std::size_t i = d.digits.size();
      bool carry = true;
      while (carry && i > 0) {
        --i;
        if (d.digits[i] == '9') {
          d.digits[i] = '0';
        } else {
          ++d.digits[i];
          carry = false;
        }
      }
      if (carry) {
        d.digits.insert(d.digits.begin(), '1');
        ++d.point;
      }
    }
  }
  return d;
}

char digitAt(const Decimal& d, long i) {
  if (i < 0 || i >= static_cast<long>(d.digits.size())) return '0';
  return d.digits[static_cast<std::size_t>(i)];
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The usual number, one that is exactly the double nearest to a decimal of
// at most 15 digits with `dec` decimals (a field value, an amount): |x| is
// q / 10^dec for an integer q below 10^15. Such a double reads back as that
// decimal in 15 significant digits, so the rounding below would keep it as
// it is, and its text is q's digits with the point put in. False for every
// other number, which then takes the general way.
bool shortDecimalText(double x, int dec, std::string& s) {
  if (dec < 0 || dec > 15) return false;
  const double p = kPow10[dec];
  const double a = std::fabs(x);
  const double scaled = a * p;
  if (!(scaled < 1e15)) return false;
  const double q = std::nearbyint(scaled);
  if (q / p != a) return false;
  char digits[24];
  auto n = static_cast<unsigned long long>(q);
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (len <= dec) digits[len++] = '0';  // "0.05": a zero before the point
  s.clear();
  if (x < 0 && q != 0) s.push_back('-');
  for (int i = len - 1; i >= 0; --i) {
    s.push_back(digits[i]);
    if (i == dec && dec > 0) s.push_back('.');
  }
  return true;
}

// Text of x rounded at roundDec decimals, shown with outDec decimals.
std::string fixedText(double x, int roundDec, int outDec) {
  if (!std::isfinite(x)) return {};
  if (roundDec == outDec) {
    std::string s;
    if (shortDecimalText(x, outDec, s)) return s;
  }
  Decimal d = roundedDigits(x, roundDec);
  std::string s;
  if (d.point > 0) {
    for (long i = 0; i < d.point; ++i) s.push_back(digitAt(d, i));
    std::size_t nz = s.find_first_not_of('0');
    if (nz == std::string::npos) s.assign(1, '0');
    else if (nz > 0) s.erase(0, nz);
  } else {
    s.assign(1, '0');
  }
  if (outDec > 0) {
    s.push_back('.');
    for (long j = 0; j < outDec; ++j) s.push_back(digitAt(d, d.point + j));
  }
  bool zero = s.find_first_not_of("0.") == std::string::npos;
  if (x < 0 && !zero) s.insert(s.begin(), '-');
  return s;
}

// Right-aligns s in len characters; len asterisks when it does not fit.
std::string fitRight(std::string s, int len) {
  std::size_t n = static_cast<std::size_t>(len);
  if (s.empty()) return std::string(n, '*');
  if (s.size() > n) {
    // "0.5" in two places reads ".5", as the classic runtime shows it.
    if (s.size() == n + 1 && s.rfind("0.", 0) == 0) s.erase(0, 1);
    else if (s.size() == n + 1 && s.rfind("-0.", 0) == 0) s.erase(1, 1);
    else return std::string(n, '*');
  }
  return std::string(n - s.size(), ' ') + s;
}

double toDouble(std::string_view text) noexcept {
  double v = 0.0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc()) return 0.0;
  return v;
}

}  // namespace

int strLength(int width, int dec) noexcept { return width + (dec > 0 ? dec + 1 : 0); }

int intWidthOf(int total, int dec) noexcept {
  int w = total - (dec > 0 ? dec + 1 : 0);
  return w < 0 ? 0 : w;
}

Value fieldNumber(double d, int len, int dec) noexcept {
  return Value::num(d, intWidthOf(len, dec), dec < 0 ? 0 : dec);
}

std::string_view storedNumberText(std::string_view raw, int dec, std::size_t maxDigits) noexcept {
  std::size_t i = raw.find_first_not_of(' ');
  if (i == std::string_view::npos) return {};
  const std::size_t first = i;
  const bool minus = raw[i] == '-';
  if (minus) ++i;
  auto digit = [&](std::size_t k) { return k < raw.size() && raw[k] >= '0' && raw[k] <= '9'; };
  const std::size_t intStart = i;
  bool nonZero = false;
  for (; digit(i); ++i) nonZero = nonZero || raw[i] != '0';
  const std::size_t intDigits = i - intStart;
  if (intDigits == 0 || (intDigits > 1 && raw[intStart] == '0')) return {};
  std::size_t decDigits = 0;
  if (dec > 0) {
    if (i >= raw.size() || raw[i] != '.') return {};
    for (++i; digit(i); ++i, ++decDigits) nonZero = nonZero || raw[i] != '0';
    if (decDigits != static_cast<std::size_t>(dec)) return {};
  }
  if (i != raw.size() || intDigits + decDigits > maxDigits || (minus && !nonZero)) return {};
  return raw.substr(first);
}

int resultWidth(double d) noexcept { return (d > 9999999999.0 || d < -999999999.0) ? 20 : 10; }

double roundDecimal(double x, int dec) noexcept {
  if (!std::isfinite(x)) return x;
  if (dec > 300) return x;
  if (dec < -300) return 0.0;
  try {
    return toDouble(fixedText(x, dec, dec > 0 ? dec : 0));
  } catch (...) {
    return x;
  }
}

std::string formatFixed(double x, int dec) {
  if (dec < 0) dec = 0;
  if (dec > 400) dec = 400;
  return fixedText(x, dec, dec);
}

std::string strOf(const Value& n) {
  int len = strLength(n.width(), n.dec());
  if (len <= 0) len = 10;
  if (static_cast<std::size_t>(len) > kMaxBuiltString) len = static_cast<int>(kMaxBuiltString);
  return fitRight(formatFixed(n.num(), n.dec()), len);
}

std::string strOf(double n, int len, int dec) {
  if (len <= 0) len = 10;
  if (static_cast<std::size_t>(len) > kMaxBuiltString) len = static_cast<int>(kMaxBuiltString);
  if (dec < 0) dec = 0;
  if (dec > len) dec = len;
  return fitRight(formatFixed(n, dec), len);
}

bool numberLiteral(std::string_view text, Value& out) {
  std::size_t i = 0;
  int intDigits = 0, decDigits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++intDigits;
  bool point = i < text.size() && text[i] == '.';
  if (point) {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++decDigits;
  }
  if (i != text.size() || intDigits + decDigits == 0) return false;
  std::string clean;
  clean.reserve(text.size() + 1);
  if (intDigits == 0) clean.push_back('0');
  clean.append(text.substr(0, point && decDigits == 0 ? text.size() - 1 : text.size()));
  double v = toDouble(clean);
  int width = intDigits >= 10 ? intDigits + (point ? 0 : 1) : 10;
  if (width > 255) width = 255;
  out = Value::num(v, width, decDigits > 255 ? 255 : decDigits);
  return true;
}

Value valOf(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  std::string clean;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') clean.push_back('-');
    ++i;
  }
  std::size_t intStart = clean.size();
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') clean.push_back(text[i++]);
  if (clean.size() == intStart) clean.push_back('0');
  int dec = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    std::string frac;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') frac.push_back(text[i++]);
    if (!frac.empty()) {
      clean.push_back('.');
      clean.append(frac);
    }
    dec = static_cast<int>(frac.size() > 255 ? 255 : frac.size());
  }
  int len = text.empty() ? 10 : static_cast<int>(text.size() > 255 ? 255 : text.size());
  return Value::num(toDouble(clean), intWidthOf(len, dec), dec);
}

}  // namespace qd
