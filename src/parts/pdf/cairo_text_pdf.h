// The writer of the PDF part: text pages through cairo and pango, as
// TextPdf (platform/pdf/text_pdf.h) describes them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/pdf/text_pdf_engine.h"

namespace qd::pdf {

class CairoTextPdf final : public TextPdfEngine {
 public:
  using ByteSink = TextPdf::ByteSink;
  // Throws std::runtime_error when no font or no PDF surface can be made.
  CairoTextPdf(const PageSetup& setup, ByteSink out);
  ~CairoTextPdf() override;
  CairoTextPdf(const CairoTextPdf&) = delete;
  CairoTextPdf& operator=(const CairoTextPdf&) = delete;

  const PageLayout& layout() const noexcept override;
  const std::string& fontFamily() const noexcept override;
  void newPage() override;
  void line(std::string_view utf8) override;
  void finish() override;
  int pages() const noexcept override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qd::pdf
