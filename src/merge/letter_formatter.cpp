// The letter formatter. The letter is broken into lines first, and the
// placeholders are replaced within each line, so merged values never move
// text from one line to another: a line that comes out longer than the width
// is written whole up to its last non-blank character rather than cut. A
// memo's text is the one value that may fill several lines: the line it
// goes into is wrapped afresh at the width.
#include "merge/letter_formatter.h"

#include <algorithm>

#include "merge/letter_lines.h"
#include "merge/proper_case.h"
#include "platform/core/code_pages.h"
#include "platform/core/cp437.h"
#include "platform/core/cp437_text.h"
#include "platform/core/errors.h"
#include "platform/core/scope_guard.h"
#include "platform/runtime/runtime.h"
#include "platform/value/dates.h"
#include "platform/value/numbers.h"
#include "platform/value/text.h"

namespace qd {
namespace {

// Failures that only empty a placeholder: the expression is wrong for this
// record. A damaged table, a failed open or a printer fault are not the
// letter's business and go to the error policy.
bool placeholderFault(const RuntimeError& e) {
  switch (e.errorClass()) {
    case ErrorClass::Expression:
    case ErrorClass::UndefinedName:
    case ErrorClass::Other: return true;
    default: return false;
  }
}

}  // namespace

namespace {

// Control bytes that stand, inside a placeholder of a UTF-8 letter, for the
// characters code page 437 lacks (a letter has no use for them there): each
// distinct character gets one for the formatter's life.
constexpr std::string_view kSpareBytes =
    "\x01\x02\x03\x04\x05\x06\x07\x08\x0B\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1B\x1C\x1D\x1E";

// The spare byte of `c` ('?' once they are all taken).
char spareByteFor(char32_t c, std::vector<char32_t>& spare) {
  const auto it = std::find(spare.begin(), spare.end(), c);
  if (it != spare.end()) return kSpareBytes[static_cast<std::size_t>(it - spare.begin())];
  if (spare.size() == kSpareBytes.size()) return '?';
  spare.push_back(c);
  return kSpareBytes[spare.size() - 1];
}

// A character of a value's own text, by the kept byte it stands on.
struct CarriedCharacter {
  std::size_t kept = 0;
  std::string utf8;
};

// A UTF-8 letter as the merge reads it (see letter_formatter.h).
std::string letterBytesOf(std::string_view utf8, std::vector<char32_t>& foreign, char foreignByte,
                          std::vector<char32_t>& spare) {
  std::string out;
  foreign.clear();
  out.reserve(utf8.size());
  bool inside = false;  // between « and »
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    std::size_t len = utf8Sequence(utf8, i, c);
    if (len == 0) {
      const auto b = static_cast<unsigned char>(utf8[i]);
      c = b < 0x80 ? b : windows1252ToUnicode(b);
      len = 1;
    }
    i += len;
    if (c == U'\u00AB') inside = true;
    if (c == U'\u00BB' || c == U'\n') inside = false;
    if (c < 0x80) {
      if (inside && kSpareBytes.find(static_cast<char>(c)) != std::string_view::npos) out.push_back('?');
      else out.push_back(c == static_cast<char32_t>(foreignByte) ? ' ' : static_cast<char>(c));
      continue;
    }
    if (const int b = unicodeToCp437(c); b >= 0x80) {
      out.push_back(static_cast<char>(b));
    } else if (inside) {
      out.push_back(spareByteFor(c, spare));  // the expression's own character, for its constants
    } else {
      out.push_back(foreignByte);
      foreign.push_back(c);
    }
  }
  return out;
}

}  // namespace

namespace {

// A byte the wrap keeps as it is, in the order it stands: any but blanks,
// tabs and line ends (which it lays out afresh).
bool wrapKeeps(char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\x8D'; }

// The characters noted for the line from `start`, each by the number of the
// kept byte it stands on; those originals are taken off the list.
std::vector<CarriedCharacter> carriedCharacters(std::string_view out, std::size_t start,
                                                std::vector<OriginalText>& originals) {
  std::size_t first = originals.size();
  while (first > 0 && originals[first - 1].at >= start) --first;
  std::vector<CarriedCharacter> carried;
  std::size_t kept = 0, pos = start;
  for (std::size_t o = first; o < originals.size(); ++o) {
    const OriginalText& text = originals[o];
    for (; pos < text.at && pos < out.size(); ++pos)
      if (wrapKeeps(out[pos])) ++kept;
    // One byte a character, as putText writes them.
    std::size_t u = 0;
    for (std::size_t k = 0; k < text.len && pos < out.size(); ++k, ++pos) {
      char32_t c = 0;
      const std::size_t len = u < text.utf8.size() ? utf8Sequence(text.utf8, u, c) : 0;
      if (wrapKeeps(out[pos]) && len) carried.push_back({kept, text.utf8.substr(u, len)});
      if (wrapKeeps(out[pos])) ++kept;
      u += len ? len : 1;
    }
  }
  originals.resize(first);
  return carried;
}

// Notes the carried characters again where the wrap put their bytes.
void placeCarried(std::string_view out, std::size_t start, const std::vector<CarriedCharacter>& carried,
                  std::vector<OriginalText>& originals) {
  std::size_t kept = 0, next = 0;
  for (std::size_t pos = start; pos < out.size() && next < carried.size(); ++pos) {
    if (!wrapKeeps(out[pos])) continue;
    if (carried[next].kept == kept) originals.push_back({pos, 1, carried[next++].utf8});
    ++kept;
  }
}

}  // namespace

LetterFormatter::LetterFormatter(Runtime& rt) : rt_(rt) {}

void LetterFormatter::placeForeign(std::string& out, std::size_t from, std::size_t index, bool note) {
  std::size_t firstNew = originals_ ? originals_->size() : 0;
  while (firstNew > 0 && (*originals_)[firstNew - 1].at >= from) --firstNew;
  for (std::size_t i = from; i < out.size(); ++i) {
    if (out[i] != kForeignByte) continue;
    const char32_t c = index < foreign_.size() ? foreign_[index] : U'?';
    ++index;
    out[i] = static_cast<char>(cp437TextByte(c));
    if (note && originals_) {
      OriginalText o{i, 1, {}};
      appendUtf8(o.utf8, c);
      originals_->push_back(std::move(o));
    }
  }
  // The line's values were noted as they came: all in the order of the text.
  if (note && originals_)
    std::stable_sort(originals_->begin() + static_cast<long>(firstNew), originals_->end(),
                     [](const OriginalText& a, const OriginalText& b) { return a.at < b.at; });
}
LetterFormatter::~LetterFormatter() = default;

void LetterFormatter::merge(std::string_view memofield, int pagewidth, std::string& out,
                            std::vector<OriginalText>* originals) {
  originals_ = originals;
  const ScopeGuard done([this]() noexcept { originals_ = nullptr; });  // also when a value's fault ends the merge
  // A line left out takes the originals noted in it along.
  auto cutTo = [&](std::size_t size) {
    out.resize(size);
    while (originals && !originals->empty() && originals->back().at >= size) originals->pop_back();
  };
  const auto width = static_cast<std::size_t>(pagewidth);
  if (letterEncoding_ == TextEncoding::Utf8) {
    if (memofield != utf8Source_) {
      utf8Source_ = memofield;
      letterBytes_ = letterBytesOf(memofield, foreign_, kForeignByte, spareChars_);
    }
    memofield = letterBytes_;
  }
  foreignLetter_ = letterEncoding_ == TextEncoding::Utf8 && !foreign_.empty();
  std::size_t nextForeign = 0;  // the first of foreign_ not yet reached
  auto foreignIn = [](std::string_view s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), kForeignByte));
  };
  if (plan_.prepare(memofield, pagewidth)) bindings_.assign(static_cast<std::size_t>(plan_.placeholderCount()), {});
  syncCache();  // and again after each expression evaluated, which may select another table
  // The letter is put together whole, each kept line after a line end.
  for (const PlanStep& step : plan_.steps()) {
    if (step.line < 0) {
      const std::size_t at = out.size();
      out += plan_.literalRun(step);
      if (foreignLetter_) {
        placeForeign(out, at, nextForeign, true);
        nextForeign += foreignIn(plan_.literalRun(step));
      }
      continue;
    }
    const PlanLine& line = plan_.lines()[static_cast<std::size_t>(step.line)];
    const std::size_t start = out.size();
    // The line's characters of foreign_, whether it is kept or not.
    const std::size_t lineForeign = nextForeign;
    if (foreignLetter_) {
      for (const PlaceholderSpot& spot : line.spots) nextForeign += foreignIn(spot.before.text);
      nextForeign += foreignIn(line.tail.text);
    }
    out += "\r\n";
    LineMarks marks;
    auto literal = [&](const TextPiece& p) {
      if (p.end) marks.end = out.size() + p.end;
      marks.content = marks.content || p.content;
      out += p.text;
    };
    // Placeholders before a broken one are still evaluated, as the line is
    // read from left to right; values are data: a mark inside one is
    // printed, not expanded.
    for (const PlaceholderSpot& spot : line.spots) {
      literal(spot.before);
      appendValue(out, placeholder(spot), spot.proper, marks);
    }
    if (line.broken) {
      cutTo(start);
      continue;
    }
    literal(line.tail);
    if (!marks.content) {
      cutTo(start);  // blank but for commas: its values were all empty
      continue;
    }
    if (marks.rewrap) {
      // The wrap moves the text and changes only blanks and line ends: the
      // originals noted in the line go with their characters.
      std::vector<CarriedCharacter> carried;
      if (originals) carried = carriedCharacters(out, start, *originals);
      rewrapLine(out, start, pagewidth);
      if (originals) placeCarried(out, start, carried, *originals);
      if (foreignLetter_) placeForeign(out, start, lineForeign, true);
      continue;
    }
    // Longer than the width: only blanks are cut (see fitToWidth).
    const std::size_t body = start + 2;
    if (out.size() - body > width) out.resize(body + std::max(marks.end > body ? marks.end - body : 0, width));
    if (foreignLetter_) placeForeign(out, start, lineForeign, true);
  }
}

void LetterFormatter::rewrapLine(std::string& out, std::size_t start, int width) {
  // The line's own blanks up to the width are filled in again by the wrap.
  const std::string merged(rtrimView(std::string_view(out).substr(start + 2)));
  out.resize(start);
  for (const std::string& line : letterLines(merged, width)) {
    out += "\r\n";
    out += line;
  }
}

std::string LetterFormatter::letter(std::string_view memofield, int pagewidth) {
  std::string out;
  merge(memofield, pagewidth, out);
  return out;
}

std::string LetterFormatter::valueText(std::string_view inner) {
  const bool proper = !inner.empty() && inner.front() == kProperCaseMark;
  if (proper) inner.remove_prefix(1);
  std::string out;
  LineMarks marks;
  appendValue(out, placeholder(inner), proper, marks);
  return out;
}

void LetterFormatter::appendValue(std::string& out, const Placeholder& ph, bool proper, LineMarks& marks) {
  // Each value is appended from the bytes it comes from, and the line's
  // marks are worked out from those too (not read back from the line).
  std::string clean;
  auto put = [&](std::string_view text, bool properCase) {
    if (foreignLetter_ && text.find(kForeignByte) != std::string_view::npos) {  // never taken for a letter's own
      clean.assign(text);
      std::replace(clean.begin(), clean.end(), kForeignByte, ' ');
      text = clean;
    }
    const std::size_t at = out.size();
    if (properCase) appendProperCase(out, text);
    else out += text;
    const std::size_t shown = rtrimView(text).size();  // case changes no blank
    if (shown) marks.end = at + shown;
    for (std::size_t k = 0; k < shown && !marks.content; ++k) marks.content = countsAsContent(text[k]);
  };
  // Text of the run's code page: as code page 437 a byte a character, its
  // own characters noted for UTF-8 output.
  const CodePage& page = rt_.expr.textCodePage();
  auto putText = [&](std::string_view text, bool properCase) {
    if (page.isCp437()) return put(text, properCase);
    std::string utf8 = page.toUtf8(text);
    if (properCase) {
      std::string cased;
      appendProperCaseUtf8(cased, utf8);
      utf8 = std::move(cased);
    }
    std::string cp437;
    for (std::size_t i = 0; i < utf8.size();) {
      char32_t c = 0;
      const std::size_t len = utf8Sequence(utf8, i, c);
      cp437.push_back(static_cast<char>(len ? cp437TextByte(c) : '?'));
      i += len ? len : 1;
    }
    const std::size_t at = out.size();
    put(cp437, false);
    if (originals_ && !utf8.empty()) originals_->push_back({at, out.size() - at, std::move(utf8)});
  };
  // A memo's text, without the blanks and line ends it ends with; its line
  // is wrapped afresh once complete.
  auto putMemo = [&](std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    if (text.empty()) return;
    putText(text, proper);
    marks.rewrap = true;
  };
  switch (ph.shape) {
    case Shape::Empty: return;
    case Shape::FieldText: {
      // The field's bytes in the record, without a value of their own.
      putText(rtrimView(table_->raw(ph.field)), proper);
      return;
    }
    case Shape::FieldNumber: {
      if (table_->isNull(ph.field)) return;  // no value at all: not even 0
      // As stored, whatever its number of digits (a double would round a
      // number of 16 or more significant digits at its 15th).
      if (const std::string_view stored = storedNumberText(table_->raw(ph.field), ph.dec, table_->raw(ph.field).size());
          !stored.empty()) {
        put(stored, false);
        return;
      }
      put(ltrimView(strOf(table_->value(ph.field))), false);
      return;
    }
    case Shape::FieldDate: {
      if (table_->isNull(ph.field)) return;
      char text[8];
      dtocFromDtos(table_->raw(ph.field), text);
      put(std::string_view(text, sizeof text), false);
      return;
    }
    case Shape::FieldMemo: {
      // A memo the memo file cannot give (a damaged block) merges as
      // nothing, as a failing expression does: the run goes on.
      std::string text;
      try {
        text = table_->value(ph.field).str();
      } catch (const RuntimeError& e) {
        if (e.errorClass() != ErrorClass::Database) throw;
        return;
      }
      putMemo(text);
      return;
    }
    default: break;
  }
  const Shape shape = ph.shape;  // the entry goes if the expression selects another table
  Value v;
  try {
    v = rt_.expr.eval(*ph.expr);
  } catch (const RuntimeError& e) {
    syncCache();
    if (!placeholderFault(e)) throw;
    return;
  }
  syncCache();
  if (shape == Shape::Date) {
    if (v.isChar()) putText(v.str(), false);
    return;
  }
  // By the value itself: an expression may give another type for another record.
  if (v.isMemo()) {
    putMemo(v.str());
    return;
  }
  if (v.isChar()) {
    putText(rtrimView(v.str()), proper);  // trailing blanks dropped
    return;
  }
  if (v.isNum()) put(ltrimView(strOf(v)), false);
}

void LetterFormatter::syncCache() {
  const Table* table = rt_.areas.table();
  if (table != table_ || rt_.areas.current() != area_ || rt_.areas.generation() != tablesGeneration_) {
    cache_.clear();
    ++cacheGeneration_;
    table_ = table;
    area_ = rt_.areas.current();
    tablesGeneration_ = rt_.areas.generation();
  }
}

const LetterFormatter::Placeholder& LetterFormatter::placeholder(const PlaceholderSpot& spot) {
  Binding& b = bindings_[static_cast<std::size_t>(spot.slot)];
  if (b.cacheGeneration != cacheGeneration_) {
    b.placeholder = &placeholder(spot.expression);
    b.cacheGeneration = cacheGeneration_;
  }
  return *b.placeholder;
}

const LetterFormatter::Placeholder& LetterFormatter::placeholder(std::string_view expression) {
  syncCache();
  if (auto it = cache_.find(expression); it != cache_.end()) return it->second;

  Placeholder ph;
  // A placeholder naming a field of the current table (what the editor
  // inserts; a name means the field before any variable) reads the
  // record's bytes directly, also where the name is none the expression
  // language could read (E-MAIL).
  if (const std::string_view name = trimBlanks(expression); !name.empty() && table_) {
    if (const int i = table_->fieldIndex(name); i >= 0) {
      const FieldInfo& f = table_->fields()[static_cast<std::size_t>(i)];
      switch (f.type) {
        case 'C': ph = {Shape::FieldText, nullptr, i}; break;
        case 'N': ph = {Shape::FieldNumber, nullptr, i, f.dec}; break;
        case 'D': ph = {Shape::FieldDate, nullptr, i}; break;
        case 'M': ph = {Shape::FieldMemo, nullptr, i}; break;
        default: break;  // L (and the types of other programs) merge as nothing
      }
      return cache_.emplace(std::string(expression), std::move(ph)).first->second;
    }
  }
  // The expression's constants in the run's code page; those of a UTF-8
  // letter with their own characters.
  std::string source;
  char32_t unheld = 0;
  const std::string utf8 = expressionUtf8(expression);
  if (!(utf8.empty() ? recodeText(expression, CodePage::cp437(), rt_.expr.textCodePage(), source, unheld)
                     : recodeText(utf8, *CodePage::load(kUtf8CodePage), rt_.expr.textCodePage(), source, unheld)))
    return cache_.emplace(std::string(expression), std::move(ph)).first->second;
  try {
    const std::string type = rt_.expr.type(source);
    if (type == "C") ph = {Shape::Text, rt_.expr.compile(source)};
    else if (type == "N") ph = {Shape::Number, rt_.expr.compile(source)};
    else if (type == "D") ph = {Shape::Date, rt_.expr.compile("DTOC(" + source + ")")};
    else if (type == "M") ph = {Shape::Memo, rt_.expr.compile(source)};
    // L, A and every "U..." merge as nothing.
  } catch (const RuntimeError& e) {
    if (!placeholderFault(e)) throw;
    ph = {};
  }
  // Probing may have changed the current table (a user function, say): the
  // entry then belongs to the new cache.
  syncCache();
  return cache_.emplace(std::string(expression), std::move(ph)).first->second;
}

std::string LetterFormatter::expressionUtf8(std::string_view expression) const {
  if (letterEncoding_ != TextEncoding::Utf8 || spareChars_.empty()) return {};
  std::string utf8;
  bool spareSeen = false;
  for (const char ch : expression) {
    const std::size_t i = kSpareBytes.find(ch);
    if (i != std::string_view::npos && i < spareChars_.size()) {
      appendUtf8(utf8, spareChars_[i]);
      spareSeen = true;
    } else if (static_cast<unsigned char>(ch) < 0x80) {
      utf8.push_back(ch);
    } else {
      appendUtf8(utf8, cp437ToUnicode(static_cast<std::uint8_t>(ch)));
    }
  }
  return spareSeen ? utf8 : std::string();
}

std::string prntfrml(Runtime& rt, std::string_view memofield, int pagewidth) {
  LetterFormatter formatter(rt);
  return formatter.letter(memofield, pagewidth);
}

}  // namespace qd
