// Expression engine: an xBase expression text is compiled once into a tree
// and evaluated many times against the current record and the memory
// variables. The type probe (TYPE) works out a text's type without running
// the program's own registered functions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/code_pages.h"
#include "platform/value/value.h"

namespace qd {

class WorkAreas;
class MemVars;
class Table;
class CompiledExpr;  // opaque compiled tree
// A compiled text. Evaluating it leaves it as it is; testing it as a
// condition keeps the condition's fast form for the table it runs on inside
// it, so the tests and the count take it as changeable.
using CompiledRef = std::shared_ptr<CompiledExpr>;

// A count's report on its way: the records counted so far and how many of
// them matched. It is called every few hundred records (so it should return
// at once unless a frame of the screen is due) and once more at the end
// with the whole count; false stops the count.
using CountProgress = std::function<bool(std::uint32_t counted, std::uint32_t matches)>;

struct CountResult {
  std::uint32_t counted = 0;  // records looked at
  std::uint32_t matches = 0;  // of those, the ones the condition held for
  bool stopped = false;       // the progress callback stopped the count
};

// A function of the program's own (QLIKE, IS_IT_TAG). TYPE() never calls it
// and reports "UI" for texts that would need it.
using ProgramFunction = std::function<Value(std::vector<Value>& args)>;
// What a function of the program's own computes, when it is a test the
// engine knows how to work out itself: a condition calling it may then be
// tested on records' bytes without calling it (eval() still calls it, and
// TYPE() still reports "UI").
enum class ProgramMeaning : std::uint8_t {
  Opaque,       // only the function knows (it may select an area, open a table)
  SameSoundex,  // two texts whose SOUNDEX() codes are equal (any other arguments: false)
};

class ExprEngine {
 public:
  ExprEngine(WorkAreas& areas, MemVars& vars);
  ~ExprEngine();

  // Throws ExpressionError when the text does not parse. Constant calls are
  // worked out while compiling, with the engine's settings (SET EPOCH).
  CompiledRef compile(std::string_view text);
  // Throws the RuntimeError family (type mismatch, undefined name, ...).
  Value eval(const CompiledExpr& e);
  Value eval(const CompiledRef& e) { return eval(*e); }
  // Compiles (through a small cache) and evaluates.
  Value eval(std::string_view text);
  // Evaluates a condition; a non-logical result is an ExpressionError.
  bool test(CompiledExpr& e);
  bool test(const CompiledRef& e) { return test(*e); }
  // Whether e, as a condition on the current area's table, reads nothing
  // but the record's bytes (every leaf a field compare, EMPTY() of a field
  // or a logical field), so testRecord can run it on records in place.
  bool testsRecordBytes(CompiledExpr& e);
  // test(e) for a record of that table at `record` (its delete flag byte),
  // without moving to it; only after testsRecordBytes(e) said true for the
  // table now current.
  bool testRecord(CompiledExpr& e, const char* record) const;
  // testRecord for `count` records laid one after the other from `first`,
  // `recordLen` bytes apart: matches[i] is 1 when record i matches, else 0.
  void testRecords(CompiledExpr& e, const char* first, std::uint32_t count, std::uint32_t recordLen,
                   unsigned char* matches) const;
  // How many of those records match.
  std::uint32_t countRecords(CompiledExpr& e, const char* first, std::uint32_t count, std::uint32_t recordLen) const;

  // COUNT FOR e: the records of the current area's table for which the
  // condition e holds, from the first record in record-number order
  // (deleted ones included), leaving the table at eof. It walks the table
  // itself: a condition that reads nothing but record bytes is run over the
  // records where the table holds them, a window at a time (on a table of
  // threadedCountBytes or more, over chunks of records read apart by
  // countThreads threads, the totals summed: the same count); any other is
  // tested on each record in turn. No table open: an empty count. A
  // run-time error of e is thrown as test() throws it.
  CountResult count(CompiledExpr& e, const CountProgress& progress = {});
  CountResult count(const CompiledRef& e, const CountProgress& progress = {}) { return count(*e, progress); }

  // TYPE(): "C" "N" "D" "L" "M" "A", "U" undefined, "UE" syntax or run-time
  // error, "UI" when a registered program function would have to run.
  std::string type(std::string_view text);

  void registerFunction(std::string_view name, ProgramFunction fn, ProgramMeaning meaning = ProgramMeaning::Opaque);

  // The code page of the run's text (the data table's; 437 until told):
  // UPPER and LOWER change case in it (fast forms built before are built again).
  const CodePage& textCodePage() const noexcept { return textCodePage_; }
  void setTextCodePage(const CodePage& cp);

  // SET EXACT (the program never turns it on); SET DECIMALS.
  bool exact = false;
  int decimals = 2;
  // SET EPOCH: CTOD puts a two-digit year yy in the epoch's century when
  // yy >= epoch mod 100, else in the next one. A CTOD of a constant text is
  // worked out when its text is compiled: texts compiled before a change
  // keep their dates (those eval(text) and type(text) keep are dropped).
  int epoch = 1900;
  // The threads of a count over a large table (0: one per CPU the process
  // may use, usableCpus(); 1: the count runs on the calling thread alone) and the
  // table size from which it is split (see count).
  int countThreads = 0;
  std::uint64_t threadedCountBytes = std::uint64_t{64} << 20;

 private:
  WorkAreas& workAreas() const noexcept;
  int threadsFor(const Table& t, std::uint32_t recordLen) const;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  CodePage textCodePage_ = CodePage::cp437();
};

}  // namespace qd
