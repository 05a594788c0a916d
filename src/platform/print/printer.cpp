// qd::Printer: picks the kind of printer from the destination text and
// hands the print run to it.
#include "platform/print/printer.h"

#include <cstdlib>

#include "platform/print/print_sink.h"

namespace qd {

struct Printer::Impl {
  std::string destination;
  std::unique_ptr<print::PrintSink> sink;
};

namespace {
std::string configuredDestination() {
  const char* v = std::getenv("QUILLDOC_PRINTER");
  return v ? v : "";
}
}  // namespace

Printer::Printer() : Printer(configuredDestination()) {}

Printer::Printer(std::string destination) : impl_(std::make_unique<Impl>()) {
  impl_->sink = !destination.empty() && destination.front() == '/' ? print::makeDeviceSink(destination)
                                                                   : print::makeCupsSink(destination);
  impl_->destination = std::move(destination);
}

// A run still open when the program ends is finished, not thrown away.
Printer::~Printer() {
  try {
    impl_->sink->endJob();
  } catch (...) {
  }
}

bool Printer::ready() { return impl_->sink->ready(); }
std::string Printer::notReadyReason() const { return impl_->sink->notReadyReason(); }
void Printer::write(std::string_view cp437) { impl_->sink->write(cp437); }
void Printer::formFeed() { impl_->sink->write("\f"); }
void Printer::endJob() { impl_->sink->endJob(); }
void Printer::cancelJob() noexcept { impl_->sink->cancelJob(); }
bool Printer::jobOpen() const noexcept { return impl_->sink->jobOpen(); }
const std::string& Printer::destination() const noexcept { return impl_->destination; }
void Printer::setPageSetup(const pdf::PageSetup& setup, bool rawText) { impl_->sink->setPageSetup(setup, rawText); }

}  // namespace qd
