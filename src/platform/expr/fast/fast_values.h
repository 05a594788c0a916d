// Values worked out from a record's bytes: the leaves of a fast condition
// that compare (or test EMPTY() of) what the usual functions make of fields
// -- UPPER, LOWER, the trims, SUBSTR, LEFT, RIGHT, "+" of texts, DTOS,
// DTOC, STR, SOUNDEX, VAL, LEN, AT, YEAR, MONTH, DAY, arithmetic on numbers
// -- and the Soundex tests of QLIKE. A leaf's operands are small programs of
// steps over the record's bytes: a text is a view of the field's bytes for
// as long as no step changes them (trims and slices move the view), and the
// steps that do write into a scratch area laid out once for the condition,
// so a record costs no Value and no heap allocation. A step asked for a
// text gets a `limit`: how many of its first bytes the caller will look at
// (its length is always the whole text's), so UPPER(NAME)="SMI" changes
// three bytes of the name, not thirty.
//
// A leaf is built only when every name is a field of the table whose bytes
// the table says can be read in place, every argument has the type its
// function wants and every number that shapes a text (SUBSTR's start, STR's
// width) is a constant: then nothing can fail at run time, and the leaf
// gives what the tree walker gives. Everything else is left to the tree.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qd {
class Table;
}

namespace qd::expr {

struct Node;
struct FastStep;

struct ValueStep {
  enum class Code : std::uint8_t {
    // texts
    TextField,
    TextLit,
    Upper,
    Lower,
    Rtrim,
    Ltrim,
    Alltrim,
    Substr,
    Right,
    Concat,
    Dtos,
    Dtoc,
    Str,
    StrField,
    Soundex,
    // numbers
    NumField,
    NumLit,
    Add,
    Sub,
    Mul,
    Div,
    Mod,
    Pow,
    Neg,
    Val,
    Year,
    Month,
    Day,
    Len,
    At,
    // dates and logicals
    DateField,
    DateLit,
    LogicField,
    LogicLit,
  };
  Code code = Code::TextLit;
  char type = 0;                      // the value's type: C N D L
  std::int32_t a = -1, b = -1;        // the operands' steps
  std::uint32_t offset = 0, len = 0;  // a field's bytes in the record
  std::uint32_t maxLen = 0;           // a text's greatest length
  std::uint32_t out = 0;              // where a step that writes bytes writes them in the scratch
  long start = 1, count = -1;         // Substr (count -1: to the end), Right (count)
  int width = 0, dec = 0;             // Str: STR's length and decimals; StrField: the field's
  double number = 0.0;
  std::int32_t day = 0;
  bool logic = false;
  std::string_view text;
  // Upper, Lower: the case of each byte in the run's code page.
  const std::uint8_t* caseMap = nullptr;
};

// The functions of the program's own that a leaf may stand for: the names
// of those that are two texts' Soundex codes compared.
struct KnownPrograms {
  const std::vector<std::string_view>* sameSoundex = nullptr;
  bool isSameSoundex(std::string_view name) const noexcept;
  // UPPER and LOWER of each byte in the code page of the run's text; when
  // case does not change byte by byte there (UTF-8, where a character may
  // take several bytes), they are no leaves, nor are SUBSTR, LEFT, RIGHT,
  // LEN and AT, which count characters there.
  const std::uint8_t* upperBytes = nullptr;
  const std::uint8_t* lowerBytes = nullptr;
  bool caseByBytes = true;
};

// Builds n into s (the step's code and operands) as a leaf of values over
// t's records, appending its steps to `values` and its scratch to
// `scratchBytes`; false (nothing kept) when n is no such leaf.
bool buildValueLeaf(const Node& n, const Table& t, const KnownPrograms& programs, std::vector<ValueStep>& values,
                    std::uint32_t& scratchBytes, FastStep& s);

// Runs a leaf built by buildValueLeaf on the record at `rec`, with a scratch
// of at least the condition's scratchBytes.
bool runValueLeaf(const FastStep& s, const ValueStep* values, const char* rec, char* scratch, bool exact) noexcept;
// A TextIs leaf without EXACT (runValueLeaf runs it with EXACT too).
bool runTextIs(const FastStep& s, const ValueStep* values, const char* rec) noexcept;

}  // namespace qd::expr
