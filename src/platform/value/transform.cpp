// TRANSFORM(): numeric templates, text pictures, @-functions.
#include "platform/value/transform.h"

#include <cmath>

#include "platform/value/dates.h"
#include "platform/value/numbers.h"
#include "platform/value/text.h"

namespace qd {
namespace {

// Turns a value into display text in two stages: parsePicture splits the picture into flags, a cut
// width and a template, then transform picks a formatter by the value's kind. Numbers go through
// numberTemplate, or strOf when there is no template, before signs and justification are applied;
// texts are matched to the template byte by byte. The cut to width comes last, for each kind. The
// template is a view into the caller's picture, which must stay alive while the Picture is used.
struct Picture {
  bool upper = false, r = false, z = false, b = false, paren = false, cr = false, db = false;
  long width = -1;  // @S<n>
  std::string_view tmpl;
};

Picture parsePicture(std::string_view pic) {
  Picture p;
  if (pic.empty() || pic[0] != '@') {
    p.tmpl = pic;
    return p;
  }
  std::size_t i = 1;
  while (i < pic.size() && pic[i] != ' ') {
    char c = upperChar(pic[i]);
    ++i;
    switch (c) {
      case '!': p.upper = true; break;
      case 'R': p.r = true; break;
      case 'Z': p.z = true; break;
      case 'B': p.b = true; break;
      case '(': p.paren = true; break;
      case 'C': p.cr = true; break;
      case 'X': p.db = true; break;
      case 'S': {
        long n = 0;
        bool any = false;
        while (i < pic.size() && pic[i] >= '0' && pic[i] <= '9') {
          // Growth stops once n reaches 100000, so a long run of digits cannot overflow; the
          // remaining digits are still consumed.
          if (n < 100000) n = n * 10 + (pic[i] - '0');
          any = true;
          ++i;
        }
        // An S without digits leaves the width at -1, meaning no cut, while S0 sets 0 and empties
        // the result.
        if (any) p.width = n;
        break;
      }
      default: break;
    }
  }
  // Only the one separating blank is dropped; further blanks belong to the template.
  if (i < pic.size()) p.tmpl = pic.substr(i + 1);
  return p;
}

bool digitSlot(char c) noexcept { return c == '9' || c == '#' || c == '$' || c == '*'; }

// Counts the digit positions on each side of the point, rounds to the decimal ones and deals the
// digits out from left to right. 1234.5 under "99,999.99" becomes "1234.50", is padded to " 1234"
// for five integer positions and comes out as " 1,234.50".
std::string numberTemplate(double x, std::string_view tmpl) {
  std::size_t pointAt = tmpl.find('.');
  int intSlots = 0, decSlots = 0;
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    if (!digitSlot(tmpl[i])) continue;
    if (pointAt == std::string_view::npos || i < pointAt) ++intSlots;
    else ++decSlots;
  }
  std::string s = formatFixed(x, decSlots);
  std::string intPart = s, fracPart;
  if (std::size_t dot = s.find('.'); dot != std::string::npos) {
    intPart = s.substr(0, dot);
    fracPart = s.substr(dot + 1);
  }
  // A template such as ".99" has no place for the leading zero, so 0.5 shows as ".50" and does not
  // overflow.
  if (intSlots == 0 && intPart == "0") intPart.clear();
  if (intSlots == 0 && intPart == "-0") intPart = "-";
  // formatFixed gives an empty text for NaN and infinity, which is shown as overflow. A minus sign
  // takes up an integer position like a digit.
  bool overflow = s.empty() || intPart.size() > static_cast<std::size_t>(intSlots);
  std::string out;
  out.reserve(tmpl.size());
  if (overflow) {
    for (char c : tmpl) out.push_back(digitSlot(c) ? '*' : c);
    return out;
  }
  std::string ints = std::string(static_cast<std::size_t>(intSlots) - intPart.size(), ' ') + intPart;
  std::size_t ii = 0, fi = 0;
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    char c = tmpl[i];
    if (digitSlot(c)) {
      bool inInt = pointAt == std::string_view::npos || i < pointAt;
      char d = inInt ? ints[ii++] : (fi < fracPart.size() ? fracPart[fi++] : '0');
      if (d == ' ' && (c == '*' || c == '$')) d = c;
      out.push_back(d);
    } else if (c == ',') {
      char prev = out.empty() ? ' ' : out.back();
      // The comma looks at the character just written: after a digit it stays, after a fill
      // character it repeats it. 12.5 under "$$,$$9.99" gives "$$$$12.50".
      out.push_back(prev >= '0' && prev <= '9' ? ',' : (prev == '*' || prev == '$' ? prev : ' '));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string formatNumber(double x, const Value& v, const Picture& p) {
  std::string s;
  // With parentheses the sign is dropped first, so it takes no digit position; later tests use x,
  // which still has it.
  double shown = p.paren ? std::fabs(x) : x;
  if (p.tmpl.empty()) s = strOf(Value::num(shown, v.width(), v.dec()));
  else s = numberTemplate(shown, p.tmpl);
  std::size_t len = s.size();
  if (p.z && x == 0.0) return std::string(len, ' ');
  if (p.paren && x < 0) {
    std::string_view core = ltrimView(s);
    std::string w;
    w.reserve(core.size() + 2);
    w.push_back('(');
    w.append(core);
    w.push_back(')');
    // The parentheses use up leading blanks where there are enough: -5 under "9999" gives " (5)".
    // Otherwise the text grows, as -1234 gives "(1234)".
    s = w.size() >= len ? w : std::string(len - w.size(), ' ') + w;
  }
  if (p.b) {
    std::string_view core = ltrimView(s);
    std::string w(core);
    // The blanks taken from the front return at the end, so the length is unchanged.
    w.resize(s.size(), ' ');
    s = w;
  }
  if (p.cr && x > 0) s += " CR";
  if (p.db && x < 0) s += " DB";
  return s;
}

bool pictureLetter(char c) noexcept {
  switch (upperChar(c)) {
    case 'A':
    case 'N':
    case 'X':
    case '9':
    case '#':
    case '!':
    case 'L':
    case 'Y': return true;
    default: return false;
  }
}

// Under "999-99-9999" the text "123456789" gives "123-45-6789" with @R, since only picture letters
// consume a byte. Without @R each position consumes one, so the 4 and the 7 are lost to the
// dashes: "123-56-89".
std::string formatText(std::string_view s, const Picture& p) {
  std::string out;
  if (p.tmpl.empty()) {
    out.assign(s);
  } else if (p.r) {
    std::size_t si = 0;
    for (char t : p.tmpl) {
      if (pictureLetter(t)) {
        char c = si < s.size() ? s[si++] : ' ';
        out.push_back(t == '!' ? upperChar(c) : c);
      } else {
        out.push_back(t);
      }
    }
  } else {
    std::size_t n = s.size() < p.tmpl.size() ? s.size() : p.tmpl.size();
    for (std::size_t i = 0; i < n; ++i) {
      char t = p.tmpl[i];
      out.push_back(t == '!' ? upperChar(s[i]) : pictureLetter(t) ? s[i] : t);
    }
  }
  if (p.upper) out = upperText(out);
  return out;
}

}  // namespace

std::string transform(const Value& v, std::string_view picture) {
  Picture p = parsePicture(picture);
  std::string out;
  switch (v.kind()) {
    case Kind::Num: out = formatNumber(v.num(), v, p); break;
    case Kind::Char:
    case Kind::Memo: out = formatText(v.str(), p); break;
    case Kind::Date: out = dtoc(v.day()); break;
    case Kind::Logic: {
      bool yn = !p.tmpl.empty() && upperChar(p.tmpl[0]) == 'Y';
      out.assign(1, v.logic() ? (yn ? 'Y' : 'T') : (yn ? 'N' : 'F'));
      break;
    }
    default: break;
  }
  // The sign of width is tested before the cast, which would turn -1 into a huge size. A shorter
  // text is not padded.
  if (p.width >= 0 && out.size() > static_cast<std::size_t>(p.width)) out.resize(static_cast<std::size_t>(p.width));
  return out;
}

}  // namespace qd
