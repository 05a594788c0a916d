// What a PDF of text pages does, as the PDF part (quilldoc-pdf.so) gives
// it: the program's TextPdf (text_pdf.h) loads the part when the first PDF
// is made and hands every call to this interface, so cairo, pango and the
// libraries below them are mapped only by runs that write a PDF.
#pragma once

#include <string>
#include <string_view>

#include "platform/pdf/page_setup.h"
#include "platform/pdf/text_pdf.h"

namespace qd::pdf {

class TextPdfEngine {
 public:
  virtual ~TextPdfEngine() = default;
  virtual const PageLayout& layout() const noexcept = 0;
  virtual const std::string& fontFamily() const noexcept = 0;
  virtual void newPage() = 0;
  virtual void line(std::string_view utf8) = 0;
  virtual void finish() = 0;
  virtual int pages() const noexcept = 0;
};

inline constexpr const char* kPdfPartFile = "quilldoc-pdf.so";
inline constexpr const char* kPdfPartEntry = "quilldoc_open_pdf";

}  // namespace qd::pdf

extern "C" {
// The part's entry: a document on `setup` writing to `out`, owned by the
// caller; throws std::runtime_error as TextPdf's constructor does.
qd::pdf::TextPdfEngine* quilldoc_open_pdf(const qd::pdf::PageSetup& setup, qd::pdf::TextPdf::ByteSink out);
}
