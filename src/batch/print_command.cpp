// quilldoc print: merges a form of the library with records of a data table
// and writes the letters where the screen's print run would: to a file
// (each letter followed by five line ends, byte for byte what the screen
// writes), to standard output, or to the printer as one job (a form feed
// after each letter). The letters come from the formatter the screen uses,
// one formatter for the run.
#include <charconv>
#include <ostream>
#include <span>
#include <vector>

#include "batch/batch_errors.h"
#include "batch/batch_session.h"
#include "batch/commands.h"
#include "batch/deferred_signals.h"
#include "batch/output_file.h"
#include "batch/progress_bar.h"
#include "batch/record_walk.h"
#include "batch/selection.h"
#include "platform/core/text_encoding.h"
#include "forms/form_store.h"
#include "merge/letter_formatter.h"

namespace qd::batch {

namespace {

constexpr std::string_view kAfterFileLetter = "\r\n\r\n\r\n\r\n\r\n";  // five line ends
constexpr std::string_view kAfterPrinterLetter = "\f";

std::uint64_t numberOption(const ParsedArgs& args, std::string_view name, std::uint64_t least, std::uint64_t most) {
  const std::string text = *args.value(name);
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < least || n > most)
    throw UsageError("--" + std::string(name) + " '" + text + "': give a number from " + std::to_string(least) +
                     " to " + std::to_string(most));
  return n;
}

struct PrintOptions {
  std::string table;
  std::string form;
  std::optional<RecordRanges> records;
  std::uint32_t start = 1;
  std::optional<std::uint64_t> limit;
  int width = 80;
  bool toPrinter = false;
  std::optional<std::string> printer;  // a destination named with --printer=DEST
  std::string output = "-";
  TextEncoding encoding = TextEncoding::Cp437;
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
  const int selections = args.has(kQueryOption.name) + args.has(kWhereOption.name) + args.has("records");
  if (selections > 1) throw UsageError("give one of --query, --where and --records");
  if (const auto list = args.value("records")) o.records = parseRecordList(*list);
  if (args.has("start")) o.start = static_cast<std::uint32_t>(numberOption(args, "start", 1, 0xFFFFFFFFu));
  if (args.has("limit")) o.limit = numberOption(args, "limit", 1, UINT64_MAX);
  if (args.has("width")) o.width = static_cast<int>(numberOption(args, "width", 5, 254));
  o.toPrinter = args.has("printer");
  o.printer = args.value("printer");
  if (o.toPrinter && args.has("output")) throw UsageError("give --output or --printer, not both");
  if (const auto out = args.value("output")) o.output = *out;
  if (o.toPrinter && args.has(kEncodingOption.name))
    throw UsageError("--encoding is for file output (the printer gets what the spooler needs)");
  o.encoding = encodingOption(args);
  o.form = textIn(args, o.form);
  o.force = args.has(kForceOption.name);
  o.dryRun = args.has("dry-run");
  o.quiet = args.has("quiet");
  o.threads = threadsOption(args);
  return o;
}

// Where the letters go: a file or standard output, or the printer's job.
class LetterSink {
 public:
  LetterSink(const PrintOptions& o, Runtime& rt) : o_(o), rt_(rt) {
    if (o.toPrinter) {
      if (!rt.printer.ready()) {
        const std::string& d = rt.printer.destination();
        throw CommandFailure("the printer " + (d.empty() ? std::string("(the CUPS default)") : d) + " is not ready");
      }
      return;
    }
    file_.emplace(o.output, o.force, rt);
  }
  ~LetterSink() {
    if (!done_ && o_.toPrinter) rt_.printer.cancelJob();  // no half a run on paper
  }

  // `originals`: the original characters of the letter's field values, for
  // UTF-8 output.
  void write(std::string_view letter, std::span<const OriginalText> originals) {
    if (o_.toPrinter) {
      rt_.printer.write(letter);
      rt_.printer.write(kAfterPrinterLetter);
      return;
    }
    if (o_.encoding == TextEncoding::Cp437) {
      buffer_.assign(letter);
    } else {
      buffer_.clear();
      appendEncoded(buffer_, letter, o_.encoding, originals);
    }
    buffer_ += kAfterFileLetter;
    file_->write(buffer_);
  }

  void finish() {
    if (o_.toPrinter)
      rt_.printer.endJob();
    else
      file_->commit();
    done_ = true;
  }

 private:
  const PrintOptions& o_;
  Runtime& rt_;
  std::optional<TextOutput> file_;
  std::string buffer_;
  bool done_ = false;
};

}  // namespace

int runPrint(const ParsedArgs& args, CommandIo& io) {
  const PrintOptions o = readOptions(args);
  BatchSession session(o.printer);
  Runtime& rt = session.rt();
  rt.expr.countThreads = o.threads;
  Table& data = session.openDataTable(o.table);
  sayOpenNotice(data, io);
  std::string form;
  {
    Table& lib = session.openFormLibrary(OpenMode::ReadOnly);
    const auto recno = findForm(lib, o.form);
    if (!recno) throw CommandFailure(std::string(kFormFile) + ": no form '" + *args.value("form") + "'");
    lib.goTo(*recno);
    form = formTextOf(lib);
  }
  const std::optional<std::string> condition = selectionCondition(session, args);
  RecordWalk walk(rt, data, condition ? rt.expr.compile(*condition) : nullptr, o.records, o.start);

  const std::uint64_t limit = o.limit.value_or(UINT64_MAX);
  if (o.dryRun) {
    std::uint64_t n = 0;
    while (n < limit && walk.next()) {
      io.out << data.recNo() << '\n';
      ++n;
    }
    io.out << n << (n == 1 ? " letter\n" : " letters\n");
    return kExitDone;
  }

  const bool showProgress = io.errIsTerminal && !o.quiet;
  // Made before the sink, gone after it: an interrupted run has removed its
  // file (or cancelled its job) by the time the signal takes effect.
  const DeferredSignals signals;
  LetterSink sink(o, rt);
  ProgressBar bar(io.err, showProgress, showProgress ? std::min(limit, walk.total()) : 0);
  LetterFormatter fmt(rt);  // placeholders compiled once for the run
  std::string letter;
  // UTF-8 output gets the original characters of a table in another code page.
  std::vector<OriginalText> originals;
  std::vector<OriginalText>* const keep = o.encoding == TextEncoding::Utf8 && !o.toPrinter ? &originals : nullptr;
  std::uint64_t n = 0;
  while (n < limit && walk.next()) {
    if (n % 64 == 0 && signals.pending()) throw CommandFailure("interrupted");
    letter.clear();
    originals.clear();
    fmt.merge(form, o.width, letter, keep);
    sink.write(letter, originals);
    bar.update(++n);
  }
  sink.finish();
  return kExitDone;
}

}  // namespace qd::batch
