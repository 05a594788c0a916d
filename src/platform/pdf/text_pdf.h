// A PDF of monospaced text pages, written as it is made: pages of lines in
// DejaVu Sans Mono (found through fontconfig; embedded as a subset by
// cairo), placed on a grid of the page setup's columns, the text kept
// extractable and searchable, title and creator in the metadata. Each
// distinct character is shaped once; a line with a character the font
// cannot place on the grid (a glyph from another font, a combining mark) is
// laid out by pango instead. Memory stays flat: one page is held at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pdf/page_setup.h"

namespace qd::pdf {

class TextPdf {
 public:
  // The bytes of the document as they are made. It is called from inside
  // cairo and must not throw: keep the bytes and write them out between
  // pages.
  using ByteSink = std::function<void(std::string_view)>;

  // Throws std::runtime_error when no font or no PDF surface can be made.
  TextPdf(const PageSetup& setup, ByteSink out);
  ~TextPdf();
  TextPdf(const TextPdf&) = delete;
  TextPdf& operator=(const TextPdf&) = delete;

  const PageLayout& layout() const noexcept;
  // The font family fontconfig gave for DejaVu Sans Mono.
  const std::string& fontFamily() const noexcept;

  // Starts a new page (the page open, if any, is finished, even when empty).
  void newPage();
  // One line of UTF-8 text; on a full page the next page is started first.
  void line(std::string_view utf8);
  // Finishes the last page and the document. Throws std::runtime_error
  // when cairo failed.
  void finish();
  int pages() const noexcept;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qd::pdf
