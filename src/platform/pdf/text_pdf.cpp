// The program's side of a PDF of text pages (see text_pdf.h): the writer
// itself, on cairo and pango, is the PDF part (quilldoc-pdf.so, found beside
// the program), loaded when the first document is made; every call goes on
// to it.
#include "platform/pdf/text_pdf.h"

#include <utility>

#include "platform/core/part_loader.h"
#include "platform/pdf/text_pdf_engine.h"

namespace qd::pdf {
namespace {

// The part's entry, loaded once; throws std::runtime_error when the part
// cannot be loaded (a PDF then fails as it does without a font).
auto partEntry() {
  static const auto entry = reinterpret_cast<decltype(&quilldoc_open_pdf)>(loadPartSymbol(kPdfPartFile, kPdfPartEntry));
  return entry;
}

}  // namespace

struct TextPdf::Impl {
  std::unique_ptr<TextPdfEngine> engine;
};

TextPdf::TextPdf(const PageSetup& setup, ByteSink out) : impl_(std::make_unique<Impl>()) {
  impl_->engine.reset(partEntry()(setup, std::move(out)));
}

TextPdf::~TextPdf() = default;

const PageLayout& TextPdf::layout() const noexcept { return impl_->engine->layout(); }
const std::string& TextPdf::fontFamily() const noexcept { return impl_->engine->fontFamily(); }
int TextPdf::pages() const noexcept { return impl_->engine->pages(); }
void TextPdf::newPage() { impl_->engine->newPage(); }
void TextPdf::line(std::string_view utf8) { impl_->engine->line(utf8); }
void TextPdf::finish() { impl_->engine->finish(); }

}  // namespace qd::pdf

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig, pango and cairo keep their caches for the life of the process
// and free them at no point: not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\nleak:libpangocairo-1.0.so\n"
         "leak:libcairo.so\nleak:libharfbuzz.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n";
}
// ...and a program's standard error stays its own.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
