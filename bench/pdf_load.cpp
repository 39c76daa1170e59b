// Loads every PDF of the corpus (or of the folders given) and measures every
// page's size, then runs "pdfinfo -box" over the same files as a subprocess,
// and prints both totals and their ratio.
//
//   pdf_load [DIR...]      default: the corpus folder of the build

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/core/text/pdf_encoding.h"
#include "pdf/core/pdf_facade.h"

#ifndef QUENDRAL_CORPUS_DIR
#define QUENDRAL_CORPUS_DIR ""
#endif

namespace fs = std::filesystem;

namespace {

std::vector<std::string> PdfFiles(const std::vector<std::string>& Dirs) {
  std::vector<std::string> files;
  for (const auto& dir : Dirs) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      std::string ext = it->path().extension().string();
      for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (ext == ".pdf") files.push_back(it->path().string());
    }
  }
  return files;
}

std::string Quoted(const std::string& S) {
  std::string q = "'";
  for (char c : S) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> dirs(argv + 1, argv + argc);
  if (dirs.empty()) {
    const char* env = std::getenv("QUENDRAL_CORPUS_DIR");
    dirs.push_back(env && *env ? env : QUENDRAL_CORPUS_DIR);
  }
  const std::vector<std::string> files = PdfFiles(dirs);
  if (files.empty()) {
    std::fprintf(stderr, "no PDF files found\n");
    return 1;
  }

  using Clock = std::chrono::steady_clock;
  int loaded = 0;
  long pages = 0;
  double checksum = 0;
  const auto ownStart = Clock::now();
  for (const auto& file : files) {
    pdf::TVelcaniPDFLibrary1311 engine;
    if (!engine.LoadFromFile(pdf::UTF8ToWide(file), u"")) continue;
    ++loaded;
    const int32_t count = engine.PageCount();
    for (int32_t p = 1; p <= count; ++p) {
      if (!engine.SelectPage(p)) break;  // a /Count beyond the pages
      checksum += engine.PageWidth() + engine.PageHeight();
      ++pages;
    }
  }
  const double own = std::chrono::duration<double>(Clock::now() - ownStart).count();

  const auto infoStart = Clock::now();
  for (const auto& file : files) {
    // A file pdfinfo hangs on would swamp the total: 20 s at most each.
    const std::string command = "timeout 20 pdfinfo -f 1 -l 2147483647 -box " + Quoted(file) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1) break;
  }
  const double info = std::chrono::duration<double>(Clock::now() - infoStart).count();

  std::printf("files %zu, loaded %d, pages %ld (checksum %.1f)\n", files.size(), loaded, pages, checksum);
  std::printf("engine load + page sizes: %.3f s\n", own);
  std::printf("pdfinfo -box:             %.3f s\n", info);
  std::printf("ratio engine / pdfinfo:   %.3f\n", info > 0 ? own / info : 0.0);
  return 0;
}
