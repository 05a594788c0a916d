// A print run sent to a CUPS destination as one job. A queue with a driver
// (a PPD, or IPP Everywhere) gets the run as one PDF (application/pdf), a
// page from each form feed, laid out by the page setup, so the driver
// receives a document it can place on its paper; it is made as the text
// comes and sent when the run ends. A raw queue (CUPS's "Local Raw
// Printer", which would print PDF source) and a run asked for as raw text
// get today's job: created at the run's first write, the text going to the
// spooler as UTF-8 in chunks. endJob() closes the document. Every call opens its own connection to
// the server (the unix socket or host that cupsServer() names), so a server
// that is down shows as "not ready" instead of "no such destination".
// libcups is loaded at the sink's first call (cups_library.h): a sink made
// and never used, as every run makes one, costs no library.
#include "platform/print/cups_sink.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/pdf/paper.h"
#include "platform/pdf/text_pdf.h"

#include "platform/core/errors.h"
#include "platform/print/cp437_utf8.h"
#include "platform/print/cups_library.h"
#include "platform/print/print_sink.h"

namespace qd::print {
namespace {

constexpr int kConnectTimeoutMs = 5000;
constexpr const char* kJobTitle = "QUILLDOC";
constexpr const char* kDocumentName = "letters";

// Nothing may ever stop and ask for a password: an answer of "none" makes
// libcups give up on authentication instead.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

http_t* connectServer(const CupsLibrary& cups) {
  return cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC, cups.cupsEncryption(),
                           /*blocking=*/1, kConnectTimeoutMs, nullptr);
}

struct Connection {
  const CupsLibrary& cups;
  http_t* http = connectServer(cups);
  explicit Connection(const CupsLibrary& c) : cups(c) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (http) cups.httpClose(http);
  }
};

// CUPS names a queue without a driver so; a queue that names no model at
// all is taken as raw too (text is what such a queue has always had).
bool rawQueue(std::string_view makeAndModel) { return makeAndModel.empty() || makeAndModel == "Local Raw Printer"; }

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

class CupsSink final : public PrintSink {
 public:
  explicit CupsSink(const std::string& destination) {
    auto slash = destination.find('/');
    name_ = destination.substr(0, slash);
    if (slash != std::string::npos) instance_ = destination.substr(slash + 1);
  }
  ~CupsSink() override { dropJob(); }

  bool ready() override {
    reason_.clear();
    if (!library()) {
      reason_ = "the CUPS library (libcups) is not installed";
      return false;
    }
    Connection c(*cups_);
    if (!c.http) {
      reason_ = "the CUPS server " + std::string(cups_->cupsServer()) + " cannot be reached";
      return false;
    }
    cups_dest_t* dest = lookUp(c.http);
    if (!dest) {
      // No answer from the server at all is not a missing destination.
      const ipp_status_t status = cups_->cupsLastError();
      if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL)
        reason_ = "the CUPS server " + std::string(cups_->cupsServer()) + " cannot be reached";
      else
        reason_ = name_.empty() ? "no default CUPS destination is set" : "there is no CUPS destination '" + name_ + "'";
      return false;
    }
    auto option = [this, dest](const char* name) -> std::string_view {
      const char* v = cups_->cupsGetOption(name, dest->num_options, dest->options);
      return v ? v : "";
    };
    bool ok = cupsDestinationReady(option("printer-state"), option("printer-is-accepting-jobs"),
                                   option("printer-state-reasons"));
    cups_->cupsFreeDests(1, dest);
    return ok;
  }

  void write(std::string_view cp437) override {
    if (format_ == Format::Unknown && !chooseFormat()) throw PrinterError();
    if (format_ == Format::Pdf) {
      addPdfText(cp437);
      runOpen_ = true;
      return;
    }
    const std::size_t before = runText_.size();
    appendCp437AsUtf8(runText_, cp437);
    if ((jobId_ == 0 && !startJob()) || !send(/*all=*/false)) {
      dropJob();
      runText_.resize(before);
      throw PrinterError();
    }
    runOpen_ = true;
  }

  // A PDF run is finished once and then sent whole; a send that fails is
  // tried again from the start by the next endJob().
  void endJob() override {
    if (!runOpen_) return;
    if (format_ == Format::Pdf && !pdfFinished_) {
      if (!pageText_.empty()) addPage();
      try {
        pdf_->finish();
      } catch (const std::runtime_error&) {
        cancelJob();
        throw PrinterError();
      }
      pdfFinished_ = true;
    }
    if ((jobId_ == 0 && !startJob()) || !send(/*all=*/true) || !finishDocument()) {
      dropJob();
      throw PrinterError();
    }
    cups_->httpClose(http_);
    http_ = nullptr;
    jobId_ = 0;
    sent_ = 0;
    resetRun();
  }

  void setPageSetup(const pdf::PageSetup& setup, bool rawText) override {
    setup_ = setup;
    rawText_ = rawText;
  }

  bool jobOpen() const noexcept override { return runOpen_; }

  std::string notReadyReason() const override { return reason_; }

  void cancelJob() noexcept override {
    dropJob();
    resetRun();
  }

 private:
  // libcups, loaded by the first call that needs it; nullptr when this
  // machine has none. Its password callback is set for the calling thread.
  const CupsLibrary* library() {
    if (!cups_) {
      cups_ = cupsLibrary();
      if (cups_) cups_->cupsSetPasswordCB2(noPassword, nullptr);
    }
    return cups_;
  }

  cups_dest_t* lookUp(http_t* http) const {
    return cups_->cupsGetNamedDest(http, name_.empty() ? nullptr : name_.c_str(),
                                   instance_.empty() ? nullptr : instance_.c_str());
  }

  void resetRun() noexcept {
    std::string().swap(runText_);
    runOpen_ = false;
    format_ = Format::Unknown;
    pdf_.reset();
    pdfFinished_ = false;
    pageText_.clear();
  }

  // What the run's queue is given, looked up at its first write: PDF for a
  // queue with a driver (text when no font can be found for it), text for a
  // raw queue or when raw text is asked for. False when the destination
  // cannot be looked up.
  bool chooseFormat() {
    if (!library()) return false;
    Connection c(*cups_);
    if (!c.http) return false;
    cups_dest_t* dest = lookUp(c.http);
    if (!dest) return false;
    const char* model = cups_->cupsGetOption("printer-make-and-model", dest->num_options, dest->options);
    const bool raw = rawQueue(model ? model : "");
    cups_->cupsFreeDests(1, dest);
    format_ = Format::Text;
    if (raw || rawText_) return true;
    pdf::PageSetup setup = setup_.value_or(pdf::PageSetup{});
    if (!setup_) setup.paper = pdf::systemPaper();
    if (setup.title.empty()) setup.title = kJobTitle;
    try {
      pdf_ = std::make_unique<pdf::TextPdf>(setup, [this](std::string_view bytes) { runText_.append(bytes); });
      format_ = Format::Pdf;
    } catch (const std::runtime_error&) {
      // No font: the driver still lays out text.
    }
    return true;
  }

  // The text of a PDF run: each form feed ends a page; a page's text is a
  // line end before each of its lines, as the letters come.
  void addPdfText(std::string_view cp437) {
    for (;;) {
      const std::size_t ff = cp437.find('\f');
      pageText_.append(cp437.substr(0, ff));
      if (ff == std::string_view::npos) return;
      addPage();
      cp437.remove_prefix(ff + 1);
    }
  }

  void addPage() {
    pdf_->newPage();
    std::string_view rest = pageText_;
    if (rest.starts_with("\r\n")) rest.remove_prefix(2);
    if (!rest.empty()) {
      for (;;) {
        const std::size_t end = rest.find("\r\n");
        lineUtf8_.clear();
        appendCp437AsUtf8(lineUtf8_, rest.substr(0, end));
        pdf_->line(lineUtf8_);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 2);
      }
    }
    pageText_.clear();
  }

  // Connects, finds the destination and opens a job with one document.
  // The destination's options (lpoptions included) go with the job, as lp
  // sends them. After a failed attempt the whole run is sent again.
  bool startJob() {
    if (!library()) return false;
    http_ = connectServer(*cups_);
    if (!http_) return false;
    cups_dest_t* dest = lookUp(http_);
    if (!dest) return false;
    queue_ = dest->name;
    jobId_ = cups_->cupsCreateJob(http_, dest->name, kJobTitle, dest->num_options, dest->options);
    cups_->cupsFreeDests(1, dest);
    if (jobId_ <= 0) {
      jobId_ = 0;
      return false;
    }
    sent_ = 0;
    const char* format = format_ == Format::Pdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_TEXT;
    return cups_->cupsStartDocument(http_, queue_.c_str(), jobId_, kDocumentName, format,
                                    /*last_document=*/1) == HTTP_STATUS_CONTINUE;
  }

  // Sends what is waiting: whole chunks only, or everything when all is set.
  bool send(bool all) {
    while (runText_.size() - sent_ >= kSendChunk || (all && sent_ < runText_.size())) {
      std::size_t n = std::min(kSendChunk, runText_.size() - sent_);
      if (cups_->cupsWriteRequestData(http_, runText_.data() + sent_, n) != HTTP_STATUS_CONTINUE) return false;
      sent_ += n;
    }
    return true;
  }

  bool finishDocument() {
    ipp_status_t status = cups_->cupsFinishDocument(http_, queue_.c_str());
    return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
  }

  // Abandons the open job, if any: the spooler must not print half a run.
  void dropJob() noexcept {
    if (http_) {
      cups_->httpClose(http_);
      http_ = nullptr;
    }
    if (jobId_ > 0) {
      Connection c(*cups_);
      if (c.http) cups_->cupsCancelJob2(c.http, queue_.c_str(), jobId_, 0);
    }
    jobId_ = 0;
    sent_ = 0;
  }

  std::string name_, instance_;        // as configured; empty name = default
  const CupsLibrary* cups_ = nullptr;  // loaded at the first call that needs it
  http_t* http_ = nullptr;             // the open job's connection
  std::string queue_;                  // the destination's real name
  int jobId_ = 0;
  std::string runText_;   // the run so far, UTF-8
  std::size_t sent_ = 0;  // bytes of runText_ sent to the open job
  bool runOpen_ = false;
  std::string reason_;  // why ready() said no, in words
  // The run's document: unknown until its first write.
  enum class Format { Unknown, Text, Pdf };
  Format format_ = Format::Unknown;
  std::optional<pdf::PageSetup> setup_;  // as the caller set it; the system's paper otherwise
  bool rawText_ = false;
  std::unique_ptr<pdf::TextPdf> pdf_;  // a PDF run's document, its bytes in runText_
  bool pdfFinished_ = false;
  std::string pageText_;  // CP437 text of the page being taken
  std::string lineUtf8_;
};

}  // namespace

bool cupsDestinationReady(std::string_view state, std::string_view accepting, std::string_view reasons) noexcept {
  if (state != "3" && state != "4") return false;
  if (accepting != "true") return false;
  while (!reasons.empty()) {
    auto comma = reasons.find(',');
    std::string_view reason = reasons.substr(0, comma);
    if (endsWith(reason, "-error")) return false;
    reasons = comma == std::string_view::npos ? std::string_view{} : reasons.substr(comma + 1);
  }
  return true;
}

std::unique_ptr<PrintSink> makeCupsSink(const std::string& destination) {
  return std::make_unique<CupsSink>(destination);
}

}  // namespace qd::print
