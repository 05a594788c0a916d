// Taking a form letter apart into lines, placeholders and ready-made runs of output (see letter_plan.h).
#include "merge/letter_plan.h"

#include <algorithm>

#include "merge/letter_lines.h"
#include "platform/value/text.h"

namespace qd {
namespace {

// Wraps a letter to the form width and sorts the resulting lines into two kinds: a line without a
// placeholder mark joins a run of ready output, the others are split into spots and a tail. The
// steps keep the letter's order across the two lists. Spots and tails are views into the wrapped
// lines, so those stay untouched until the next rebuild.
TextPiece piece(std::string_view text) {
  TextPiece p;
  p.text = text;
  p.end = rtrimView(text).size();
  p.content = std::any_of(text.begin(), text.end(), countsAsContent);
  return p;
}

}  // namespace

// At width 10, a 14-byte line whose last non-blank is at index 11 gives 12 bytes; with it at index
// 7 it gives 10.
std::string_view fitToWidth(std::string_view line, std::size_t width) {
  if (line.size() <= width) return line;
  std::size_t last = line.find_last_not_of(' ');
  if (last == std::string_view::npos || last < width) return line.substr(0, width);
  return line.substr(0, last + 1);
}

bool LetterPlan::prepare(std::string_view text, int width) {
  // The flag tells a first call with empty text and width 0 from a repeat.
  if (ready_ && width == width_ && text == text_) return false;
  ready_ = true;
  text_.assign(text);
  width_ = width;
  wrapped_ = letterLines(text, width);
  lines_.clear();
  steps_.clear();
  literals_.clear();
  slots_ = 0;

  bool inRun = false;
  for (const std::string& shown : wrapped_) {
    const std::string_view s = shown;
    PlanLine line;
    std::size_t pos = 0;
    for (std::size_t open = s.find(kPlaceholderOpen); open != std::string_view::npos;
         open = s.find(kPlaceholderOpen, pos)) {
      const std::size_t close = s.find(kPlaceholderClose, open + 1);
      if (close == std::string_view::npos) {
        line.broken = true;
        break;
      }
      PlaceholderSpot spot;
      spot.before = piece(s.substr(pos, open - pos));
      spot.expression = s.substr(open + 1, close - open - 1);
      spot.proper = !spot.expression.empty() && spot.expression.front() == kProperCaseMark;
      if (spot.proper) spot.expression.remove_prefix(1);
      spot.slot = slots_++;
      line.spots.push_back(spot);
      pos = close + 1;
    }
    if (line.spots.empty() && !line.broken) {
      // Neighbouring plain lines share one run and one step; a line to merge closes the run.
      if (!inRun) {
        literals_.emplace_back();
        steps_.push_back({static_cast<int>(literals_.size()) - 1, -1});
        inRun = true;
      }
      literals_.back() += "\r\n";
      literals_.back() += fitToWidth(s, static_cast<std::size_t>(width));
      continue;
    }
    inRun = false;
    if (!line.broken) line.tail = piece(s.substr(pos));
    lines_.push_back(std::move(line));
    steps_.push_back({-1, static_cast<int>(lines_.size()) - 1});
  }
  return true;
}

}  // namespace qd
