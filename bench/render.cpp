// Page rendering against the peers, in one run: pages 1-20 of the corpus's
// pdfLaTeX book (GeoTopo) at 150 DPI, a photo page and a vector-art page.
//
// In one process: the engine renders each page through the facade into a
// BMP in memory (the program's road); pdftoppm writes PPM and mutool PNM
// files of the same pages. Prints the wall times, the ratios to both
// peers, and how far the engine's peak memory grows while it renders,
// against one page's pixmap of 4 bytes a pixel (0 when an earlier case
// already reached a higher peak); the growth holds the pixmap and the BMP
// file made of it.
//
// One process per page (a viewer opened on one page): the book's pages
// again, each by a new pdfrender process writing a PPM file, beside
// `pdftoppm -r 150 -f N -l N` and `mutool draw -r 150` for the same page.
// Prints the summed wall times, the ratios, and each tool's largest peak
// memory of a page's process against that page's pixmap.
//
// Every time is the best of three runs, taken in turns, so that a busy
// machine weighs on all three tools alike.
//
//   render [CORPUS_DIR]      default: the corpus folder of the build

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

#ifndef QUENDRAL_PDFRENDER
#define QUENDRAL_PDFRENDER "pdfrender"
#endif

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

// One run of a program: its wall time and peak memory (kilobytes, 0 when
// unknown); time -1 when it failed. The peak comes from /usr/bin/time: a
// process forked from this one would count this one's memory as its own.
struct Process {
  double Seconds = -1;
  long PeakKB = 0;
};

Process RunProcess(std::vector<std::string> args, const fs::path& scratch) {
  const std::string peakFile = (scratch / "peak.txt").string();
  const bool timed = access("/usr/bin/time", X_OK) == 0;
  if (timed) args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", peakFile});
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  Process run{Seconds(start), 0};
  if (std::FILE* f = timed ? std::fopen(peakFile.c_str(), "r") : nullptr) {
    if (std::fscanf(f, "%ld", &run.PeakKB) != 1) run.PeakKB = 0;
    std::fclose(f);
  }
  return run;
}

// The smaller time of two runs; the larger peak.
void KeepBest(Process& best, const Process& run) {
  if (run.Seconds < 0) return;
  if (best.Seconds < 0 || run.Seconds < best.Seconds) best.Seconds = run.Seconds;
  best.PeakKB = std::max(best.PeakKB, run.PeakKB);
}

constexpr int kRuns = 3;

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
    double own = -1, poppler = -1, mupdf = -1, memory = 0;
    auto best = [](double& kept, double run) {
      if (run >= 0 && (kept < 0 || run < kept)) kept = run;
    };
    for (int run = 0; run < kRuns; ++run) {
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
      best(own, Seconds(start));
      if (pixmap) memory = std::max(memory, double(PeakKilobytes() - before) * 1024 / double(pixmap));

      const std::string range = " -f " + std::to_string(c.first) + " -l " + std::to_string(c.last) + " ";
      best(poppler, RunPeer("pdftoppm -r 150" + range + Quoted(c.file) + " " + Quoted((scratch / "poppler").string())));
      best(mupdf, RunPeer("mutool draw -q -r 150 -F pnm -o " + Quoted((scratch / "mupdf%d.pnm").string()) + " " +
                          Quoted(c.file) + " " + std::to_string(c.first) + "-" + std::to_string(c.last)));
    }
    std::printf("%-18s %10.3f %10.3f %10.3f %12.2f %12.2f %14.2f\n", c.name, own, poppler, mupdf,
                poppler > 0 ? own / poppler : 0, mupdf > 0 ? own / mupdf : 0, memory);
  }

  // One process per page.
  const Case& book = cases[0];
  const std::string pdfrender = QUENDRAL_PDFRENDER;
  if (fs::exists(book.file)) {
    std::printf("\none process per page, %s\n", book.name);
    std::printf("%-18s %10s %10s %10s %12s %12s %14s\n", "tool", "s", "", "", "/ pdftoppm", "/ mutool",
                "memory/pixmap");
    double total[3] = {0, 0, 0};
    double memory[3] = {0, 0, 0};
    bool failed[3] = {false, false, false};
    for (int p = book.first; p <= book.last; ++p) {
      const std::string page = std::to_string(p);
      const std::string ppm = (scratch / ("page" + page + ".ppm")).string();
      const std::vector<std::string> commands[3] = {
          {pdfrender, book.file, "150", ppm, "--page", page},
          {"pdftoppm", "-r", "150", "-f", page, "-l", page, book.file, (scratch / "poppler").string()},
          {"mutool", "draw", "-q", "-r", "150", "-F", "pnm", "-o", (scratch / "mupdf.pnm").string(), book.file, page},
      };
      Process best[3];
      for (int run = 0; run < kRuns; ++run)
        for (int t = 0; t < 3; ++t) KeepBest(best[t], RunProcess(commands[t], scratch));
      // The page's pixmap from the engine's picture: width and height of the PPM.
      size_t pixmap = 0;
      if (std::FILE* f = std::fopen(ppm.c_str(), "rb")) {
        unsigned w = 0, h = 0;
        if (std::fscanf(f, "P6 %u %u", &w, &h) == 2) pixmap = size_t(w) * h * 4;
        std::fclose(f);
      }
      for (int t = 0; t < 3; ++t) {
        if (best[t].Seconds < 0) failed[t] = true;
        total[t] += best[t].Seconds;
        if (pixmap) memory[t] = std::max(memory[t], double(best[t].PeakKB) * 1024 / double(pixmap));
      }
    }
    const char* names[3] = {"pdfrender", "pdftoppm", "mutool draw"};
    for (int t = 0; t < 3; ++t) {
      if (failed[t]) {
        std::printf("%-18s failed\n", names[t]);
        continue;
      }
      std::printf("%-18s %10.3f %10s %10s %12.2f %12.2f %14.2f\n", names[t], total[t], "", "",
                  failed[1] ? 0 : total[t] / total[1], failed[2] ? 0 : total[t] / total[2], memory[t]);
    }
  }

  std::error_code ec;
  fs::remove_all(scratch, ec);
  return 0;
}
