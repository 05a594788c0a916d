// Where the letters of a print run go: a text file (or standard output), a
// PDF, the printer, or the screen's echo. Each sink takes one letter at a
// time and adds what follows it. A put() that fails throws the platform's
// error (OpenError for a file, PrinterError for the printer) and keeps what
// it could not write: retry() tries that again and loses nothing, so a
// screen can offer "Retry? (Y/N)" and a batch command can give up.
#pragma once

#include <memory>
#include <string>

#include "platform/core/text_encoding.h"
#include "printing/letters.h"

namespace qd {
class Console;
class Printer;
}  // namespace qd

namespace qd::printing {

class LetterSink {
 public:
  virtual ~LetterSink() = default;
  virtual void put(const Letter& letter) = 0;
  // A sink that gathers its output in a buffer may offer it for the next
  // letter to be merged into (LetterSource::merge(into)): put() then only
  // adds what follows the letter, and the letter stays valid for the echo.
  // Null when the sink has no such buffer.
  virtual std::string* mergeTarget() { return nullptr; }
  // Writes out what the sink holds, when enough has gathered; called after
  // the letter was echoed. Throws as put() does; retry() writes it again.
  virtual void settle() {}
  // Writes what the last failed put() kept.
  virtual void retry() = 0;
  // Completes the output: the file put in place, the print job closed.
  virtual void finish() = 0;
  // The run given up after a failure: what was written stays (the letters
  // before the failure in the file, the job as the printer took it). False
  // when nothing stays (no file).
  virtual bool keepWritten() noexcept = 0;
  // The run abandoned: no file is put in place, the print job is cancelled.
  virtual void abandon() noexcept = 0;
};

// Each letter followed by five line ends, in `encoding` (the original
// characters of field values in UTF-8); `path` "-" is standard output.
// Throws OpenError when the file cannot be created.
std::unique_ptr<LetterSink> makeTextFileSink(std::string path, TextEncoding encoding);

// One job for the run, a form feed after each letter.
std::unique_ptr<LetterSink> makePrinterSink(Printer& printer);

// The letters passing over the screen as line output, `after` following each.
std::unique_ptr<LetterSink> makeEchoSink(Console& console, std::string_view after);

}  // namespace qd::printing
