// Page rendering against the peers, in one run: pages 1-20 of the corpus's
// pdfLaTeX book (GeoTopo) at 150 DPI, a photo page and a vector-art page.
//
// In one process: the engine renders each page through the facade into a
// BMP and writes it into a scratch folder; pdftoppm writes PPM and mutool
// PNM files of the same pages there, so all three write the same pictures.
// Prints the minimum and the median wall time of the runs, the ratios of
// the minimums and of the medians to both peers, and how far the engine's
// peak memory grows while it renders, against one page's pixmap of 4 bytes
// a pixel (0 when an earlier case already reached a higher peak); the
// growth holds the pixmap and the BMP file made of it. The peers' times
// include starting their process and libraries, the engine's do not: on
// the one-page cases that start weighs most, and the rows below compare
// like with like.
//
// One process per page (a viewer opened on one page): the book's pages
// again, each by a new pdfrender process writing a PPM file, beside
// `pdftoppm -r 150 -f N -l N` and `mutool draw -r 150` for the same page.
// Prints the sums over the pages of each page's minimum and median time,
// their ratios, and each tool's largest peak memory of a page's process
// against that page's pixmap.
//
// One process, a damaged page: page 1 of pdfjs/bug1978317.pdf (no readable
// trailer; pdftoppm cannot open it) at 100 DPI, by pdfrender writing a PPM
// file beside `mutool draw -r 100 -c rgb` writing a PNM file (left to
// itself it writes this page in grey): 32,768 link annotations in an object
// stream of 65,542 objects and 16,384 clipped strokes and glyphs. Prints
// both tools' minimum and median, the ratios to mutool and each tool's
// peak memory against the pixmap.
//
// The runs of the three tools are taken in turns, so that a busy machine
// weighs on all three alike; the spread between minimum and median shows
// how busy it was.
//
//   render [CORPUS_DIR]      default: the corpus folder of the build

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/peer_runs.h"
#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/pdf_facade.h"
#include "pdf/core/text/pdf_encoding.h"
#include "pdf/render/page_render_entry.h"

#ifndef QUENDRAL_PDFRENDER
#define QUENDRAL_PDFRENDER "pdfrender"
#endif

#ifndef QUENDRAL_CORPUS_DIR
#define QUENDRAL_CORPUS_DIR ""
#endif

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using bench::Ratio;
using bench::RunProcess;
using bench::Runs;
using bench::SecondsSince;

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

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

uint32_t Le32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

bool WriteFile(const std::string& Name, std::string_view Bytes) {
  std::FILE* f = std::fopen(Name.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(Bytes.data(), 1, Bytes.size(), f) == Bytes.size();
  return std::fclose(f) == 0 && written;
}

double RunPeer(const std::string& command) {
  const auto start = Clock::now();
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
  return SecondsSince(start);
}

// A row: minimum and median of the engine and both peers (Times, in that
// order), then the ratios of the minimums and of the medians.
void PrintTimes(const char* Name, const double (&Times)[6]) {
  std::printf("%-18s %7.3f %7.3f  %7.3f %7.3f  %7.3f %7.3f  %6.2f %6.2f  %6.2f %6.2f", Name, Times[0], Times[1],
              Times[2], Times[3], Times[4], Times[5], Ratio(Times[0], Times[2]), Ratio(Times[1], Times[3]),
              Ratio(Times[0], Times[4]), Ratio(Times[1], Times[5]));
}

void PrintHeader(const char* First, const char* Own) {
  std::printf("%-18s %15s  %15s  %15s  %13s  %13s %14s\n", First, Own, "pdftoppm s", "mutool s", "/ pdftoppm",
              "/ mutool", "memory/pixmap");
  std::printf("%-18s %7s %7s  %7s %7s  %7s %7s  %6s %6s  %6s %6s\n", "", "min", "median", "min", "median", "min",
              "median", "min", "median", "min", "median");
}

constexpr int kRuns = 5;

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

  PrintHeader("case", "engine s");
  std::vector<std::string> summary;
  // A line of the summary; Times holds minimum and median of the engine,
  // pdftoppm and mutool.
  auto summarise = [&summary](const std::string& Name, const double (&Times)[6]) {
    char line[200];
    std::snprintf(line, sizeof line, "%s: ratio to pdftoppm %.2f (median %.2f), to mutool %.2f (median %.2f)",
                  Name.c_str(), Ratio(Times[0], Times[2]), Ratio(Times[1], Times[3]), Ratio(Times[0], Times[4]),
                  Ratio(Times[1], Times[5]));
    summary.push_back(line);
  };
  for (const Case& c : cases) {
    if (!fs::exists(c.file)) {
      std::printf("%-18s missing: %s\n", c.name, c.file.c_str());
      continue;
    }
    // The engine: one facade, every page into a BMP written to a file. The
    // memory measure is the growth of the peak after the file is loaded.
    Runs own, poppler, mupdf;
    double memory = 0;
    for (int run = 0; run < kRuns; ++run) {
      const auto start = Clock::now();
      pdf::TVelcaniPDFLibrary1311 engine;
      size_t pixmap = 0;
      bool ok = engine.LoadFromFile(pdf::UTF8ToWide(c.file), u"") == 1;
      const long before = PeakKilobytes();
      for (int p = c.first; ok && p <= c.last; ++p) {
        pdf::TMemoryStream bmp;
        ok = engine.RenderPageToStream(dpi, p, 0, bmp) == 1 &&
             WriteFile((scratch / ("engine" + std::to_string(p) + ".bmp")).string(), bmp.Bytes());
        // The page's pixmap: 4 bytes a pixel, as the canvas draws.
        const std::string_view b = bmp.Bytes();
        if (b.size() >= 26) pixmap = std::max<size_t>(pixmap, size_t(Le32(b, 18)) * Le32(b, 22) * 4);
      }
      own.Add(ok ? SecondsSince(start) : -1);
      if (pixmap) memory = std::max(memory, double(PeakKilobytes() - before) * 1024 / double(pixmap));

      const std::string range = " -f " + std::to_string(c.first) + " -l " + std::to_string(c.last) + " ";
      poppler.Add(RunPeer("pdftoppm -r 150" + range + Quoted(c.file) + " " + Quoted((scratch / "poppler").string())));
      mupdf.Add(RunPeer("mutool draw -q -r 150 -F pnm -o " + Quoted((scratch / "mupdf%d.pnm").string()) + " " +
                        Quoted(c.file) + " " + std::to_string(c.first) + "-" + std::to_string(c.last)));
    }
    if (own.Failed || poppler.Failed || mupdf.Failed) {
      std::printf("%-18s failed (engine %d, pdftoppm %d, mutool %d)\n", c.name, own.Failed, poppler.Failed,
                  mupdf.Failed);
      continue;
    }
    const double times[6] = {own.Min(), own.Median(), poppler.Min(), poppler.Median(), mupdf.Min(), mupdf.Median()};
    PrintTimes(c.name, times);
    std::printf(" %14.2f\n", memory);
    summarise(c.name, times);
  }

  // One process per page: the sums over the pages of each page's minimum
  // and median.
  const Case& book = cases[0];
  const std::string pdfrender = QUENDRAL_PDFRENDER;
  if (fs::exists(book.file)) {
    std::printf("\none process per page, %s\n", book.name);
    PrintHeader("tool", "s");
    double minimum[3] = {0, 0, 0}, median[3] = {0, 0, 0}, memory[3] = {0, 0, 0};
    bool failed[3] = {false, false, false};
    for (int p = book.first; p <= book.last; ++p) {
      const std::string page = std::to_string(p);
      const std::string ppm = (scratch / ("page" + page + ".ppm")).string();
      const std::vector<std::string> commands[3] = {
          {pdfrender, book.file, "150", ppm, "--page", page},
          {"pdftoppm", "-r", "150", "-f", page, "-l", page, book.file, (scratch / "poppler").string()},
          {"mutool", "draw", "-q", "-r", "150", "-F", "pnm", "-o", (scratch / "mupdf.pnm").string(), book.file, page},
      };
      Runs runs[3];
      for (int run = 0; run < kRuns; ++run)
        for (int t = 0; t < 3; ++t) runs[t].Add(RunProcess(commands[t], (scratch / "peak.txt").string()));
      // The page's pixmap from the engine's picture: width and height of the PPM.
      size_t pixmap = 0;
      if (std::FILE* f = std::fopen(ppm.c_str(), "rb")) {
        unsigned w = 0, h = 0;
        if (std::fscanf(f, "P6 %u %u", &w, &h) == 2) pixmap = size_t(w) * h * 4;
        std::fclose(f);
      }
      for (int t = 0; t < 3; ++t) {
        failed[t] = failed[t] || runs[t].Failed;
        minimum[t] += runs[t].Min();
        median[t] += runs[t].Median();
        if (pixmap) memory[t] = std::max(memory[t], double(runs[t].PeakKB) * 1024 / double(pixmap));
      }
    }
    const char* names[3] = {"pdfrender", "pdftoppm", "mutool draw"};
    for (int t = 0; t < 3; ++t) {
      if (failed[t]) {
        std::printf("%-18s failed\n", names[t]);
        continue;
      }
      // Each tool's row shows its own times in the first pair and its ratios to the peers.
      std::printf("%-18s %7.3f %7.3f  %7s %7s  %7s %7s  %6.2f %6.2f  %6.2f %6.2f %14.2f\n", names[t], minimum[t],
                  median[t], "", "", "", "", Ratio(minimum[t], minimum[1]), Ratio(median[t], median[1]),
                  Ratio(minimum[t], minimum[2]), Ratio(median[t], median[2]), memory[t]);
    }
    if (!failed[0] && !failed[1] && !failed[2])
      summarise("one process per page", {minimum[0], median[0], minimum[1], median[1], minimum[2], median[2]});
  }

  // One process, the damaged page, against mutool alone.
  const std::string damaged = corpus + "/pdfjs/bug1978317.pdf";
  if (fs::exists(damaged) && fs::exists(pdfrender)) {
    std::printf("\none process, damaged page (pdfjs/bug1978317.pdf page 1, 100 DPI; pdftoppm cannot open it)\n");
    std::printf("%-18s %15s  %13s %14s\n", "tool", "s", "/ mutool", "memory/pixmap");
    std::printf("%-18s %7s %7s  %6s %6s\n", "", "min", "median", "min", "median");
    const std::string ppm = (scratch / "damaged.ppm").string();
    const std::vector<std::string> commands[2] = {
        {pdfrender, damaged, "100", ppm},
        {"mutool", "draw", "-q", "-r", "100", "-c", "rgb", "-F", "pnm", "-o", (scratch / "mupdf.pnm").string(), damaged,
         "1"},
    };
    Runs runs[2];
    for (int run = 0; run < kRuns; ++run)
      for (int t = 0; t < 2; ++t) runs[t].Add(RunProcess(commands[t], (scratch / "peak.txt").string()));
    size_t pixmap = 0;
    if (std::FILE* f = std::fopen(ppm.c_str(), "rb")) {
      unsigned w = 0, h = 0;
      if (std::fscanf(f, "P6 %u %u", &w, &h) == 2) pixmap = size_t(w) * h * 4;
      std::fclose(f);
    }
    const char* names[2] = {"pdfrender", "mutool draw"};
    for (int t = 0; t < 2; ++t) {
      if (runs[t].Failed) {
        std::printf("%-18s failed\n", names[t]);
        continue;
      }
      std::printf("%-18s %7.3f %7.3f  %6.2f %6.2f %14.2f\n", names[t], runs[t].Min(), runs[t].Median(),
                  Ratio(runs[t].Min(), runs[1].Min()), Ratio(runs[t].Median(), runs[1].Median()),
                  pixmap ? double(runs[t].PeakKB) * 1024 / double(pixmap) : 0.0);
    }
    if (!runs[0].Failed && !runs[1].Failed) {
      char line[200];
      std::snprintf(line, sizeof line, "damaged page, one process: ratio to mutool %.2f (median %.2f)",
                    Ratio(runs[0].Min(), runs[1].Min()), Ratio(runs[0].Median(), runs[1].Median()));
      summary.push_back(line);
    }
  }

  std::printf("\n%u cores; the engine's time over the peer's, of the minimums and of the medians of %d runs:\n",
              std::thread::hardware_concurrency(), kRuns);
  for (const std::string& line : summary) std::printf("%s\n", line.c_str());

  std::error_code ec;
  fs::remove_all(scratch, ec);
  return 0;
}
