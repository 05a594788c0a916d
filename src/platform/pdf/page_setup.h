// How letters are laid out on PDF pages: the paper and its orientation, the
// margins, and a monospaced font sized so that a line of `columns`
// characters fills the width between the margins.
#pragma once

#include <string>

#include "platform/pdf/paper.h"

namespace qd::pdf {

enum class Orientation { Auto, Portrait, Landscape };

struct PageSetup {
  PaperSize paper;  // systemPaper() unless given
  Orientation orientation = Orientation::Auto;
  double marginMm = 20;  // on every side
  int columns = 80;      // characters a line holds
  std::string title;     // the document's metadata
  std::string creator;
};

// Below this size auto orientation turns the page when that gives a
// larger font; below the second a warning is due.
inline constexpr double kAutoLandscapeBelowPt = 8.0;
inline constexpr double kLegibleFontPt = 6.0;

// The pages as laid out, in points.
struct PageLayout {
  double widthPt = 0, heightPt = 0;  // as the page stands (landscape: wider than high)
  bool landscape = false;
  double marginPt = 0;
  double fontPt = 0;     // the font size
  double advancePt = 0;  // one column
  double lineHeightPt = 0;
  double ascentPt = 0;   // from a line's top to its baseline
  int linesPerPage = 0;  // at least 1
};

// The layout for a font whose characters advance `advanceEm` of its size and
// whose lines are `lineEm` high (`ascentEm` of it above the baseline).
PageLayout layoutPages(const PageSetup& setup, double advanceEm, double lineEm, double ascentEm);

// Orientation names of --orientation: auto, portrait, landscape.
bool orientationNamed(const std::string& name, Orientation& out);

}  // namespace qd::pdf
