// The PDF part (quilldoc-pdf.so): the text-page writer on cairo and pango,
// loaded by the program's TextPdf only when a PDF is made.
#include <utility>

#include "parts/pdf/cairo_text_pdf.h"

extern "C" [[gnu::visibility("default")]] qd::pdf::TextPdfEngine* quilldoc_open_pdf(const qd::pdf::PageSetup& setup,
                                                                                    qd::pdf::TextPdf::ByteSink out) {
  return new qd::pdf::CairoTextPdf(setup, std::move(out));
}
