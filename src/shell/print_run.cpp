// The print run: count prompt, output set-up (printer through P_READY, or a
// file), the tagged / query / view questions, the search of the selected
// records with a condition compiled once, one merged letter per record put
// where the run sends it (line output to the screen and the file or the
// printer, or the viewing editor first), and the tidy-up (echo off, file
// closed, screen restored).
#include "shell/print_run.h"

#include <algorithm>

#include "merge/letter_formatter.h"
#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/memo_editor.h"
#include "platform/value/text.h"
#include "query/query_builder.h"
#include "query/query_fault.h"
#include "shell/error_guard.h"
#include "shell/form_library.h"
#include "shell/output_names.h"
#include "shell/run_state.h"
#include "toolkit/dialogs.h"
#include "toolkit/windows.h"
#include "video/video.h"

namespace qd {

namespace {

constexpr std::string_view kTagCondition = "(ascan(m->tag,recno())>0)";
constexpr char kSoftReturn = '\x8D';  // the memo editor's soft line-break mark
// The viewing editor's default line length: one less than its 77 columns.
constexpr std::size_t kViewLineLength = 76;

// The formatter fills every line with blanks to the form width. Where that
// passes the viewing editor's line length, the editor would wrap the blanks
// onto a line of their own and the printed letter would come out with an
// empty line after each line; the blanks past that length are dropped (the
// text itself is never touched).
std::string trimPaddingPast(std::string_view letter, std::size_t length) {
  std::string out;
  out.reserve(letter.size());
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = letter.find("\r\n", start);
    std::string_view line = letter.substr(start, end == std::string_view::npos ? end : end - start);
    while (line.size() > length && line.back() == ' ') line.remove_suffix(1);
    out += line;
    if (end == std::string_view::npos) return out;
    out += "\r\n";
    start = end + 2;
  }
}

// One run of "Print form letters"; members keep the names of the run's
// variables.
class PrintRun {
 public:
  PrintRun(Runtime& rt, FormlState& st, Table& data) : rt_(rt), con_(rt.console), st_(st), data_(data), fmt_(rt) {}

  void run() {
    if (!askCount()) return;
    if (!startOutput()) return;
    cls(rt_);
    askSelection();
    findFirst();
    letterLoop();
    finishOutput();
  }

 private:
  bool selective() const { return use_tag || use_query; }

  bool askCount() {
    how_many = Value::integer(1);
    one_read(rt_, "Print how many (current datafile size is " + std::to_string(data_.recCount()) + ") ?",
             how_many, "9999", "HOW_MANY");
    return how_many.num() > 0;
  }

  // Printer: ready it, echo on. File: ask for the name until it is not one of
  // the program's own files, then create it; a blank name opens no file.
  bool startOutput() {
    if (st_.toPrinter()) {
      if (!p_ready(rt_)) return false;
      con_.set(Setting::Printer, true);
      return true;
    }
    outfile = Value::chr("QUILLDOC.PRN");
    bool refused = false;
    for (;;) {
      one_read(rt_, "Output to file:", outfile, "@K", "OUTFILE");
      // After a refusal Esc gives up the run instead of keeping the name.
      if (refused && con_.lastKey() == key::Esc) return false;
      const std::string name(trimBlanks(outfile.str()));
      if (name.empty()) return true;  // the letters only pass over the screen
      if (const auto owned = ownedFileFor(rt_, name)) {
        msg(rt_, {"QUILLDOC keeps its own data in " + *owned + ".",
                  "Letters written there would destroy it.",
                  "Please give another name for the output file."});
        refused = true;
        continue;
      }
      if (underErrorPolicy(rt_, [&] { con_.setAlternate(name); })) con_.set(Setting::Alternate, true);
      return true;
    }
  }

  void askSelection() {
    use_tag = false;
    use_query = false;
    const Value* tag = rt_.vars.find("TAG");
    if (tag && tag->isArray()) use_tag = messyn(rt_, "Print only tagged records ?");
    const Value* q = rt_.vars.find(kQueryVar);
    query_ = q && q->isText() ? q->str() : std::string();
    if (!use_tag && query_.find_first_not_of(' ') != std::string::npos) {
      use_query = messyn(rt_, "Use query condition in selecting records ?");
    }
    editfirst = st_.toPrinter() ? messyn(rt_, "View/Edit each form letter before printing ?") : false;
  }

  void findFirst() {
    plswait(rt_, true, "Looking...");
    if (selective()) {
      search([&] { condition_ = rt_.expr.compile(use_tag ? kTagCondition : std::string_view(query_)); }, false);
      if (!stopped_) search([&] { rt_.areas.locate([this] { return rt_.expr.test(condition_); }); }, true);
    }
    plswait(rt_, false);
  }

  void findNext() {
    plswait(rt_, true, "Looking...");
    search([&] { rt_.areas.continueLocate(); }, true);
    plswait(rt_, false);
  }

  // A search under the error policy. A fault of the query text itself (a
  // type mismatch on some record, say) ends the run with its message; the
  // letters written so far stay.
  void search(const std::function<void()>& op, bool onRecord) {
    underErrorPolicy(rt_, [&] {
      if (!underQueryGuard(rt_, op, onRecord, [&] { plswait(rt_, false); })) stopped_ = true;
    });
  }

  void letterLoop() {
    const long count = static_cast<long>(how_many.num());
    for (kounter = 1; kounter <= count; ++kounter) {
      if (selective()) {
        if (stopped_ || !rt_.areas.found()) break;
        produceLetter();
        if (kounter < count) findNext();  // none after the last letter asked for
      } else {
        if (data_.eof()) break;  // an empty table has no record to merge
        produceLetter();
        data_.skip(1);
        if (data_.eof()) break;
        if (con_.nextKey() == key::Esc) {
          con_.clearTypeahead();
          if (messyn(rt_, "Abort ?")) break;
        }
      }
    }
  }

  void produceLetter() {
    if (editfirst) {
      viewAndPrint();
      return;
    }
    // The letter goes to the line output: it passes over the screen, and
    // reaches the printer (echo on) or the output file (alternate on).
    underErrorPolicy(rt_, [&] {
      mergeLetter();
      if (!letter_.empty()) con_.qqout(letter_);
    });
    if (st_.toPrinter()) {
      underErrorPolicy(rt_, [&] { con_.eject(); });
    } else {
      underErrorPolicy(rt_, [&] {
        con_.qqout("\r\n\r\n\r\n\r\n\r\n");  // five line ends
      });
    }
  }

  // The merged letter passes over the screen, is shown in the memo editor
  // (F10 keeps the changes, Esc the letter as merged) and is printed from
  // there on YES.
  void viewAndPrint() {
    con_.set(Setting::Printer, false);
    underErrorPolicy(rt_, [&] {
      mergeLetter();
      if (!letter_.empty()) con_.qqout(letter_);
    });

    const std::string colour = colourVar(rt_, selective() ? "C_NORMCOL" : "C_POPCOL");
    makewind(rt_, "mm", 1, 1, 23, 79, colour);
    con_.say(1, 4, "[ F10 to save changes - ESC to restore original ]");
    capsloff(rt_);
    this_letr = trimPaddingPast(letter_, kViewLineLength);
    this_letr = memoEdit(rt_, this_letr, 2, 2, 22, 78, MemoOptions{});
    capslock(rt_);
    // Where the editor wrapped a line the printer gets a whole line end: a
    // line feed alone would not bring the print head back on a raw printer.
    // A 141 not followed by a line feed is no soft return but a letter of
    // the text (i grave in code page 437, as in a name) and stays.
    for (std::size_t at = this_letr.find(kSoftReturn); at != std::string::npos;
         at = this_letr.find(kSoftReturn, at + 1)) {
      if (at + 1 < this_letr.size() && this_letr[at + 1] == '\n') this_letr[at] = '\r';
    }
    killwind(rt_, "mm", 1, 1, 23, 79);

    con_.set(Setting::Printer, true);
    if (messyn(rt_, "Print this form ?")) {
      // From a new line, to the printer and over the screen.
      underErrorPolicy(rt_, [&] {
        con_.qqout("\r\n");
        if (!this_letr.empty()) con_.qqout(this_letr);
      });
      underErrorPolicy(rt_, [&] { con_.eject(); });
    }
  }

  void mergeLetter() {
    letter_.clear();
    fmt_.merge(st_.tempform, st_.widthValue(), letter_);
  }

  void finishOutput() {
    if (st_.toPrinter()) {
      con_.set(Setting::Printer, false);
      underErrorPolicy(rt_, [&] { rt_.printer.endJob(); });
    } else {
      con_.set(Setting::Alternate, false);
      underErrorPolicy(rt_, [&] { con_.closeAlternate(); });
    }
  }

  Runtime& rt_;
  Console& con_;
  FormlState& st_;
  Table& data_;
  LetterFormatter fmt_;  // placeholders compiled once for the whole run
  std::string letter_;   // the letter being printed, its buffer kept for the run
  std::string query_;
  CompiledRef condition_;

  Value how_many;
  Value outfile;
  bool use_tag = false;
  bool use_query = false;
  bool editfirst = false;
  bool stopped_ = false;  // the query failed: no further letters
  long kounter = 0;
  std::string this_letr;
};

}  // namespace

void printRun(Runtime& rt, FormlState& st) {
  if (!selectFormLibrary(rt)) return;
  const std::string screen2 = rt.console.screen().save(0, 0, 24, 79);
  st.tempform = formText(rt);
  rt.areas.selectAlias(st.dbf_alias);
  if (Table* data = rt.areas.table()) {
    PrintRun run(rt, st, *data);
    run.run();
  }
  rt.console.screen().restore(0, 0, 24, 79, screen2);
}

}  // namespace qd
