// The robustness variant of the demo catalog: product and title files as
// authoring tools and old installers have left them in the field. Every
// title is small (three pages, one materials tab, a two-level chapter tree);
// what matters is the shape of the files.
#include <filesystem>
#include <fstream>
#include <string>

#include "catalog/sys/bitmap24.h"
#include "catalog/sys/jpeg_image.h"
#include "tools/demo/demo_catalog.h"
#include "tools/demo/demo_content.h"

namespace demo {

namespace {

namespace fs = std::filesystem;

constexpr const char* kBom = "\xEF\xBB\xBF";

class Files {
 public:
  explicit Files(fs::path root) : fRoot(std::move(root)) {}
  void write(const std::string& relative, const std::string& data) {
    const fs::path p = fRoot / relative;
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out && fError.empty()) fError = "cannot write " + p.string();
  }
  const std::string& error() const { return fError; }

 private:
  fs::path fRoot;
  std::string fError;
};

catalog::sys::Bitmap24 solid(int w, int h, uint32_t color) {
  catalog::sys::Bitmap24 b(w, h);
  b.fill(color);
  return b;
}

// What differs between the robustness titles.
struct Shape {
  std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  std::string prefix;  // bytes before the declaration, e.g. a byte-order mark
  std::string title;   // already encoded as the file's encoding wants
  std::string titleFileOnDisk;  // the title file's name on disk (may differ in case)
  std::string isbnFolderOnDisk;
  std::string materialsOnDisk = "ab.xml";
  std::string thumbFolderOnDisk = "thumbs";
  std::string pagesFolderOnDisk = "pages";
  std::string pageSuffixOnDisk = ".jpg";
  std::string extraTitleElements;  // inserted after <title>
};

// A small title file: three pages, one worksheet tab, a two-level tree.
std::string titleXml(const std::string& isbn, const Shape& s) {
  std::string x = s.prefix + s.declaration;
  x += "<book version=\"1.2\" layout=\"2\" search-option=\"1\">\n";
  x += "  <title>" + s.title + "</title>\n" + s.extraTitleElements;
  x += "  <isbn value=\"" + isbn + "\"/>\n  <region value=\"BY\"/>\n";
  x += "  <include file=\"ab.xml\" path=\"" + isbn + "/\" type=\"ab\"/>\n";
  x += "  <pagepreviews path=\"" + isbn + "/pages/\">\n";
  for (int p = 1; p <= 3; ++p) {
    x += "    <page value=\"" + std::to_string(p) + "\" file=\"00" + std::to_string(p) + ".jpg\" spred=\"0\"/>\n";
  }
  x += "  </pagepreviews>\n  <treeview>\n";
  x += "    <item text=\"1 Einstieg\" chap=\"1\" ichap=\"1\" page=\"1\" pagelast=\"3\">\n";
  x += "      <item text=\"1.1 Erste Schritte\" chap=\"1.1\" ichap=\"1.1\" page=\"2\" pagelast=\"3\"/>\n";
  x += "    </item>\n  </treeview>\n</book>\n";
  return x;
}

std::string materialsXml(const std::string& isbn) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<arbeitsblaetter>\n"
         "  <tabcaption value=\"Arbeitsblätter\"/>\n  <thumbpath value=\"" + isbn + "/thumbs/ab/\"/>\n"
         "  <ab ichap=\"1.1\" page=\"2..3\" type=\"3\"><title>Übung 1</title><file>ab_1.pdf</file>"
         "<thumb>ab_1.jpg</thumb><text>Übung, Einstieg</text></ab>\n"
         "  <ab ichap=\"1\" page=\"1\" type=\"3\"><title>Übung 2</title><file>ab_2.pdf</file>"
         "<thumb>ab_2.jpg</thumb><text>Wiederholung</text></ab>\n"
         "</arbeitsblaetter>\n";
}

// Writes a title's files: the title file, its materials list, pages and
// thumbnails, with the names on disk the shape asks for.
void writeTitle(Files& f, const std::string& isbn, const Shape& s) {
  const std::string folder = s.isbnFolderOnDisk.empty() ? isbn : s.isbnFolderOnDisk;
  f.write("products/" + s.titleFileOnDisk, titleXml(isbn, s));
  f.write("products/" + folder + "/" + s.materialsOnDisk, materialsXml(isbn));
  const std::string jpeg = catalog::sys::encodeJpeg(solid(62, 88, 0xE0E0E0));
  for (int p = 1; p <= 3; ++p) {
    f.write("products/" + folder + "/" + s.pagesFolderOnDisk + "/00" + std::to_string(p) + s.pageSuffixOnDisk, jpeg);
  }
  for (const char* thumb : {"ab_1", "ab_2"}) {
    std::string name = std::string(thumb) + ".jpg";
    if (s.pageSuffixOnDisk == ".JPG") name = std::string(thumb) + ".JPG";
    f.write("products/" + folder + "/" + s.thumbFolderOnDisk + "/ab/" + name,
            catalog::sys::encodeJpeg(solid(30, 42, 0x3070C0)));
  }
}

// A product file with one title; `body` holds the product elements and the
// region, already in the file's encoding.
std::string product(const std::string& prefix, const std::string& declaration, const std::string& body) {
  return prefix + declaration + "<product version=\"2.0\" datastructure=\"1.2\">\n" + body + "</product>\n";
}

std::string region(const std::string& states, const std::string& title, const std::string& isbn,
                   const std::string& file, const std::string& thumb = "") {
  std::string x = "  <region type=\"lb\" id=\"" + states + "\">\n    <title>" + title + "</title>\n";
  x += "    <isbn value=\"" + isbn + "\" state=\"1\"/>\n    <database file=\"" + file + "\"/>\n";
  if (!thumb.empty()) x += "    <thumb state=\"1\" file=\"" + thumb + "\"/>\n";
  x += "    <check type=\"path\" path=\"./" + isbn + "/\" condition=\"exists\"/>\n    <installed state=\"0\"/>\n";
  x += "  </region>\n";
  return x;
}

std::string productHead(const std::string& title, int vendor, const std::string& isbn) {
  return "  <title>" + title + "</title>\n  <vendor value=\"" + std::to_string(vendor) + "\"/>\n  <isbn value=\"" +
         isbn + "\"/>\n  <installed state=\"1\"/>\n  <titlepreviews path=\"titlepreviews/\"/>\n";
}

// ASCII text as UTF-16LE with a byte-order mark.
std::string utf16le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (const char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

}  // namespace

bool writeRobustCatalog(const std::string& dir, std::string* error) {
  Files f(fs::absolute(dir).lexically_normal() / "robust");
  const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

  // A byte-order mark before the declaration of both files.
  {
    const std::string isbn = isbnWithCheckDigit("978-3-12-900010");
    Shape s;
    s.prefix = kBom;
    s.title = "Deutsch kompakt 5";
    s.titleFileOnDisk = "deutsch.xml";
    writeTitle(f, isbn, s);
    f.write("products/bom.xml", product(kBom, utf8, productHead("Deutsch kompakt", 1, isbn) +
                                                        region("BY", "Deutsch kompakt 5", isbn, "deutsch.xml")));
  }
  // ISO-8859-1: "ü" and "ä" as single bytes.
  {
    const std::string isbn = isbnWithCheckDigit("978-3-12-900020");
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    Shape s;
    s.declaration = latin1;
    s.title = "Erdkunde f\xFCr L\xE4nder 7";
    s.titleFileOnDisk = "erdkunde.xml";
    writeTitle(f, isbn, s);
    f.write("products/latin1.xml",
            product("", latin1, productHead("Erdkunde f\xFCr Gymnasien", 2, isbn) +
                                    region("BY", "Erdkunde f\xFCr L\xE4nder 7", isbn, "erdkunde.xml")));
  }
  // Entities: predefined, numeric, one from the internal subset and an
  // unknown one; CDATA in the title file.
  {
    const std::string isbn = isbnWithCheckDigit("978-3-12-900030");
    Shape s;
    s.declaration = utf8 + "<!DOCTYPE book [<!ENTITY verlag \"Halvestrup\">]>\n";
    s.title = "<![CDATA[Chemie <aktiv> & mehr]]>";
    s.titleFileOnDisk = "chemie.xml";
    s.extraTitleElements = "  <subtitle>&verlag; &#8211; &#x41;&#66; &quot;neu&quot; &unbekannt;</subtitle>\n";
    writeTitle(f, isbn, s);
    f.write("products/entities.xml",
            product("", utf8 + "<!DOCTYPE product [<!ENTITY verlag \"Halvestrup\">]>\n",
                    productHead("Chemie &amp; Umwelt &#8211; &verlag;", 3, isbn) +
                        region("BY", "Chemie &lt;aktiv&gt; &#38; mehr", isbn, "chemie.xml")));
  }
  // UTF-16 (little-endian with a byte-order mark), as some editors save it:
  // the readers see no element in it, so the product stays hidden.
  {
    const std::string isbn = isbnWithCheckDigit("978-3-12-900090");
    Shape s;
    s.title = "Sport und Spiel 5";
    s.titleFileOnDisk = "sport.xml";
    writeTitle(f, isbn, s);
    f.write("products/utf16.xml",
            utf16le(product("", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n",
                            productHead("Sport und Spiel", 4, isbn) +
                                region("BY", "Sport und Spiel 5", isbn, "sport.xml"))));
  }
  // A NUL byte: the text ends there, so the second title is never seen.
  {
    const std::string isbn = isbnWithCheckDigit("978-3-12-900040");
    Shape s;
    s.title = "Musik erleben 5";
    s.titleFileOnDisk = "musik.xml";
    writeTitle(f, isbn, s);
    std::string body = productHead("Musik erleben", 1, isbn) + region("BY", "Musik erleben 5", isbn, "musik.xml");
    body += std::string(1, '\0') + region("BY", "Musik erleben 6", isbnWithCheckDigit("978-3-12-900041"), "m6.xml");
    f.write("products/nul.xml", product("", utf8, body));
  }
  // A stray end tag inside the region.
  {
    const std::string isbn = isbnWithCheckDigit("978-3-12-900050");
    Shape s;
    s.title = "Religion heute 5";
    s.titleFileOnDisk = "religion.xml";
    writeTitle(f, isbn, s);
    std::string r = region("BY", "Religion heute 5", isbn, "religion.xml");
    r.insert(r.find("    <isbn"), "    </stray>\n");
    f.write("products/stray.xml", product("", utf8, productHead("Religion heute", 1, isbn) + r));
  }
  // An unknown federal state: the product is left out with a message, the
  // others load.
  {
    const std::string isbn = isbnWithCheckDigit("978-3-12-900060");
    f.write("products/region.xml", product("", utf8, productHead("Latein aktiv", 1, isbn) +
                                                         region("BY,XX", "Latein aktiv 5", isbn, "latein.xml")));
  }
  // Names on disk in upper case where the files name them in lower case.
  {
    const std::string isbn = isbnWithCheckDigit("978-3-12-900070");
    Shape s;
    s.title = "Kunst entdecken 5";
    s.titleFileOnDisk = "KUNST.XML";
    s.materialsOnDisk = "AB.XML";
    s.thumbFolderOnDisk = "THUMBS";
    s.pagesFolderOnDisk = "PAGES";
    s.pageSuffixOnDisk = ".JPG";
    writeTitle(f, isbn, s);
    f.write("products/TITLEPREVIEWS/KUNST_I.BMP", catalog::sys::writeBmp(solid(40, 56, 0x2080F0)));
    f.write("products/UPPER.XML", product("", utf8, productHead("Kunst entdecken", 4, isbn) +
                                                        region("BY", "Kunst entdecken 5", isbn, "kunst.xml",
                                                               "kunst_i.bmp")));
  }
  // Title files that do not open: missing, empty, foreign and cut off.
  {
    std::string body = productHead("Defekte Titel", 5, isbnWithCheckDigit("978-3-12-900080"));
    const char* names[] = {"fehlt.xml", "leer.xml", "fremd.xml", "abgeschnitten.xml"};
    for (int i = 0; i < 4; ++i) {
      const std::string isbn = isbnWithCheckDigit("978-3-12-90008" + std::to_string(i + 1));
      f.write("products/" + isbn + "/.keep", "");
      body += region("BY", std::string("Defekt ") + names[i], isbn, names[i]);
    }
    f.write("products/broken-titles.xml", product("", utf8, body));
    f.write("products/leer.xml", "");
    f.write("products/fremd.xml", utf8 + "<html><body>Keine Titeldatei</body></html>\n");
    f.write("products/abgeschnitten.xml", utf8 + "<book version=\"1.2\" layout=\"1\"><title>Abgeschn");
  }
  // A foreign XML file and binary rubbish beside the products.
  f.write("products/notes.xml", utf8 + "<foo><bar/></foo>\n");
  f.write("products/rubbish.xml", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));

  if (!f.error().empty() && error) *error = f.error();
  return f.error().empty();
}

}  // namespace demo
