// The two waits a teacher sees in the catalog: the scan at start (200
// product files with two titles each, their BMP title thumbnails and install
// checks) and the opening of a large title (1,000 pages, a chapter tree of
// 110 entries, 2,000 materials in five tabs with their thumbnail files).
// Goal: each under 100 ms on one core, with the files in the page cache.
//
//   catalog [runs]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/catalog_bench_util.h"
#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/projekt.h"
#include "catalog/sys/bitmap24.h"

namespace {

// Builds an ISBN-shaped string from n, zero-padded to six digits, with the last decimal digit of n
// appended: isbn(12) gives "978-3-12-000012-2".
std::string isbn(int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "978-3-12-%06d-%d", n, n % 10);
  return buf;
}

// Each product file lists two region titles. Every title gets its own database file and two
// thumbnail BMPs in products/titlepreviews/. The product uses isbn(p * 10) and its titles isbn(p *
// 10 + 1) and isbn(p * 10 + 2), so no two products or titles share an ISBN.
void writeProducts(const bench::TempDir& dir, int products) {
  // The thumbnail is encoded once, and the same bytes are written for every thumbnail file, so
  // encoding stays out of the loop.
  catalog::sys::Bitmap24 thumb(150, 212);
  thumb.fill(0x3080C0);
  const std::string bmp = catalog::sys::writeBmp(thumb);
  for (int p = 0; p < products; ++p) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<product version=\"2.0\" datastructure=\"1.2\">\n"
                    "  <release><version value=\"2.0\"/><date value=\"15.03.2011\"/><patchlevel value=\"3\"/>"
                    "<state value=\"final\"/></release>\n";
    // The vendor value cycles through 1 to 5 by p % 5 + 1.
    x += "  <title>Produkt " + std::to_string(p) + "</title><vendor value=\"" + std::to_string(p % 5 + 1) +
         "\"/><isbn value=\"" + isbn(p * 10) + "\"/>\n  <tor value=\"2\"/><sfotype value=\"5\"/>"
         "<edition value=\"2011\"/><installed state=\"1\"/><titlepreviews path=\"titlepreviews/\"/>\n";
    for (int t = 1; t <= 2; ++t) {
      const std::string id = isbn(p * 10 + t);
      // The code names the title's files: p = 3, t = 2 gives "t3_2", hence t3_2.xml, t3_2_i.bmp
      // and t3_2_u.bmp.
      std::string code = "t";
      code.append(std::to_string(p)).append("_").append(std::to_string(t));
      x += "  <region type=\"lb\" id=\"BY,BW,NW\"><title>Titel " + std::to_string(p) + "/" + std::to_string(t) +
           "</title><isbn value=\"" + id + "\" state=\"1\"/><database file=\"" + code + ".xml\"/>\n"
           "    <thumb state=\"1\" file=\"" + code + "_i.bmp\"/><thumb state=\"0\" file=\"" + code + "_u.bmp\"/>\n"
           "    <check type=\"path\" path=\"./" + id + "/\" condition=\"exists\"/><installed state=\"0\"/></region>\n";
      bench::writeFile(dir.path("products/titlepreviews/" + code + "_i.bmp"), bmp);
      bench::writeFile(dir.path("products/titlepreviews/" + code + "_u.bmp"), bmp);
      // Both title files are there; only the first title is installed.
      bench::writeFile(dir.path("products/" + code + ".xml"),
                       "<book version=\"1.2\"><include file=\"ab.xml\" path=\"" + id + "/\" type=\"ab\"/></book>\n");
      if (t == 1) std::filesystem::create_directories(dir.path("products/" + id));
    }
    // The product element is closed after the loop, so the product file holds both regions.
    x += "</product>\n";
    bench::writeFile(dir.path("products/p" + std::to_string(p) + ".xml"), x);
  }
}

// Writes big.xml with the includes, the page list and a two-level chapter tree. It also writes the
// five material files the includes name under products/<id>/, each with one empty thumbnail per
// material.
void writeLargeTitle(const bench::TempDir& dir, int pages, int materials) {
  const std::string id = "978-3-12-999999-9";
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<book version=\"1.2\" layout=\"1\">\n"
                  "  <title>Großer Titel</title><isbn value=\"" + id + "\"/><region value=\"BY\"/>\n";
  // Each row holds the include file name, the include type and the root element of that material
  // file. kItems gives the element of one material, in the same tab order.
  static const char* const kTabs[][3] = {{"ab.xml", "ab", "arbeitsblaetter"}, {"lo.xml", "lo", "loesungen"},
                                         {"im.xml", "im", "abbildungen"},     {"sp.xml", "so1", "specials"},
                                         {"pk.xml", "so2", "package"}};
  static const char* const kItems[] = {"ab", "so", "pict", "sp", "entry"};
  for (const auto& tab : kTabs) {
    x += "  <include file=\"" + std::string(tab[0]) + "\" path=\"" + id + "/\" type=\"" + tab[1] + "\"/>\n";
  }
  x += "  <pagepreviews path=\"" + id + "/pages/\">\n";
  for (int p = 1; p <= pages; ++p) {
    x += "    <page value=\"" + std::to_string(p) + "\" file=\"" + std::to_string(p) + ".jpg\" hires=\"" +
         std::to_string(p) + ".pdf\" spred=\"0\"/><keywords>Seite " + std::to_string(p) +
         " Zelle Mikroskop Wasser</keywords>\n";
  }
  x += "  </pagepreviews>\n  <treeview>\n";
  // Ten chapters of ten sections each give 110 tree entries. Chapter c spans pages (c-1)*100+1 to
  // c*100, and section s of it spans ten pages: c = 3, s = 4 gives 231 to 240.
  for (int c = 1; c <= 10; ++c) {
    x += "    <item text=\"" + std::to_string(c) + " Kapitel\" chap=\"" + std::to_string(c) + "\" ichap=\"" +
         std::to_string(c) + "\" page=\"" + std::to_string((c - 1) * 100 + 1) + "\" pagelast=\"" +
         std::to_string(c * 100) + "\" font-weight=\"bold\">\n";
    for (int s = 1; s <= 10; ++s) {
      const std::string chap = std::to_string(c) + "." + std::to_string(s);
      x += "      <item text=\"" + chap + " Abschnitt\" chap=\"" + chap + "\" ichap=\"" + chap + "\" page=\"" +
           std::to_string((c - 1) * 100 + (s - 1) * 10 + 1) + "\" pagelast=\"" +
           std::to_string((c - 1) * 100 + s * 10) + "\"/>\n";
    }
    x += "    </item>\n";
  }
  x += "  </treeview>\n</book>\n";
  bench::writeFile(dir.path("products/big.xml"), x);

  // 2000 materials give 400 per tab. A remainder from a count not divisible by 5 is dropped.
  const int perTab = materials / 5;
  for (int t = 0; t < 5; ++t) {
    std::string m = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + std::string(kTabs[t][2]) +
                    ">\n  <guid value=\"{3F2504E0-4F89-11D3-9A0C-0305E82C33" + std::to_string(10 + t) +
                    "}\"/>\n  <thumbpath value=\"" + id + "/thumbs/" + std::to_string(t) + "/\"/>\n"
                    "  <installdir value=\"" + dir.path("share/") + "\" default=\"x/\"/>\n";
    for (int i = 0; i < perTab; ++i) {
      // Spreads a tab's materials over the pages: with 1000 pages and 400 per tab, i = 1 gives
      // 1000 / 400 + 1 = 3, and i = 399 gives 998. ichap follows from the page: 998 gives "10.10"
      // and 231 gives "3.4".
      const int page = i * pages / perTab + 1;
      const std::string n = std::to_string(i);
      m += "  <" + std::string(kItems[t]) + " ichap=\"" + std::to_string(page / 100 + 1) + "." +
           std::to_string(page % 100 / 10 + 1) + "\" page=\"" + std::to_string(page) + ".." +
           std::to_string(page + 1) + "\" type=\"3\" flags=\"0\"><title>Material " + n +
           " zur Zelle</title><file>m" + n + ".pdf</file><thumb>m" + n + ".jpg</thumb>"
           "<text>Zelle, Mikroskop, Wasser</text><source value=\"Verlag\"/></" + kItems[t] + ">\n";
      bench::writeFile(dir.path("products/" + id + "/thumbs/" + std::to_string(t) + "/m" + n + ".jpg"), "");
    }
    m += "</" + std::string(kTabs[t][2]) + ">\n";
    bench::writeFile(dir.path("products/" + id + "/" + kTabs[t][0]), m);
  }
  // Creates the share folder that each material file's installdir names.
  std::filesystem::create_directories(dir.path("share"));
}

}  // namespace

int main(int argc, char** argv) {
  // Defaults to 15 runs; an argument of zero, a negative number or a non-number gives 1.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  bench::TempDir dir;
  writeProducts(dir, 200);
  writeLargeTitle(dir, 1000, 2000);
  // An installed catalog was written long before it is scanned.
  for (const char* folder : {"products", "products/titlepreviews"}) {
    // This runs after every file is written, because writing into a folder updates its
    // modification time.
    std::filesystem::last_write_time(dir.path(folder),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
  }

  std::vector<double> scan, open;
  std::size_t titles = 0, items = 0;
  // Each run builds a fresh list, so nothing from the previous scan is reused. The timed span
  // covers construction and scan.
  for (int r = 0; r < runs; ++r) {
    const auto t0 = bench::Clock::now();
    catalog::TFR2ProjektListe list;
    list.directoriesToScan().push_back(dir.path("products/"));
    list.scanDirectories();
    scan.push_back(bench::msSince(t0));
    // Only the last run's title count is kept, for the report.
    titles = static_cast<std::size_t>(list.lehrwerke().count());
  }
  for (int r = 0; r < runs; ++r) {
    // Construction and setting of the paths stay outside the timed span. Only loadDetails and
    // loadTreeview are measured.
    catalog::TLehrwerk title(0);
    title.setDataBasePath(dir.path("products/"));
    title.setDataBaseFile("big.xml");
    const auto t0 = bench::Clock::now();
    const int result = title.loadDetails();
    catalog::TChapterTree tree;
    title.details()->loadTreeview(tree);
    open.push_back(bench::msSince(t0));
    // A failing load is reported, but its time is still kept.
    if (result != 0) std::fprintf(stderr, "open: result %d\n", result);
    items = 0;
    // Materials are counted after the timed span.
    for (int t = 0; t < title.details()->tabCount(); ++t) items += title.details()->getMaterialien(t)->totalCount();
    if (title.details()->pageInfos().count() != 1000) std::fprintf(stderr, "open: pages missing\n");
  }
  // summarize sorts a copy. With 15 runs the median is the eighth time, at index 7.
  const bench::Times s = bench::summarize(scan), o = bench::summarize(open);
  std::printf("scan  200 products, %zu titles:          median %7.2f ms  best %7.2f ms  (goal < 100 ms)\n", titles,
              s.median, s.best);
  std::printf("open  1000 pages, %zu materials, tree:  median %7.2f ms  best %7.2f ms  (goal < 100 ms)\n", items,
              o.median, o.best);
  return 0;
}
