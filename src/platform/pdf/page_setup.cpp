// Sizing the font and counting the lines of a page.
#include "platform/pdf/page_setup.h"

#include <algorithm>
#include <cmath>

namespace qd::pdf {
namespace {

// Margins come off first and the font is sized from the width left, so the column count sets the
// font and the font sets the lines per page.
PageLayout layoutOn(const PageSetup& s, bool landscape, double advanceEm, double lineEm, double ascentEm) {
  PageLayout l;
  l.landscape = landscape;
  l.widthPt = landscape ? s.paper.heightPt : s.paper.widthPt;
  l.heightPt = landscape ? s.paper.widthPt : s.paper.heightPt;
  // Margins never take more than a third of the shorter side each.
  l.marginPt = std::clamp(s.marginMm * kPointsPerMm, 0.0, std::min(l.widthPt, l.heightPt) / 3);
  const int columns = std::max(1, s.columns);
  // A4 portrait with 20 mm margins leaves about 481.9 pt; 80 columns at an advance of 0.6 em give
  // a font of about 10.04 pt.
  l.fontPt = (l.widthPt - 2 * l.marginPt) / (columns * advanceEm);
  l.advancePt = l.fontPt * advanceEm;
  l.lineHeightPt = l.fontPt * lineEm;
  l.ascentPt = l.fontPt * ascentEm;
  // The small addition keeps a quotient that rounding left just under a whole number from losing a
  // line.
  l.linesPerPage = std::max(1, static_cast<int>(std::floor((l.heightPt - 2 * l.marginPt) / l.lineHeightPt + 1e-9)));
  return l;
}

}  // namespace

PageLayout layoutPages(const PageSetup& setup, double advanceEm, double lineEm, double ascentEm) {
  const PageLayout portrait = layoutOn(setup, false, advanceEm, lineEm, ascentEm);
  const PageLayout landscape = layoutOn(setup, true, advanceEm, lineEm, ascentEm);
  switch (setup.orientation) {
    case Orientation::Portrait: return portrait;
    case Orientation::Landscape: return landscape;
    case Orientation::Auto: break;
  }
  // With 132 such columns portrait gives about 6.1 pt and landscape about 9.2, so the page turns;
  // a tie stays portrait.
  if (portrait.fontPt >= kAutoLandscapeBelowPt) return portrait;
  return landscape.fontPt > portrait.fontPt ? landscape : portrait;
}

// Matching is case-sensitive, and an unknown name leaves out untouched.
bool orientationNamed(const std::string& name, Orientation& out) {
  if (name == "auto") out = Orientation::Auto;
  else if (name == "portrait") out = Orientation::Portrait;
  else if (name == "landscape") out = Orientation::Landscape;
  else return false;
  return true;
}

}  // namespace qd::pdf
