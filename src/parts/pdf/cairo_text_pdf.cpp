// Monospaced text pages through cairo and pango (see text_pdf.h), the
// writer inside the PDF part (quilldoc-pdf.so). The grid
// route: pango shapes each distinct character once, in the one font, and a
// page's glyphs go out as one cairo_show_text_glyphs with a cluster per
// character, so the text maps back to the characters exactly. Pango's own
// layout takes the lines the grid cannot carry.
#include "parts/pdf/cairo_text_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace qd::pdf {
namespace {

// Writes text lines as PDF pages through a byte sink. The constructor measures the font, works out
// the page layout from it and opens the surface. Each line is then turned into glyphs at fixed
// columns, collected until the page ends, or is drawn at once by pango when one of its characters
// does not fit the grid. Glyph lookups are remembered for the life of the writer, and finish()
// must come last, since it draws the open page and closes the PDF.
constexpr const char* kFontFamily = "DejaVu Sans Mono";
// Kept apart from kNotOnGrid so that a character that failed once is remembered as failed and not
// shaped again.
constexpr std::int32_t kNotLooked = -2;
constexpr std::int32_t kNotOnGrid = -1;
// Code points below this index a flat table of 12288 entries in each writer; the rest go to a hash
// map.
constexpr char32_t kCachedBelow = 0x3000;  // Latin, Greek, Cyrillic, box drawing...

// The next code point of UTF-8 text, and its length in bytes; a byte that
// starts no well-formed sequence stands for U+FFFD on its own.
char32_t nextCodePoint(std::string_view s, std::size_t at, std::size_t& len) {
  const auto b = static_cast<unsigned char>(s[at]);
  auto cont = [&](std::size_t i) {
    return at + i < s.size() && (static_cast<unsigned char>(s[at + i]) & 0xC0) == 0x80;
  };
  auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[at + i]) & 0x3F); };
  if (b < 0x80) {
    len = 1;
    return b;
  }
  // C0 and C1 could only start overlong forms of ASCII, so two-byte sequences begin at C2.
  if (b >= 0xC2 && b < 0xE0 && cont(1)) {
    len = 2;
    return (static_cast<char32_t>(b & 0x1F) << 6) | byte(1);
  }
  if (b >= 0xE0 && b < 0xF0 && cont(1) && cont(2)) {
    len = 3;
    const char32_t cp = (static_cast<char32_t>(b & 0x0F) << 12) | (byte(1) << 6) | byte(2);
    // Overlong forms and surrogates fall through to the end, where the length goes back to 1 and
    // the next byte is read afresh. E2 82 AC passes: 0x2000, 0x80 and 0x2C make U+20AC.
    if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) return cp;
  }
  if (b >= 0xF0 && b < 0xF5 && cont(1) && cont(2) && cont(3)) {
    len = 4;
    const char32_t cp = (static_cast<char32_t>(b & 0x07) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
    if (cp >= 0x10000 && cp <= 0x10FFFF) return cp;
  }
  len = 1;
  return 0xFFFD;
}

// Cairo is C code, so an exception from the sink must not pass through it. It becomes a write
// error, which stays on the surface and is thrown again as a runtime_error by finish().
cairo_status_t writeBytes(void* closure, const unsigned char* data, unsigned int length) {
  try {
    (*static_cast<TextPdf::ByteSink*>(closure))(std::string_view(reinterpret_cast<const char*>(data), length));
    return CAIRO_STATUS_SUCCESS;
  } catch (...) {
    return CAIRO_STATUS_WRITE_ERROR;
  }
}

}  // namespace

// Owns the cairo and pango handles and the page being collected. It lives on the heap behind
// impl_, so the address of the sink given to cairo stays the same until the surface is gone.
struct CairoTextPdf::Impl {
  ByteSink out;
  PageLayout layout;
  std::string family;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  PangoContext* context = nullptr;
  PangoFontDescription* desc = nullptr;
  PangoFont* font = nullptr;
  cairo_scaled_font_t* scaled = nullptr;  // owned by font
  PangoLayout* shaper = nullptr;          // one character at a time, and the lines off the grid
  std::vector<std::int32_t> glyphBelow = std::vector<std::int32_t>(kCachedBelow, kNotLooked);
  std::unordered_map<char32_t, std::int32_t> glyphAbove;

  // The page being made.
  bool pageOpen = false;
  int lineNo = 0;
  int pages = 0;
  // One cluster goes with each glyph, so both vectors have the same length, and the clusters' byte
  // counts add up to the size of the text.
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string text;
  bool finished = false;

  // The handles start as null, so this also clears up after a constructor that threw halfway.
  // Destroying a surface that was not finished can still write to the sink, which is alive here
  // because members go after this body.
  ~Impl() {
    if (shaper) g_object_unref(shaper);
    if (font) g_object_unref(font);
    if (desc) pango_font_description_free(desc);
    if (context) g_object_unref(context);
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }

  // The glyph of the character at the grid's advance in the one font, or
  // kNotOnGrid.
  std::int32_t shape(char32_t cp) {
    // g_unichar_to_utf8 writes at most 6 bytes and no terminator, hence the length passed on.
    char buf[8];
    const gint n = g_unichar_to_utf8(static_cast<gunichar>(cp), buf);
    pango_layout_set_text(shaper, buf, n);
    PangoLayoutLine* l = pango_layout_get_line_readonly(shaper, 0);
    if (!l || !l->runs || l->runs->next) return kNotOnGrid;
    const auto* run = static_cast<const PangoGlyphItem*>(l->runs->data);
    if (run->glyphs->num_glyphs != 1) return kNotOnGrid;
    const PangoGlyphInfo& g = run->glyphs->glyphs[0];
    if (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG || g.glyph == PANGO_GLYPH_EMPTY) return kNotOnGrid;
    // Pango may take a character from a fallback font, whose glyph numbers mean nothing in the
    // font the page is drawn with. Another font object is accepted only when its family name is
    // the measured one.
    if (run->item->analysis.font != font) {
      PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
      const bool same = family == pango_font_description_get_family(d);
      pango_font_description_free(d);
      if (!same) return kNotOnGrid;
    }
    // Pango counts in 1024ths of a unit. An advance of 6 pt is 6144, so a glyph may differ by
    // about 61 before it is turned away.
    const double advance = layout.advancePt * PANGO_SCALE;
    if (std::abs(g.geometry.width - advance) > advance * 0.01 || g.geometry.x_offset != 0 || g.geometry.y_offset != 0)
      return kNotOnGrid;
    return static_cast<std::int32_t>(g.glyph);
  }

  // Shapes a character on its first use only, and keeps a refusal just like a glyph number.
  std::int32_t glyphOf(char32_t cp) {
    if (cp < kCachedBelow) {
      std::int32_t& g = glyphBelow[cp];
      if (g == kNotLooked) g = shape(cp);
      return g;
    }
    auto [it, added] = glyphAbove.try_emplace(cp, kNotLooked);
    if (added) it->second = shape(cp);
    return it->second;
  }

  // Draws the collected glyphs, emits the page and resets the state for the next one. An open page
  // without glyphs is emitted and counted too; with no page open nothing happens.
  void endPage() {
    if (!pageOpen) return;
    if (!glyphs.empty()) {
      cairo_set_scaled_font(cr, scaled);
      cairo_show_text_glyphs(cr, text.data(), static_cast<int>(text.size()), glyphs.data(),
                             static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                             static_cast<cairo_text_cluster_flags_t>(0));
    }
    cairo_show_page(cr);
    glyphs.clear();
    clusters.clear();
    text.clear();
    pageOpen = false;
    lineNo = 0;
    ++pages;
  }

  // Closes the page before it, if one is open, so a second call in a row leaves a blank page.
  void beginPage() {
    endPage();
    pageOpen = true;
  }

  // A line pango lays out itself, its baseline where the grid's would be.
  void layOut(std::string_view utf8, double baseline) {
    // The layout is shared with shape(), which sets its own text on each call, so nothing has to
    // be restored here. Pango places a layout by its top, so the distance down to its baseline is
    // taken off.
    pango_layout_set_text(shaper, utf8.data(), static_cast<int>(utf8.size()));
    const double above = pango_layout_get_baseline(shaper) / static_cast<double>(PANGO_SCALE);
    cairo_move_to(cr, layout.marginPt, baseline - above);
    pango_cairo_show_layout(cr, shaper);
  }

  void line(std::string_view utf8) {
    // A page is opened only when a line needs it, so text that exactly fills a page leaves no
    // blank one behind. With a margin of 36, a line height of 12 and an ascent of 9, the third
    // line has its baseline at 36 + 24 + 9 = 69.
    if (!pageOpen || lineNo == layout.linesPerPage) beginPage();
    const double baseline = layout.marginPt + lineNo * layout.lineHeightPt + layout.ascentPt;
    ++lineNo;
    std::size_t end = utf8.size();
    while (end > 0 && utf8[end - 1] == ' ') --end;  // trailing blanks show nothing
    utf8 = utf8.substr(0, end);
    // Marks where this line starts, so its glyphs can be taken back if a later character is off
    // the grid.
    const std::size_t glyphsBefore = glyphs.size(), textBefore = text.size();
    int col = 0;
    for (std::size_t at = 0; at < utf8.size();) {
      std::size_t len = 1;
      char32_t cp = nextCodePoint(utf8, at, len);
      if (cp < 0x20 || cp == 0x7F) cp = ' ';
      const std::int32_t g = glyphOf(cp);
      // One such character sends the whole line to pango. What was already collected for it is
      // dropped first, or its start would be drawn twice.
      if (g == kNotOnGrid) {
        glyphs.resize(glyphsBefore);
        clusters.resize(glyphsBefore);
        text.resize(textBefore);
        layOut(utf8, baseline);
        return;
      }
      glyphs.push_back(
          cairo_glyph_t{static_cast<unsigned long>(g), layout.marginPt + col * layout.advancePt, baseline});
      // True for printable ASCII and for well-formed longer sequences. A control character, or a
      // stray byte drawn as U+FFFD, goes to the other branch, which keeps the page text valid
      // UTF-8 as cairo requires.
      if (cp == static_cast<char32_t>(static_cast<unsigned char>(utf8[at])) || len > 1) {
        text.append(utf8.substr(at, len));
        clusters.push_back(cairo_text_cluster_t{static_cast<int>(len), 1});
      } else {
        text += ' ';  // a control character shows as a blank
        clusters.push_back(cairo_text_cluster_t{1, 1});
      }
      at += len;
      ++col;
    }
  }
};

// The order matters: measuring gives the layout, the layout gives the surface its size and the
// font its size, and the shaper needs both context and font.
CairoTextPdf::CairoTextPdf(const PageSetup& setup, TextPdf::ByteSink out) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.out = std::move(out);
  // Measured on a scratch surface first: the font's advance and line height
  // decide the page's layout, and so the surface's size.
  {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    PangoContext* ctx = pango_cairo_create_context(cr);
    pango_cairo_context_set_resolution(ctx, 72);
    pango_context_set_round_glyph_positions(ctx, FALSE);
    cairo_font_options_t* fo = cairo_font_options_create();
    // Without hinting the advance grows in step with the size, so what is measured at 1000 units
    // holds at the size the layout chooses.
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(ctx, fo);
    PangoFontDescription* d = pango_font_description_from_string(kFontFamily);
    pango_font_description_set_absolute_size(d, 1000.0 * PANGO_SCALE);
    PangoLayout* l = pango_layout_new(ctx);
    pango_layout_set_font_description(l, d);
    pango_layout_set_text(l, "MMMMMMMMMM", -1);
    PangoRectangle logical{};
    pango_layout_get_extents(l, nullptr, &logical);
    // Ten letters 6020 units wide in all give an advance of 0.602 em.
    const double advanceEm = logical.width / 10.0 / PANGO_SCALE / 1000.0;
    const double lineEm = logical.height / static_cast<double>(PANGO_SCALE) / 1000.0;
    const double ascentEm = pango_layout_get_baseline(l) / static_cast<double>(PANGO_SCALE) / 1000.0;
    PangoFont* f = pango_context_load_font(ctx, d);
    if (f) {
      PangoFontDescription* fd = pango_font_describe(f);
      // The family that was really loaded, which may differ from the one asked for; shape()
      // compares against this name.
      m.family = pango_font_description_get_family(fd) ? pango_font_description_get_family(fd) : "";
      pango_font_description_free(fd);
      g_object_unref(f);
    }
    g_object_unref(l);
    pango_font_description_free(d);
    cairo_font_options_destroy(fo);
    g_object_unref(ctx);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    // Written as negated comparisons so that a NaN is refused as well.
    if (!(advanceEm > 0) || !(lineEm > 0) || m.family.empty()) throw std::runtime_error("no monospaced font found");
    m.layout = layoutPages(setup, advanceEm, lineEm, ascentEm);
  }
  m.surface = cairo_pdf_surface_create_for_stream(writeBytes, &m.out, m.layout.widthPt, m.layout.heightPt);
  if (cairo_surface_status(m.surface) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot make a PDF surface");
  if (!setup.title.empty()) cairo_pdf_surface_set_metadata(m.surface, CAIRO_PDF_METADATA_TITLE, setup.title.c_str());
  if (!setup.creator.empty())
    cairo_pdf_surface_set_metadata(m.surface, CAIRO_PDF_METADATA_CREATOR, setup.creator.c_str());
  m.cr = cairo_create(m.surface);
  m.context = pango_cairo_create_context(m.cr);
  pango_cairo_context_set_resolution(m.context, 72);
  pango_context_set_round_glyph_positions(m.context, FALSE);
  // The same options as on the scratch surface, or glyph widths could stray from the measured
  // advance and fail the check in shape().
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(m.context, fo);
  cairo_font_options_destroy(fo);
  m.desc = pango_font_description_from_string(kFontFamily);
  pango_font_description_set_absolute_size(m.desc, m.layout.fontPt * PANGO_SCALE);
  m.font = pango_context_load_font(m.context, m.desc);
  if (!m.font) throw std::runtime_error("cannot load the font " + std::string(kFontFamily));
  m.scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(m.font));
  if (!m.scaled) throw std::runtime_error("cannot load the font " + std::string(kFontFamily));
  m.shaper = pango_layout_new(m.context);
  pango_layout_set_font_description(m.shaper, m.desc);
  cairo_set_source_rgb(m.cr, 0, 0, 0);
}

CairoTextPdf::~CairoTextPdf() = default;

const PageLayout& CairoTextPdf::layout() const noexcept { return impl_->layout; }
const std::string& CairoTextPdf::fontFamily() const noexcept { return impl_->family; }
// Counts pages already emitted; the open page is added when it ends.
int CairoTextPdf::pages() const noexcept { return impl_->pages; }

void CairoTextPdf::newPage() { impl_->beginPage(); }

void CairoTextPdf::line(std::string_view utf8) { impl_->line(utf8); }

void CairoTextPdf::finish() {
  Impl& m = *impl_;
  if (m.finished) return;
  // Set before the work, so a call after a failed one returns quietly and does not throw again.
  m.finished = true;
  m.endPage();
  // Finishing writes out the rest of the PDF through the sink, so the status is read only
  // afterwards; it also holds any earlier write error.
  cairo_surface_finish(m.surface);
  const cairo_status_t status = cairo_surface_status(m.surface);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(std::string("PDF: ") + cairo_status_to_string(status));
}

}  // namespace qd::pdf
