// The PDF sinks: letters into pdf::TextPdf, the bytes drained into the file
// between letters (cairo's own writes never fail: they go to memory first).
#include "printing/pdf_sink.h"

#include <functional>
#include <optional>

#include "platform/core/errors.h"
#include "platform/pdf/text_pdf.h"
#include "printing/file_output.h"

#ifndef QUILLDOC_VERSION
// Turns letters into PDF pages and routes the document's bytes to a file or to the caller's
// string. For a file, the callback given to doc_ gathers bytes in pending_, and drain() hands them
// to FileOutput after each letter. finish() comes last: it closes the document, drains what that
// produced and commits the file. A memory sink has no file_, so draining, retrying and abandoning
// do nothing there.
#define QUILLDOC_VERSION "1"
#endif

namespace qd::printing {

std::string defaultPdfCreator() { return "QUILLDOC " QUILLDOC_VERSION; }

// The views passed to the callback point into scratch and last only until it is reused. An empty
// letter gives no line, a lone CR LF one empty line; CR LF, A, CR LF, CR LF, B gives A, an empty
// line and B.
void forEachLetterLine(const Letter& letter, std::string& scratch, const std::function<void(std::string_view)>& line) {
  scratch.clear();
  appendEncoded(scratch, letter.text, TextEncoding::Utf8, letter.originals);
  std::string_view rest = scratch;
  if (rest.starts_with("\r\n")) rest.remove_prefix(2);
  else if (rest.empty()) return;
  for (;;) {
    const std::size_t end = rest.find("\r\n");
    line(rest.substr(0, end));
    if (end == std::string_view::npos) return;
    rest.remove_prefix(end + 2);
  }
}

namespace {

pdf::PageSetup withCreator(pdf::PageSetup setup) {
  if (setup.creator.empty()) setup.creator = defaultPdfCreator();
  return setup;
}

class PdfSinkImpl final : public PdfSink {
 public:
  // To a file: `file` set; to memory: `memory` set.
  PdfSinkImpl(std::optional<std::string> path, std::string* memory, const pdf::PageSetup& setup) : memory_(memory) {
    const std::string name = path.value_or("PDF");
    try {
      doc_.emplace(withCreator(setup), [this](std::string_view bytes) {
        if (memory_) memory_->append(bytes);
        else pending_.append(bytes);
      });
    } catch (const std::runtime_error& e) {
      throw OpenError(e.what(), name, 0);
    }
    // Opened only once the document has started, so a setup that fails there throws before a
    // temporary exists.
    if (path) file_.emplace(std::move(*path));
  }

  const pdf::PageLayout& layout() const noexcept override { return doc_->layout(); }
  int pages() const noexcept override { return doc_->pages(); }

  void put(const Letter& letter) override {
    doc_->newPage();
    forEachLetterLine(letter, utf8_, [&](std::string_view l) { doc_->line(l); });
    drain();
  }
  void retry() override {
    if (file_) file_->flush();
  }
  void finish() override {
    try {
      doc_->finish();
    } catch (const std::runtime_error& e) {
      throw OtherError(e.what());
    }
    drain();
    if (file_) file_->commit();
  }
  bool keepWritten() noexcept override {
    abandon();
    return false;
  }
  void abandon() noexcept override {
    if (file_) file_->discard();
  }

 private:
  // The bytes cairo made go to the file; a write that fails keeps them
  // there for retry().
  void drain() {
    if (!file_ || pending_.empty()) return;
    std::string bytes;
    // Emptied before the write: when write() throws, FileOutput already keeps these bytes, and a
    // copy left in pending_ would go out twice.
    bytes.swap(pending_);
    file_->write(bytes);
  }

  std::optional<FileOutput> file_;
  std::string* memory_ = nullptr;
  std::string pending_;
  std::string utf8_;
  // Declared last so that it is destroyed first, while the strings its callback appends to still
  // exist.
  std::optional<pdf::TextPdf> doc_;
};

}  // namespace

std::unique_ptr<PdfSink> makePdfFileSink(std::string path, const pdf::PageSetup& setup) {
  return std::make_unique<PdfSinkImpl>(std::move(path), nullptr, setup);
}

std::unique_ptr<PdfSink> makePdfMemorySink(std::string& out, const pdf::PageSetup& setup) {
  return std::make_unique<PdfSinkImpl>(std::nullopt, &out, setup);
}

std::string letterPdf(const Letter& letter, const pdf::PageSetup& setup) {
  std::string out;
  const auto sink = makePdfMemorySink(out, setup);
  sink->put(letter);
  sink->finish();
  return out;
}

}  // namespace qd::printing
