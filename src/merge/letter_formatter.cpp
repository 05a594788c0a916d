// The letter formatter. The letter is broken into lines first, and the
// placeholders are replaced within each line, so merged values never move
// text from one line to another: a line that comes out longer than the width
// is written whole up to its last non-blank character rather than cut.
#include "merge/letter_formatter.h"

#include "merge/letter_lines.h"
#include "merge/proper_case.h"
#include "platform/core/errors.h"
#include "platform/runtime/runtime.h"
#include "platform/value/numbers.h"

namespace qd {
namespace {

// Failures that only empty a placeholder: the expression is wrong for this
// record. A damaged table, a failed open or a printer fault are not the
// letter's business and go to the error policy.
bool placeholderFault(const RuntimeError& e) {
  switch (e.errorClass()) {
    case ErrorClass::Expression:
    case ErrorClass::UndefinedName:
    case ErrorClass::Other:
      return true;
    default:
      return false;
  }
}

std::string trimTrailingBlanks(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string trimLeadingBlanks(std::string s) {
  s.erase(0, s.find_first_not_of(" \t\r\n"));
  return s;
}

// Blank in the EMPTY() sense once every comma is left out: what remains of
// an address line whose values all came out empty.
bool blankButCommas(std::string_view line) {
  return line.find_first_not_of(" \t\r\n,") == std::string_view::npos;
}

// A line that merged values made longer than the width keeps everything up
// to its last non-blank character; only blanks are cut.
std::string_view fitToWidth(std::string_view line, std::size_t width) {
  if (line.size() <= width) return line;
  std::size_t last = line.find_last_not_of(' ');
  if (last == std::string_view::npos || last < width) return line.substr(0, width);
  return line.substr(0, last + 1);
}

}  // namespace

LetterFormatter::LetterFormatter(Runtime& rt) : rt_(rt) {}
LetterFormatter::~LetterFormatter() = default;

std::string LetterFormatter::print(std::string_view memofield, int pagewidth) {
  for (const std::string& shown : lines(memofield, pagewidth)) {
    std::string line = shown;
    bool hadPlaceholder = false;
    bool broken = false;
    std::size_t open = line.find(kPlaceholderOpen);
    while (open != std::string::npos) {
      hadPlaceholder = true;
      std::size_t close = line.find(kPlaceholderClose, open + 1);
      if (close == std::string::npos) {
        broken = true;
        break;
      }
      std::string value = valueText(std::string_view(line).substr(open + 1, close - open - 1));
      line.replace(open, close - open + 1, value);
      // Values are data: a mark inside one is printed, not expanded.
      open = line.find(kPlaceholderOpen, open + value.size());
    }
    if (broken || (hadPlaceholder && blankButCommas(line))) continue;
    rt_.console.qout(fitToWidth(line, static_cast<std::size_t>(pagewidth)));
  }
  return "";
}

std::string LetterFormatter::valueText(std::string_view inner) {
  const bool proper = !inner.empty() && inner.front() == kProperCaseMark;
  if (proper) inner.remove_prefix(1);
  const Placeholder& ph = placeholder(inner);
  if (ph.shape == Shape::Empty) return {};
  Value v;
  try {
    v = rt_.expr.eval(*ph.expr);
  } catch (const RuntimeError& e) {
    if (!placeholderFault(e)) throw;
    return {};
  }
  if (ph.shape == Shape::Date) return v.isChar() ? v.str() : std::string{};
  // By the value itself: an expression may give another type for another record.
  if (v.isChar()) {
    std::string text = trimTrailingBlanks(v.str());
    return proper ? f_prop_r(text) : text;
  }
  if (v.isNum()) return trimLeadingBlanks(strOf(v));
  return {};
}

const LetterFormatter::Placeholder& LetterFormatter::placeholder(std::string_view expression) {
  const Table* table = rt_.areas.table();
  if (table != table_ || rt_.areas.current() != area_) {
    cache_.clear();
    table_ = table;
    area_ = rt_.areas.current();
  }
  if (auto it = cache_.find(expression); it != cache_.end()) return it->second;

  Placeholder ph;
  try {
    const std::string type = rt_.expr.type(expression);
    if (type == "C") ph = {Shape::Text, rt_.expr.compile(expression)};
    else if (type == "N") ph = {Shape::Number, rt_.expr.compile(expression)};
    else if (type == "D")
      ph = {Shape::Date, rt_.expr.compile("DTOC(" + std::string(expression) + ")")};
    // L, M, A and every "U..." merge as nothing.
  } catch (const RuntimeError& e) {
    if (!placeholderFault(e)) throw;
    ph = {};
  }
  return cache_.emplace(std::string(expression), std::move(ph)).first->second;
}

const std::vector<std::string>& LetterFormatter::lines(std::string_view text, int width) {
  if (width != wrappedWidth_ || text != wrappedText_) {
    wrapped_ = letterLines(text, width);
    wrappedText_.assign(text);
    wrappedWidth_ = width;
  }
  return wrapped_;
}

std::string prntfrml(Runtime& rt, std::string_view memofield, int pagewidth) {
  LetterFormatter formatter(rt);
  return formatter.print(memofield, pagewidth);
}

}  // namespace qd
