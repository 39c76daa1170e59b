// The full-text search of an open title: 10,000 materials in five tabs and
// 1,000 book pages with key words, searched for a two-word query in titles,
// key words and page key words. The time runs from resume() until DONE has
// been received on the main loop, so it includes the copy taken before the
// start and the delivery of every hit. Goal: under 20 ms.
//
//   catalog_search [runs]
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "bench/catalog_bench_util.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/threads/search_thread.h"

namespace {

const char* const kWords[] = {"Zelle",   "Mikroskop", "Lupe",     "Blüte",   "Wurzel",  "Fotosynthese", "Ökosystem",
                              "Energie", "Wasser",    "Boden",    "Tiere",   "Pflanze", "Licht",        "Strom",
                              "Magnet",  "Linse",     "Wärme",    "Schall",  "Kraft",   "Bewegung",     "Atmung",
                              "Herz",    "Blut",      "Nahrung",  "Vogel",   "Fisch",   "Insekt",       "Samen",
                              "Frucht",  "Blatt",     "Stängel",  "Knospe"};
// Derived from the array size, so it stays right when words are added: 32 here.
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

// Writes title.xml with five includes and 1000 pages of four key words each, and five material
// files under products/t/.
void writeTitle(const bench::TempDir& dir, int materials, int pages) {
  uint32_t seed = 4711;
  // A linear congruential generator with fixed seed 4711, so every run writes the same title. It
  // returns bits 16 to 30 of the state, 0 to 32767.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
  };
  auto word = [&] { return std::string(kWords[next() % kWordCount]); };
  std::string x = "<book version=\"1.2\" layout=\"1\">\n";
  static const char* const kTabs[][3] = {{"ab.xml", "ab", "arbeitsblaetter"}, {"lo.xml", "lo", "loesungen"},
                                         {"im.xml", "im", "abbildungen"},     {"sp.xml", "so1", "specials"},
                                         {"pk.xml", "so2", "package"}};
  static const char* const kItems[] = {"ab", "so", "pict", "sp", "entry"};
  for (const auto& tab : kTabs) {
    x += "  <include file=\"" + std::string(tab[0]) + "\" path=\"t/\" type=\"" + tab[1] + "\"/>\n";
  }
  x += "  <pagepreviews path=\"t/pages/\">\n";
  for (int p = 1; p <= pages; ++p) {
    x += "    <page value=\"" + std::to_string(p) + "\" file=\"" + std::to_string(p) + ".jpg\"/><keywords>" + word() +
         " " + word() + " " + word() + " " + word() + "</keywords>\n";
  }
  x += "  </pagepreviews>\n</book>\n";
  bench::writeFile(dir.path("products/title.xml"), x);
  for (int t = 0; t < 5; ++t) {
    std::string m = "<" + std::string(kTabs[t][2]) + ">\n";
    // 10000 materials give 2000 per tab. Page numbers cycle through 1 to pages by i % pages + 1.
    for (int i = 0; i < materials / 5; ++i) {
      m += "  <" + std::string(kItems[t]) + " ichap=\"1.1\" page=\"" + std::to_string(i % pages + 1) +
           "\" type=\"3\"><title>" + word() + " und " + word() + ": Aufgabe " + std::to_string(i) +
           "</title><file>m" + std::to_string(i) + ".pdf</file><text>" + word() + ", " + word() + ", " + word() +
           ", " + word() + "</text></" + kItems[t] + ">\n";
    }
    m += "</" + std::string(kTabs[t][2]) + ">\n";
    bench::writeFile(dir.path("products/t/" + std::string(kTabs[t][0])), m);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25;
  bench::TempDir dir;
  writeTitle(dir, 10000, 1000);
  catalog::TLehrwerkDetails details;
  details.setDataBasePath(dir.path("products/"));
  details.setDataBaseFile("title.xml");
  // Exits with 1 when the title does not load, before any timing.
  if (details.loadFromFile(catalog::TVendorID::veMaubrecht) != 0) return 1;
  int total = 0;
  for (int t = 0; t < details.tabCount(); ++t) total += details.getMaterialien(t)->totalCount();

  catalog::sys::MainLoop loop;
  int hits = 0;
  bool done = false;
  // The handler runs on whichever thread calls dispatchOne. It counts each FOUND message and takes
  // its TMatItem payload.
  const auto target = loop.registerTarget([&](catalog::sys::PostedMessage& m) {
    if (m.id == catalog::WM_SEARCHTHREAD_FOUND) {
      ++hits;
      m.payload.take<catalog::TMatItem>();
    }
    if (m.id == catalog::WM_SEARCHTHREAD_DONE) done = true;
  });
  std::vector<double> times;
  // The handler holds hits and done by reference across runs, so both are reset before each one.
  for (int r = 0; r < runs; ++r) {
    hits = 0;
    done = false;
    const auto t0 = bench::Clock::now();
    // A new search thread is built inside the timed span for each run.
    catalog::TSearchThread search(loop);
    search.setParentHandle(target);
    search.setSearchText("Zelle Wasser");
    search.setSearchMethod({catalog::TSearchMethod::smAllWords});
    search.setSearchTarget({catalog::TSearchTarget::stKeyWords, catalog::TSearchTarget::stTitel,
                            catalog::TSearchTarget::stKeywordsLW});
    search.setSourceData(&details);
    search.resume();
    // Polls the main loop until DONE arrives, yielding whenever dispatchOne returns false.
    while (!done) {
      if (!loop.dispatchOne()) std::this_thread::yield();
    }
    // The time is taken before waitFor, so joining the thread is not counted.
    times.push_back(bench::msSince(t0));
    // Waits for the thread before search is destroyed at the end of the iteration.
    search.waitFor();
  }
  const bench::Times s = bench::summarize(times);
  // The hit count shown is the last run's.
  std::printf("search \"Zelle Wasser\" in %d materials and 1000 pages, %d hits:  median %6.2f ms  best %6.2f ms"
              "  (goal < 20 ms)\n", total, hits, s.median, s.best);
  return 0;
}
