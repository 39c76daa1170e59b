// Image decoding against its peers, in one run:
//  1. every image XObject and inline image of the PDFs in the corpus's real/
//     folder (or of the folders given), decoded to the pixels the page
//     renderer draws (masks applied), beside "pdfimages" writing the same
//     files' images (uncompressed PPM/PBM into a scratch folder);
//  2. a 300 ppi A4 CMYK JPEG photo made here, decoded as an image XObject
//     (DCTDecode, DeviceCMYK: decode and CMYK conversion), beside
//     "djpeg -dct int -pnm", which converts CMYK to RGB as well;
//  3. the peak memory of the photo's decoding (in a fresh process) beside
//     the size of the decoded image;
//  4. pages made here with a one-bit scan of 12000 x 12000 pixels, with a
//     2 x 2 image under a one-bit soft mask of 34862 x 4332 pixels and with
//     an RGB JPEG photo of 5000 x 5000 pixels, rendered
//     at 150 DPI by the engine (through the facade, in a fresh process) and
//     by pdftoppm: wall time and peak memory of each process, their ratios,
//     and the memory goal (twice the page pixmap plus the compressed data);
//  5. the page of the 2 x 2 image under the huge mask written by
//     "pdfprobe FILE --images DIR" beside "pdfimages -png" (which writes the
//     same images, the mask as a PNG file of its own) and beside "pdftoppm
//     -png" drawing the page at 150 DPI: wall time and peak memory of each
//     process, the ratios, and the goal (under 1 s and 300 MB);
//  6. the corpus's damaged/inline-images.pdf, thousands of small inline
//     images, written by "pdfprobe FILE --images DIR" beside "pdfimages
//     -png": wall time and peak memory of each process, the time per image
//     and the ratios (what each file costs beyond its own pixels).
// Prints the times and the ratios ours / peer (lower is better). Measured
// runs are taken in turns, the best time and the highest peak of each kept.
//
//   image_decode [DIR...]

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/pdf_facade.h"
#include "pdf/images/image_test_util.h"
#include "pdf/images/pdf_image_decoder.h"
#include "pdf/images/pdf_page_images.h"
#include "pdf/render/page_render_entry.h"

#ifndef QUENDRAL_CORPUS_DIR
#define QUENDRAL_CORPUS_DIR ""
#endif
#ifndef QUENDRAL_PDFPROBE
#define QUENDRAL_PDFPROBE "pdfprobe"
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using pdf::image_testing::Quote;
using pdf::image_testing::ReadFile;

namespace {

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::vector<std::string> PdfFiles(const std::vector<std::string>& dirs) {
  std::vector<std::string> files;
  for (const auto& dir : dirs) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      if (it->is_regular_file() && it->path().extension() == ".pdf") files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Grain of a photo: a value in [-Spread, Spread] that looks random.
int Grain(int x, int y, int Spread) {
  uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return int(h % uint32_t(2 * Spread + 1)) - Spread;
}

uint8_t Clamp(double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// A photo-like JPEG of W x H pixels, CMYK (Components 4, with an Adobe
// marker) or RGB (3): smooth gradients, rings and grain.
std::string MakePhoto(int w, int h, int Components) {
  return pdf::image_testing::MakeJpeg(w, h, Components, [w, h](int x, int y, int c) {
    const double fx = double(x) / w, fy = double(y) / h;
    const double ring = 0.5 + 0.5 * std::sin(35 * std::hypot(fx - 0.45, fy - 0.5));
    const int grain = Grain(x, y, 7);
    switch (c) {
      case 0: return Clamp(220 * fx * ring + grain);
      case 1: return Clamp(190 * fy + grain);
      case 2: return Clamp(170 * (1 - fx) * (1 - ring) + grain);
      default: return Clamp(60 * fx * fy + grain / 2);
    }
  }, 85, Components == 4);
}

// Decodes the photo as a DCTDecode CMYK image XObject; returns the decoder's bytes.
size_t DecodePhoto(const std::string& jpeg, int w, int h) {
  pdf::TPDFStructure store;
  pdf::TPDFStream* stream = store.NewStream(jpeg);
  pdf::TPDFDictionary* dict = stream->Dictionary();
  dict->Add("Width", store.NewNumeric(w));
  dict->Add("Height", store.NewNumeric(h));
  dict->Add("ColorSpace", store.NewName("DeviceCMYK"));
  dict->Add("BitsPerComponent", store.NewNumeric(8));
  dict->Add("Filter", store.NewName("DCTDecode"));
  pdf::TPDFImageDecoder decoder;
  decoder.LoadFromPDFStream(stream);
  return decoder.Bitmap() ? size_t(decoder.Bitmap()->Width()) * size_t(decoder.Bitmap()->Height()) : 0;
}

long ResidentKB() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Wall time and peak resident memory (MB) of one run; time -1 when it failed.
struct TRun {
  double Seconds = -1, PeakMB = 0;
};

// Runs the program with its arguments and waits. Called in a fresh, small
// process (--measure): a child's peak memory starts from that of the
// process it is forked from.
TRun RunMeasured(char** Argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  TRun run;
  if (posix_spawnp(&pid, Argv[0], &actions, nullptr, Argv, environ) == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      run.Seconds = Seconds(start);
      run.PeakMB = usage.ru_maxrss / 1024.0;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

TRun Run(std::vector<std::string> Args) {
  std::vector<char*> argv;
  for (std::string& a : Args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return RunMeasured(argv.data());
}

// The same through a fresh process of this program.
TRun RunMeasuredFresh(const std::string& Self, const std::vector<std::string>& Args) {
  std::string command = Quote(Self) + " --measure";
  for (const auto& a : Args) command += " " + Quote(a);
  TRun run;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    if (std::fscanf(pipe, "%lf %lf", &run.Seconds, &run.PeakMB) != 2) run.Seconds = -1;
    pclose(pipe);
  }
  return run;
}

// Takes Rounds runs of each measure, in turns (a busy machine weighs on
// all alike): per measure the best time (-1 when every run failed) and the
// highest peak memory.
std::vector<TRun> BestOf(int Rounds, const std::vector<std::function<TRun()>>& Measures) {
  std::vector<TRun> best(Measures.size());
  for (int r = 0; r < Rounds; ++r)
    for (size_t i = 0; i < Measures.size(); ++i) {
      const TRun run = Measures[i]();
      if (run.Seconds >= 0 && (best[i].Seconds < 0 || run.Seconds < best[i].Seconds)) best[i].Seconds = run.Seconds;
      best[i].PeakMB = std::max(best[i].PeakMB, run.PeakMB);
    }
  return best;
}

double Ratio(double Ours, double Peer) { return Peer > 0 ? Ours / Peer : 0.0; }

// One line per peer: its time and peak, and ours / its.
void PrintBeside(const TRun& Ours, const char* Peer, const TRun& Theirs) {
  std::printf("    %-20s %.3f s, peak %.1f MB; ratio ours / peer: time %.3f, peak memory %.3f\n", Peer,
              Theirs.Seconds, Theirs.PeakMB, Ratio(Ours.Seconds, Theirs.Seconds), Ratio(Ours.PeakMB, Theirs.PeakMB));
}

// Renders page 1 of the file through the facade into a BMP in memory.
int RenderPage(const std::string& File, double DPI) {
  pdf::RegisterPageRenderer();
  pdf::TVelcaniPDFLibrary1311 engine;
  pdf::TMemoryStream source(ReadFile(File));
  if (engine.LoadFromStream(source, u"") != 1) return 1;
  pdf::TMemoryStream bmp;
  if (engine.RenderPageToStream(DPI, 1, 0, bmp) != 1) return 1;
  return engine.FLastRenderError.empty() ? 0 : 1;
}

void WriteFile(const std::string& Path, const std::string& Bytes) {
  std::ofstream(Path, std::ios::binary).write(Bytes.data(), std::streamsize(Bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--render") return RenderPage(argv[2], std::atof(argv[3]));
  if (argc >= 3 && std::string(argv[1]) == "--measure") {
    const TRun run = RunMeasured(argv + 2);
    std::printf("%.4f %.1f\n", run.Seconds, run.PeakMB);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--photo-peak") {
    // The resident memory the decoding adds, in MB, on standard output.
    const std::string jpeg = ReadFile(argv[2]);
    const long before = ResidentKB();
    DecodePhoto(jpeg, 2480, 3508);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.1f\n", (usage.ru_maxrss - before) / 1024.0);
    return 0;
  }
  const char* corpusEnv = std::getenv("QUENDRAL_CORPUS_DIR");
  const std::string corpus = corpusEnv && *corpusEnv ? corpusEnv : QUENDRAL_CORPUS_DIR;
  std::vector<std::string> dirs(argv + 1, argv + argc);
  if (dirs.empty()) dirs.push_back(corpus + "/real");
  const std::vector<std::string> files = PdfFiles(dirs);
  if (files.empty()) {
    std::fprintf(stderr, "no PDF files found\n");
    return 1;
  }
  const fs::path scratch = fs::temp_directory_path() / ("image_decode." + std::to_string(getpid()));
  fs::create_directories(scratch);
  const std::string self = "/proc/" + std::to_string(getpid()) + "/exe";
  std::printf("machine: %u cores\n", std::max(1u, unsigned(sysconf(_SC_NPROCESSORS_ONLN))));

  // 1. Corpus images.
  int images = 0;
  long long pixels = 0;
  pdf::TPDFSimpleColorManager manager;
  const auto ownStart = Clock::now();
  double slowest = 0;
  std::string slowestFile;
  for (const auto& file : files) {
    const auto fileStart = Clock::now();
    pdf::TPDFDocument doc;
    if (doc.LoadFromBytes(ReadFile(file), u"") != pdf::TZJQLoadResult::lrOkay) continue;
    pdf::TPDFPageImageWalker walker(doc, [&](const pdf::TPDFPageImage& image) {
      if (!image.Decoder) return;
      pdf::TBitmap drawn;
      if (image.Decoder->GetDrawnBitmap(0, drawn)) {
        ++images;
        pixels += (long long)drawn.Width() * drawn.Height();
      }
    });
    walker.ColorManager = &manager;
    walker.All();
    if (Seconds(fileStart) > slowest) slowest = Seconds(fileStart), slowestFile = fs::path(file).filename().string();
  }
  const double own = Seconds(ownStart);

  const auto peerStart = Clock::now();
  for (const auto& file : files) {
    const std::string command = "timeout 60 pdfimages " + Quote(file) + " " + Quote((scratch / "img").string()) +
                                " >/dev/null 2>&1; rm -f " + Quote(scratch.string()) + "/img-*";
    if (std::system(command.c_str()) == -1) break;
  }
  const double peer = Seconds(peerStart);
  // pdfimages pays a process start per file; measured on a file without images.
  const auto startStart = Clock::now();
  const std::string trivial = files.front();
  for (size_t i = 0; i < files.size(); ++i)
    if (std::system(("pdfimages -list " + Quote(trivial) + " >/dev/null 2>&1").c_str()) == -1) break;
  const double starts = Seconds(startStart);

  std::printf("corpus: %zu files, %d images, %.1f Mpixels\n", files.size(), images, pixels / 1e6);
  std::printf("  engine decode (masks applied):   %.3f s (slowest file %.3f s: %s)\n", own, slowest,
              slowestFile.c_str());
  std::printf("  pdfimages (PPM/PBM):             %.3f s (of which process starts ~%.3f s)\n", peer, starts);
  std::printf("  ratio engine / pdfimages:        %.3f\n", Ratio(own, peer));
  std::printf("  ratio without process starts:    %.3f\n", Ratio(own, peer - starts));

  // 2. The CMYK photo.
  const int w = 2480, h = 3508;
  const std::string jpeg = MakePhoto(w, h, 4);
  const std::string jpegPath = (scratch / "photo.jpg").string();
  WriteFile(jpegPath, jpeg);
  const int rounds = 5;
  const std::vector<TRun> photo = BestOf(
      rounds, {[&] {
                 const auto start = Clock::now();
                 DecodePhoto(jpeg, w, h);
                 return TRun{Seconds(start), 0};
               },
               [&] { return Run({"djpeg", "-dct", "int", "-pnm", jpegPath}); }});
  std::printf("CMYK photo %d x %d (%.1f MB JPEG), best of %d:\n", w, h, jpeg.size() / 1e6, rounds);
  std::printf("  engine decode + CMYK conversion: %.3f s\n", photo[0].Seconds);
  std::printf("  djpeg -dct int -pnm:             %.3f s\n", photo[1].Seconds);
  std::printf("  ratio engine / djpeg:            %.3f\n", Ratio(photo[0].Seconds, photo[1].Seconds));

  // 3. Peak memory of the photo's decoding, in a fresh process (this program
  // started again with --photo-peak).
  std::string report;
  if (FILE* pipe = popen((self + " --photo-peak " + Quote(jpegPath)).c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) report += line;
    pclose(pipe);
  }
  const double decoded = double(w) * h * 3 / (1024.0 * 1024.0);
  const double peakMB = std::atof(report.c_str());
  std::printf("  peak memory of the decoding:     %.1f MB for %.1f MB decoded (ratio %.2f)\n", peakMB, decoded,
              peakMB / decoded);

  // 4. Large images drawn on a page.
  using pdf::image_testing::DeflatedBits;
  using pdf::image_testing::ImageObject;
  using pdf::image_testing::PageWithImageFile;
  struct TPageCase {
    const char* Name;
    int Width, Height;  // the page, points
    std::string File;
    size_t Compressed;
  };
  std::vector<TPageCase> pages;
  {
    const std::string scan = DeflatedBits(12000, 12000, [](int x, int y) {
      return (y % 150 < 100 && (x / 37 + y / 150) % 5 != 0 && x > 900 && x < 11100) || (x % 3000 < 40);
    });
    pages.push_back({"one-bit scan 12000 x 12000", 612, 792,
                     PageWithImageFile(612, 792, "q 612 0 0 792 0 0 cm /Im Do Q",
                                       {ImageObject("/Width 12000 /Height 12000 /ColorSpace /DeviceGray "
                                                    "/BitsPerComponent 1 /Decode [1 0] /Filter /FlateDecode",
                                                    scan)}),
                     scan.size()});
    const std::string masked = pdf::image_testing::SmallImageUnderHugeMaskFile();
    pages.push_back({"2 x 2 image under a 34862 x 4332 mask", 792, 612, masked, masked.size()});
    const std::string photo = MakePhoto(5000, 5000, 3);
    pages.push_back({"RGB JPEG photo 5000 x 5000", 612, 792,
                     PageWithImageFile(612, 792, "q 576 0 0 576 18 108 cm /Im Do Q",
                                       {ImageObject("/Width 5000 /Height 5000 /ColorSpace /DeviceRGB "
                                                    "/BitsPerComponent 8 /Filter /DCTDecode",
                                                    photo)}),
                     photo.size()});
  }
  const double pageDpi = 150;
  const std::string dpiText = std::to_string(int(pageDpi));
  std::printf("large images on a page at %.0f DPI, engine (fresh process) beside pdftoppm, best of 3:\n", pageDpi);
  const std::string pagePath = (scratch / "page.pdf").string();
  for (const TPageCase& c : pages) {
    WriteFile(pagePath, c.File);
    const std::vector<TRun> runs = BestOf(
        3, {[&] { return RunMeasuredFresh(self, {self, "--render", pagePath, std::to_string(pageDpi)}); },
            [&] {
              return RunMeasuredFresh(self, {"pdftoppm", "-r", dpiText, "-singlefile", pagePath, (scratch / "ref").string()});
            }});
    const double pixmapMB = (c.Width * pageDpi / 72) * (c.Height * pageDpi / 72) * 4 / (1024.0 * 1024.0);
    const double goalMB = 2 * pixmapMB + c.Compressed / (1024.0 * 1024.0);
    std::printf("  %s (%.1f MB compressed):\n", c.Name, c.Compressed / (1024.0 * 1024.0));
    if (runs[0].Seconds < 0) {
      std::printf("    engine failed to render the page\n");
      continue;
    }
    std::printf("    engine:              %.3f s, peak %.1f MB\n", runs[0].Seconds, runs[0].PeakMB);
    PrintBeside(runs[0], "pdftoppm:", runs[1]);
    std::printf("    peak memory / goal (2 x %.1f MB pixmap + compressed data): %.3f\n", pixmapMB,
                runs[0].PeakMB / goalMB);
  }

  // 5. The images of the masked page written as PNG files.
  {
    WriteFile(pagePath, pdf::image_testing::SmallImageUnderHugeMaskFile());
    const std::string out = (scratch / "images").string();
    fs::create_directories(out);
    const std::vector<TRun> runs =
        BestOf(3, {[&] { return RunMeasuredFresh(self, {QUENDRAL_PDFPROBE, pagePath, "--images", out}); },
                   [&] { return RunMeasuredFresh(self, {"pdfimages", "-png", pagePath, out + "/img"}); },
                   [&] {
                     return RunMeasuredFresh(self, {"pdftoppm", "-r", dpiText, "-png", "-singlefile", pagePath,
                                                    out + "/page"});
                   }});
    std::printf("a 2 x 2 image under a 34862 x 4332 one-bit soft mask written as PNG files, best of 3:\n");
    if (runs[0].Seconds < 0) {
      std::printf("    pdfprobe --images failed\n");
    } else {
      std::printf("    pdfprobe --images:   %.3f s, peak %.1f MB (goal under 1 s and 300 MB: %s)\n", runs[0].Seconds,
                  runs[0].PeakMB, runs[0].Seconds < 1 && runs[0].PeakMB < 300 ? "met" : "missed");
      PrintBeside(runs[0], "pdfimages -png:", runs[1]);
      PrintBeside(runs[0], ("pdftoppm -png -r " + dpiText + ":").c_str(), runs[2]);
    }
  }

  // 6. Many small images written as PNG files, each run into an empty
  // folder of its own (creating 3,000 files costs more than overwriting them).
  {
    const std::string many = corpus + "/damaged/inline-images.pdf";
    std::printf("many small images (damaged/inline-images.pdf) written as PNG files, best of 3:\n");
    if (!fs::is_regular_file(many)) {
      std::printf("    file not found, skipped\n");
    } else {
      const fs::path ourDir = scratch / "small-ours", peerDir = scratch / "small-peer";
      auto emptied = [](const fs::path& Dir) {
        std::error_code ignored;
        fs::remove_all(Dir, ignored);
        fs::create_directories(Dir);
        return Dir.string();
      };
      auto pngFiles = [](const fs::path& Dir) {
        size_t count = 0;
        std::error_code dirError;
        for (auto it = fs::directory_iterator(Dir, dirError); !dirError && it != fs::directory_iterator();
             it.increment(dirError))
          if (it->path().extension() == ".png") ++count;
        return count;
      };
      const std::vector<TRun> runs = BestOf(
          3, {[&] { return RunMeasuredFresh(self, {QUENDRAL_PDFPROBE, many, "--images", emptied(ourDir)}); },
              [&] { return RunMeasuredFresh(self, {"pdfimages", "-png", many, emptied(peerDir) + "/img"}); }});
      const size_t ours = pngFiles(ourDir), theirs = pngFiles(peerDir);
      if (runs[0].Seconds < 0 || ours == 0) {
        std::printf("    pdfprobe --images failed\n");
      } else {
        std::printf("    pdfprobe --images:   %.3f s, peak %.1f MB, %zu files (%.3f ms per file)\n", runs[0].Seconds,
                    runs[0].PeakMB, ours, 1000 * runs[0].Seconds / double(ours));
        PrintBeside(runs[0], "pdfimages -png:", runs[1]);
        if (runs[1].Seconds >= 0 && theirs > 0)
          std::printf("    pdfimages wrote %zu files (%.3f ms per file)\n", theirs,
                      1000 * runs[1].Seconds / double(theirs));
      }
    }
  }

  std::error_code ec;
  fs::remove_all(scratch, ec);
  return 0;
}
