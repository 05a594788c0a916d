// Line output (? and ??) to every channel that is on: the screen, the
// printer echo, the alternate file; and EJECT and TYPE.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/console/alternate_file.h"
#include "platform/console/screen.h"
#include "platform/console/settings.h"
#include "platform/core/text_encoding.h"

namespace qd {

class Printer;

class LineOutput {
 public:
  LineOutput(Screen& screen, Printer& printer, Settings& settings);
  LineOutput(const LineOutput&) = delete;
  LineOutput& operator=(const LineOutput&) = delete;

  Printer& printer() noexcept { return printer_; }

  // To the screen (scrolling like a console, unless CONSOLE is off), the
  // printer (PRINTER on), the alternate file (ALTERNATE on with a file open).
  void qout(std::string_view text);   // CR LF, then text
  void qqout(std::string_view text);  // text only
  // qqout, the alternate file given the original characters of the text's
  // stretches in `originals` where it is UTF-8 (the other channels take the
  // CP437 text).
  void qqout(std::string_view text, std::span<const OriginalText> originals);
  // SET ALTERNATE TO name: creates the file, replacing one of that name
  // (".TXT" added to a name without an extension; blanks around the name
  // dropped); "" closes it. Throws OpenError. The file gets the bytes as
  // written (CP437, CR LF line ends, no end-of-file mark), or their UTF-8
  // form when `encoding` says so. Writes are buffered and reach the file at
  // SET ALTERNATE OFF and at closing; a write that fails (disk full, file
  // too large) throws OpenError "Write error" and keeps what it could not
  // write, for flushAlternate() to try again.
  void setAlternate(const std::string& name, TextEncoding encoding = TextEncoding::Cp437);
  void closeAlternate();
  void flushAlternate();
  // Closes the alternate file without writing what is still buffered.
  void discardAlternate() noexcept;
  bool alternateOpen() const noexcept;
  // EJECT: form feed to the printer (whether printer echo is on or not).
  // Switching printer echo off does not end the print job: the print run
  // calls printer().endJob() when its output is finished.
  void eject();
  // TYPE file [TO PRINTER]: the file's text, from a new line, to the screen
  // (unless CONSOLE is off) and to the printer. Throws OpenError.
  void typeFile(const std::string& path, bool toPrinter);

 private:
  Screen& screen_;
  Printer& printer_;
  Settings& settings_;
  AlternateFile alternate_;
};

}  // namespace qd
