// Paper sizes for PDF pages: by name (a4, letter, legal, a5, and the others
// libpaper knows), as a size in millimetres ("210x297"), or the system's
// own setting the Debian way (PAPERSIZE, PAPERCONF, /etc/papersize) through
// libpaper.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qd::pdf {

struct PaperSize {
  std::string name;    // "a4", or "210x297mm" for a size given
  double widthPt = 0;  // portrait: the shorter side, in PostScript points
  double heightPt = 0;
};

inline constexpr double kPointsPerMm = 72.0 / 25.4;

// "a4", "Letter", "210x297", "210x297mm", "8.5x11in"; nothing when it is
// neither a known name nor a sensible size (each side 20 to 2000 mm).
std::optional<PaperSize> paperNamed(std::string_view text);

// The system's paper (libpaper's choice); A4 when that names nothing known.
PaperSize systemPaper();

}  // namespace qd::pdf
