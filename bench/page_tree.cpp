// A range of pages over a large page tree whose /Count is no number, against
// the peers, in one run: 10,000 A4 pages in 100 /Pages nodes of 100 pages
// each, every node with /Count null, rendered at 4 DPI by one pdfrender
// process (--pages 1-10000, a BMP file per page). A tree without counts
// makes pdfrender find out which pages the tree holds; asking the tree
// again for every page took time in the square of the pages.
//
// The facade draws a page of such a tree as a page without dictionary (an
// empty A4 page); the pages are A4, so that every tool writes pictures of
// one size. pdftoppm and mutool draw refuse the file (its tree claims no
// page), so they render the same pages from its twin whose nodes give
// their counts, each into a file per page of its own format; pdfrender
// renders the twin too, for its time where the counts are given.
//
// The runs of the four are taken in turns, so that a busy machine weighs
// on all alike; the spread between minimum and median shows how busy it
// was. Every run must write the 10,000 pages. Prints the minimum and the
// median wall time of each, and the ratios of pdfrender on the tree without
// counts to pdftoppm, to mutool and to itself on the twin.
//   page_tree

#include <stdlib.h>

#include <iterator>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/peer_runs.h"

#ifndef QUENDRAL_PDFRENDER
#define QUENDRAL_PDFRENDER "pdfrender"
#endif

namespace fs = std::filesystem;

namespace {

constexpr int kPages = 10000;
constexpr int kPagesPerNode = 100;
constexpr int kRuns = 5;
// Low, so that the files written weigh little beside the work per page.
constexpr const char* kDpi = "4";

// The file: catalog, root, the one content stream of every page, the
// nodes, then the pages. Counted: each node's /Count is its number of
// pages; otherwise null.
std::string PageTreeFile(bool Counted) {
  const int nodes = kPages / kPagesPerNode, firstNode = 4, firstPage = firstNode + nodes;
  const auto count = [Counted](int n) { return Counted ? std::to_string(n) : std::string("null"); };
  std::vector<std::string> objects;
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < nodes; ++i) kids += std::to_string(firstNode + i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + count(kPages) + " >>");
  const std::string content = "0 0 1 rg 72 72 451 698 re f";
  objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  for (int i = 0; i < nodes; ++i) {
    std::string pages;
    for (int j = 0; j < kPagesPerNode; ++j) pages += std::to_string(firstPage + i * kPagesPerNode + j) + " 0 R ";
    objects.push_back("<< /Type /Pages /Parent 2 0 R /Kids [" + pages + "] /Count " + count(kPagesPerNode) + " >>");
  }
  for (int i = 0; i < nodes; ++i)
    for (int j = 0; j < kPagesPerNode; ++j)
      objects.push_back("<< /Type /Page /Parent " + std::to_string(firstNode + i) +
                        " 0 R /MediaBox [0 0 595 842] /Contents 3 0 R >>");

  std::string file = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = file.size();
  file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    file += entry;
  }
  return file + "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
}

bool WriteFile(const fs::path& Name, const std::string& Bytes) {
  std::ofstream f(Name, std::ios::binary | std::ios::trunc);
  f.write(Bytes.data(), std::streamsize(Bytes.size()));
  f.close();
  return bool(f);
}

// One tool on one file: its command (writing into Out), its run times, and
// whether a run failed or wrote another number of pages.
struct Tool {
  Tool(const char* name, std::vector<std::string> command, fs::path out)
      : Name(name), Command(std::move(command)), Out(std::move(out)) {}

  const char* Name;
  std::vector<std::string> Command;
  fs::path Out;
  bench::Runs Times;
  bool Failed = false;

  void Run() {
    std::error_code ec;
    fs::remove_all(Out, ec);
    fs::create_directories(Out);
    const double time = bench::RunProcess(Command).Seconds;
    const auto written = std::distance(fs::directory_iterator(Out), fs::directory_iterator());
    if (time < 0 || written != kPages) {
      if (!Failed) std::printf("%s: %s (%ld pages written)\n", Name, time < 0 ? "failed" : "pages missing", long(written));
      Failed = true;
      return;
    }
    Times.Add(time);
  }
  double Min() const { return Times.Min(); }
  double Median() const { return Times.Median(); }
};

}  // namespace

int main() {
  std::string scratchName = (fs::temp_directory_path() / "quendral-page-tree-XXXXXX").string();
  if (!mkdtemp(scratchName.data())) {
    std::perror("page_tree: no temporary folder");
    return 1;
  }
  const fs::path scratch = scratchName;
  const std::string uncounted = (scratch / "count-null.pdf").string(), counted = (scratch / "counted.pdf").string();
  if (!WriteFile(uncounted, PageTreeFile(false)) || !WriteFile(counted, PageTreeFile(true))) {
    std::perror("page_tree: the files cannot be written");
    return 1;
  }
  const std::string pdfrender = QUENDRAL_PDFRENDER, range = "1-" + std::to_string(kPages),
                    last = std::to_string(kPages);
  Tool tools[] = {
      {"pdfrender, /Count null", {pdfrender, uncounted, kDpi, (scratch / "own").string(), "--pages", range},
       scratch / "own"},
      {"pdfrender, counted", {pdfrender, counted, kDpi, (scratch / "own-counted").string(), "--pages", range},
       scratch / "own-counted"},
      {"pdftoppm, counted", {"pdftoppm", "-r", kDpi, "-f", "1", "-l", last, counted, (scratch / "poppler/p").string()},
       scratch / "poppler"},
      {"mutool draw, counted",
       {"mutool", "draw", "-q", "-r", kDpi, "-F", "pnm", "-o", (scratch / "mupdf/m%d.pnm").string(), counted, range},
       scratch / "mupdf"},
  };

  std::printf("%d A4 pages in %d nodes of %d, %s DPI, one process each; seconds of %d runs\n", kPages,
              kPages / kPagesPerNode, kPagesPerNode, kDpi, kRuns);
  for (int run = 0; run < kRuns; ++run)
    for (Tool& tool : tools) tool.Run();
  std::printf("%-24s %8s %8s\n", "tool", "min", "median");
  for (const Tool& tool : tools) {
    if (tool.Failed) std::printf("%-24s %8s\n", tool.Name, "failed");
    else std::printf("%-24s %8.3f %8.3f\n", tool.Name, tool.Min(), tool.Median());
  }

  const Tool& own = tools[0];
  std::printf("\n%u cores; pdfrender's time on the tree with /Count null over the other's, of the minimums and "
              "of the medians:\n",
              std::thread::hardware_concurrency());
  for (int t = 1; t < 4 && !own.Failed; ++t) {
    if (tools[t].Failed) continue;
    std::printf("ratio to %s %.2f (median %.2f)\n", tools[t].Name, bench::Ratio(own.Min(), tools[t].Min()),
                bench::Ratio(own.Median(), tools[t].Median()));
  }

  std::error_code ec;
  fs::remove_all(scratch, ec);
  return own.Failed ? 1 : 0;
}
