// Benchmark: letters written to PDF. N one-page letters of 14 lines (a
// letter of the demo's kind, names and amounts varying), already merged,
// go through the program's PDF sink (printing/pdf_sink.h: the grid route,
// one shaping per distinct character, one cairo_show_text_glyphs per page)
// into a file; beside it, in the same run, two floors of our own on the same
// lines and paper: a minimal pangocairo program (one PangoLayout per page,
// pango_cairo_show_layout) and a minimal cairo program that places the
// glyphs it was given (no shaping, no text clusters). Then full 60-line
// pages, and the peak resident memory after 1,000 and after 100,000 letters
// (the pages are written as they are made, so it must stay flat).
// Goals: the sink within 1.5x of the pango floor, at least 3,000 one-page
// letters a second and 1,000 full pages a second on one core.
//
//   bench_pdf_letters <work-dir> [letters]
#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/pdf/paper.h"
#include "printing/pdf_sink.h"

namespace {

using qd::bench::Clock;
using qd::bench::msSince;

const char* kNames[] = {"John Smith", "Mary O'brien", "Ana Lopez", "Peter Novak", "Li Wei", "Sara Jones"};

// The letter of record i: `lines` lines, the usual 14 or a full page.
std::vector<std::string> letterLines(int i, int lines) {
  const std::string name = kNames[i % 6];
  std::vector<std::string> l = {
      "01/01/27",
      "",
      name,
      std::to_string(10 + i % 90) + " Maple Street",
      "Springfield, IL    6270" + std::to_string(i % 10),
      "",
      "Dear " + name + ",",
      "",
      "Our records show an open balance of $" + std::to_string(100 + i % 900) + ".50 on your account, which was due on",
      "01/15/25. If you have already sent your payment, please accept our thanks.",
      "",
      "Yours sincerely,",
      "",
      "Accounts Department"};
  for (int k = 0; static_cast<int>(l.size()) < lines; ++k)
    l.push_back("Item " + std::to_string(k + 1) + ": the quick brown fox jumps over the lazy dog, " +
                std::to_string(i));
  l.resize(static_cast<std::size_t>(lines));
  for (std::string& s : l) s.resize(80, ' ');  // as the formatter fills them
  return l;
}

std::string letterText(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\r\n" + l;
  return out;
}

qd::pdf::PageSetup setup() {
  qd::pdf::PageSetup s;
  s.paper = *qd::pdf::paperNamed("a4");
  s.columns = 80;
  s.title = "BENCH";
  return s;
}

// The program's way: the letters through the PDF file sink. Returns ms.
double sinkRun(const std::vector<std::string>& letters, int n, const std::string& path, double* rssAt1000 = nullptr) {
  const auto t0 = Clock::now();
  auto sink = qd::printing::makePdfFileSink(path, setup());
  for (int i = 0; i < n; ++i) {
    const std::string& t = letters[static_cast<std::size_t>(i) % letters.size()];
    sink->put(qd::printing::Letter{static_cast<std::uint32_t>(i + 1), t, {}});
    if (rssAt1000 && i == 999) *rssAt1000 = qd::bench::peakRssMb();
  }
  sink->finish();
  return msSince(t0);
}

cairo_status_t toFile(void* closure, const unsigned char* data, unsigned int length) {
  return std::fwrite(data, 1, length, static_cast<FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                             : CAIRO_STATUS_WRITE_ERROR;
}

// Floor 1: a minimal pangocairo program, one layout per page.
double pangoFloor(const std::vector<std::vector<std::string>>& pages, int n, const std::string& path,
                  const qd::pdf::PageLayout& l) {
  const auto t0 = Clock::now();
  FILE* f = std::fopen(path.c_str(), "wb");
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(toFile, f, l.widthPt, l.heightPt);
  cairo_t* cr = cairo_create(s);
  PangoContext* ctx = pango_cairo_create_context(cr);
  pango_cairo_context_set_resolution(ctx, 72);
  pango_context_set_round_glyph_positions(ctx, FALSE);
  PangoFontDescription* d = pango_font_description_from_string("DejaVu Sans Mono");
  pango_font_description_set_absolute_size(d, l.fontPt * PANGO_SCALE);
  PangoLayout* layout = pango_layout_new(ctx);
  pango_layout_set_font_description(layout, d);
  std::string text;
  for (int i = 0; i < n; ++i) {
    text.clear();
    for (const std::string& line : pages[static_cast<std::size_t>(i) % pages.size()]) (text += line) += '\n';
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    cairo_move_to(cr, l.marginPt, l.marginPt);
    pango_cairo_show_layout(cr, layout);
    cairo_show_page(cr);
  }
  g_object_unref(layout);
  pango_font_description_free(d);
  g_object_unref(ctx);
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
  std::fclose(f);
  return msSince(t0);
}

// Floor 2: the glyphs placed by cairo alone, their indexes known (shaped
// once up front, outside the clock), one show per page.
double glyphFloor(const std::vector<std::vector<std::string>>& pages, int n, const std::string& path,
                  const qd::pdf::PageLayout& l) {
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* scr = cairo_create(scratch);
  PangoContext* ctx = pango_cairo_create_context(scr);
  pango_cairo_context_set_resolution(ctx, 72);
  PangoFontDescription* d = pango_font_description_from_string("DejaVu Sans Mono");
  pango_font_description_set_absolute_size(d, l.fontPt * PANGO_SCALE);
  PangoFont* font = pango_context_load_font(ctx, d);
  cairo_scaled_font_t* sf = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
  std::vector<unsigned long> glyphOf(128, 0);
  for (int c = 32; c < 127; ++c) {
    const char ch = static_cast<char>(c);
    cairo_glyph_t* g = nullptr;
    int ng = 0;
    cairo_scaled_font_text_to_glyphs(sf, 0, 0, &ch, 1, &g, &ng, nullptr, nullptr, nullptr);
    if (ng == 1) glyphOf[static_cast<std::size_t>(c)] = g[0].index;
    cairo_glyph_free(g);
  }
  const auto t0 = Clock::now();
  FILE* f = std::fopen(path.c_str(), "wb");
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(toFile, f, l.widthPt, l.heightPt);
  cairo_t* cr = cairo_create(s);
  cairo_set_scaled_font(cr, sf);
  std::vector<cairo_glyph_t> glyphs;
  for (int i = 0; i < n; ++i) {
    glyphs.clear();
    const auto& page = pages[static_cast<std::size_t>(i) % pages.size()];
    for (std::size_t r = 0; r < page.size(); ++r) {
      const std::string& line = page[r];
      const std::size_t end = line.find_last_not_of(' ') + 1;
      for (std::size_t c = 0; c < end; ++c)
        glyphs.push_back({glyphOf[static_cast<unsigned char>(line[c]) & 127],
                          l.marginPt + static_cast<double>(c) * l.advancePt,
                          l.marginPt + static_cast<double>(r) * l.lineHeightPt + l.ascentPt});
    }
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
  std::fclose(f);
  const double ms = msSince(t0);
  g_object_unref(font);
  pango_font_description_free(d);
  g_object_unref(ctx);
  cairo_destroy(scr);
  cairo_surface_destroy(scratch);
  return ms;
}

template <class Run>
double best(int turns, Run run) {
  double b = 1e300;
  for (int t = 0; t < turns; ++t) b = std::min(b, run());
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_pdf_letters <work-dir> [letters]\n");
    return 2;
  }
  const std::string work = argv[1];
  const int n = argc > 2 ? std::atoi(argv[2]) : 10000;
  std::vector<std::vector<std::string>> pages14, pages60;
  std::vector<std::string> letters14, letters60;
  for (int i = 0; i < 600; ++i) {
    pages14.push_back(letterLines(i, 14));
    letters14.push_back(letterText(pages14.back()));
    pages60.push_back(letterLines(i, 60));
    letters60.push_back(letterText(pages60.back()));
  }
  const std::string out = work + "/letters.pdf";
  // Warm up: the font found and loaded once.
  sinkRun(letters14, 100, out);
  qd::pdf::PageLayout layout;
  {
    std::string mem;
    auto s = qd::printing::makePdfMemorySink(mem, setup());
    layout = s->layout();
  }
  std::printf("%d one-page letters of 14 lines, A4, 80 columns (%.2f pt), best of 3:\n", n, layout.fontPt);
  const double sink = best(3, [&] { return sinkRun(letters14, n, out); });
  const double pango = best(3, [&] { return pangoFloor(pages14, n, work + "/floor.pdf", layout); });
  const double glyphs = best(3, [&] { return glyphFloor(pages14, n, work + "/floor2.pdf", layout); });
  auto rate = [&](double ms, int count) { return count / (ms / 1000.0); };
  std::printf("  %-34s %9.0f ms %9.0f pages/s\n", "quilldoc PDF sink", sink, rate(sink, n));
  std::printf("  %-34s %9.0f ms %9.0f pages/s\n", "floor: pangocairo, layout per page", pango, rate(pango, n));
  std::printf("  %-34s %9.0f ms %9.0f pages/s\n", "floor: cairo glyphs given", glyphs, rate(glyphs, n));
  std::printf("  sink/pango floor %.2fx (goal <= 1.5x), sink/glyph floor %.2fx\n", sink / pango, sink / glyphs);

  const int full = n / 4;
  const double sink60 = best(3, [&] { return sinkRun(letters60, full, out); });
  const double pango60 = best(3, [&] { return pangoFloor(pages60, full, work + "/floor.pdf", layout); });
  std::printf("%d full pages of 60 lines:\n", full);
  std::printf("  %-34s %9.0f ms %9.0f pages/s (goal >= 1,000)\n", "quilldoc PDF sink", sink60, rate(sink60, full));
  std::printf("  %-34s %9.0f ms %9.0f pages/s\n", "floor: pangocairo, layout per page", pango60, rate(pango60, full));

  double at1000 = 0;
  const double big = sinkRun(letters14, 100000, out, &at1000);
  std::printf("100,000 letters: %.0f ms; peak RSS %.1f MB after 1,000 letters, %.1f MB after 100,000\n", big, at1000,
              qd::bench::peakRssMb());
  const bool ok = rate(sink, n) >= 3000 && sink <= 1.5 * pango && rate(sink60, full) >= 1000;
  std::printf("%s\n", ok ? "goals met" : "GOALS NOT MET");
  return 0;
}
