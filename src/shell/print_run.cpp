// The print run: count prompt, output set-up (printer through P_READY, or a
// file), the tagged / query / view questions; then the plan goes to the
// print pipeline (printing/): the selected records walked with a condition
// compiled once, one merged letter per record, put into the run's sink (the
// file or the printer, or the viewing editor first) and echoed over the
// screen, and the tidy-up (file put in place or job closed, screen restored).
#include "shell/print_run.h"
#include "forms/form_store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "platform/console/scoped_hot_key.h"
#include "platform/core/cp437.h"
#include "platform/pdf/paper.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/memo_editor.h"
#include "printing/letter_ends.h"
#include "printing/letter_sink.h"
#include "printing/letters.h"
#include "printing/output_format.h"
#include "printing/pdf_sink.h"
#include "printing/record_selection.h"
#include "query_builder/query_builder.h"
#include "query_builder/query_guard.h"
#include "shell/error_guard.h"
#include "shell/form_library.h"
#include "shell/output_prompt.h"
#include "shell/run_state.h"
#include "toolkit/dialogs.h"
#include "toolkit/help_window.h"
#include "toolkit/windows.h"
#include "video/video.h"

namespace qd {

namespace {

constexpr char kSoftReturn = '\x8D';  // the memo editor's soft line-break mark

// The encoding of the letters written to a file: QUILLDOC_ENCODING=utf-8
// asks for UTF-8; unset (or any other value) keeps code page 437.
TextEncoding letterFileEncoding() {
  const char* v = std::getenv("QUILLDOC_ENCODING");
  return v ? textEncodingNamed(v).value_or(TextEncoding::Cp437) : TextEncoding::Cp437;
}

// The record numbers in TAG that name records of the table; empty slots and
// anything else never match.
std::vector<std::uint32_t> taggedRecords(const Value& tag, std::uint32_t recCount) {
  std::vector<std::uint32_t> out;
  for (const Value& slot : *tag.arr()) {
    if (!slot.isNum()) continue;
    const double n = slot.num();
    if (n >= 1 && n <= recCount && n == static_cast<double>(static_cast<std::uint32_t>(n)))
      out.push_back(static_cast<std::uint32_t>(n));
  }
  return out;
}

// The formatter fills every line with blanks to the form width. A line
// whose text runs past the width keeps blanks after it; past the editor's
// line length they would be wrapped onto a line of their own, so they are
// dropped (the text itself is never touched).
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
// variables. Esc at any of its questions gives the run up before anything is
// printed or any file is created.
class PrintRun {
 public:
  PrintRun(Runtime& rt, FormlState& st, Table& data) : rt_(rt), con_(rt.console), st_(st), data_(data) {}

  void run() {
    {
      const ScopedHotKey help = helpKey();
      if (!askCount()) return;
      if (!chooseOutput()) return;
      cls(rt_);
      if (!askSelection()) return;
    }
    if (!startOutput()) return;
    if (!startWalk()) {
      finishOutput();
      return;
    }
    letterLoop();
    finishOutput();
  }

 private:
  // F1 at the run's questions (the letter view keeps the keys it has).
  ScopedHotKey helpKey() {
    return ScopedHotKey(con_, key::F1, "PRINT_HELP", [this] { printHelp(); });
  }
  void printHelp() {
    static constexpr HelpLine kLines[] = {
        {3, "Help with Printing Form Letters"},
        {5, "The current form letter is printed once for each record, from"},
        {6, "the first record on, after these questions:"},
        {8, "     Print how many     the number of letters to print"},
        {9, "     Output to file     the file's name (Output to FILE)"},
        {10, "     Tagged records     only the records tagged to print"},
        {11, "     Query condition    only the records the query selects"},
        {12, "     View/Edit          each letter shown before it is printed;"},
        {13, "                        F10 keeps changes, ESC the letter as"},
        {14, "                        merged, then \"Print this form ?\""},
        {16, "ESCAPE at any question gives the run up before anything is"},
        {17, "printed. ESCAPE while letters are printed asks \"Abort ?\"."},
    };
    helpWindow(rt_, kLines);
  }

  bool selective() const { return use_tag || use_query; }
  bool escaped() const { return con_.keyboard.lastKey() == key::Esc; }

  // The count, as wide as the table's record count needs (four digits at
  // least), so that every record can be printed in one run. Typing the
  // whole record count fills the field: the entry then waits for Enter, so
  // that the Enter typed after it does not answer the next question unseen.
  bool askCount() {
    how_many = Value::integer(1);
    const std::string records = std::to_string(data_.recCount());
    const bool confirm = rt_.settings.on(Setting::Confirm);
    rt_.settings.set(Setting::Confirm, true);
    one_read(rt_, "Print how many (current datafile size is " + records + ") ?", how_many,
             std::string(std::max<std::size_t>(records.size(), 4), '9'), "HOW_MANY");
    rt_.settings.set(Setting::Confirm, confirm);
    return !escaped() && how_many.num() > 0;
  }

  // Printer: ready it. File: the name, checked (the file is created only
  // once every question is answered).
  bool chooseOutput() {
    if (st_.toPrinter()) return p_ready(rt_);
    const auto path = askOutputFile(rt_);
    if (!path) return false;
    outputPath_ = *path;
    return true;
  }

  bool askSelection() {
    use_tag = false;
    use_query = false;
    const Value* tag = rt_.vars.find("TAG");
    if (tag && tag->isArray()) {
      use_tag = messyn(rt_, "Print only tagged records ?");
      if (escaped()) return false;
    }
    const Value* q = rt_.vars.find(kQueryVar);
    query_ = q && q->isText() ? q->str() : std::string();
    if (!use_tag && !isBlank(query_)) {
      use_query = messyn(rt_, "Use query condition in selecting records ?");
      if (escaped()) return false;
    }
    editfirst = false;
    if (st_.toPrinter()) {
      editfirst = messyn(rt_, "View/Edit each form letter before printing ?");
      if (escaped()) return false;
    }
    return true;
  }

  // The sink of the run: the printer's job, or the output file (made beside
  // its name and put in place at the end, replacing the one the user agreed
  // to replace); a blank name opens no file. The letters pass over the
  // screen either way.
  bool startOutput() {
    if (st_.toPrinter()) {
      // A CUPS queue with a driver gets a PDF on the system's paper, unless
      // QUILLDOC_PRINT_RAW=1 asks for text.
      const char* raw = std::getenv("QUILLDOC_PRINT_RAW");
      rt_.printer.setPageSetup(pageSetup(), raw && std::string_view(raw) == "1");
      sink_ = printing::makePrinterSink(rt_.printer);
      echo_ = printing::makeEchoSink(con_, {});
      return true;
    }
    echo_ = printing::makeEchoSink(con_, printing::kFileLetterEnd);
    if (outputPath_.empty()) return true;
    if (printing::formatForName(outputPath_) == printing::LetterFormat::Pdf) {
      // A name ending in .PDF: one PDF, a page per letter, on the system's paper.
      keepOriginals_ = true;
      std::unique_ptr<printing::PdfSink> pdf;
      if (!outputStep([&] { pdf = printing::makePdfFileSink(outputPath_, pageSetup()); })) return false;
      warnOfSmallType(pdf->layout());
      sink_ = std::move(pdf);
      return true;
    }
    const TextEncoding encoding = letterFileEncoding();
    keepOriginals_ = encoding == TextEncoding::Utf8;
    return outputStep([&] { sink_ = printing::makeTextFileSink(outputPath_, encoding); });
  }

  // A wide form makes small type: the user hears of it before the letters
  // are written, and may give the run up with a smaller width next time.
  void warnOfSmallType(const pdf::PageLayout& layout) {
    if (layout.fontPt >= pdf::kLegibleFontPt) return;
    char size[16];
    std::snprintf(size, sizeof size, "%.1f", layout.fontPt);
    msg(rt_, {"At a form width of " + std::to_string(st_.width) + " the letters come out in " + size + " point type,",
              "which is hard to read. A smaller form width gives larger type."});
  }

  // PDF pages: the system's paper, the form width, the form's description
  // as the title.
  pdf::PageSetup pageSetup() const {
    pdf::PageSetup setup;
    setup.paper = pdf::systemPaper();
    setup.columns = st_.width;
    setup.title = descriptionUtf8(rt_, trimBlanks(st_.curr_form));
    return setup;
  }

  // The records to print: the tagged ones, the query's, or every record from
  // the first; the query compiled once. False when the query cannot be read.
  bool startWalk() {
    const Table* lib = rt_.areas.table(rt_.areas.areaOf(kFormAlias));
    letters_.emplace(rt_, st_.tempform, st_.width, keepOriginals_, lib ? formEncoding(*lib) : TextEncoding::Cp437);
    printing::Selection selection;
    selection.limit = static_cast<std::uint64_t>(how_many.num());
    if (use_tag) {
      const std::vector<std::uint32_t> tagged = taggedRecords(*rt_.vars.find("TAG"), data_.recCount());
      selection.records = printing::recordRanges(tagged);
    } else if (use_query) {
      plswait(rt_, true, "Looking...");
      search([&] { selection.condition = rt_.expr.compile(query_); }, false);
      plswait(rt_, false);
      if (stopped_) return false;
    }
    walk_.emplace(rt_, data_, std::move(selection), [this] { searchPause(); });
    return true;
  }

  // The next record to print. A selective run searches with "Looking..." on
  // the screen.
  bool nextRecord() {
    if (!selective()) return walk_->next();
    bool found = false;
    plswait(rt_, true, "Looking...");
    search([&] { found = walk_->next(); }, true);
    plswait(rt_, false);
    return found && !stopped_;
  }

  // A search under the error policy. A fault of the query text itself (a
  // type mismatch on some record, say) ends the run with its message; the
  // letters written so far stay.
  void search(const std::function<void()>& op, bool onRecord) {
    try {
      underErrorPolicy(rt_, [&] {
        if (!underQueryGuard(rt_, op, onRecord, [&] { plswait(rt_, false); })) stopped_ = true;
      });
    } catch (const SearchStopped&) {
      stopped_ = true;
    }
  }

  // A long search over a large table looks at the keyboard now and then:
  // Esc while "Looking..." is shown asks "Abort ?", and YES stops the search
  // and the run.
  struct SearchStopped {};
  void searchPause() {
    if (con_.keyboard.nextKey() == key::Esc) {
      con_.keyboard.clearTypeahead();
      if (messyn(rt_, "Abort ?")) throw SearchStopped{};
    }
  }

  // Esc typed during the run: "Abort ?"; true to stop. The keyboard is
  // looked at when the console says a look is due (about once a frame on a
  // real terminal), not for every letter.
  bool abortAsked() {
    if (!con_.keyboard.keyLookDue() || con_.keyboard.nextKey() != key::Esc) return false;
    con_.keyboard.clearTypeahead();
    return messyn(rt_, "Abort ?");
  }

  void letterLoop() {
    const long count = static_cast<long>(how_many.num());
    for (kounter = 1; kounter <= count && !gaveUp_; ++kounter) {
      if (!nextRecord()) break;
      produceLetter();
      if (gaveUp_ || kounter >= count) break;  // no search after the last letter asked for
      if (!selective() && data_.recNo() >= data_.recCount()) break;
      if (abortAsked()) break;
    }
  }

  void produceLetter() {
    const printing::Letter* letter = nullptr;
    // Straight into the sink's buffer, unless the letter may be edited first.
    std::string* into = sink_ && !editfirst ? sink_->mergeTarget() : nullptr;
    underErrorPolicy(rt_, [&] { letter = &letters_->merge(into); });
    if (!letter) return;
    if (editfirst) {
      viewAndPrint(*letter);
      return;
    }
    deliver(*letter);
  }

  // A letter to the sink and over the screen, then what the sink gathered
  // written out. A write that fails is offered again: the sink writes what
  // it kept.
  bool deliver(const printing::Letter& letter) {
    if (sink_ && !sinkStep([&] { sink_->put(letter); })) return false;
    echo_->put(letter);
    return !sink_ || sinkStep([&] { sink_->settle(); });
  }
  template <class Step>
  bool sinkStep(Step&& step) {
    bool tried = false;
    return outputStep([&] {
      if (tried) {
        sink_->retry();
        return;
      }
      tried = true;
      step();
    });
  }

  // The merged letter passes over the screen and is shown in the memo
  // editor at the form width (F10 keeps the changes, Esc the letter as
  // merged); on YES it is printed from there, byte for byte as merged when
  // nothing was changed.
  void viewAndPrint(const printing::Letter& merged) {
    const std::string letter_(merged.text);
    if (!letter_.empty()) con_.output.qqout(letter_);

    ScopedWindow window(rt_, "mm", 1, 1, 23, 79, colourVar(rt_, selective() ? "C_NORMCOL" : "C_POPCOL"));
    con_.screen.say(1, 4, "[ F10 to save changes - ESC to restore original ]");
    capsloff(rt_);
    // Every line of the letter comes after a line end; the editor starts on
    // the first line itself.
    const std::string shown = trimPaddingPast(std::string_view(letter_).substr(letter_.rfind("\r\n", 0) == 0 ? 2 : 0),
                                              static_cast<std::size_t>(st_.width));
    MemoOptions options;
    options.lineLength = st_.width;
    options.modeShown = {1, 72, -1};  // on the window's top line, right of its legend
    this_letr = memoEdit(rt_, shown, 2, 2, 22, 78, options);
    capslock(rt_);
    window.close();

    bool print = false;
    {
      const ScopedHotKey help = helpKey();
      print = messyn(rt_, "Print this form ?");
    }
    if (print) {
      if (withoutSoftReturns(this_letr) == shown) {
        deliver(merged);
      } else {
        hardenSoftReturns();
        const std::string edited = "\r\n" + this_letr;
        deliver(printing::Letter{merged.recno, edited, {}});
      }
    }
  }

  // Where the editor wrapped a line the printer gets a whole line end: a
  // line feed alone would not bring the print head back on a raw printer.
  // A 141 not followed by a line feed is no soft return but a letter of the
  // text (i grave in code page 437, as in a name) and stays.
  void hardenSoftReturns() {
    for (std::size_t at = this_letr.find(kSoftReturn); at != std::string::npos;
         at = this_letr.find(kSoftReturn, at + 1)) {
      if (at + 1 < this_letr.size() && this_letr[at + 1] == '\n') this_letr[at] = '\r';
    }
  }

  static std::string withoutSoftReturns(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == kSoftReturn && i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
        continue;
      }
      out += text[i];
    }
    return out;
  }

  // An operation on the run's output under the one Retry loop: the failure
  // at row 0 with "Retry? (Y/N)"; N gives the run up (the program goes on).
  // Errors that are not the output's keep the program's policy.
  template <class Operation>
  bool outputStep(Operation&& op) {
    if (underErrorPolicy(rt_, op, RetryRefusal::GivesUp)) return true;
    giveUp();
    return false;
  }

  // The output closed without another write; a message says so.
  void giveUp() {
    gaveUp_ = true;
    const bool kept = sink_ && sink_->keepWritten();
    sink_.reset();
    if (st_.toPrinter()) {
      msg(rt_, {"The print run was given up."});
      return;
    }
    msg(rt_, {"The print run was given up.",
              kept ? outputPath_ + " holds only the letters written before." : std::string("No file was written.")});
  }

  // The file put in place, or the job closed.
  void finishOutput() {
    if (gaveUp_ || !sink_) return;
    outputStep([&] { sink_->finish(); });
    sink_.reset();
  }

  Runtime& rt_;
  Console& con_;
  FormlState& st_;
  Table& data_;
  // A UTF-8 file gets the original characters of the letter's field values
  // (a table in another code page shows some by substitutes in CP437).
  bool keepOriginals_ = false;
  std::optional<printing::LetterSource> letters_;  // placeholders compiled once for the whole run
  std::optional<printing::RecordWalk> walk_;
  std::unique_ptr<printing::LetterSink> sink_;  // the file or the printer; none for a blank name
  std::unique_ptr<printing::LetterSink> echo_;  // the screen
  std::string query_;
  std::string outputPath_;  // the file to write, "" for none
  bool gaveUp_ = false;     // the output failed and the user gave up
  bool stopped_ = false;    // the query failed or the search was stopped: no further letters

  Value how_many;
  bool use_tag = false;
  bool use_query = false;
  bool editfirst = false;
  long kounter = 0;
  std::string this_letr;
};

}  // namespace

void printRun(Runtime& rt, FormlState& st) {
  if (!selectFormLibrary(rt)) return;
  const std::string screen2 = rt.screen.buffer().save(0, 0, 24, 79);
  st.tempform = formText(rt);
  rt.areas.selectAlias(st.dbf_alias);
  if (Table* data = rt.areas.table()) {
    PrintRun run(rt, st, *data);
    run.run();
  }
  rt.screen.buffer().restore(0, 0, 24, 79, screen2);
}

}  // namespace qd
