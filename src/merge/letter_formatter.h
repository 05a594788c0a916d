// PRNTFRML, the letter formatter: breaks a form letter into lines of the
// form width, replaces each placeholder « [▌] expression » by the text of the
// expression's value for the current record, leaves out the lines that the
// replacements emptied and the lines with a broken placeholder, and gives
// back the rest as the merged letter. Where the letter goes (the screen, an
// output file, the printer, a viewing editor) is the caller's business.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "merge/letter_plan.h"
#include "platform/core/text_encoding.h"
#include "platform/expr/expr_engine.h"

namespace qd {

class Runtime;
class Table;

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

  // Appends the letter for the current record to `out`: for every line
  // kept, a line end (CR LF) and the line. A width outside 5-254 appends
  // nothing. A print run keeps one buffer and clears it between letters, so
  // the letter is put together without allocating.
  //
  // Values come in the run's code page (the data table's: see
  // ExprEngine::textCodePage) and are merged in code page 437, a byte a
  // character, so the letter's widths count characters. With `originals`
  // (for UTF-8 output), each text value of another code page is noted there
  // too, as the stretch of `out` it fills and its own characters (in proper
  // case where the placeholder asks for it), which its CP437 text may show
  // by substitutes: appendEncoded() then writes those characters. The
  // letter in `out` and its lines are the same either way. A placeholder's
  // expression is written in code page 437, as the letter is: its text
  // constants are turned into the run's code page when it is compiled (one
  // that cannot be turned merges as nothing).
  void merge(std::string_view memofield, int pagewidth, std::string& out,
             std::vector<OriginalText>* originals = nullptr);
  // The encoding the letters given to merge() are written in: code page 437
  // (the default; a form library without FORM.CPG) or UTF-8 (a library
  // marked UTF-8), whose marks are « » ▌ and whose characters code page 437
  // lacks are merged as substitutes, with their own characters noted for
  // UTF-8 output. Inside a placeholder such characters keep their meaning:
  // a text constant "ИВАН" is turned into the run's code page as it is.
  void setLetterEncoding(TextEncoding enc) noexcept { letterEncoding_ = enc; }

  // The same letter as a text of its own.
  std::string letter(std::string_view memofield, int pagewidth = 80);

  // The value text of one placeholder for the current record; `inner` is
  // the text between the marks, proper-case mark included. Empty for
  // logical values and for names that do not exist or fail. A memo gives
  // its text (in a letter, its line is then wrapped afresh at the width,
  // the memo's own line ends kept).
  std::string valueText(std::string_view inner);

 private:
  enum class Shape { Empty, Text, Number, Date, Memo, FieldText, FieldNumber, FieldDate, FieldMemo };
  struct Placeholder {
    Shape shape = Shape::Empty;
    CompiledRef expr;  // for Date, DTOC() of the expression
    int field = -1;    // Field*: the current table's field the placeholder names
    int dec = 0;       // FieldNumber: its decimals
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  // A placeholder of the letter bound to its cache entry, valid while the
  // cache generation is the same.
  struct Binding {
    const Placeholder* placeholder = nullptr;
    unsigned cacheGeneration = 0;
  };

  // Clears the cache when the current table is not the one it was built for.
  void syncCache();
  const Placeholder& placeholder(std::string_view expression);
  const Placeholder& placeholder(const PlaceholderSpot& spot);
  // The value text of a placeholder for the current record, appended to `out`.
  // Where a merged line's last non-blank byte ends and whether it holds
  // anything but blanks and commas, kept up as its pieces are appended.
  struct LineMarks {
    std::size_t end = 0;
    bool content = false;
    bool rewrap = false;  // a memo's text went in: the line is wrapped afresh
  };
  void appendValue(std::string& out, const Placeholder& ph, bool proper, LineMarks& marks);
  // A merged line holding a memo's text, from `start` (its line end) to the
  // end of `out`, broken into lines of the width like the rest of the letter.
  void rewrapLine(std::string& out, std::size_t start, int width);

  Runtime& rt_;
  const Table* table_ = nullptr;  // the table the cache was built for
  int area_ = 0;
  std::uint64_t tablesGeneration_ = 0;  // the work areas' generation the cache was built in
  std::unordered_map<std::string, Placeholder, Hash, std::equal_to<>> cache_;
  LetterPlan plan_;                                 // the last letter taken apart
  std::vector<Binding> bindings_;                   // by placeholder slot of plan_
  unsigned cacheGeneration_ = 1;                    // bumped whenever cache_ is cleared
  std::vector<OriginalText>* originals_ = nullptr;  // the merge's, when it notes them
  // A UTF-8 letter as merged: code page 437 a byte a character, each
  // character it lacks (outside placeholders) as kForeignByte, those
  // characters in order in foreign_.
  static constexpr char kForeignByte = '\x1F';
  void placeForeign(std::string& out, std::size_t from, std::size_t index, bool note);
  TextEncoding letterEncoding_ = TextEncoding::Cp437;
  std::string utf8Source_, letterBytes_;
  std::vector<char32_t> foreign_;
  // The characters code page 437 lacks inside placeholders of UTF-8 letters,
  // each standing there as a spare control byte (by its index here).
  std::vector<char32_t> spareChars_;
  // The UTF-8 text of an expression holding such bytes; empty when it holds none.
  std::string expressionUtf8(std::string_view expression) const;
  bool foreignLetter_ = false;  // the letter merging holds foreign_ characters
};

// PRNTFRML(MEMOFIELD, PAGEWIDTH): the merged letter for the current record,
// with a formatter of its own. A print run keeps one LetterFormatter instead.
std::string prntfrml(Runtime& rt, std::string_view memofield, int pagewidth = 80);

}  // namespace qd
