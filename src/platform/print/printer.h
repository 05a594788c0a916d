// The printer: a CUPS destination (the user's default, LPDEST/PRINTER and
// lpoptions honoured, or the one named by QUILLDOC_PRINTER), or a printer
// device or named pipe when QUILLDOC_PRINTER begins with "/". One job per print run:
// started by the first write, finished by endJob().
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/pdf/page_setup.h"

namespace qd {

class Printer {
 public:
  Printer();                                  // reads QUILLDOC_PRINTER
  explicit Printer(std::string destination);  // "" = CUPS default, "/..." = path
  ~Printer();

  // ISPRINTER: CUPS answers, the destination exists, idle or processing,
  // accepting jobs, no reason ending in "-error"; a path is a character device or a named pipe that can be opened for
  // writing.
  bool ready();
  // After ready() said no: why, in words ("no such destination", "an
  // ordinary file, not a printer device or a named pipe", ...); "" when the
  // printer simply is not ready.
  std::string notReadyReason() const;
  // CP437 bytes; sent to CUPS as UTF-8, to a path raw. Throws PrinterError.
  void write(std::string_view cp437);
  void formFeed();            // 0x0C
  void endJob();              // finishes the job, if one is open
  void cancelJob() noexcept;  // abandons the job, if one is open (see PrintSink)
  bool jobOpen() const noexcept;
  const std::string& destination() const noexcept;

  // How a CUPS queue with a driver (a PPD, or IPP Everywhere) is given the
  // letters: as a PDF laid out by `setup` (one page from each form feed),
  // unless `rawText` asks for today's text job. A raw queue and a device
  // always get the text. Takes effect at the next job.
  void setPageSetup(const pdf::PageSetup& setup, bool rawText);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qd
