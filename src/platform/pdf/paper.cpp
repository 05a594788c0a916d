// Paper sizes through libpaper, and sizes given in millimetres or inches.
#include "platform/pdf/paper.h"

#include <paper.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <mutex>

namespace qd::pdf {
namespace {

std::once_flag paperInit;

void initPaper() {
  // libpaper must be initialised before its lookups, so both known() and systemPaper() come
  // through here; later calls do nothing.
  std::call_once(paperInit, [] { paperinit(); });
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

std::optional<double> number(std::string_view s) {
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be consumed, so trailing characters such as a space or a second "x" make
  // it no number.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// "210x297", "210x297mm", "8.5x11in": width by height.
std::optional<PaperSize> sizeGiven(std::string_view text) {
  double perUnit = kPointsPerMm;
  std::string t = lower(text);
  if (t.size() > 2 && t.ends_with("mm")) {
    t.resize(t.size() - 2);
  } else if (t.size() > 2 && t.ends_with("in")) {
    t.resize(t.size() - 2);
    // A PostScript point is 1/72 inch: "8.5x11in" becomes 612 by 792 points.
    perUnit = 72.0;
  }
  const std::size_t x = t.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto w = number(std::string_view(t).substr(0, x)), h = number(std::string_view(t).substr(x + 1));
  if (!w || !h) return std::nullopt;
  const double wPt = *w * perUnit, hPt = *h * perUnit;
  const double least = 20 * kPointsPerMm, most = 2000 * kPointsPerMm;
  if (wPt < least || hPt < least || wPt > most || hPt > most) return std::nullopt;
  // The shorter side becomes the width, so "297x210" and "210x297" give the same portrait paper,
  // while the name keeps the text as typed.
  return PaperSize{std::string(text), std::min(wPt, hPt), std::max(wPt, hPt)};
}

std::optional<PaperSize> known(const std::string& name) {
  initPaper();
  const struct paper* p = paperinfo(name.c_str());
  if (!p) return std::nullopt;
  const double w = paperpswidth(p), h = paperpsheight(p);
  return PaperSize{lower(papername(p)), std::min(w, h), std::max(w, h)};
}

}  // namespace

std::optional<PaperSize> paperNamed(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Names are tried before sizes, in lower case, so "Letter" is looked up as "letter".
  if (auto k = known(lower(text))) return k;
  return sizeGiven(text);
}

PaperSize systemPaper() {
  initPaper();
  std::optional<PaperSize> found;
  if (char* name = systempapername()) {
    found = paperNamed(name);
    // libpaper allocates this string with malloc and leaves it to the caller; found holds its own
    // copy of the name, so freeing here is fine.
    std::free(name);
  }
  return found ? *found : *known("a4");
}

}  // namespace qd::pdf
