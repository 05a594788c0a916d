// Letters as PDF: each letter starts on a page of its own and flows onto
// the next pages when it is longer than one, its lines exactly as merged,
// in the page setup's font and paper. A whole run goes to one file (or
// standard output) as the pages are made; one letter's PDF can also be
// made in memory (a mail attachment).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/pdf/page_setup.h"
#include "printing/letter_sink.h"

namespace qd::printing {

// The creator named in a PDF's metadata when the setup names none.
std::string defaultPdfCreator();

class PdfSink : public LetterSink {
 public:
  virtual const pdf::PageLayout& layout() const noexcept = 0;
  virtual int pages() const noexcept = 0;
};

// The whole run in one PDF at `path` ("-": standard output), put in place
// when finished; a run given up or abandoned leaves no file (half a PDF is
// no document). Throws OpenError when the file cannot be created or no
// font can be found.
std::unique_ptr<PdfSink> makePdfFileSink(std::string path, const pdf::PageSetup& setup);
// The same, the bytes appended to `out` (which must outlive the sink).
std::unique_ptr<PdfSink> makePdfMemorySink(std::string& out, const pdf::PageSetup& setup);

// One letter's PDF, in memory.
std::string letterPdf(const Letter& letter, const pdf::PageSetup& setup);

// The lines of a letter as the PDF shows them, in UTF-8 (the original
// characters of field values where the letter has them).
void forEachLetterLine(const Letter& letter, std::string& scratch, const std::function<void(std::string_view)>& line);

}  // namespace qd::printing
