// Image decoding against its peers, in one run:
//  1. every image XObject and inline image of the PDFs in the corpus's real/
//     folder (or of the folders given), decoded to the pixels the page
//     renderer draws (masks applied), beside "pdfimages" writing the same
//     files' images (uncompressed PPM/PBM into a scratch folder);
//  2. a 300 ppi A4 CMYK JPEG photo made here, decoded as an image XObject
//     (DCTDecode, DeviceCMYK: decode and CMYK conversion), beside
//     "djpeg -dct int -pnm", which converts CMYK to RGB as well;
//  3. the peak memory of the photo's decoding (in a fresh process) beside
//     the size of the decoded image.
// Prints the times and the ratios ours / peer (lower is better).
//
//   image_decode [DIR...]

#include <sys/resource.h>
#include <unistd.h>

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

#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/images/pdf_image_decoder.h"
#include "pdf/images/pdf_page_images.h"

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

}  // namespace

int main(int argc, char** argv) {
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
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return 0;
}
