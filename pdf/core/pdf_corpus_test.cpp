// Page counts and page sizes against pdfinfo over the PDF corpus: a bounded
// sample by default; every file with QUENDRAL_CORPUS_FULL=1, which also
// prints the agreement figure and each file that disagrees.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/core/base/pdf_unicode.h"
#include "pdf/core/pdf_facade.h"

namespace pdf {
namespace {

namespace fs = std::filesystem;

std::string CorpusDir() {
  const char* env = std::getenv("QUENDRAL_CORPUS_DIR");
  return env && *env ? env : QUENDRAL_CORPUS_DIR;
}

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(CorpusDir(), ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".pdf") files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Quoted(const std::string& S) {
  std::string q = "'";
  for (char c : S) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Info {
  bool opened = false;
  int pages = 0;
  std::vector<std::pair<double, double>> sizes;  // MediaBox width, height per page
};

// pdfinfo's page count and MediaBox sizes; opened false when it cannot read the file.
Info PdfInfo(const std::string& File) {
  Info info;
  const std::string command = "timeout 20 pdfinfo -f 1 -l 2147483647 -box " + Quoted(File) + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return info;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    int page = 0;
    double x0, y0, x1, y1;
    if (std::sscanf(line, "Pages: %d", &info.pages) == 1) info.opened = true;
    else if (std::sscanf(line, "Page %d MediaBox: %lf %lf %lf %lf", &page, &x0, &y0, &x1, &y1) == 5)
      info.sizes.emplace_back(std::fabs(x1 - x0), std::fabs(y1 - y0));
  }
  const int status = pclose(pipe);
  if (status != 0) info.opened = false;
  return info;
}

// Empty when the engine agrees with pdfinfo, else what differs.
std::string Compare(const std::string& File, const Info& Expected) {
  TVelcaniPDFLibrary1311 engine;
  if (!engine.LoadFromFile(UTF8ToWide(File), u"")) return "load failed, error " + std::to_string(engine.LastErrorCode());
  if (engine.PageCount() != Expected.pages)
    return "pages " + std::to_string(engine.PageCount()) + " vs " + std::to_string(Expected.pages);
  for (size_t i = 0; i < Expected.sizes.size(); ++i) {
    if (!engine.SelectPage(static_cast<int32_t>(i + 1))) return "page " + std::to_string(i + 1) + " not found";
    const double w = engine.PageWidth(), h = engine.PageHeight();
    if (std::fabs(w - Expected.sizes[i].first) > 0.02 || std::fabs(h - Expected.sizes[i].second) > 0.02) {
      char text[160];
      std::snprintf(text, sizeof text, "page %zu: %.2f x %.2f vs %.2f x %.2f", i + 1, w, h, Expected.sizes[i].first,
                    Expected.sizes[i].second);
      return text;
    }
  }
  return std::string();
}

TEST(Corpus, PageCountsAndSizesAgreeWithPdfinfo) {
  if (std::system("pdfinfo -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdfinfo missing";
  std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  const char* full = std::getenv("QUENDRAL_CORPUS_FULL");
  const bool all = full && std::string(full) == "1";
  if (!all) {
    // Every real file and every 25th of the others.
    std::vector<std::string> sample;
    for (size_t i = 0; i < files.size(); ++i)
      if (files[i].find("/real/") != std::string::npos || i % 25 == 0) sample.push_back(files[i]);
    files.swap(sample);
  }
  int opened = 0, agreed = 0;
  std::vector<std::string> disagreements;
  for (const auto& file : files) {
    const Info info = PdfInfo(file);
    if (!info.opened) continue;
    ++opened;
    const std::string difference = Compare(file, info);
    if (difference.empty()) ++agreed;
    else disagreements.push_back(file + ": " + difference);
  }
  const double share = opened ? 100.0 * agreed / opened : 100.0;
  std::printf("agreement with pdfinfo: %d of %d files (%.1f %%)\n", agreed, opened, share);
  for (const auto& d : disagreements) std::printf("  %s\n", d.c_str());
  EXPECT_GE(share, 98.0);
}

}  // namespace
}  // namespace pdf
