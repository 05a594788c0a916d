// quilldoc print: merges a form of the library with records of a data table
// and writes the letters where the screen's print run would: to a file
// (each letter followed by five line ends, byte for byte what the screen
// writes), to standard output, or to the printer as one job (a form feed
// after each letter). The letters come from the formatter the screen uses,
// one formatter for the run.
#include <ostream>
#include <span>
#include <vector>

#include "batch/batch_errors.h"
#include "batch/batch_session.h"
#include "batch/commands.h"
#include "batch/letter_files.h"
#include "batch/output_name.h"
#include "batch/page_options.h"
#include "batch/progress_bar.h"
#include "batch/selection.h"
#include "batch/terminal_output.h"
#include "forms/form_store.h"
#include "platform/core/cp437.h"
#include "platform/core/cp437_text.h"
#include "platform/core/text_encoding.h"
#include "platform/value/text.h"
#include "printing/letter_sink.h"
#include "printing/letters.h"
#include "printing/pdf_sink.h"
#include "printing/record_selection.h"

namespace qd::batch {

namespace {

struct PrintOptions {
  std::string table;
  std::string form;
  RecordChoice choice;  // --records, --start, --limit
  int width = 80;
  bool toPrinter = false;
  std::optional<std::string> printer;  // a destination named with --printer=DEST
  std::string output = "-";
  TextEncoding encoding = TextEncoding::Cp437;
  printing::LetterFormat format = printing::LetterFormat::Text;
  std::optional<std::string> each;  // --each TEMPLATE (UTF-8)
  pdf::PageSetup page;              // for PDF
  bool rawText = false;             // --raw: the printer gets text whatever its queue
  bool force = false;
  bool dryRun = false;
  bool quiet = false;
  int threads = 0;  // of the count of a selection; 0: one per usable CPU
};

PrintOptions readOptions(const ParsedArgs& args) {
  PrintOptions o;
  if (args.operands.empty()) throw UsageError("missing table");
  if (args.operands.size() > 1)
    throw UsageError("unexpected operand '" + args.operands[1] + "'" +
                     (args.has("printer") ? " (a printer is named as --printer=DEST)" : ""));
  o.table = args.operands[0];
  const auto form = args.value("form");
  if (!form) throw UsageError("missing --form DESCRIPTION");
  o.form = *form;
  o.choice = readRecordChoice(args);
  if (args.has("width")) o.width = static_cast<int>(numberOption(args, "width", 5, 254));
  o.toPrinter = args.has("printer");
  o.printer = args.value("printer");
  if (args.has("raw") && !o.toPrinter) throw UsageError("--raw is for the printer (--printer)");
  o.rawText = args.has("raw");
  if (args.has("each")) {
    if (o.toPrinter || args.has("output")) throw UsageError("give --each or --output/--printer, not both");
    if (args.has(kFormatOption.name)) throw UsageError("--each takes each file's format from its extension");
  }
  if (o.toPrinter && args.has("output")) throw UsageError("give --output or --printer, not both");
  if (const auto out = args.value("output")) o.output = *out;
  if (o.toPrinter && args.has(kEncodingOption.name))
    throw UsageError("--encoding is for file output (the printer gets what the spooler needs)");
  o.encoding = encodingOption(args);
  if (o.toPrinter && args.has(kFormatOption.name))
    throw UsageError("--format is for file output (the printer gets what its queue needs)");
  o.format = o.toPrinter ? printing::LetterFormat::Text : formatOption(args, o.output);
  if (o.format == printing::LetterFormat::Text && !o.toPrinter && !args.has("each") && hasPageOptions(args))
    throw UsageError("--paper, --margins and --orientation are for PDF output (-o FILE.pdf or --format pdf)");
  if (const auto each = args.value("each")) {
    o.each = utf8TextIn(args, *each);
  }
  o.page = pageSetupOptions(args, o.width);
  o.form = textIn(args, o.form);
  o.force = args.has(kForceOption.name);
  o.dryRun = args.has("dry-run");
  o.quiet = args.has("quiet");
  o.threads = threadsOption(args);
  return o;
}

// Where the letters go: a file or standard output, or the printer's job.
// A run that does not finish leaves no file and cancels its job.
std::unique_ptr<printing::LetterSink> openSink(const PrintOptions& o, Runtime& rt, const CommandIo& io) {
  if (o.toPrinter) {
    if (!rt.printer.ready()) {
      const std::string& d = rt.printer.destination();
      const std::string named = "the printer " + (d.empty() ? std::string("(the CUPS default)") : d);
      const std::string why = rt.printer.notReadyReason();
      if (why.empty()) throw CommandFailure(named + " is not ready");
      // A path that is no printer was most likely meant as an output file.
      const bool fileMeant = !d.empty() && d.front() == '/' && why.find("not a printer device") != std::string::npos;
      throw CommandFailure(named + ": " + why + (fileMeant ? " (letters go to a file with --output FILE)" : ""));
    }
    rt.printer.setPageSetup(o.page, o.rawText);
    return printing::makePrinterSink(rt.printer);
  }
  const std::string path = checkedOutputPath(rt, o.output, o.force);
  // Letters on a terminal are shown, not sent byte for byte.
  if (path == "-" && io.outIsTerminal && o.format == printing::LetterFormat::Text)
    return makeTerminalLetterSink(io.charset);
  if (isNullDevice(path)) return makeDiscardingLetterSink();
  try {
    if (o.format == printing::LetterFormat::Pdf) return printing::makePdfFileSink(path, o.page);
    return printing::makeTextFileSink(path, o.encoding);
  } catch (const RuntimeError& e) {
    throw CommandFailure(describeError(e));
  }
}

// The sink abandoned unless the run reaches finish().
class SinkGuard {
 public:
  explicit SinkGuard(printing::LetterSink& sink) : sink_(sink) {}
  ~SinkGuard() {
    if (!done_) sink_.abandon();
  }
  void finish() {
    sink_.finish();
    done_ = true;
  }

 private:
  printing::LetterSink& sink_;
  bool done_ = false;
};

}  // namespace

int runPrint(const ParsedArgs& args, CommandIo& io) {
  PrintOptions o = readOptions(args);
  BatchSession session(o.printer);
  Runtime& rt = session.rt();
  rt.expr.countThreads = o.threads;
  Table& data = session.openDataTable(o.table, codePageOption(args));
  sayOpenNotice(data, io);
  std::string form;
  TextEncoding formEncoding_ = TextEncoding::Cp437;
  {
    Table& lib = session.openFormLibrary(OpenMode::ReadOnly);
    const TextEncoding libEnc = formEncoding(lib);
    // A library in UTF-8 is searched with the description as given in UTF-8.
    const std::string given = *args.value("form");
    const bool givenUtf8 =
        args.has(kEncodingOption.name) ? encodingOption(args) == TextEncoding::Utf8 : isUtf8Text(given);
    const auto recno = findForm(lib, libEnc == TextEncoding::Cp437 ? o.form : givenUtf8 ? given : cp437ToUtf8(given));
    if (!recno) throw CommandFailure(std::string(kFormFile) + ": no form '" + *args.value("form") + "'");
    lib.goTo(*recno);
    form = formTextOf(lib);
    formEncoding_ = libEnc;
    o.page.title = libEnc == TextEncoding::Utf8 ? std::string(trimBlanks(formDescriptionOf(lib)))
                                                : cp437ToUtf8(trimBlanks(formDescriptionOf(lib)));
  }
  printing::RecordWalk walk = selectedRecords(session, args, data, o.choice);
  auto next = [&] { return nextSelected(walk, data); };

  if (o.each) {
    LetterFiles run;
    run.nameTemplate = *o.each;
    run.form = form;
    run.formEncoding = formEncoding_;
    run.width = o.width;
    run.encoding = o.encoding;
    run.page = o.page;
    run.force = o.force;
    run.dryRun = o.dryRun;
    run.progress = io.errIsTerminal && !o.quiet;
    return writeLetterFiles(rt, data, next, run, io);
  }

  if (o.dryRun) {
    while (next()) io.out << data.recNo() << '\n';
    const std::uint64_t n = walk.given();
    io.out << n << (n == 1 ? " letter\n" : " letters\n");
    return kExitDone;
  }

  // No bar drawn over letters shown on the same terminal.
  const bool lettersOnTerminal = io.sameTerminal && !o.toPrinter && o.output == "-";
  const bool showProgress = io.errIsTerminal && !o.quiet && !lettersOnTerminal;
  std::uint64_t total = 0;
  if (showProgress) {
    try {
      total = walk.total();
    } catch (const RuntimeError& e) {
      selectionFailed(data, e, false);
    }
  }
  // A job on a printer is cancelled, not left half printed: the run stops
  // between two letters. A file's temporary is removed by the signal itself.
  if (o.toPrinter) io.signals.stopBetweenLetters();
  const std::unique_ptr<printing::LetterSink> sink = openSink(o, rt, io);
  SinkGuard guard(*sink);
  if (const auto* pdfSink = dynamic_cast<const printing::PdfSink*>(sink.get())) {
    if (const std::string w = legibilityWarning(pdfSink->layout(), o.width, o.page); !w.empty()) say(io, w);
  }
  ProgressBar bar(io.err, showProgress, total);
  // UTF-8 and PDF output get the original characters of a table in another
  // code page.
  const bool keepOriginals =
      !o.toPrinter && (o.encoding == TextEncoding::Utf8 || o.format == printing::LetterFormat::Pdf ||
                       (io.outIsTerminal && o.output == "-"));
  printing::LetterSource letters(rt, form, o.width, keepOriginals, formEncoding_);
  while (next()) {
    if (io.signals.interrupted()) throw CommandFailure("interrupted");
    // A file in code page 437 gets each letter merged straight into its buffer.
    sink->put(letters.merge(sink->mergeTarget()));
    sink->settle();
    bar.update(walk.given());
  }
  if (walk.given() == 0) {
    // Nothing to print makes no empty file (nor replaces one) and no job.
    say(io, data.path() + ": no record is selected; no letters written");
    io.signals.workDone();
    return kExitDone;
  }
  guard.finish();
  io.signals.workDone();  // the file is in place, the job sent
  return kExitDone;
}

}  // namespace qd::batch
