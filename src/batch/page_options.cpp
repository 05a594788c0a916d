// Reading the page options of PDF output.
#include "batch/page_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "batch/batch_errors.h"
#include "platform/pdf/paper.h"

namespace qd::batch {

// Turns the page-related options into a letter format and a PDF page setup, and words a warning
// when the finished layout has too small a font. A value that cannot be used ends in a UsageError
// that quotes it. The paper is settled before the margins, because the margin check measures
// against the width of the chosen paper.
printing::LetterFormat formatOption(const ParsedArgs& args, const std::string& output) {
  const auto f = args.value(kFormatOption.name);
  if (!f) return printing::formatForName(output);
  if (*f == "pdf") return printing::LetterFormat::Pdf;
  if (*f == "text" || *f == "txt") return printing::LetterFormat::Text;
  throw UsageError("--format '" + *f + "': give text or pdf");
}

pdf::PageSetup pageSetupOptions(const ParsedArgs& args, int columns) {
  pdf::PageSetup s;
  s.columns = columns;
  if (const auto p = args.value(kPaperOption.name)) {
    const auto paper = pdf::paperNamed(*p);
    if (!paper)
      throw UsageError("--paper '" + *p +
                       "': give a4, letter, legal, a5 (or another paper name) or WIDTHxHEIGHT in mm");
    s.paper = *paper;
  } else {
    s.paper = pdf::systemPaper();
  }
  if (const auto m = args.value(kMarginsOption.name)) {
    double mm = -1;
    const auto [end, ec] = std::from_chars(m->data(), m->data() + m->size(), mm);
    // The whole value must be consumed, so "20mm" is refused. Writing !(mm >= 0) instead of mm < 0
    // also refuses NaN, which from_chars accepts as "nan".
    if (m->empty() || ec != std::errc() || end != m->data() + m->size() || !(mm >= 0) || mm > 100)
      throw UsageError("--margins '" + *m + "': give the margin in mm, 0 to 100");
    // Both side margins together must stay under nine tenths of the paper's width: on paper 210 mm
    // wide the limit is 189 mm, so 94 a side passes and 95 does not.
    if (2 * mm * pdf::kPointsPerMm >= s.paper.widthPt * 0.9)
      throw UsageError("--margins '" + *m + "': leaves no room on " + s.paper.name);
    s.marginMm = mm;
  }
  if (const auto o = args.value(kOrientationOption.name)) {
    // orientationNamed writes the result into s.orientation itself; without the option the default
    // of PageSetup stays.
    if (!pdf::orientationNamed(*o, s.orientation))
      throw UsageError("--orientation '" + *o + "': give auto, portrait or landscape");
  }
  return s;
}

bool hasPageOptions(const ParsedArgs& args) {
  return args.has(kPaperOption.name) || args.has(kMarginsOption.name) || args.has(kOrientationOption.name);
}

std::string legibilityWarning(const pdf::PageLayout& layout, int columns, const pdf::PageSetup& setup) {
  if (layout.fontPt >= pdf::kLegibleFontPt) return {};
  char size[32];
  std::snprintf(size, sizeof size, "%.1f", layout.fontPt);
  return "warning: " + std::to_string(columns) + " columns on " + setup.paper.name +
         (layout.landscape ? " (landscape)" : "") + " give a font of " + size +
         " pt, hard to read; a wider paper or narrower margins give a larger one";
}

}  // namespace qd::batch
