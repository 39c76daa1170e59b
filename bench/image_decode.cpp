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
//     and the memory goal (twice the page pixmap plus the compressed data).
// Prints the times and the ratios ours / peer (lower is better).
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
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/pdf_facade.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/images/pdf_image_decoder.h"
#include "pdf/images/pdf_page_images.h"
#include "pdf/render/page_render_entry.h"

#ifndef QUENDRAL_CORPUS_DIR
#define QUENDRAL_CORPUS_DIR ""
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A photo-like CMYK page: smooth gradients, shapes and grain.
std::string MakeCMYKPhoto(int w, int h) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = 4;
  c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 85, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(size_t(w) * 4);
  std::mt19937 random(1);
  while (c.next_scanline < c.image_height) {
    const int y = int(c.next_scanline);
    for (int x = 0; x < w; ++x) {
      const double fx = double(x) / w, fy = double(y) / h;
      const double ring = 0.5 + 0.5 * std::sin(30 * std::hypot(fx - 0.4, fy - 0.6));
      const int grain = int(random() % 17) - 8;
      auto clamp = [](int v) { return JSAMPLE(v < 0 ? 0 : v > 255 ? 255 : v); };
      row[size_t(x) * 4 + 0] = clamp(int(200 * fx * ring) + grain);
      row[size_t(x) * 4 + 1] = clamp(int(180 * fy) + grain);
      row[size_t(x) * 4 + 2] = clamp(int(160 * (1 - fx) * (1 - ring)) + grain);
      row[size_t(x) * 4 + 3] = clamp(int(60 * fx * fy) + grain / 2);
    }
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string out(reinterpret_cast<char*>(buffer), size);
  free(buffer);
  return out;
}

// An RGB photo of W x H pixels: gradients, rings and grain.
std::string MakeRGBPhoto(int w, int h) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 85, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(size_t(w) * 3);
  std::mt19937 random(2);
  while (c.next_scanline < c.image_height) {
    const int y = int(c.next_scanline);
    for (int x = 0; x < w; ++x) {
      const double fx = double(x) / w, fy = double(y) / h;
      const double ring = 0.5 + 0.5 * std::sin(40 * std::hypot(fx - 0.5, fy - 0.4));
      const int grain = int(random() % 13) - 6;
      auto clamp = [](int v) { return JSAMPLE(v < 0 ? 0 : v > 255 ? 255 : v); };
      row[size_t(x) * 3 + 0] = clamp(int(230 * fx * ring) + grain);
      row[size_t(x) * 3 + 1] = clamp(int(200 * fy) + grain);
      row[size_t(x) * 3 + 2] = clamp(int(180 * (1 - ring)) + grain);
    }
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string out(reinterpret_cast<char*>(buffer), size);
  free(buffer);
  return out;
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

// Deflated one-bit samples of W x H pixels, a bit set where Ink(x, y) says;
// rows are made and compressed one at a time.
template <typename F>
std::string DeflatedBits(int W, int H, F Ink) {
  z_stream z{};
  deflateInit(&z, 6);
  std::string out;
  std::vector<uint8_t> row((size_t(W) + 7) / 8);
  uint8_t buffer[65536];
  for (int y = 0; y < H; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < W; ++x)
      if (Ink(x, y)) row[size_t(x) >> 3] |= uint8_t(0x80 >> (x & 7));
    z.next_in = row.data();
    z.avail_in = uInt(row.size());
    const int flush = y + 1 == H ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(reinterpret_cast<char*>(buffer), sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

// A one-page file: the page's size, content and image objects numbered from 5.
std::string PageFile(int W, int H, const std::string& Content, const std::vector<std::string>& Objects) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(W) + " " + std::to_string(H) +
          "] /Contents 4 0 R /Resources << /XObject << /Im 5 0 R >> >> >>",
      "<< /Length " + std::to_string(Content.size()) + " >>\nstream\n" + Content + "\nendstream"};
  objects.insert(objects.end(), Objects.begin(), Objects.end());
  std::string file = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = file.size();
  file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    file += line;
  }
  return file + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

std::string ImageStream(const std::string& Entries, const std::string& Data) {
  return "<< /Type /XObject /Subtype /Image " + Entries + " /Length " + std::to_string(Data.size()) +
         " >>\nstream\n" + Data + "\nendstream";
}

// Runs the program with its arguments and waits: wall time and peak
// resident memory of the process (MB); time -1 when it failed. Called in a
// fresh, small process (--measure): a child's peak memory starts from that
// of the process it is forked from.
struct TRun {
  double Seconds = -1, PeakMB = 0;
};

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

// The same through a fresh process of this program.
TRun RunMeasuredFresh(const std::string& Self, const std::vector<std::string>& Args) {
  std::string command = Quoted(Self) + " --measure";
  for (const auto& a : Args) command += " " + Quoted(a);
  TRun run;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    if (std::fscanf(pipe, "%lf %lf", &run.Seconds, &run.PeakMB) != 2) run.Seconds = -1;
    pclose(pipe);
  }
  return run;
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
  std::vector<std::string> dirs(argv + 1, argv + argc);
  if (dirs.empty()) {
    const char* env = std::getenv("QUENDRAL_CORPUS_DIR");
    dirs.push_back(std::string(env && *env ? env : QUENDRAL_CORPUS_DIR) + "/real");
  }
  const std::vector<std::string> files = PdfFiles(dirs);
  if (files.empty()) {
    std::fprintf(stderr, "no PDF files found\n");
    return 1;
  }
  const fs::path scratch = fs::temp_directory_path() / ("image_decode." + std::to_string(getpid()));
  fs::create_directories(scratch);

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
    const std::string command = "timeout 60 pdfimages " + Quoted(file) + " " + Quoted((scratch / "img").string()) +
                                " >/dev/null 2>&1; rm -f " + Quoted(scratch.string()) + "/img-*";
    if (std::system(command.c_str()) == -1) break;
  }
  const double peer = Seconds(peerStart);
  // pdfimages pays a process start per file; measured on a file without images.
  const auto startStart = Clock::now();
  const std::string trivial = files.front();
  for (size_t i = 0; i < files.size(); ++i)
    if (std::system(("pdfimages -list " + Quoted(trivial) + " >/dev/null 2>&1").c_str()) == -1) break;
  const double starts = Seconds(startStart);

  std::printf("corpus: %zu files, %d images, %.1f Mpixels\n", files.size(), images, pixels / 1e6);
  std::printf("  engine decode (masks applied):   %.3f s (slowest file %.3f s: %s)\n", own, slowest,
              slowestFile.c_str());
  std::printf("  pdfimages (PPM/PBM):             %.3f s (of which process starts ~%.3f s)\n", peer, starts);
  std::printf("  ratio engine / pdfimages:        %.3f\n", peer > 0 ? own / peer : 0.0);
  std::printf("  ratio without process starts:    %.3f\n", peer - starts > 0 ? own / (peer - starts) : 0.0);

  // 2. The CMYK photo.
  const int w = 2480, h = 3508;
  const std::string jpeg = MakeCMYKPhoto(w, h);
  const std::string jpegPath = (scratch / "photo.jpg").string();
  std::ofstream(jpegPath, std::ios::binary).write(jpeg.data(), std::streamsize(jpeg.size()));
  const int rounds = 5;
  double ownPhoto = 1e9, peerPhoto = 1e9;
  for (int r = 0; r < rounds; ++r) {
    auto start = Clock::now();
    DecodePhoto(jpeg, w, h);
    ownPhoto = std::min(ownPhoto, Seconds(start));
    start = Clock::now();
    if (std::system(("djpeg -dct int -pnm " + Quoted(jpegPath) + " >/dev/null").c_str()) == -1) break;
    peerPhoto = std::min(peerPhoto, Seconds(start));
  }
  std::printf("CMYK photo %d x %d (%.1f MB JPEG), best of %d:\n", w, h, jpeg.size() / 1e6, rounds);
  std::printf("  engine decode + CMYK conversion: %.3f s\n", ownPhoto);
  std::printf("  djpeg -dct int -pnm:             %.3f s\n", peerPhoto);
  std::printf("  ratio engine / djpeg:            %.3f\n", peerPhoto > 0 ? ownPhoto / peerPhoto : 0.0);

  // 3. Peak memory of the photo's decoding, in a fresh process (this program
  // started again with --photo-peak).
  std::string report;
  if (FILE* pipe = popen(("/proc/" + std::to_string(getpid()) + "/exe --photo-peak " + Quoted(jpegPath)).c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) report += line;
    pclose(pipe);
  }
  const double decoded = double(w) * h * 3 / (1024.0 * 1024.0);
  const double peakMB = std::atof(report.c_str());
  std::printf("  peak memory of the decoding:     %.1f MB for %.1f MB decoded (ratio %.2f)\n", peakMB, decoded,
              peakMB / decoded);
  // 4. Large one-bit images drawn on a page.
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
                     PageFile(612, 792, "q 612 0 0 792 0 0 cm /Im Do Q",
                              {ImageStream("/Width 12000 /Height 12000 /ColorSpace /DeviceGray /BitsPerComponent 1 "
                                           "/Decode [1 0] /Filter /FlateDecode",
                                           scan)}),
                     scan.size()});
    const std::string mask = DeflatedBits(34862, 4332, [](int x, int y) {
      return (y % 1400 < 60 && x % 5000 < 4000) || (x > 20000 && x < 26000 && y > 2000);
    });
    pages.push_back({"2 x 2 image under a 34862 x 4332 mask", 792, 612,
                     PageFile(792, 612, "q 720 0 0 90 36 400 cm /Im Do Q",
                              {ImageStream("/Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 6 0 R",
                                           std::string(12, '\x40')),
                               ImageStream("/Width 34862 /Height 4332 /ColorSpace /DeviceGray /BitsPerComponent 1 "
                                           "/Filter /FlateDecode",
                                           mask)}),
                     mask.size()});
    const std::string photo = MakeRGBPhoto(5000, 5000);
    pages.push_back({"RGB JPEG photo 5000 x 5000", 612, 792,
                     PageFile(612, 792, "q 576 0 0 576 18 108 cm /Im Do Q",
                              {ImageStream("/Width 5000 /Height 5000 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                                           "/Filter /DCTDecode",
                                           photo)}),
                     photo.size()});
  }
  const double pageDpi = 150;
  const std::string self = "/proc/" + std::to_string(getpid()) + "/exe";
  std::printf("large images on a page at %.0f DPI, engine (fresh process) beside pdftoppm, best of 3:\n",
              pageDpi);
  for (const TPageCase& c : pages) {
    const std::string path = (scratch / "page.pdf").string();
    std::ofstream(path, std::ios::binary).write(c.File.data(), std::streamsize(c.File.size()));
    TRun ours, peer;
    for (int r = 0; r < 3; ++r) {
      const TRun o = RunMeasuredFresh(self, {self, "--render", path, std::to_string(pageDpi)});
      const TRun p = RunMeasuredFresh(self, {"pdftoppm", "-r", std::to_string(int(pageDpi)), "-singlefile", path,
                                             (scratch / "ref").string()});
      if (o.Seconds >= 0 && (ours.Seconds < 0 || o.Seconds < ours.Seconds)) ours.Seconds = o.Seconds;
      if (p.Seconds >= 0 && (peer.Seconds < 0 || p.Seconds < peer.Seconds)) peer.Seconds = p.Seconds;
      ours.PeakMB = std::max(ours.PeakMB, o.PeakMB);
      peer.PeakMB = std::max(peer.PeakMB, p.PeakMB);
    }
    const double pixmapMB = (c.Width * pageDpi / 72) * (c.Height * pageDpi / 72) * 4 / (1024.0 * 1024.0);
    const double goalMB = 2 * pixmapMB + c.Compressed / (1024.0 * 1024.0);
    std::printf("  %s (%.1f MB compressed):\n", c.Name, c.Compressed / (1024.0 * 1024.0));
    if (ours.Seconds < 0) {
      std::printf("    engine failed to render the page\n");
      continue;
    }
    std::printf("    engine:   %.3f s, peak %.1f MB\n", ours.Seconds, ours.PeakMB);
    std::printf("    pdftoppm: %.3f s, peak %.1f MB\n", peer.Seconds, peer.PeakMB);
    std::printf("    ratio engine / pdftoppm: time %.3f, peak memory %.3f\n",
                peer.Seconds > 0 ? ours.Seconds / peer.Seconds : 0.0, peer.PeakMB > 0 ? ours.PeakMB / peer.PeakMB : 0.0);
    std::printf("    peak memory / goal (2 x %.1f MB pixmap + compressed data): %.3f\n", pixmapMB,
                ours.PeakMB / goalMB);
  }

  std::error_code ec;
  fs::remove_all(scratch, ec);
  return 0;
}
