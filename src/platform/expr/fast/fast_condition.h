// The fast form of a condition for one table: the logical skeleton of the
// tree (.AND. .OR. .NOT.) turned into a branching program, each leaf naming
// the leaf to test next when it is true and when it is false (so .NOT. and
// the short-circuits cost nothing at run time), and the usual leaves bound
// to fields:
//   field op literal, literal op field, field op field (C, N and D fields),
//   a logical field, EMPTY(field),
// and leaves of values the usual functions make of fields (fast_values.h).
// Every other leaf is evaluated by the tree walker. Built once per table (it
// is rebuilt when a table is opened or closed, or another area is current)
// and run for every record: a leaf reads its field's bytes in the record
// buffer and compares them in place, without a Value or a name lookup. The
// record buffer is found once per record from one raw() view (the fields lie
// in it at their FieldInfo offsets).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/expr/fast/fast_values.h"

namespace qd {
class Table;
}

namespace qd::expr {

struct Node;
class Evaluator;
enum class Op : std::uint8_t;

struct FastStep {
  enum class Code : std::uint8_t {
    TextField,   // field (C) op text literal; `swapped`: literal op field
    TextPrefix,  // field = or # a literal of 1 to 8 bytes, read as one word
    TextFields,  // field op field2 (both C)
    NumField,    // field (N) op number literal (or swapped)
    NumFields,   // both N
    DateField,   // field (D) op date literal (or swapped)
    DateFields,  // both D
    LogicField,  // a logical field as the condition
    EmptyText,
    EmptyNum,
    EmptyDate,
    EmptyLogic,  // EMPTY(field)
    // Leaves of values worked out from the record's bytes (fast_values.h):
    Values,       // value `va` op value `vb`, both of type `vtype`
    ValuesEmpty,  // EMPTY(value va)
    SoundexIs,    // text va has the Soundex code `soundex`
    SoundexSame,  // texts va and vb have the same Soundex code
    TextIs,       // Values of a text of one field (`chain`) = or # a constant
    Tree,         // any other leaf: the tree walker's cond()
  };
  // Next step after this leaf: an index, or kTrue / kFalse (the result).
  static constexpr std::int32_t kTrue = -1, kFalse = -2;
  Code code = Code::Tree;
  Op op{};
  bool swapped = false;
  int field = -1, field2 = -1;
  // Where the fields' bytes lie in the record (the delete flag is byte 0).
  std::uint32_t offset = 0, offset2 = 0, len = 0, len2 = 0;
  std::int32_t onTrue = kTrue, onFalse = kFalse;
  double number = 0.0;
  // NumField / NumFields read as scaled integers (readScaledNumber) where
  // `scaled`: NumField is true for an integer in [lo, hi), the other way
  // round when `negate`; NumFields compares the two integers each times its
  // `scale` (the fields' decimals made the same).
  bool scaled = false, negate = false;
  int dec = 0, dec2 = 0;
  std::int64_t lo = 0, hi = 0, scale = 1, scale2 = 1;
  std::int32_t day = 0;
  std::string_view text;
  // TextPrefix: the literal's bytes as they lie in memory, zero-filled to 8,
  // and the mask of the bytes it covers (the word is read at `offset`).
  std::uint64_t word = 0, mask = 0;
  // The leaves of values: their operands' steps and type; Values keeps in
  // `len` how many bytes of a text a comparison can look at.
  std::int32_t va = -1, vb = -1;
  char vtype = 0;
  char soundex[4] = {};
  // TextIs: the trims and slices of the field's bytes (`offset`, `len`),
  // innermost first, and the change of case after them ('U', 'L' or 0).
  static constexpr int kMaxChain = 6;
  std::int32_t chain[kMaxChain] = {};
  int chainLen = 0;
  char caseChange = 0;
  const std::uint8_t* caseMap = nullptr;  // the bytes of the case change
  // TextIs of trims only, against a constant that does not end in a blank:
  // the blanks on the right cannot change the outcome (a text that starts
  // with the constant keeps at least its length when trimmed), so they are
  // not looked for.
  bool rightTrimImplied = false;
  const Node* node = nullptr;
};

// What one runner of a condition writes as it goes: a list of record
// indexes per step (and for the true and false ends) with their sizes, and
// the bytes of the texts its leaves of values build. Threads counting one
// condition each have their own.
struct FastScratch {
  std::vector<std::uint32_t> lists, listSizes;
  std::vector<char> text;
};

struct FastCondition {
  std::uint64_t generation = ~std::uint64_t{0};
  const Table* table = nullptr;
  // False when the condition must go through the tree whole (it calls a
  // function of the program's own, which might select another area).
  bool usable = false;
  // A field whose bytes locate the record buffer (see runFastCondition).
  int anchorField = 0;
  std::uint32_t anchorOffset = 0;
  // True when every leaf is a fast one (no step goes to the tree walker):
  // the condition then reads nothing but the record's bytes.
  bool bytesOnly = false;
  std::int32_t entry = FastStep::kFalse;
  std::vector<FastStep> steps;
  // The steps of the leaves of values, and the bytes of scratch they need.
  std::vector<ValueStep> values;
  std::uint32_t scratchBytes = 0;
  // The scratch of the runs that are given none of their own.
  FastScratch scratch;
};

// (Re)builds fc for the condition `root` over table t (may be nullptr).
// `programs` names the functions of the program's own that stand for a
// test the engine knows; a call of any other makes the condition unusable.
void buildFastCondition(FastCondition& fc, const Node& root, const Table* t, std::uint64_t generation,
                        const KnownPrograms& programs);
struct EngineContext;
// Runs a built condition on t's current record (ctx evaluates the leaves
// left to the tree walker).
bool runFastCondition(FastCondition& fc, const Table* t, EngineContext& ctx, bool exact);
// Runs a built condition whose bytesOnly is true on a record's bytes (the
// delete flag at record[0]), wherever the record lies.
bool runFastConditionOnBytes(FastCondition& fc, const char* record, bool exact);
// The same for `count` records laid one after the other from `first`,
// `recordLen` bytes apart: matches[i] is 1 when record i matches, else 0
// (matches may be nullptr). Returns how many match.
std::uint32_t runFastConditionOnRecords(FastCondition& fc, const char* first, std::uint32_t count,
                                        std::uint32_t recordLen, bool exact, unsigned char* matches);
// The same with a scratch of the caller's (one per thread): fc is only read,
// so threads may share it.
std::uint32_t runFastConditionOnRecords(const FastCondition& fc, FastScratch& scratch, const char* first,
                                        std::uint32_t count, std::uint32_t recordLen, bool exact,
                                        unsigned char* matches);

}  // namespace qd::expr
