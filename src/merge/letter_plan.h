// A form letter taken apart once for a print run: broken into lines of the
// form width, each line split at its placeholders, and the lines without
// placeholders joined into ready-made runs of output (line ends included),
// so a letter is merged by copying runs and filling in values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qd {

inline constexpr char kPlaceholderOpen = '\xAE';   // «
inline constexpr char kPlaceholderClose = '\xAF';  // »
inline constexpr char kProperCaseMark = '\xDD';    // ▌

// A byte that keeps a merged line in the letter: anything but a blank, a
// tab, a line end or a comma (what is left of an address line whose values
// were all empty).
inline bool countsAsContent(char c) noexcept { return c != ' ' && c != ',' && c != '\t' && c != '\r' && c != '\n'; }

// Literal text of a line, with what the merge needs to know of it worked out
// beforehand.
struct TextPiece {
  std::string_view text;
  std::size_t end = 0;   // one past its last byte other than a blank; 0 when all blank
  bool content = false;  // holds a byte that countsAsContent
};

struct PlaceholderSpot {
  TextPiece before;             // the text up to the placeholder
  std::string_view expression;  // between the marks, proper-case mark left out
  bool proper = false;
  int slot = 0;  // the placeholder's number in the letter, from 0
};

// A line with placeholders (or with a mark that opens and never closes,
// which leaves the line out once the placeholders before it are read).
struct PlanLine {
  std::vector<PlaceholderSpot> spots;
  TextPiece tail;  // after the last placeholder
  bool broken = false;
};

// One step of a letter: a run of lines without placeholders, written as it
// stands ("\r\n" and the line, for each), or one line to merge.
struct PlanStep {
  int literal = -1;  // the run's index for literalRun(), when the step is one
  int line = -1;     // index into lines() when the step is a line to merge
};

class LetterPlan {
 public:
  LetterPlan() = default;
  LetterPlan(const LetterPlan&) = delete;  // the views point into its own strings
  LetterPlan& operator=(const LetterPlan&) = delete;

  // Takes the letter apart for the width (5-254; outside that the letter
  // has no lines), unless that is what it holds already. True when it was
  // taken apart anew.
  bool prepare(std::string_view text, int width);

  const std::vector<PlanStep>& steps() const noexcept { return steps_; }
  const std::vector<PlanLine>& lines() const noexcept { return lines_; }
  std::string_view literalRun(const PlanStep& step) const noexcept {
    return literals_[static_cast<std::size_t>(step.literal)];
  }
  int placeholderCount() const noexcept { return slots_; }

 private:
  bool ready_ = false;
  std::string text_;
  int width_ = 0;
  std::vector<std::string> wrapped_;
  std::vector<std::string> literals_;
  std::vector<PlanLine> lines_;
  std::vector<PlanStep> steps_;
  int slots_ = 0;
};

// A line that merged values made longer than the width keeps everything up
// to its last non-blank byte; only blanks are cut.
std::string_view fitToWidth(std::string_view line, std::size_t width);

}  // namespace qd
