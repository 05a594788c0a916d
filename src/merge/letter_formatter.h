// PRNTFRML, the letter formatter: breaks a form letter into lines of the
// form width, replaces each placeholder « [▌] expression » by the text of the
// expression's value for the current record, leaves out the lines that the
// replacements emptied and the lines with a broken placeholder, and writes
// the rest to the console's line output (screen, printer echo, alternate
// file, whichever are on).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/expr/expr_engine.h"

namespace qd {

class Runtime;
class Table;

inline constexpr char kPlaceholderOpen = '\xAE';   // «
inline constexpr char kPlaceholderClose = '\xAF';  // »
inline constexpr char kProperCaseMark = '\xDD';    // ▌

// One formatter per print run: each distinct placeholder expression is
// probed for its type and compiled once, at its first use, and evaluated
// for every record after that. The cache belongs to the table that is
// current; selecting another table starts a new one.
class LetterFormatter {
 public:
  explicit LetterFormatter(Runtime& rt);
  ~LetterFormatter();
  LetterFormatter(const LetterFormatter&) = delete;
  LetterFormatter& operator=(const LetterFormatter&) = delete;

  // Writes the letter for the current record: for every line kept, a line
  // end and the line. A width outside 5-254 writes nothing. Always "".
  std::string print(std::string_view memofield, int pagewidth = 80);

  // The value text of one placeholder for the current record; `inner` is
  // the text between the marks, proper-case mark included. Empty for
  // logical and memo values and for names that do not exist or fail.
  std::string valueText(std::string_view inner);

 private:
  enum class Shape { Empty, Text, Number, Date };
  struct Placeholder {
    Shape shape = Shape::Empty;
    CompiledRef expr;  // for Date, DTOC() of the expression
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };

  // A line of the letter taken apart once: literal text and placeholders in
  // turn, then the text after the last one. The views point into wrapped_.
  struct Segment {
    std::string_view before;      // the text up to the placeholder
    std::string_view expression;  // between the marks, proper-case mark left out
    bool proper = false;
    const Placeholder* placeholder = nullptr;  // from cache_, valid for cacheGeneration
    unsigned cacheGeneration = 0;
  };
  struct Line {
    std::string_view text;  // the whole line as shown
    std::vector<Segment> segments;
    std::string_view tail;  // after the last placeholder
    bool broken = false;    // a mark that opens and never closes: the line is left out
  };

  // Clears the cache when the current table is not the one it was built for.
  void syncCache();
  const Placeholder& placeholder(std::string_view expression);
  const Placeholder& placeholder(Segment& segment);
  // The value text of a placeholder for the current record, appended to `out`.
  void appendValue(std::string& out, const Placeholder& ph, bool proper);
  std::vector<Line>& lines(std::string_view text, int width);

  Runtime& rt_;
  const Table* table_ = nullptr;  // the table the cache was built for
  int area_ = 0;
  std::unordered_map<std::string, Placeholder, Hash, std::equal_to<>> cache_;
  std::string wrappedText_;  // the last letter broken into lines
  int wrappedWidth_ = 0;
  std::vector<std::string> wrapped_;
  std::vector<Line> parsed_;  // wrapped_ taken apart
  unsigned cacheGeneration_ = 1;  // bumped whenever cache_ is cleared
  std::string merged_;  // the line being merged, kept for its capacity
};

// PRNTFRML(MEMOFIELD, PAGEWIDTH) for one letter, with a formatter of its own.
// A print run keeps one LetterFormatter instead.
std::string prntfrml(Runtime& rt, std::string_view memofield, int pagewidth = 80);

}  // namespace qd
