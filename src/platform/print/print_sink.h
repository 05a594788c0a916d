// The two kinds of printer behind qd::Printer: a CUPS destination and a
// device or file path. Each keeps the text of the print run it is sending;
// a write that fails keeps nothing of its own text (the caller retries that
// write) and everything written before it, so a retry loses nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pdf/page_setup.h"

namespace qd::print {

// Bytes handed to the spooler or the device at a time.
inline constexpr std::size_t kSendChunk = 16 * 1024;

class PrintSink {
 public:
  virtual ~PrintSink() = default;
  virtual bool ready() = 0;
  // After ready() said no: why, in words ("" when nothing more is known).
  virtual std::string notReadyReason() const { return {}; }
  // CP437 text; throws PrinterError.
  virtual void write(std::string_view cp437) = 0;
  // Finishes the run's job; nothing when no run is open. Throws PrinterError.
  virtual void endJob() = 0;
  // Abandons the run's job: nothing more of it is sent, and what the
  // spooler already holds is cancelled (text already written to a device
  // cannot be taken back).
  virtual void cancelJob() noexcept = 0;
  virtual bool jobOpen() const noexcept = 0;
  // See Printer::setPageSetup; a device takes text only.
  virtual void setPageSetup(const pdf::PageSetup&, bool /*rawText*/) {}
};

// "" is the user's CUPS default destination; "name" or "name/instance".
std::unique_ptr<PrintSink> makeCupsSink(const std::string& destination);
// Written raw in CP437 to a character device or a named pipe; any other
// path is not ready (notReadyReason() says why).
std::unique_ptr<PrintSink> makeDeviceSink(const std::string& path);

}  // namespace qd::print
