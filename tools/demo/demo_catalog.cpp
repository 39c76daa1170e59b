#include "tools/demo/demo_catalog.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include "catalog/sys/jpeg_image.h"
#include "tools/demo/demo_content.h"
#include "tools/demo/page_painter.h"

namespace demo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMaker = "Brakenhold Dadarovevereraza";
constexpr int kPreviewWidth = 620;
constexpr int kPreviewHeight = 877;
// Sharp in the biggest grid mode (288 pixels wide), A4 in proportion.
constexpr int kThumbWidth = 288;
constexpr int kThumbHeight = 407;

std::string xmlEscape(const std::string& s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// An absolute folder name with exactly one trailing "/".
std::string folderName(const fs::path& p) {
  std::string s = fs::absolute(p).string();
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s + "/";
}

std::string threeDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

// "1.3.1" -> "1_3_1" for file names.
std::string fileTag(const std::string& chap) {
  std::string s = chap;
  for (char& c : s) {
    if (c == '.') c = '_';
  }
  return s;
}

// Collects the first error of a run of writes.
class Writer {
 public:
  bool write(const fs::path& file, const std::string& data) {
    if (!fError.empty()) return false;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) fError = "cannot write " + file.string();
    return fError.empty();
  }
  bool pdf(const fs::path& file, const std::string& title, void (*paint)(cairo_t*, const void*), const void* what) {
    if (!fError.empty()) return false;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (!writePdf(file.string(), kPageWidth, kPageHeight, title, paint, what)) fError = "cannot write " + file.string();
    return fError.empty();
  }
  bool jpeg(const fs::path& file, const catalog::sys::Bitmap24& bitmap, int quality = 85) {
    return write(file, catalog::sys::encodeJpeg(bitmap, {.quality = quality}));
  }
  const std::string& error() const { return fError; }

 private:
  std::string fError;
};

void paintPage(cairo_t* cr, const void* p) { paintBookPage(cr, *static_cast<const BookPage*>(p)); }
void paintCoverOf(cairo_t* cr, const void* p) { paintCover(cr, *static_cast<const Cover*>(p)); }
void paintSheet(cairo_t* cr, const void* p) { paintWorksheet(cr, *static_cast<const Worksheet*>(p)); }

struct FigureRequest {
  FigureKind kind;
  Rgb accent;
};
void paintFigureAlone(cairo_t* cr, const void* p) {
  const auto& f = *static_cast<const FigureRequest*>(p);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_translate(cr, 20, 20);
  paintFigure(cr, f.kind, 760, 560, f.accent);
}

catalog::sys::Bitmap24 grayed(const catalog::sys::Bitmap24& in) {
  catalog::sys::Bitmap24 out = in;
  for (int y = 0; y < out.height(); ++y) {
    uint8_t* row = out.row(y);
    for (int x = 0; x < out.width(); ++x) {
      const int v = (row[3 * x] * 29 + row[3 * x + 1] * 150 + row[3 * x + 2] * 77) >> 8;
      row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = static_cast<uint8_t>(160 + v * 95 / 255);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// The pages of a title.

struct PlannedPage {
  BookPage page;
  std::string keywords;
};

class PagePlanner {
 public:
  explicit PagePlanner(const TitleContent& t) : fTitle(t) {}

  std::vector<PlannedPage> plan() {
    PlannedPage contents = base(0, "Inhalt");
    contents.keywords = "Inhalt Inhaltsverzeichnis";
    fPages.push_back(contents);
    ++fNext;
    for (std::size_t c = 0; c < fTitle.chapters.size(); ++c) chapter(fTitle.chapters[c], static_cast<int>(c) + 1);
    // The contents page lists every chapter and section with its first page.
    auto& list = fPages.front().page.contents;
    for (const auto& ch : fTitle.chapters) addContents(list, ch);
    return std::move(fPages);
  }

  const std::map<std::string, std::pair<int, int>>& ranges() const { return fRanges; }

 private:
  void addContents(std::vector<std::pair<std::string, int>>& list, const Section& s) {
    list.emplace_back(s.chap + "  " + s.title, fRanges[s.chap].first);
    for (const auto& child : s.children) addContents(list, child);
  }

  std::string pool(std::size_t k) const {
    return fTitle.pool.empty() ? std::string() : fTitle.pool[k % fTitle.pool.size()];
  }

  PlannedPage base(int chapterIndex, const std::string& runningHead) {
    PlannedPage p;
    p.page.number = fNext;
    p.page.chapterIndex = chapterIndex;
    p.page.bookTitle = fTitle.title;
    p.page.runningHead = runningHead;
    p.page.accent = fTitle.accent;
    return p;
  }

  static std::string join(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
    std::string s;
    for (std::size_t i = from; i < to && i < parts.size(); ++i) s += (s.empty() ? "" : " ") + parts[i];
    return s;
  }

  void add(PlannedPage p) {
    fPages.push_back(std::move(p));
    ++fNext;
  }

  void chapter(const Section& ch, int index) {
    fHead = ch.chap + " " + ch.title;
    fChapterIndex = index;
    const int start = fNext;
    PlannedPage opener = base(index, fHead);
    opener.page.openerNumber = ch.chap;
    opener.page.openerTitle = ch.title;
    opener.page.paragraphs = {join(ch.text, 0, ch.text.size()) + " " + pool(fNext), pool(fNext + 1) + " " + pool(fNext + 2)};
    // A photo beside the chapter's drawing: the page PDF then holds a JPEG
    // image as well as vector graphics and text.
    opener.page.figures = {{FigureKind::photo, "Foto: " + ch.title, index}, {ch.figure, ch.caption}};
    opener.page.merke = "In diesem Kapitel: " + [&] {
      std::string s;
      for (const auto& sec : ch.children) s += (s.empty() ? "" : ", ") + sec.title;
      return s;
    }() + ".";
    opener.keywords = ch.keywords;
    add(std::move(opener));
    for (const auto& s : ch.children) section(s, ch);

    PlannedPage summary = base(index, fHead);
    summary.page.heading = "Das kann ich!";
    summary.page.paragraphs = {"Überprüfe, was du in diesem Kapitel gelernt hast. " + pool(fNext)};
    std::vector<const Section*> leaves;
    collectLeaves(ch, leaves);
    for (const Section* leafSection : leaves) {
      if (!leafSection->tasks.empty()) summary.page.tasks.push_back(leafSection->tasks.front());
    }
    for (const Section* leafSection : leaves) {
      summary.page.merke += (summary.page.merke.empty() ? "" : " ") + leafSection->merke;
    }
    summary.page.boxTitle = "Das Wichtigste";
    summary.keywords = ch.keywords + " Zusammenfassung";
    add(std::move(summary));
    fRanges[ch.chap] = {start, fNext - 1};
  }

  static void collectLeaves(const Section& s, std::vector<const Section*>& out) {
    if (s.children.empty()) out.push_back(&s);
    for (const auto& c : s.children) collectLeaves(c, out);
  }

  void section(const Section& s, const Section& ch) {
    const int start = fNext;
    if (!s.children.empty()) {
      PlannedPage intro = base(fChapterIndex, fHead);
      intro.page.heading = s.chap + " " + s.title;
      intro.page.paragraphs = {join(s.text, 0, s.text.size()), pool(fNext) + " " + pool(fNext + 3)};
      intro.page.figures = {{s.figure, s.caption}};
      intro.keywords = s.keywords;
      add(std::move(intro));
      for (const auto& child : s.children) section(child, ch);
    } else {
      PlannedPage a = base(fChapterIndex, fHead);
      a.page.heading = s.chap + " " + s.title;
      a.page.paragraphs = {join(s.text, 0, 2) + " " + pool(fNext),
                           join(s.text, 2, s.text.size()) + " " + pool(fNext + 1) + " " + pool(fNext + 2),
                           pool(fNext + 3) + " " + pool(fNext + 5) + " " + join(s.text, 0, 1)};
      a.page.figures = {{s.figure, s.caption}};
      a.page.merke = s.merke;
      a.keywords = s.keywords;
      add(std::move(a));

      PlannedPage b = base(fChapterIndex, fHead);
      b.page.heading = "Versuch und Übung: " + s.title;
      b.page.paragraphs = {pool(fNext) + " " + (s.text.empty() ? std::string() : s.text.front()) + " " +
                           pool(fNext + 4)};
      b.page.figures = {{s.figure, s.caption}, {ch.figure, ch.caption}};
      b.page.paragraphs.push_back(join(s.text, 1, s.text.size()) + " " + pool(fNext + 2));
      b.page.tasks = s.tasks;
      b.page.tip = "Tipp: " + pool(fNext + 1) + " " + pool(fNext + 3);
      b.keywords = s.keywords + " Versuch";
      add(std::move(b));
    }
    fRanges[s.chap] = {start, fNext - 1};
  }

  const TitleContent& fTitle;
  std::vector<PlannedPage> fPages;
  std::map<std::string, std::pair<int, int>> fRanges;
  int fNext = 1;
  int fChapterIndex = 0;
  std::string fHead;
};

// ---------------------------------------------------------------------------
// Materials.

struct Material {
  std::string ichap;
  std::string pages;
  int type = 0;
  std::string title;
  std::string file;
  std::string thumb;
  std::string keywords;
  std::string source;
};

struct Tab {
  std::string include;  // the include's file name, e.g. "ab.xml"
  std::string type;     // the include's type
  std::string root;
  std::string element;
  std::string caption;
  std::string folder;  // install and thumbnail folder name
  std::string guid;
  std::vector<Material> items;
};

std::string pageRange(const std::pair<int, int>& r) {
  return r.first == r.second ? std::to_string(r.first) : std::to_string(r.first) + ".." + std::to_string(r.second);
}

std::string release(const std::string& indent) {
  return indent + "<release><version value=\"2.0\"/><date value=\"15.03.2011\"/><patchlevel value=\"3\"/>"
                  "<state value=\"final\"/></release>\n";
}

std::string materialsXml(const Tab& tab, const std::string& isbn, const std::string& installValue,
                         const std::string& installDefault) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + tab.root + ">\n";
  x += release("  ");
  x += "  <guid value=\"" + tab.guid + "\"/>\n";
  x += "  <isbn value=\"" + isbn + "\"/>\n";
  x += "  <tabcaption value=\"" + xmlEscape(tab.caption) + "\"/>\n";
  x += "  <thumbpath value=\"" + isbn + "/thumbs/" + tab.folder + "/\"/>\n";
  x += "  <installdir value=\"" + xmlEscape(installValue) + "\" default=\"" + xmlEscape(installDefault) + "\"/>\n";
  for (const auto& m : tab.items) {
    x += "  <" + tab.element + " ichap=\"" + m.ichap + "\" page=\"" + m.pages + "\" type=\"" + std::to_string(m.type) +
         "\" flags=\"0\">\n";
    x += "    <title>" + xmlEscape(m.title) + "</title>\n";
    x += "    <file>" + xmlEscape(m.file) + "</file>\n";
    x += "    <thumb>" + xmlEscape(m.thumb) + "</thumb>\n";
    x += "    <text>" + xmlEscape(m.keywords) + "</text>\n";
    x += "    <source value=\"" + xmlEscape(m.source) + "\"/>\n";
    x += "  </" + tab.element + ">\n";
  }
  x += "</" + tab.root + ">\n";
  return x;
}

std::string keywordList(const std::string& words) {
  std::string s;
  for (const char c : words) s += c == ' ' ? std::string(", ") : std::string(1, c);
  return s;
}

class TitleWriter {
 public:
  TitleWriter(Writer& w, const fs::path& products, const fs::path& base, const ProductContent& p,
              const TitleContent& t)
      : fW(w), fProducts(products), fBase(base), fProduct(p), fTitle(t), fIsbnDir(products / t.isbn) {}

  void write() {
    PagePlanner planner(fTitle);
    fPages = planner.plan();
    fRanges = planner.ranges();
    writeCovers();
    writePages();
    buildTabs();
    writeTabs();
    writeExtras();
    writeTitleFile();
  }

 private:
  std::string installDefault(const std::string& folder) const {
    return fProduct.vendorFolder + fTitle.code + "/" + folder + "/";
  }
  fs::path installFolder(const std::string& folder) const { return fBase / fProduct.title / installDefault(folder); }

  Cover cover(bool back) const {
    Cover c;
    c.title = fTitle.title.substr(0, fTitle.title.rfind(' '));
    c.subtitle = fTitle.subtitle;
    c.level = fTitle.level;
    c.vendor = fProduct.vendorName;
    c.isbn = fTitle.isbn;
    c.accent = fTitle.accent;
    c.motif = fTitle.motif;
    c.backCover = back;
    if (back) {
      c.title = fTitle.title;
      c.blurb = "Dieses Buch begleitet dich durch das Schuljahr. Jedes Kapitel beginnt mit einer Einstiegsseite, "
                "jede Lerneinheit endet mit Aufgaben zum Üben. Merkkästen fassen das Wichtigste zusammen, und auf "
                "den Seiten „Das kann ich!“ überprüfst du, was du gelernt hast.";
    }
    return c;
  }

  void writeCovers() {
    const Cover front = cover(false), back = cover(true);
    const fs::path pages = fIsbnDir / "pages";
    fW.pdf(pages / "u1.pdf", fTitle.title, paintCoverOf, &front);
    fW.pdf(pages / "u4.pdf", fTitle.title, paintCoverOf, &back);
    if (!fTitle.pdfPreviews) {
      fW.jpeg(pages / "u1.jpg",
              renderBitmap(kPreviewWidth, kPreviewHeight, kPageWidth, kPageHeight, paintCoverOf, &front));
      fW.jpeg(pages / "u4.jpg", renderBitmap(kPreviewWidth, kPreviewHeight, kPageWidth, kPageHeight, paintCoverOf, &back));
    }
    const auto small = renderBitmap(kThumbWidth, kThumbHeight, kPageWidth, kPageHeight, paintCoverOf, &front);
    fW.write(fProducts / "titlepreviews" / (fTitle.code + "_i.bmp"), catalog::sys::writeBmp(small));
    fW.write(fProducts / "titlepreviews" / (fTitle.code + "_u.bmp"), catalog::sys::writeBmp(grayed(small)));
    fW.jpeg(fIsbnDir / "img" / "titel.jpg", renderBitmap(180, 254, kPageWidth, kPageHeight, paintCoverOf, &front));
  }

  void writePages() {
    for (const auto& p : fPages) {
      const std::string name = threeDigits(p.page.number);
      fW.pdf(fIsbnDir / "pages" / (name + ".pdf"), fTitle.title + ", Seite " + std::to_string(p.page.number),
             paintPage, &p.page);
      if (!fTitle.pdfPreviews)
        fW.jpeg(fIsbnDir / "pages" / (name + ".jpg"),
                renderBitmap(kPreviewWidth, kPreviewHeight, kPageWidth, kPageHeight, paintPage, &p.page));
    }
  }

  void leafSections(const Section& s, std::vector<const Section*>& out) const {
    if (s.children.empty()) out.push_back(&s);
    for (const auto& c : s.children) leafSections(c, out);
  }

  std::string guid(int n) const {
    // The title's GUID with its last two digits replaced by the tab number.
    return fTitle.guid.substr(0, fTitle.guid.size() - 3) + threeDigits(n).substr(1) + "}";
  }

  void buildTabs() {
    fTabs = {{"ab.xml", "ab", "arbeitsblaetter", "ab", "Arbeitsblätter", "ab", guid(11), {}},
             {"lo.xml", "lo", "loesungen", "so", "Lösungen", "lo", guid(12), {}},
             {"im.xml", "im", "abbildungen", "pict", "Abbildungen", "abb", guid(13), {}},
             {"sp.xml", "so1", "specials", "sp", "Folien und Links", "sp", guid(14), {}},
             {"pk.xml", "so2", "package", "entry", "Tafelbilder und Tests", "pk", guid(15), {}}};
    for (const auto& ch : fTitle.chapters) {
      std::vector<const Section*> leaves;
      leafSections(ch, leaves);
      for (const Section* s : leaves) {
        const std::string tag = fileTag(s->chap);
        const std::string pages = pageRange(fRanges[s->chap]);
        const std::string words = keywordList(s->keywords);
        fTabs[0].items.push_back({s->chap, pages, 3, s->title, "ab_" + tag + ".pdf", "ab_" + tag + ".jpg", words,
                                  fProduct.vendorName});
        fTabs[1].items.push_back({s->chap, pages, 8, "Lösung: " + s->title, "lo_" + tag + ".pdf", "lo_" + tag + ".jpg",
                                  words, fProduct.vendorName});
        fTabs[2].items.push_back({s->chap, pages, 9, s->caption, "abb_" + tag + ".jpg", "abb_" + tag + ".jpg", words,
                                  "Grafik: " + fProduct.vendorName});
      }
      const std::string pages = pageRange(fRanges[ch.chap]);
      const std::string words = keywordList(ch.keywords);
      fTabs[3].items.push_back({ch.chap, pages, 16, "Folie: " + ch.title, "folie_" + ch.chap + ".pdf",
                                "folie_" + ch.chap + ".jpg", words, fProduct.vendorName});
      fTabs[3].items.push_back({ch.chap, pages, 17, "Im Netz: " + ch.title,
                                "https://www.example.org/" + fTitle.code + "/kapitel-" + ch.chap + ".html",
                                "link_" + ch.chap + ".jpg", words + ", Internet", "Internet"});
      fTabs[4].items.push_back({ch.chap, pages, 13, "Tafelbild: " + ch.title, "tafelbild_" + ch.chap + ".pdf",
                                "tafelbild_" + ch.chap + ".jpg", words, fProduct.vendorName});
      fTabs[4].items.push_back({ch.chap, pages, 1, "Lernkontrolle: " + ch.title, "test_" + ch.chap + ".pdf",
                                "test_" + ch.chap + ".jpg", words + ", Test", fProduct.vendorName});
    }
  }

  // The sheet drawn for a material, found by its file name.
  Worksheet sheetFor(const Tab& tab, const Material& m) const {
    Worksheet w;
    w.bookTitle = fTitle.title + " – " + fProduct.vendorName;
    w.accent = fTitle.accent;
    w.title = m.title;
    const Section* s = findSection(m.ichap);
    if (!s) return w;
    w.figure = {s->figure, s->caption};
    w.intro = s->text.empty() ? std::string() : s->text.front() + (s->text.size() > 1 ? " " + s->text[1] : "");
    if (tab.folder == "ab" || tab.folder == "lo") {
      w.kind = tab.folder == "ab" ? "Arbeitsblatt" : "Lösung";
      w.code = (tab.folder == "ab" ? "AB " : "LÖ ") + s->chap;
      w.tasks = s->tasks;
      if (tab.folder == "lo") w.answers = s->answers;
      return w;
    }
    std::vector<const Section*> leaves;
    leafSections(*s, leaves);
    if (m.file.rfind("folie_", 0) == 0) {
      w.kind = "Folie";
      for (const Section* l : leaves) w.tasks.push_back(l->chap + " " + l->title + ": " + l->merke);
    } else if (m.file.rfind("tafelbild_", 0) == 0) {
      w.kind = "Tafelbild";
      for (const Section* l : leaves) w.tasks.push_back(l->merke);
    } else {
      w.kind = "Lernkontrolle";
      for (const Section* l : leaves) {
        if (!l->tasks.empty()) w.tasks.push_back(l->tasks.front());
      }
    }
    w.code = "Kapitel " + s->chap;
    return w;
  }

  const Section* findSection(const std::string& chap) const {
    std::vector<const Section*> stack;
    for (const auto& ch : fTitle.chapters) stack.push_back(&ch);
    while (!stack.empty()) {
      const Section* s = stack.back();
      stack.pop_back();
      if (s->chap == chap) return s;
      for (const auto& c : s->children) stack.push_back(&c);
    }
    return nullptr;
  }

  void writeTabs() {
    for (const Tab& tab : fTabs) {
      const fs::path install = installFolder(tab.folder);
      const fs::path thumbs = fIsbnDir / "thumbs" / tab.folder;
      for (const Material& m : tab.items) {
        if (m.file.rfind("https://", 0) == 0) {
          const Section* s = findSection(m.ichap);
          const FigureRequest f{s ? s->figure : FigureKind::cell, fTitle.accent};
          fW.jpeg(thumbs / m.thumb, renderBitmap(kThumbHeight, kThumbWidth, 800, 600, paintFigureAlone, &f));
          continue;
        }
        if (tab.folder == "abb") {
          const Section* s = findSection(m.ichap);
          const FigureRequest f{s ? s->figure : FigureKind::cell, fTitle.accent};
          fW.jpeg(install / m.file, renderBitmap(1000, 750, 800, 600, paintFigureAlone, &f), 90);
          fW.jpeg(thumbs / m.thumb, renderBitmap(kThumbHeight, kThumbWidth, 800, 600, paintFigureAlone, &f));
          continue;
        }
        const Worksheet sheet = sheetFor(tab, m);
        fW.pdf(install / m.file, m.title, paintSheet, &sheet);
        fW.jpeg(thumbs / m.thumb, renderBitmap(kThumbWidth, kThumbHeight, kPageWidth, kPageHeight, paintSheet, &sheet));
      }
      fW.write(fIsbnDir / tab.include,
               materialsXml(tab, fTitle.isbn, folderName(install), installDefault(tab.folder)));
    }
  }

  void writeExtras() {
    // Extra materials: the teacher's volume and experiment guides, installed
    // beside the materials.
    const fs::path install = installFolder("zusatz");
    struct Extra {
      std::string folder, file, caption, info, chap;
    };
    std::vector<Extra> extras;
    for (const auto& ch : fTitle.chapters) {
      extras.push_back({"Lehrerband", "lehrerband_kapitel_" + ch.chap + ".pdf", "Kapitel " + ch.chap + ": " + ch.title,
                        "Didaktische Hinweise und Lösungen zu Kapitel " + ch.chap, ch.chap});
    }
    for (const auto& ch : fTitle.chapters) {
      extras.push_back({"Versuchsanleitungen", "versuche_kapitel_" + ch.chap + ".pdf", "Versuche zu " + ch.title,
                        "Material, Aufbau und Durchführung", ch.chap});
    }
    for (const auto& e : extras) {
      Worksheet w;
      w.kind = e.folder;
      w.title = e.caption;
      w.code = fTitle.code;
      w.bookTitle = fTitle.title + " – " + fProduct.vendorName;
      w.accent = fTitle.accent;
      w.intro = e.info + ". " + (fTitle.pool.empty() ? std::string() : fTitle.pool.front());
      const Section* s = findSection(e.chap);
      if (s) {
        w.figure = {s->figure, s->caption};
        for (const auto& c : s->children) w.tasks.push_back(c.chap + " " + c.title);
      }
      fW.pdf(install / e.file, e.caption, paintSheet, &w);
    }
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<zusatzmaterialien version=\"1.2\">\n";
    x += release("  ");
    x += "  <installdir value=\"" + xmlEscape(folderName(install)) + "\"/>\n";
    x += "  <treeview>\n";
    x += "    <resource feature=\"" + guid(20) + "\" path=\"" + xmlEscape(folderName(install)) +
         "\" defaultpath=\"" + xmlEscape(installDefault("zusatz")) + "\" visible=\"1\" directory=\"1\" expand=\"1\">\n";
    x += "      <treecaption>Zusatzmaterialien</treecaption>\n";
    x += "      <info>Materialien für Lehrerinnen und Lehrer</info>\n";
    std::string open;
    for (const auto& e : extras) {
      if (e.folder != open) {
        if (!open.empty()) x += "      </resource>\n";
        x += "      <resource directory=\"1\" visible=\"1\" stoppnode=\"1\">\n        <treecaption>" +
             xmlEscape(e.folder) + "</treecaption>\n";
        x += "        <info>" + xmlEscape(e.folder) + " zu " + xmlEscape(fTitle.title) + "</info>\n";
        x += "        <description>" +
             xmlEscape(e.folder == "Lehrerband" ? "Didaktische Hinweise, Erwartungshorizonte und Lösungen zu allen "
                                                  "Kapiteln des Schülerbuchs.\\nJedes Kapitel als eigene PDF-Datei."
                                                : "Aufbau, Material und Durchführung der Schülerversuche.\\nMit "
                                                  "Hinweisen zur Sicherheit im Unterricht.") +
             "</description>\n";
        open = e.folder;
      }
      x += "        <resource visible=\"1\" link=\"1\">\n";
      x += "          <file>" + xmlEscape(e.file) + "</file>\n";
      x += "          <treecaption>" + xmlEscape(e.caption) + "</treecaption>\n";
      x += "          <info>" + xmlEscape(e.info) + "</info>\n";
      x += "          <hint>PDF-Dokument</hint>\n";
      x += "          <description>" + xmlEscape(e.info) + "\\n Zum Ausdrucken geeignet.</description>\n";
      x += "        </resource>\n";
    }
    if (!open.empty()) x += "      </resource>\n";
    x += "    </resource>\n  </treeview>\n</zusatzmaterialien>\n";
    fW.write(fIsbnDir / "zu.xml", x);

    // The help and information files of the title.
    Worksheet help;
    help.kind = "Hilfe";
    help.title = "So arbeitest du mit dem digitalen Schulbuch";
    help.code = fTitle.code;
    help.bookTitle = fTitle.title;
    help.accent = fTitle.accent;
    help.intro = "Wähle links ein Kapitel aus. Die Materialien zu den Seiten findest du in den Registern unter der "
                 "Buchseite.";
    help.tasks = {"Blättern: Pfeiltasten oder Mausrad.", "Suchen: Suchbegriff eingeben und Eingabetaste drücken.",
                  "Lesezeichen: Seite merken und später wieder aufrufen."};
    help.figure = {fTitle.motif, fTitle.title};
    fW.pdf(fIsbnDir / "hilfe.pdf", help.title, paintSheet, &help);
    Worksheet info = help;
    info.kind = "Information";
    info.title = "Informationen für Lehrkräfte";
    info.intro = "Dieses digitale Schulbuch enthält alle Seiten des gedruckten Buches sowie Arbeitsblätter, "
                 "Lösungen, Abbildungen, Folien und Tafelbilder.";
    fW.pdf(fIsbnDir / "lehrerinfo.pdf", info.title, paintSheet, &info);
  }

  void treeItem(std::string& x, const Section& s, int level) {
    const auto r = fRanges[s.chap];
    const std::string indent(static_cast<std::size_t>(4 + 2 * level), ' ');
    x += indent + "<item text=\"" + xmlEscape(s.chap + " " + s.title) + "\" chap=\"" + s.chap + "\" ichap=\"" +
         s.chap + "\" page=\"" + std::to_string(r.first) + "\" pagelast=\"" + std::to_string(r.second) + "\"";
    if (level == 0) x += " font-weight=\"bold\"";
    if (s.children.empty()) {
      x += "/>\n";
      return;
    }
    x += ">\n";
    for (const auto& c : s.children) treeItem(x, c, level + 1);
    x += indent + "</item>\n";
  }

  void writeTitleFile() {
    const std::string& isbn = fTitle.isbn;
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    x += "<book version=\"1.2\" layout=\"" + std::to_string(fTitle.layout) + "\" search-option=\"1\">\n";
    x += release("  ");
    x += "  <title>" + xmlEscape(fTitle.title) + "</title>\n";
    x += "  <subtitle>" + xmlEscape(fTitle.subtitle) + "</subtitle>\n";
    x += "  <isbn value=\"" + isbn + "\"/>\n";
    x += "  <region value=\"" + fTitle.region + "\"/>\n";
    x += "  <guid value=\"" + fTitle.guid + "\"/>\n";
    x += "  <clevel value=\"" + fTitle.clevel + "\"/>\n";
    x += "  <tabcaption value=\"Schülerbuch\"/>\n";
    x += "  <pathc value=\"" + fProduct.vendorFolder + "\"/>\n";
    x += "  <titleglyph path=\"" + isbn + "/img/\" file=\"titel.jpg\"/>\n";
    x += "  <altinfofile value=\"" + isbn + "/lehrerinfo.pdf\" title=\"Informationen für Lehrkräfte\"/>\n";
    for (const Tab& tab : fTabs) {
      x += "  <include file=\"" + tab.include + "\" path=\"" + isbn + "/\" type=\"" + tab.type + "\"/>\n";
    }
    x += "  <include file=\"zu.xml\" path=\"" + isbn + "/\" type=\"zu\"/>\n";
    const std::string preview = fTitle.pdfPreviews ? ".pdf" : ".jpg";
    x += "  <pagepreviews path=\"" + isbn + "/pages/\">\n";
    x += "    <page value=\"front\" file=\"u1" + preview + "\" hires=\"u1.pdf\" spred=\"0\"/>\n";
    for (const auto& p : fPages) {
      const std::string name = threeDigits(p.page.number);
      x += "    <page value=\"" + std::to_string(p.page.number) + "\" file=\"" + name + preview + "\" hires=\"" +
           name + ".pdf\" spred=\"0\"/>\n";
      x += "    <keywords>" + xmlEscape(p.keywords) + "</keywords>\n";
    }
    x += "    <page value=\"back\" file=\"u4" + preview + "\" hires=\"u4.pdf\" spred=\"0\"/>\n";
    x += "  </pagepreviews>\n";
    x += "  <treeview>\n";
    for (const auto& ch : fTitle.chapters) treeItem(x, ch, 0);
    x += "  </treeview>\n";
    x += "  <extrafiles title=\"Extras\">\n";
    x += "    <extrafile file=\"hilfe.pdf\" path=\"" + isbn + "/\" title=\"Hilfe zum digitalen Schulbuch\" type=\"2\"/>\n";
    x += "  </extrafiles>\n";
    x += "  <dialog><nlist>" + xmlEscape(fTitle.title) + "\\n " + xmlEscape(fProduct.vendorName) + "</nlist></dialog>\n";
    x += "  <imprint><section id=\"program\">" + xmlEscape(fProduct.address) +
         "\\n \\n Alle Rechte vorbehalten.</section></imprint>\n";
    x += "</book>\n";
    fW.write(fProducts / (fTitle.code + ".xml"), x);
  }

  Writer& fW;
  fs::path fProducts;
  fs::path fBase;
  const ProductContent& fProduct;
  const TitleContent& fTitle;
  fs::path fIsbnDir;
  std::vector<PlannedPage> fPages;
  std::map<std::string, std::pair<int, int>> fRanges;
  std::vector<Tab> fTabs;
};

std::string productXml(const ProductContent& p) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<product version=\"2.0\" datastructure=\"1.2\">\n";
  x += release("  ");
  x += "  <title>" + xmlEscape(p.title) + "</title>\n";
  x += "  <vendor value=\"" + std::to_string(p.vendor) + "\"/>\n";
  x += "  <isbn value=\"" + p.isbn + "\"/>\n";
  x += "  <tor value=\"" + std::to_string(p.tor) + "\"/>\n";
  x += "  <sfotype value=\"" + std::to_string(p.sfotype) + "\"/>\n";
  x += "  <edition value=\"" + p.edition + "\"/>\n";
  x += "  <installed state=\"1\"/>\n";
  x += "  <titlepreviews path=\"titlepreviews/\"/>\n";
  x += "  <pathc value=\"" + p.vendorFolder + "\"/>\n";
  std::string volume = p.title.substr(0, p.title.find(' '));
  for (char& c : volume) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  x += "  <volumeid name=\"" + volume + "_1\" standard=\"ISO9660\" mediaid=\"1\"/>\n";
  x += "  <volumeid name=\"" + xmlEscape(p.title) + " 1\" standard=\"Joliet\" mediaid=\"1\"/>\n";
  for (const auto& t : p.titles) {
    x += "  <region type=\"lb\" id=\"" + t.region + "\">\n";
    x += "    <title>" + xmlEscape(t.title) + "</title>\n";
    x += "    <isbn value=\"" + t.isbn + "\" state=\"1\"/>\n";
    x += "    <database file=\"" + t.code + ".xml\"/>\n";
    x += "    <thumb state=\"1\" file=\"" + t.code + "_i.bmp\"/>\n";
    x += "    <thumb state=\"0\" file=\"" + t.code + "_u.bmp\"/>\n";
    if (t.installed) x += "    <check type=\"path\" path=\"./" + t.isbn + "/\" condition=\"exists\"/>\n";
    x += "    <installed state=\"0\"/>\n";
    x += "  </region>\n";
  }
  x += "</product>\n";
  return x;
}

}  // namespace

bool writeDemoCatalog(const std::string& dir, std::string* error) {
  const fs::path root = fs::absolute(dir).lexically_normal();
  const fs::path products = root / "products";
  const fs::path base = root / "share" / kMaker;
  Writer w;
  for (const ProductContent& p : demoProducts()) {
    for (const TitleContent& t : p.titles) {
      if (t.installed) {
        TitleWriter(w, products, base, p, t).write();
      } else {
        // Listed only: its thumbnails exist, its files do not.
        Cover c;
        c.title = t.title.substr(0, t.title.rfind(' '));
        c.subtitle = t.subtitle;
        c.level = t.level;
        c.vendor = p.vendorName;
        c.isbn = t.isbn;
        c.accent = t.accent;
        c.motif = t.motif;
        const auto small = renderBitmap(kThumbWidth, kThumbHeight, kPageWidth, kPageHeight, paintCoverOf, &c);
        w.write(products / "titlepreviews" / (t.code + "_i.bmp"), catalog::sys::writeBmp(small));
        w.write(products / "titlepreviews" / (t.code + "_u.bmp"), catalog::sys::writeBmp(grayed(small)));
      }
    }
    w.write(products / p.file, productXml(p));
  }
  if (!w.error().empty() && error) *error = w.error();
  return w.error().empty();
}

}  // namespace demo
