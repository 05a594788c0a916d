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
  const auto width = static_cast<std::size_t>(pagewidth);
  for (Line& line : lines(memofield, pagewidth)) {
    if (line.segments.empty() && !line.broken) {
      rt_.console.qout(fitToWidth(line.text, width));
      continue;
    }
    // Placeholders before a broken one are still evaluated, as the line is
    // read from left to right; values are data: a mark inside one is
    // printed, not expanded.
    merged_.clear();
    for (Segment& seg : line.segments) {
      merged_ += seg.before;
      appendValue(merged_, placeholder(seg), seg.proper);
    }
    if (line.broken) continue;
    merged_ += line.tail;
    if (blankButCommas(merged_)) continue;
    rt_.console.qout(fitToWidth(merged_, width));
  }
  return "";
}

std::string LetterFormatter::valueText(std::string_view inner) {
  const bool proper = !inner.empty() && inner.front() == kProperCaseMark;
  if (proper) inner.remove_prefix(1);
  std::string out;
  appendValue(out, placeholder(inner), proper);
  return out;
}

void LetterFormatter::appendValue(std::string& out, const Placeholder& ph, bool proper) {
  if (ph.shape == Shape::Empty) return;
  Value v;
  try {
    v = rt_.expr.eval(*ph.expr);
  } catch (const RuntimeError& e) {
    if (!placeholderFault(e)) throw;
    return;
  }
  if (ph.shape == Shape::Date) {
    if (v.isChar()) out += v.str();
    return;
  }
  // By the value itself: an expression may give another type for another record.
  if (v.isChar()) {
    std::string_view text = v.str();
    text = text.substr(0, text.find_last_not_of(' ') + 1);  // trailing blanks dropped
    if (proper) appendProperCase(out, text);
    else out += text;
    return;
  }
  if (v.isNum()) {
    const std::string text = strOf(v);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos) out.append(text, first);
  }
}

void LetterFormatter::syncCache() {
  const Table* table = rt_.areas.table();
  if (table != table_ || rt_.areas.current() != area_) {
    cache_.clear();
    ++cacheGeneration_;
    table_ = table;
    area_ = rt_.areas.current();
  }
}

const LetterFormatter::Placeholder& LetterFormatter::placeholder(Segment& segment) {
  syncCache();
  if (segment.cacheGeneration != cacheGeneration_) {
    segment.placeholder = &placeholder(segment.expression);
    segment.cacheGeneration = cacheGeneration_;
  }
  return *segment.placeholder;
}

const LetterFormatter::Placeholder& LetterFormatter::placeholder(std::string_view expression) {
  syncCache();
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
  // Probing may have changed the current table (a user function, say): the
  // entry then belongs to the new cache.
  syncCache();
  return cache_.emplace(std::string(expression), std::move(ph)).first->second;
}

std::vector<LetterFormatter::Line>& LetterFormatter::lines(std::string_view text, int width) {
  if (width != wrappedWidth_ || text != wrappedText_) {
    wrapped_ = letterLines(text, width);
    wrappedText_.assign(text);
    wrappedWidth_ = width;
    parsed_.clear();
    for (const std::string& shown : wrapped_) {
      Line line;
      line.text = shown;
      const std::string_view s = shown;
      std::size_t pos = 0;
      for (std::size_t open = s.find(kPlaceholderOpen); open != std::string_view::npos;
           open = s.find(kPlaceholderOpen, pos)) {
        const std::size_t close = s.find(kPlaceholderClose, open + 1);
        if (close == std::string_view::npos) {
          line.broken = true;
          break;
        }
        Segment seg;
        seg.before = s.substr(pos, open - pos);
        seg.expression = s.substr(open + 1, close - open - 1);
        seg.proper = !seg.expression.empty() && seg.expression.front() == kProperCaseMark;
        if (seg.proper) seg.expression.remove_prefix(1);
        line.segments.push_back(seg);
        pos = close + 1;
      }
      if (!line.broken) line.tail = s.substr(pos);
      parsed_.push_back(std::move(line));
    }
  }
  return parsed_;
}

std::string prntfrml(Runtime& rt, std::string_view memofield, int pagewidth) {
  LetterFormatter formatter(rt);
  return formatter.print(memofield, pagewidth);
}

}  // namespace qd
