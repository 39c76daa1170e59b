// Page rendering against the peers, in one run: pages 1-20 of the corpus's
// pdfLaTeX book (GeoTopo) at 150 DPI, a photo page and a vector-art page.
// The engine renders each page through the facade into a BMP in memory (the
// program's road); pdftoppm writes PPM and mutool PNM files of the same
// pages. Prints the wall times, the ratios to both peers, and how far the
// engine's peak memory grows while it renders, against one page's pixmap of
// 4 bytes a pixel (0 when an earlier case already reached a higher peak);
// the growth holds the pixmap and the BMP file made of it.
//
//   render [CORPUS_DIR]      default: the corpus folder of the build

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/pdf_facade.h"
#include "pdf/core/text/pdf_encoding.h"
#include "pdf/render/page_render_entry.h"

#ifndef QUENDRAL_CORPUS_DIR
#define QUENDRAL_CORPUS_DIR ""
#endif

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct Case {
  const char* name;
  std::string file;
  int first, last;
};

std::string Quoted(const std::string& S) {
  std::string q = "'";
  for (char c : S) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double RunPeer(const std::string& command) {
  const auto start = Clock::now();
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const char* env = std::getenv("QUENDRAL_CORPUS_DIR");
  const std::string corpus = argc > 1 ? argv[1] : env && *env ? env : QUENDRAL_CORPUS_DIR;
  const double dpi = 150;
  const Case cases[] = {
      {"book pages 1-20", corpus + "/real/009-pdflatex-geotopo_GeoTopo-komprimiert.pdf", 1, 20},
      {"photo page", corpus + "/real/023-cmyk-image_cmyk-image.pdf", 1, 1},
      {"vector-art page", corpus + "/pdfjs/personwithdog.pdf", 1, 1},
  };
  pdf::RegisterPageRenderer();
  const fs::path scratch = fs::temp_directory_path() / "quendral-render-bench";
  fs::create_directories(scratch);

  std::printf("%-18s %10s %10s %10s %12s %12s %14s\n", "case", "engine s", "pdftoppm s", "mutool s", "/ pdftoppm",
              "/ mutool", "memory/pixmap");
  for (const Case& c : cases) {
    if (!fs::exists(c.file)) {
      std::printf("%-18s missing: %s\n", c.name, c.file.c_str());
      continue;
    }
    // The engine: one facade, every page into a BMP in memory. The memory
    // measure is the growth of the peak after the file is loaded.
    const auto start = Clock::now();
    pdf::TVelcaniPDFLibrary1311 engine;
    size_t pixmap = 0;
    const bool loaded = engine.LoadFromFile(pdf::UTF8ToWide(c.file), u"") == 1;
    const long before = PeakKilobytes();
    if (loaded) {
      for (int p = c.first; p <= c.last; ++p) {
        pdf::TMemoryStream bmp;
        engine.RenderPageToStream(dpi, p, 0, bmp);
        // The page's pixmap: 4 bytes a pixel, as the canvas draws.
        const std::string_view b = bmp.Bytes();
        if (b.size() >= 26) {
          auto u32 = [&](size_t at) { return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24; };
          pixmap = std::max<size_t>(pixmap, size_t(u32(18)) * u32(22) * 4);
        }
      }
    }
    const double own = Seconds(start);
    const double memory = pixmap ? double(PeakKilobytes() - before) * 1024 / double(pixmap) : 0;

    const std::string range = " -f " + std::to_string(c.first) + " -l " + std::to_string(c.last) + " ";
    const double poppler =
        RunPeer("pdftoppm -r 150" + range + Quoted(c.file) + " " + Quoted((scratch / "poppler").string()));
    const double mupdf = RunPeer("mutool draw -q -r 150 -F pnm -o " + Quoted((scratch / "mupdf%d.pnm").string()) +
                                 " " + Quoted(c.file) + " " + std::to_string(c.first) + "-" + std::to_string(c.last));
    std::printf("%-18s %10.3f %10.3f %10.3f %12.2f %12.2f %14.2f\n", c.name, own, poppler, mupdf,
                poppler > 0 ? own / poppler : 0, mupdf > 0 ? own / mupdf : 0, memory);
  }
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return 0;
}
