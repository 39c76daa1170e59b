/*
 * Builds pages of 200 x 300 mm through page() and fill(), writes their drawing files into a
 * temporary folder and reads them back through loadFromFile, importElements and importText. The
 * byte-exact text of fill()'s page (kHead, the data element, kElementLines) is the reference from
 * which the damage cases are cut or edited, so a change to the writer shows up first in
 * GoldenPerPageAndExportFiles and then in every case built on that text. Per-page files are
 * checked for import results, the changed flag, kept copies of files that did not read cleanly and
 * the log messages naming them. Export files are checked against the page's title and number.
 * Further cases check the orders of hit tests, selection, files and drawing, and the index
 * setters.
 */
#include "ui/kiosk/user_page_attached_elements.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "catalog/base/catalog_test_util.h"
#include "catalog/sys/unprivileged_child_test_util.h"
#include "catalog/user/data_module.h"
#include "catalog/user/user_test_util.h"
#include "ui/kiosk/drawing_file_writer.h"
#include "ui/kiosk/kiosk_canvas.h"
#include "ui/kiosk/kiosk_test_util.h"
#include "ui/main/sandbox_data_module.h"

namespace ui {
namespace {

using catalog::testing::readFileBytes;
using catalog::testing::TempFolder;

// The title every page() carries. It must pass setLwGUID's check, or the export files would lack a
// usable guid. ImportResults shows that the same value in lower case counts as the same title.
constexpr const char* kGuid = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";

// A page of 200 x 300 mm shown 1000 pixels wide: 20 hundredths of a
// millimetre per pixel.
std::unique_ptr<TUserPageAttachedElements> page(int width = 1000) {
  // The picture height width * 3 / 2 keeps the page's 2:3 shape. For width 1000 the picture is
  // 1000 x 1500, and scaling() is 20000 / 1000 = 20 hundredths of a millimetre per pixel;
  // elementScaling() is its inverse, 0.05.
  auto list = std::make_unique<TUserPageAttachedElements>(200, 300, 1920, 1080);
  list->setDocumentPixelDimentions(width, width * 3 / 2);
  // setLwGUID ignores anything that is no valid GUID, so this line works only because kGuid is
  // one.
  list->setLwGUID(kGuid);
  return list;
}

// One element of each kind.
void fill(TUserPageAttachedElements& list) {
  // The values are in pixels and become file values at 20 hundredths per pixel: left 10 is written
  // as x="200" and width 100 as width="2000", as kElementLines shows. No border width is set, so
  // the rectangle is written with stroke-width="0".
  TKioskRectangle* r = list.addRectangle();
  r->setLeft(10), r->setTop(20), r->setWidth(100), r->setHeight(50);
  r->setBorderColor(kRed);
  r->setFillColor(WinColor{0xFFFF00});
  TKioskEllipse* e = list.addEllipse();
  e->setLeft(30), e->setTop(40), e->setWidth(60), e->setHeight(30);
  e->setBorderColor(WinColor{0xFF0000});
  // wlwMediumLine is written as stroke-width="1" and wlwThickLine as "2". The ellipse is the only
  // element of fill() written with a z-index, since the others keep 0.
  e->setBorderWidth(TWidgetLineWidthValue::wlwMediumLine);
  e->setZIndex(3);
  TKioskPolygon* p = list.addPolygon();
  // The points (5,5), (10,8) and (15,6) are written as "100,100 200,160 300,120", each coordinate
  // times 20.
  for (const QPoint pt : {QPoint(5, 5), QPoint(10, 8), QPoint(15, 6)}) p->addPoint(pt.x(), pt.y());
  p->setLineColor(kRed);
  p->setStrokeWidth(TWidgetLineWidthValue::wlwThickLine);
  TTextMarker* m = list.addTextMarker();
  // (50, 60) and length 80 become x="1000", y="1200" and length="1600". The fill-opacity of 50 and
  // the orientation of 0 in the file are the marker's own values, since neither is set here.
  m->setLeft(50), m->setTop(60), m->setLineLength(80);
  m->setStrokeWidth(TWidgetLineWidthValue::wlwThinLine);
  m->setFillColor(WinColor{0x00FFFF});
  TNotiz* n = list.addNotiz();
  // (70, 80) becomes x="1400" y="1600". The box size 250 x 200 is written without being set here,
  // and each line of the text is ended by CR LF inside the CDATA section.
  n->setLeft(70), n->setTop(80);
  n->setText({"Hallo", "Welt"});
  TKioskLine* l = list.addLine();
  // Only the end point is set; the start is written as x1="0" y1="0", and the end (100, 50) as
  // x2="2000" y2="1000".
  l->setEndPoint({100, 50});
  l->setLineColor(WinColor{0x008000});
}

// The file body after the opening data element for fill()'s page. The kinds stand in the writer's
// order (rect, ellipse, polygon, textmarker, annotation, line), each line is indented by two
// blanks except the note's lines, and the pen stroke's points stand on a line of their own.
const std::string kElementLines =
    "  <rect x=\"200\" y=\"400\" width=\"2000\" height=\"1000\" stroke=\"#0000FF\" stroke-width=\"0\" "
    "fill=\"#FFFF00\" />\r\n"
    "  <ellipse x=\"600\" y=\"800\" width=\"1200\" height=\"600\" stroke=\"#FF0000\" stroke-width=\"1\" "
    "z-index=\"3\" />\r\n"
    "  <polygon \r\n"
    "  points=\"100,100 200,160 300,120\"\r\n"
    "   stroke=\"#FF0000\" stroke-width=\"2\" />\r\n"
    "  <textmarker x=\"1000\" y=\"1200\" length=\"1600\" stroke-width=\"0\" fill=\"#00FFFF\" fill-opacity=\"50\" "
    "orientation=\"0\" />\r\n"
    "<annotation x=\"1400\" y=\"1600\" tb-width=\"250\" tb-height=\"200\">\r\n"
    "<![CDATA[Hallo\r\n"
    "Welt\r\n"
    "]]>\r\n"
    "</annotation>\r\n"
    "  <line x1=\"0\" y1=\"0\" x2=\"2000\" y2=\"1000\" stroke=\"#008000\" stroke-width=\"0\" />\r\n"
    "</data>\r\n";

// A UTF-8 byte-order mark, then the XML declaration, then CR LF: the start of every written
// drawing file.
const std::string kHead = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// A per-page file and an export file of the same page differ only in the data element's guid and
// page attributes. width="20000" is 200 mm in hundredths.
TEST(UserPageAttachedElementsTest, GoldenPerPageAndExportFiles) {
  TempFolder tmp;
  auto list = page();
  fill(*list);
  list->setPageNo(12);
  list->setXmlPath(tmp.path("user"));
  const int pageNumber = 12;
  // userFileNameOf pads the page to three digits, so page 12 gives the name part "..._012.xml".
  list->setXmlFileName("qv2UserElement_" + userFileNameOf(kGuid, &pageNumber));
  // The folder is created first, since saveToFile does not create it (see
  // SavingAndRemovingThePerPageFile).
  std::filesystem::create_directories(tmp.path("user"));
  ASSERT_TRUE(list->saveToFile().ok);
  EXPECT_EQ(readFileBytes(tmp.path("user/qv2UserElement_{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}_012.xml")),
            kHead + "<data version=\"0.0.1\" width=\"20000\" height=\"30000\" >\r\n" + kElementLines);
  // With defaultAction false the file is written as an export file at the given path, whatever
  // xmlPath and xmlFileName hold.
  ASSERT_TRUE(list->exportElements(tmp.path("export.upe"), false).ok);
  EXPECT_EQ(readFileBytes(tmp.path("export.upe")),
            kHead + "<data version=\"0.0.1\" width=\"20000\" height=\"30000\" guid=\"" + kGuid +
                "\" page=\"12\" >\r\n" + kElementLines);
}

// Without setDocumentPixelDimentions the picture is the page at 96 dots per inch, rounded: 210 /
// 25.4 * 96 = 793.7 gives 794, and 297 / 25.4 * 96 = 1122.5 gives 1123.
TEST(UserPageAttachedElementsTest, SizesAndNames) {
  TUserPageAttachedElements a4(210, 297, 1920, 1080);
  EXPECT_EQ(a4.bitmapWidth(), 794);
  EXPECT_EQ(a4.bitmapHeight(), 1123);
  // Without elements the text still holds the data element with the page size: 210 mm is written
  // as 21000.
  EXPECT_NE(a4.fileText(false).find("width=\"21000\" height=\"29700\" >"), std::string::npos);
  EXPECT_EQ(formatDataSize(21590), "21590");
  // Rounded to two decimals: 21000.456 gives "21000.46". Trailing zeros are dropped, so 27940.1
  // stays "27940.1" and a whole number gets no point.
  EXPECT_EQ(formatDataSize(21000.456), "21000.46");
  EXPECT_EQ(formatDataSize(27940.1), "27940.1");
  const int p7 = 7, p1234 = 1234;
  EXPECT_EQ(userFileNameOf("{G}", &p7), "{G}_007.xml");
  EXPECT_EQ(userFileNameOf("{G}", &p1234), "{G}_1234.xml");
  EXPECT_EQ(userFileNameOf("{G}", nullptr), "{G}_00000.xml");
  // Each "/" becomes "_" while the dots stay, so the name stays one file name inside the folder.
  EXPECT_EQ(userFileNameOf("../../.config/x", &p7), ".._.._.config_x_007.xml");
  // The invalid value is refused and the old value stays; here that is the empty value of a page
  // that never got a GUID.
  a4.setLwGUID("no guid");
  EXPECT_EQ(a4.lwGUID(), "");
}

// Write at a zoom, read at the same zoom, write again: the same bytes; read
// at twice the zoom: twice the pixels.
TEST(UserPageAttachedElementsTest, RoundTripsAtEveryZoom) {
  // For each zoom, text written and read back at the same picture size writes the same bytes
  // again, and reading a per-page text leaves the list unchanged.
  for (const int width : {394, 827, 1000, 1654, 3308}) {
    auto list = page(width);
    fill(*list);
    const std::string text = list->fileText(false);
    auto again = page(width);
    // defaultAction true reads the text as a per-page file, which needs no guid or page attribute.
    ASSERT_EQ(again->importText(text, true), irRead);
    EXPECT_EQ(again->fileText(false), text) << width;
    EXPECT_FALSE(again->changed());
  }
  auto list = page(827);
  fill(*list);
  auto doubled = page(1654);
  // At width 1654 a pixel is half as many hundredths as at 827, so the values written at 827 read
  // as twice the pixels: left 10 gives 20, width 100 gives 200, the line's end x 100 gives 200,
  // and the third point's y 6 gives 12. The tolerance of 1 allows for the rounding to whole
  // hundredths in the file.
  ASSERT_EQ(doubled->importText(list->fileText(false), true), irRead);
  const TKioskRectangle* r = doubled->getRectangle(0);
  EXPECT_NEAR(r->left(), 20, 1);
  EXPECT_NEAR(r->width(), 200, 1);
  EXPECT_NEAR(doubled->getLine(0)->endPoint().x(), 200, 1);
  EXPECT_NEAR(doubled->getPolygon(0)->points()[2].y(), 12, 1);
  // In memory: the same as through a file, and nothing counts as changed
  // unless asked to.
  list->rescale(1654, 2481, false);
  EXPECT_EQ(list->fileText(false), doubled->fileText(false));
  EXPECT_FALSE(list->changed());
  // The selection survives the write and read of rescale: the marked line stays marked and the
  // rectangle stays unmarked. keepChanged true leaves the list counting as changed.
  list->getLine(0)->setMarked(true);
  list->rescale(827, 1240, true);
  EXPECT_TRUE(list->changed());
  EXPECT_TRUE(list->getLine(0)->marked());
  EXPECT_FALSE(list->getRectangle(0)->marked());
}

TEST(UserPageAttachedElementsTest, XmllintAcceptsEveryWrittenFile) {
  // std::system returns non-zero when xmllint cannot be run, and the case is then skipped.
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint not installed";
  TempFolder tmp;
  auto list = page();
  fill(*list);
  // A note text with markup characters, "]]>" (which the writer splits over two CDATA sections),
  // quotes, non-ASCII letters and a final empty line.
  list->getNotiz(0)->setText({"a < b & c > d", "x]]>y", "]]>", "\"quoted\" 'single'", "Grüße", ""});
  list->setPageNo(3);
  ASSERT_TRUE(list->exportElements(tmp.path("a.upe"), false).ok);
  list->setXmlPath(tmp.path());
  list->setXmlFileName("b.xml");
  ASSERT_TRUE(list->saveToFile().ok);
  for (const char* name : {"a.upe", "b.xml"}) {
    // xmllint --noout exits with 0 only for well-formed markup. The path is quoted so that blanks
    // in the temporary folder do not split it.
    const std::string command = "xmllint --noout '" + tmp.path(name) + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << name;
  }
  // And it reads back as written.
  auto back = page();
  back->setXmlPath(tmp.path());
  back->setXmlFileName("b.xml");
  ASSERT_EQ(back->loadFromFile(), irRead);
  // Six lines were set and five read back: the final empty line is not there after reading, while
  // the markup characters and "]]>" come back as they were.
  EXPECT_EQ(back->getNotiz(0)->text(), (std::vector<std::string>{"a < b & c > d", "x]]>y", "]]>",
                                                                 "\"quoted\" 'single'", "Grüße"}));
}

// Each case imports into page 13 of kGuid, which holds one rectangle of its own at left 7 and
// counts as unchanged, so a refused import can be seen to leave both as they were.
TEST(UserPageAttachedElementsTest, ImportResults) {
  TempFolder tmp;
  auto source = page();
  fill(*source);
  source->setPageNo(12);
  // Exported from page 12, so importing into page 13 gives irOtherPage.
  ASSERT_TRUE(source->exportElements(tmp.path("p12.upe"), false).ok);
  // A guid value that is no GUID gives irOtherTitle, before the page is compared.
  tmp.write("badguid.upe", "<data guid=\"{nonsense}\" page=\"13\"><rect x=\"1\"/></data>");
  // An export file without a page attribute is no drawing file.
  tmp.write("nopage.upe", "<data guid=\"" + std::string(kGuid) + "\"><rect x=\"1\"/></data>");
  // The per-page text has no guid or page, so imported as an export file (defaultAction false) it
  // is no drawing file.
  tmp.write("perpage.xml", source->fileText(false));
  // The root is "foo", so the data element inside it does not make this a drawing file.
  tmp.write("foo.upe", "<foo><data guid=\"" + std::string(kGuid) + "\" page=\"13\"/></foo>");
  tmp.write("ok13.upe", "<data guid=\"" + std::string(kGuid) + "\" page=\"13\"><rect x=\"1\"/></data>");
  // The lower-case spelling of kGuid is taken as the same title.
  tmp.write("lowercase.upe", "<data guid=\"{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}\" page=\"13\"><line x1=\"1\"/></data>");
  struct Case {
    const char* file;
    int expected;
  } cases[] = {{"p12.upe", irOtherPage}, {"badguid.upe", irOtherTitle}, {"nopage.upe", irNoDrawingFile},
               {"perpage.xml", irNoDrawingFile}, {"foo.upe", irNoDrawingFile}, {"missing.upe", irNoFile},
               {"ok13.upe", irRead}, {"lowercase.upe", irRead}};
  for (const Case& c : cases) {
    auto target = page();
    target->setPageNo(13);
    TKioskRectangle* mine = target->addRectangle();
    mine->setLeft(7);
    target->setUnchanged();
    EXPECT_EQ(target->importElements(tmp.path(c.file), false), c.expected) << c.file;
    if (c.expected == irRead) {
      // One element, not two: the import replaces the page's own rectangle instead of adding to
      // it, and counts as a change.
      EXPECT_EQ(target->totalCount(), 1) << c.file;
      EXPECT_TRUE(target->changed()) << c.file;  // an import is a change
    } else {
      // A refused file leaves the drawings as they were.
      ASSERT_EQ(target->rectCount(), 1) << c.file;
      EXPECT_EQ(target->getRectangle(0)->left(), 7) << c.file;
      EXPECT_FALSE(target->changed()) << c.file;
    }
  }
  auto target = page();
  target->addRectangle();
  // An empty name returns irRead without reading anything or touching the elements.
  EXPECT_EQ(target->importElements("", false), irRead);
  EXPECT_EQ(target->totalCount(), 1);  // an empty name changes nothing
  // A folder is no file; a file that cannot be read is an error of its own.
  EXPECT_EQ(target->importElements(tmp.mkdir("folder.upe"), false), irNoFile);
  const std::string huge = tmp.write("huge.upe", "<data>");
  // One byte past kMaxFileBytes: the file exists but is refused, so importElements throws and the
  // elements stay as they were.
  std::filesystem::resize_file(huge, TUserPageAttachedElements::kMaxFileBytes + 1);
  EXPECT_THROW(target->importElements(huge, false), EDrawingFileError);
  EXPECT_EQ(target->totalCount(), 1);
}

TEST(UserPageAttachedElementsTest, SavingAndRemovingThePerPageFile) {
  TempFolder tmp;
  const std::string file = tmp.path("user/page.xml");
  auto list = page();
  list->setXmlPath(tmp.path("user"));
  list->setXmlFileName("page.xml");
  list->addLine()->setEndPoint({50, 50});
  // The folder is missing: the save fails and says so.
  auto result = list->saveToFile();
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.error.empty());
  std::filesystem::create_directories(tmp.path("user"));
  ASSERT_TRUE(list->saveToFile().ok);
  const std::string saved = readFileBytes(file);

  // A per-page file read back changes nothing; deleting all of a page of
  // straight lines is a change, and saving it removes the file.
  auto back = page();
  back->setXmlPath(tmp.path("user"));
  back->setXmlFileName("page.xml");
  // A per-page file with elements reads as unchanged; clear() then counts as a change, and saving
  // an empty list removes the file.
  ASSERT_EQ(back->loadFromFile(), irRead);
  EXPECT_FALSE(back->changed());
  back->clear();
  EXPECT_TRUE(back->changed());
  ASSERT_TRUE(back->saveToFile().ok);
  EXPECT_FALSE(std::filesystem::exists(file));
  // An empty export writes nothing.
  EXPECT_TRUE(back->exportElements(tmp.path("empty.upe"), false).ok);
  EXPECT_FALSE(std::filesystem::exists(tmp.path("empty.upe")));

  // A write that fails keeps the old file.
  tmp.write("user/page.xml", saved);
  list->setXmlPath(tmp.write("user/page.xml.d", "a file, not a folder"));
  EXPECT_FALSE(list->saveToFile().ok);
  EXPECT_EQ(readFileBytes(file), saved);
  // A file holding only the data element counts as changed, as does an empty one.
  tmp.write("user/only.xml", "<data version=\"0.0.1\" width=\"1\" height=\"1\" ></data>");
  back->setXmlFileName("only.xml");
  EXPECT_EQ(back->loadFromFile(), irRead);
  EXPECT_TRUE(back->changed());
}

// Damaged files load what they can.
TEST(UserPageAttachedElementsTest, DamagedFilesLoadWhatTheyCan) {
  auto list = page();
  fill(*list);
  const std::string good = list->fileText(false);
  // Each text is damaged in its own way: cut in half, cut inside the note, a NUL byte (the length
  // of 20 keeps the NUL and what follows it), numbers beyond int, unknown or misnested elements,
  // UTF-16 bytes, bare markup characters, and nothing at all.
  const std::vector<std::string> damaged = {
      good.substr(0, good.size() / 2),
      good.substr(0, good.find("<annotation") + 30),
      std::string("<data>\0<rect x=\"1\"/>", 20),
      "<data><rect x=\"99999999999\" y=\"-2147483648\" width=\"2147483647\"/><polygon points=\"2147483647,-2147483648\"/>"
      "<unknown a=\"b\"/><textmarker length=\"0\"/></data>",
      "<data><rect x=\"1\"><ellipse y=\"2\"></rect></data></data></data><line x1=\"3\"/>",
      "\xFF\xFE<\0d\0a\0t\0a\0>\0",
      "<<<>>>&&&]]>",
      "",
  };
  // No result is compared here: reading, drawing, hit testing and writing only have to run on
  // whatever was read.
  for (const std::string& text : damaged) {
    auto target = page();
    target->importText(text, true);
    QImage picture = kiosk_testing::whitePage(300, 300);
    KioskCanvas canvas(picture);
    target->drawElements(canvas);
    target->hitTest(50, 50);
    target->fileText(true);
  }
  auto half = page();
  // The cut falls 30 bytes into the note, so the rectangle, ellipse, pen stroke and marker before
  // it are read, four in all, and the result is still irRead.
  ASSERT_EQ(half->importText(damaged[1], true), irRead);
  EXPECT_EQ(half->rectCount() + half->ellipseCount() + half->polygonCount() + half->textMarkerCount(), 4);
}

// A per-page file that does not read cleanly is kept beside itself as it is
// read, once, and the log says where; the page holds what could be read, and
// when it is drawn on and written by the autosave's writer, the kept bytes
// stay. The program's own files, and damaged export files, keep nothing.
TEST(UserPageAttachedElementsTest, ADamagedPerPageFileIsKeptAsItIsRead) {
  TempFolder tmp;
  // The sandbox provides a data module, so loadFromFile writes its message to a logger that the
  // checks below can search.
  SandboxDataModule sandbox(tmp.path("home"), {});
  const std::string folder = tmp.path("user/");
  const std::string file = folder + "page.xml";
  auto written = page();
  fill(*written);
  // The text holds the control character 0x01. The file written from it still reads with nothing
  // kept (the loop over good below), because the writer writes no control characters but the tab.
  written->getNotiz(0)->setText({"a < b & c > d", "x]]>y", "]]>", "\"quoted\" 'single'", "Grüße", "\x01\t"});
  const std::string good = written->fileText(false);
  const auto keptCopies = [&] { return catalog::testing::keptCopies(file); };
  const auto logged = [&](const std::string& text) {
    return catalog::testing::logged(sandbox.module().logger(), text);
  };
  const auto load = [&](TUserPageAttachedElements& list) {
    list.setXmlPath(folder);
    list.setXmlFileName("page.xml");
    return list.loadFromFile();
  };

  const struct {
    const char* what;
    std::string text;
  } damaged[] = {
      {"cut mid-way", good.substr(0, good.find("<annotation") + 30)},
      {"a damaged byte in an attribute",
       [&] {
         // Offset 5 in `fill="` is the opening quote, so the marker's fill value loses its quote
         // and the markup is broken from there.
         std::string t = good;
         t[t.find("fill=\"", t.find("<textmarker")) + 5] = '?';
         return t;
       }()},
      {"zero bytes over its end", good.substr(0, good.find("<textmarker")) + std::string(200, '\0')},
      {"another root element", "<other>" + good.substr(good.find("<rect"))},
      {"a data element of another page inside", good.substr(0, good.find("<rect")) + "<data guid=\"" + kGuid +
                                                   "\" page=\"2\"/>" + good.substr(good.find("<rect"))},
  };
  // Each case on its own: a failed assertion ends only its case.
  for (const auto& c : damaged) [&] {
    SCOPED_TRACE(c.what);
    // The folder is emptied so that copies kept in earlier cases do not count in this one.
    std::filesystem::remove_all(folder);
    tmp.write("user/page.xml", c.text);
    auto list = page();
    load(*list);
    // What could be read is on the page, as without the file kept.
    auto read = page();
    // The page loaded from the file must hold exactly what importText reads from the same bytes,
    // so keeping the copy takes nothing from the page.
    read->importText(c.text, true);
    EXPECT_EQ(list->totalCount(), read->totalCount());
    EXPECT_EQ(list->fileText(false), read->fileText(false));
    const std::vector<std::string> kept = keptCopies();
    // Exactly one copy, holding the damaged bytes unchanged.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFileBytes(kept[0]), c.text);
    EXPECT_TRUE(logged(file)) << sandbox.module().logger().logMessages().back();
    EXPECT_TRUE(logged(kept[0])) << sandbox.module().logger().logMessages().back();

    // Shown again (another zoom, the page turned back to): kept once.
    auto again = page();
    // Reading the same damaged bytes again keeps no second copy.
    load(*again);
    EXPECT_EQ(keptCopies(), kept);

    // Drawn on and written as the autosave writes it.
    again->addLine()->setEndPoint({40, 40});
    // The autosave writer replaces the damaged file; the copy kept before stays with its bytes.
    const DrawingFileSnapshot snapshot{folder, file, again->fileText(false)};
    ASSERT_TRUE(DrawingFileWriter::writeFile(snapshot).ok);
    EXPECT_EQ(readFileBytes(file), *snapshot.text);
    EXPECT_EQ(keptCopies(), kept);
    EXPECT_EQ(readFileBytes(kept[0]), c.text);
    // The file written reads cleanly.
    auto back = page();
    // The file written from the page reads cleanly, so no new copy appears.
    load(*back);
    EXPECT_EQ(keptCopies(), kept);
  }();

  // The program's own file, and an empty one: nothing kept.
  for (const std::string& text : {good, std::string()}) {
    std::filesystem::remove_all(folder);
    tmp.write("user/page.xml", text);
    auto list = page();
    EXPECT_EQ(load(*list), irRead);
    EXPECT_TRUE(keptCopies().empty());
  }
  // A damaged export file is the user's own: imported, not kept.
  tmp.write("user/cut.upe", good.substr(0, good.size() / 2));
  auto target = page();
  target->importElements(folder + "cut.upe", false);
  EXPECT_TRUE(keptCopies().empty());
  for (const auto& e : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
}

// A damaged per-page file that cannot be kept is not read: no page would
// then overwrite it.
TEST(UserPageAttachedElementsTest, ADamagedPerPageFileThatCannotBeKeptIsAnError) {
  TempFolder tmp;
  auto written = page();
  fill(*written);
  // The first 300 bytes of a written file: cut short, so it does not read cleanly and would be
  // kept.
  const std::string text = written->fileText(false).substr(0, 300);
  const std::string file = tmp.write("user/page.xml", text);
  auto list = page();
  list->setXmlPath(tmp.path("user"));
  list->setXmlFileName("page.xml");
  {
    // The size limit is half the file, so a copy of the file cannot be written. ASSERT_TRUE stops
    // the case where the limit could not be set.
    catalog::testing::FileSizeLimit limit(text.size() / 2);
    ASSERT_TRUE(limit.active());
    // A damaged file that cannot be kept makes loadFromFile throw instead of returning what could
    // be read.
    EXPECT_THROW(list->loadFromFile(), EDrawingFileError);
  }
  EXPECT_EQ(readFileBytes(file), text);
  // With the limit lifted at the end of the block, the same file loads without an error.
  EXPECT_NO_THROW(list->loadFromFile());
}

// A per-page file the user may not read (mode 000) is an error too: the
// page's drawings cannot be read, so no page is drawn on and written over
// the file, and the file keeps its bytes. Root reads every file, so the page
// is read in a child process without that right; what would be written had
// the reading gone on is written there.
TEST(UserPageAttachedElementsTest, APerPageFileThatCannotBeReadIsAnError) {
  TempFolder tmp;
  auto written = page();
  fill(*written);
  const std::string text = written->fileText(false);
  const std::string folder = tmp.path("user/");
  const std::string file = tmp.write("user/page.xml", text);
  // Mode 000: the owner may not read it, but root still can, which is why the page is read in an
  // unprivileged child.
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  const catalog::testing::ChildRun run = catalog::testing::runUnprivileged([&](catalog::testing::ChildReport& report) {
    auto list = page();
    list->setXmlPath(folder);
    list->setXmlFileName("page.xml");
    try {
      list->loadFromFile();
    } catch (const EDrawingFileError& e) {
      // The error ends the child before anything is drawn or written.
      report["error"] = e.what();
      return;
    }
    // Drawn on and written as the autosave writes it.
    list->addLine()->setEndPoint({40, 40});
    report["written"] = DrawingFileWriter::writeFile({folder, file, list->fileText(false)}).ok ? "yes" : "no";
  });
  ASSERT_TRUE(run.ran) << run.error;
  catalog::testing::ChildReport report = run.report;
  // No "written" entry means the child never came past loadFromFile.
  EXPECT_EQ(report.count("written"), 0u) << report["written"];
  EXPECT_NE(report["error"].find(file), std::string::npos) << report["error"];
  // The message names the file and carries the system's text for EACCES.
  EXPECT_NE(report["error"].find(std::strerror(EACCES)), std::string::npos) << report["error"];

  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  EXPECT_EQ(readFileBytes(file), text);
  // A file that could not be read is not kept either.
  EXPECT_TRUE(catalog::testing::keptCopies(file).empty());
  // Readable again, it reads as it was written.
  auto back = page();
  back->setXmlPath(folder);
  back->setXmlFileName("page.xml");
  EXPECT_EQ(back->loadFromFile(), irRead);
  EXPECT_EQ(back->fileText(false), text);
}

// A per-page file whose reading drops or replaces something it holds that
// the program never writes is kept as it is read, once, and the log says
// where: the element that holds it. The page holds what could be read; when
// it is drawn on and written back as the view writes it, the kept bytes
// stay, and the file written reads cleanly.
TEST(UserPageAttachedElementsTest, APerPageFileWhoseReadingDropsAValueIsKept) {
  TempFolder tmp;
  SandboxDataModule sandbox(tmp.path("home"), {});
  const std::string folder = tmp.path("user/");
  const std::string file = folder + "page.xml";
  auto written = page();
  fill(*written);
  const std::string good = written->fileText(false);
  // The edits below look for text of this exact file, so it is pinned to the golden bytes first.
  ASSERT_EQ(good, kHead + "<data version=\"0.0.1\" width=\"20000\" height=\"30000\" >\r\n" + kElementLines);
  const std::string guid = kGuid;

  // Each edit replaces the first place of `from` in the text, and the edits apply in order.
  struct Edit {
    std::string from, to;
  };
  const struct {
    const char* what;
    std::vector<Edit> edits;
    // The first place of this text in the edited file; the message must name it as the byte
    // offset.
    const char* element;  // where the message says the file stops being read in full
    const char* says;     // and what it says
  } damages[] = {
      {"a rectangle's x that is no number", {{"<rect x=\"200\"", "<rect x=\"2O0\""}}, "<rect", "\"x\""},
      {"a rectangle's colour with a letter", {{"stroke=\"#0000FF\"", "stroke=\"#00G0FF\""}}, "<rect", "colour"},
      {"a fill colour cut short", {{"fill=\"#FFFF00\"", "fill=\"#FFFF0\""}}, "<rect", "colour"},
      {"a border width beyond thick", {{"stroke-width=\"0\" fill", "stroke-width=\"3\" fill"}}, "<rect", "width"},
      {"an attribute twice", {{"<rect x=\"200\"", "<rect x=\"200\" x=\"300\""}}, "<rect", "twice"},
      {"an attribute the writer does not write", {{"<rect x=\"200\"", "<rect dash=\"4 2\" x=\"200\""}}, "<rect",
       "\"dash\""},
      {"text inside a rectangle", {{"fill=\"#FFFF00\" />", "fill=\"#FFFF00\" >Notiz</rect>"}}, "<rect", "text"},
      {"an ellipse's width that is no whole number", {{"width=\"1200\"", "width=\"1200.5\""}}, "<ellipse",
       "\"width\""},
      {"a z-index that is no number", {{"z-index=\"3\"", "z-index=\"3x\""}}, "<ellipse", "\"z-index\""},
      {"an ellipse without attributes", {{"  <ellipse x=", "  <ellipse/>\r\n  <ellipse x="}}, "<ellipse/>",
       "without attributes"},
      {"a pen stroke's first point that is no pair", {{"points=\"100,100", "points=\"100;100"}}, "<polygon",
       "pair"},
      {"a pen stroke's first point that is no number", {{"points=\"100,100", "points=\"1OO,100"}}, "<polygon",
       "pair"},
      {"a pen stroke's colour cut short", {{"stroke=\"#FF0000\" stroke-width=\"2\"", "stroke=\"FF00\" stroke-width=\"2\""}},
       "<polygon", "colour"},
      {"a fill on a pen stroke", {{"stroke-width=\"2\"", "stroke-width=\"2\" fill=\"#FF0000\""}}, "<polygon",
       "\"fill\""},
      {"a negative marker length", {{"length=\"1600\"", "length=\"-1600\""}}, "<textmarker", "length"},
      {"a marker's fill-opacity beyond 100", {{"fill-opacity=\"50\"", "fill-opacity=\"150\""}}, "<textmarker",
       "fill-opacity"},
      {"an orientation of 2", {{"orientation=\"0\"", "orientation=\"2\""}}, "<textmarker", "orientation"},
      {"a vertical marker after its length", {{"orientation=\"0\"", "orientation=\"1\""}}, "<textmarker",
       "vertical"},
      {"an empty marker colour", {{"fill=\"#00FFFF\"", "fill=\"\""}}, "<textmarker", "colour"},
      {"a marker's y that is no number", {{"y=\"1200\"", "y=\"12OO\""}}, "<textmarker", "\"y\""},
      {"a note's x that is no number", {{"<annotation x=\"1400\"", "<annotation x=\"14OO\""}}, "<annotation",
       "\"x\""},
      {"a note box too narrow", {{"tb-width=\"250\"", "tb-width=\"20\""}}, "<annotation", "tb-width"},
      {"a note box of the narrowest width not read", {{"tb-width=\"250\"", "tb-width=\"30\""}}, "<annotation",
       "tb-width"},
      {"a note box too low", {{"tb-height=\"200\"", "tb-height=\"40\""}}, "<annotation", "tb-height"},
      {"a note's z-index", {{"tb-height=\"200\"", "tb-height=\"200\" z-index=\"2\""}}, "<annotation", "z-index"},
      {"a carriage return inside a note line", {{"Hallo\r\n", "Hal\rlo\r\n"}}, "<annotation", "carriage return"},
      {"a control character in a note", {{"Hallo", "Hal\x02lo"}}, "<annotation", "control character"},
      {"U+FFFF in a note", {{"Hallo", "Hal\xEF\xBF\xBFlo"}}, "<annotation", "XML does not allow"},
      {"an empty line more at a note's end", {{"Welt\r\n]]>", "Welt\r\n\r\n]]>"}}, "<annotation", "empty lines"},
      {"a note without attributes",
       {{"<annotation x=\"1400\" y=\"1600\" tb-width=\"250\" tb-height=\"200\">", "<annotation>"}}, "<annotation",
       "without attributes"},
      {"a line's end that is empty", {{"x2=\"2000\"", "x2=\"\""}}, "<line", "\"x2\""},
      {"a line colour of seven digits", {{"stroke=\"#008000\"", "stroke=\"#0080000\""}}, "<line", "colour"},
      {"an empty line width", {{"stroke-width=\"0\" />\r\n</data>", "stroke-width=\"\" />\r\n</data>"}}, "<line",
       "width"},
      {"a line without attributes", {{"</data>", "  <line />\r\n</data>"}}, "<line />", "without attributes"},
      {"a rectangle without attributes", {{"</data>", "  <rect/>\r\n</data>"}}, "<rect/>", "without attributes"},
      {"a pen stroke without attributes", {{"</data>", "  <polygon />\r\n</data>"}}, "<polygon />",
       "without attributes"},
      {"a marker without attributes", {{"</data>", "  <textmarker></textmarker>\r\n</data>"}}, "<textmarker>",
       "without attributes"},
      {"text inside an ellipse", {{"z-index=\"3\" />", "z-index=\"3\" ><![CDATA[x]]></ellipse>"}}, "<ellipse",
       "text"},
      {"text inside a pen stroke", {{"stroke-width=\"2\" />", "stroke-width=\"2\" >x</polygon>"}}, "<polygon",
       "text"},
      {"text inside a marker", {{"orientation=\"0\" />", "orientation=\"0\" >x</textmarker>"}}, "<textmarker",
       "text"},
      {"text inside a line", {{"stroke-width=\"0\" />\r\n</data>", "stroke-width=\"0\" >x</line>\r\n</data>"}},
       "<line", "text"},
      {"a note's attribute twice", {{"tb-width=\"250\"", "tb-width=\"250\" tb-width=\"260\""}}, "<annotation",
       "twice"},
      {"a line's opacity, which is not written", {{"<line x1=\"0\"", "<line opacity=\"50\" x1=\"0\""}}, "<line",
       "\"opacity\""},
      {"a marker's style", {{"<textmarker x=", "<textmarker style=\"a\" x="}}, "<textmarker", "\"style\""},
      {"a note's width", {{"<annotation x=", "<annotation width=\"5\" x="}}, "<annotation", "\"width\""},
      {"an element the reader does not know", {{"</data>", "  <circle cx=\"5\" />\r\n</data>"}}, "<circle",
       "<circle> is not read"},
      {"text in the data element", {{"</data>", "  Kommentar\r\n</data>"}}, "<data", "text"},
      {"an attribute of data the writer does not write", {{"height=\"30000\" >", "height=\"30000\" zoom=\"2\" >"}},
       "<data", "\"zoom\""},
      {"an export file's title in a per-page file",
       {{"height=\"30000\" >", "height=\"30000\" guid=\"" + guid + "\" page=\"0\" >"}}, "<data", "\"guid\""},
      {"a data element of this page inside", {{"  <rect", "  <data guid=\"" + guid + "\" page=\"0\"/>\r\n  <rect"}},
       "<data guid", "inside the root"},
      // Bytes that are no well-formed XML: where the reading drops nothing
      // (the value of version is not read) ...
      {"\"<\" in an attribute value", {{"version=\"0.0.1\"", "version=\"0.<.1\""}}, "<.1", "\"<\" in an attribute value"},
      {"byte 0x01 in an attribute value", {{"version=\"0.0.1\"", "version=\"0.0\x01.1\""}}, "\x01", "control character"},
      {"byte 0xFE in an attribute value", {{"version=\"0.0.1\"", "version=\"0.0\xFE" "1\""}}, "\xFE", "not UTF-8"},
      {"byte 0xFE in a note's text", {{"Welt", "W\xFElt"}}, "\xFE", "not UTF-8"},
      {"byte 0x01 between two elements", {{"\r\n  <ellipse", "\r\n\x01 <ellipse"}}, "<data", "text"},
      // ... and where it drops a value too: the element is named.
      {"\"<\" in a pen stroke's first point", {{"points=\"100,100", "points=\"100,1<0"}}, "<polygon", "pair"},
      {"byte 0x01 in a note's text", {{"Hallo", "Hal\x01lo"}}, "<annotation", "control character"},
      {"byte 0xFE in a pen stroke's first point", {{"points=\"100,100", "points=\"1\xFE" "0,100"}}, "<polygon", "pair"},
      {"\"<\", 0xFE, \"&\", 0x01 over a pen stroke's first point",
       {{"points=\"100,100", "points=\"<\xFE&\x01" "100"}}, "<polygon", "pair"},
      // Of two, the earlier is named: a value before markup damage ...
      {"a point, then the file cut", {{"points=\"100,100", "points=\"100;100"}, {"</data>\r\n", ""}}, "<polygon",
       "pair"},
      // ... markup damage before a value ...
      {"a tag cut short, then a line's colour",
       {{"fill=\"#FFFF00\" />", "fill=\"#FFFF00\" "}, {"stroke=\"#008000\"", "stroke=\"#0080000\""}}, "<ellipse",
       "cut short"},
      // ... and a value after a dropped one.
      {"a line's colour after a rectangle's x",
       {{"stroke=\"#008000\"", "stroke=\"#0080000\""}, {"<rect x=\"200\"", "<rect x=\"2O0\""}}, "<rect", "\"x\""},
  };

  const auto keptCopies = [&] { return catalog::testing::keptCopies(file); };
  const auto load = [&](TUserPageAttachedElements& list) {
    list.setXmlPath(folder);
    list.setXmlFileName("page.xml");
    return list.loadFromFile();
  };
  // Each case on its own: a failed assertion ends only its case.
  for (const auto& c : damages) [&] {
    SCOPED_TRACE(c.what);
    std::string text = good;
    for (const Edit& e : c.edits) {
      // Only the first place is edited; "stroke-width=\"0\" fill", for example, first stands in
      // the rectangle.
      const std::size_t at = text.find(e.from);
      ASSERT_NE(at, std::string::npos) << e.from;
      text.replace(at, e.from.size(), e.to);
    }
    // Found in the edited text, so an inserted element such as "<ellipse/>" counts from its own
    // place, before the original ellipse.
    const std::size_t where = text.find(c.element);
    ASSERT_NE(where, std::string::npos);
    std::filesystem::remove_all(folder);
    tmp.write("user/page.xml", text);

    auto list = page();
    // A file that did not read in full still loads with irRead.
    EXPECT_EQ(load(*list), irRead);
    // What could be read is on the page, as without the file kept.
    auto read = page();
    read->importText(text, true);
    EXPECT_EQ(list->fileText(false), read->fileText(false));
    const std::vector<std::string> kept = keptCopies();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFileBytes(kept[0]), text);
    const std::string& message = sandbox.module().logger().logMessages().back();
    EXPECT_NE(message.find(file), std::string::npos) << message;
    EXPECT_NE(message.find(kept[0]), std::string::npos) << message;
    // The message ends the offset with ")", so "at byte 12" cannot match inside "at byte 123".
    EXPECT_NE(message.find(" at byte " + std::to_string(where) + ")"), std::string::npos) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;

    // Drawn on and written as the view writes it when the page is left.
    list->addLine()->setEndPoint({40, 40});
    // The added line makes the list count as changed, as it is when the view writes the page.
    ASSERT_TRUE(list->changed());
    const DrawingFileSnapshot snapshot{folder, file, list->fileText(false)};
    ASSERT_TRUE(DrawingFileWriter::writeFile(snapshot).ok);
    EXPECT_EQ(readFileBytes(file), *snapshot.text);
    EXPECT_EQ(keptCopies(), kept);
    EXPECT_EQ(readFileBytes(kept[0]), text);
    // The file written reads cleanly.
    auto back = page();
    // The file written back reads cleanly, and the copy kept before stays the only one.
    EXPECT_EQ(load(*back), irRead);
    EXPECT_EQ(keptCopies(), kept);
  }();
}

// A per-page file that spells a value otherwise than the program writes it,
// in a way the reading takes as it stands, loses nothing: nothing is kept,
// and the page writes back the program's own file.
TEST(UserPageAttachedElementsTest, APerPageFileReadAsItStandsKeepsNothing) {
  TempFolder tmp;
  const std::string folder = tmp.path("user/");
  auto written = page();
  fill(*written);
  const std::string good = written->fileText(false);

  struct Edit {
    std::string from, to;
  };
  // A rectangle's fill (blue, green, red) and a pen stroke's colour (red,
  // green, blue).
  const struct {
    const char* what;
    std::vector<Edit> edits;
  } spellings[] = {
      {"colour digits in lower case",
       {{"fill=\"#FFFF00\"", "fill=\"#ffff00\""},
        {"stroke=\"#FF0000\" stroke-width=\"2\"", "stroke=\"#ff0000\" stroke-width=\"2\""}}},
      {"colours without \"#\"",
       {{"fill=\"#FFFF00\"", "fill=\"FFFF00\""},
        {"stroke=\"#FF0000\" stroke-width=\"2\"", "stroke=\"FF0000\" stroke-width=\"2\""}}},
  };
  for (const auto& c : spellings) [&] {
    SCOPED_TRACE(c.what);
    // The edits respell a rectangle's fill and a pen stroke's colour in a way the reader takes as
    // it stands.
    std::string text = good;
    for (const Edit& e : c.edits) {
      const std::size_t at = text.find(e.from);
      ASSERT_NE(at, std::string::npos) << e.from;
      text.replace(at, e.from.size(), e.to);
    }
    std::filesystem::remove_all(folder);
    tmp.write("user/page.xml", text);
    auto list = page();
    list->setXmlPath(folder);
    list->setXmlFileName("page.xml");
    EXPECT_EQ(list->loadFromFile(), irRead);
    // Another spelling loses nothing, so nothing is kept.
    EXPECT_TRUE(catalog::testing::keptCopies(folder + "page.xml").empty());
    // The page writes the colours back in its own spelling, upper case with "#", the same bytes as
    // the original file.
    EXPECT_EQ(list->fileText(false), good);
  }();
}

// Files the program writes, with every element kind and every value the
// view gives them, read back with nothing kept and nothing noted, at the
// zoom they were written at and at others.
TEST(UserPageAttachedElementsTest, FilesTheProgramWritesReadWithNothingKept) {
  TempFolder tmp;
  SandboxDataModule sandbox(tmp.path("home"), {});
  const std::string folder = tmp.path("user/");
  // The colours of the view's colour selector, and no fill.
  const WinColor palette[] = {WinColor{0x000000}, WinColor{0x0000FF}, WinColor{0x008000}, WinColor{0xFF0000},
                              WinColor{0x00FFFF}, WinColor{0xFFFF00}, WinColor{0x00FF00}, WinColor{0xC0DCC0}};
  const TWidgetLineWidthValue widths[] = {TWidgetLineWidthValue::wlwThinLine, TWidgetLineWidthValue::wlwMediumLine,
                                          TWidgetLineWidthValue::wlwThickLine};
  const struct {
    const char* what;
    std::function<void(TUserPageAttachedElements&)> make;
  } pages[] = {
      {"one element of each kind", [](TUserPageAttachedElements& list) { fill(list); }},
      {"every colour and width on every kind",
       [&](TUserPageAttachedElements& list) {
         int i = 0;
         for (const WinColor c : palette)
           for (const TWidgetLineWidthValue w : widths) {
             ++i;
             TKioskRectangle* r = list.addRectangle();
             r->setLeft(i), r->setTop(2 * i), r->setWidth(11 + i), r->setHeight(12 + i);
             // The rectangle is filled only when i is odd, and the ellipse only when i is a
             // multiple of 3, so filled and unfilled elements both occur.
             r->setBorderColor(c), r->setBorderWidth(w), r->setFillColor(i % 2 ? c : WinColor::none());
             TKioskEllipse* e = list.addEllipse();
             e->setLeft(3 * i), e->setTop(i), e->setWidth(20), e->setHeight(11);
             e->setBorderColor(c), e->setBorderWidth(w), e->setFillColor(i % 3 ? WinColor::none() : c);
             TKioskLine* l = list.addLine();
             l->setStartPoint({i, 3 * i}), l->setEndPoint({5 * i, 7}), l->setLineColor(c), l->setStrokeWidth(w);
             TTextMarker* m = list.addTextMarker();
             m->setLeft(i), m->setTop(4 * i), m->setLineLength(11 + i), m->setStrokeWidth(w), m->setFillColor(c);
             m->setOpacity(i * 5);
             TKioskPolygon* p = list.addPolygon();
             p->addPoint(i, i), p->addPoint(i + 3, i + 9), p->setLineColor(c), p->setStrokeWidth(w);
           }
       }},
      {"z-indices, opacities at their ends, a marker shortened to nothing",
       [](TUserPageAttachedElements& list) {
         fill(list);
         list.getRectangle(0)->setZIndex(-4);
         list.getPolygon(0)->setZIndex(7);
         list.getTextMarker(0)->setZIndex(1);
         list.getLine(0)->setZIndex(2);
         list.getTextMarker(0)->setOpacity(0);
         TTextMarker* m = list.addTextMarker();
         // Length 0 is written but read as the default length, which the reading does not note.
         m->setLeft(40), m->setTop(40), m->setLineLength(0), m->setOpacity(100), m->setFillColor(kRed);
       }},
      {"elements moved partly off the page",
       [](TUserPageAttachedElements& list) {
         fill(list);
         list.getRectangle(0)->translate(50, 60);
         list.getEllipse(0)->translate(500, 0);
         list.getPolygon(0)->translate(20, 20);
         list.getTextMarker(0)->translate(100, 0);
         list.getNotiz(0)->translate(90, 90);
         list.getLine(0)->translate(10, 10);
       }},
      {"pen strokes: long, one point, none, reduced; a line of no length",
       [](TUserPageAttachedElements& list) {
         TKioskPolygon* longOne = list.addPolygon();
         // 300 points, so the points value runs over many lines.
         for (int i = 0; i < 300; ++i) longOne->addPoint(400 + i, 300 + (i * 7) % 50);
         list.addPolygon()->addPoint(5, 5);
         // A pen stroke with no points at all.
         list.addPolygon();
         TKioskPolygon* straight = list.addPolygon();
         for (int i = 0; i < 20; ++i) straight->addPoint(10 + i, 12 + i % 3);
         straight->setDirection(TPolygonDirection::pdHorizontal);
         // A stroke reduced after its direction is set to horizontal.
         straight->reducePoints();
         TKioskLine* dot = list.addLine();
         // A line whose start and end are the same point.
         dot->setStartPoint({30, 30}), dot->setEndPoint({30, 30});
       }},
      {"notes as the editor leaves them",
       [](TUserPageAttachedElements& list) {
         // Empty notes, empty lines at both ends, CDATA markers, blanks, tabs, emoji, a CR inside
         // a line, control characters and U+FFFE and U+FFFF: what the editor may leave behind. The
         // writer must write them so that reading notes nothing.
         const std::vector<std::vector<std::string>> texts = {
             {},
             {""},
             {"", ""},
             {"Wort", "", "", ""},
             {"", "leading empty line", "", "inner empty line"},
             {"a < b && c > d", "x]]>y", "]]>", "ends with ]]", "]", "<![CDATA[ inside ]]>"},
             {"  indented", "\ttab", "trailing blanks  ", "\"quoted\" 'single' &amp;"},
             {"Grüße ✓ 😀", "line\r", "\x01\x1F control", "U+FFFE \xEF\xBF\xBE U+FFFF \xEF\xBF\xBF"},
         };
         // 31 x 51 is the smallest box the reader takes (above 30 and above 50); 1000 and above
         // are read as the default size, which is not noted.
         const int boxes[][2] = {{31, 51}, {250, 200}, {999, 999}, {1000, 1000}, {1920, 1200}};
         int i = 0;
         for (const auto& text : texts) {
           TNotiz* n = list.addNotiz();
           n->setLeft(10 * i), n->setTop(20 * i);
           n->setText(text);
           // The boxes repeat every five notes.
           const auto& box = boxes[i % std::size(boxes)];
           n->setTextBoxWidth(box[0]), n->setTextBoxHeight(box[1]);
           ++i;
         }
       }},
  };
  for (const auto& c : pages) {
    SCOPED_TRACE(c.what);
    // Written at three zooms, each file is read back at all three.
    for (const int width : {394, 1000, 3308}) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
      auto list = page(width);
      c.make(*list);
      list->setXmlPath(folder);
      list->setXmlFileName("page.xml");
      ASSERT_TRUE(list->saveToFile().ok);
      const std::string text = readFileBytes(folder + "page.xml");
      for (const int readWidth : {394, 1000, 3308}) {
        auto back = page(readWidth);
        back->setXmlPath(folder);
        back->setXmlFileName("page.xml");
        EXPECT_EQ(back->loadFromFile(), irRead);
        EXPECT_TRUE(catalog::testing::keptCopies(folder + "page.xml").empty()) << width << " " << readWidth;
        std::optional<catalog::TXmlDamage> damage;
        // The same text through importText with a damage pointer; it must stay empty.
        back->importText(text, true, &damage);
        // The message, and so damage->describe(), is built only when the expectation fails, which
        // is exactly when damage holds a value.
        EXPECT_FALSE(damage) << width << " " << readWidth << ": " << damage->describe();
        EXPECT_EQ(back->totalCount(), list->totalCount());
      }
    }
  }
  // The phrase is the one the load's message uses, and no load above may have logged it.
  EXPECT_FALSE(catalog::testing::logged(sandbox.module().logger(), "could not be read in full"));
}

// The orders of the files, of drawing, of hit tests and of the selection.
TEST(UserPageAttachedElementsTest, ElementOrders) {
  auto list = page();
  // All elements cover the point (50, 50): a line through it last.
  TKioskLine* line = list->addLine();
  line->setStartPoint({0, 50});
  line->setEndPoint({100, 50});
  TNotiz* note = list->addNotiz();
  note->setLeft(40), note->setTop(40);
  TTextMarker* marker = list->addTextMarker();
  marker->setLeft(0), marker->setTop(48), marker->setLineLength(100);
  marker->setStrokeWidth(TWidgetLineWidthValue::wlwThinLine);
  TKioskPolygon* pen = list->addPolygon();
  pen->addPoint(0, 0), pen->addPoint(100, 100);
  TKioskEllipse* ellipse = list->addEllipse();
  TKioskRectangle* rect = list->addRectangle();

  std::vector<TUserPageWidget*> hits;
  // Each hit is moved out of the way, so the next hitTest call finds the next element in the order
  // of the checks.
  for (TUserPageWidget* e = list->hitTest(50, 50); e; e = list->hitTest(50, 50)) {
    hits.push_back(e);
    e->translate(1000, 1000);  // out of the way
  }
  EXPECT_EQ(hits, (std::vector<TUserPageWidget*>{rect, ellipse, pen, marker, note, line}));
  for (TUserPageWidget* e : hits) e->translate(-1000, -1000);

  std::vector<TUserPageWidget*> marked;
  // All six are marked and unmarked one at a time, in the order markedWidget finds them, which
  // differs from the hit order.
  for (TUserPageWidget* e : hits) e->setMarked(true);
  while (TUserPageWidget* e = list->markedWidget()) {
    marked.push_back(e);
    e->setMarked(false);
  }
  EXPECT_EQ(marked, (std::vector<TUserPageWidget*>{rect, pen, line, marker, ellipse, note}));

  // Every kind occurs once, and the tags must stand in the order the writer writes them.
  const std::string text = list->fileText(false);
  std::vector<std::size_t> at;
  for (const char* tag : {"<rect", "<ellipse", "<polygon", "<textmarker", "<annotation", "<line"})
    at.push_back(text.find(tag));
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
  EXPECT_EQ(std::count(at.begin(), at.end(), std::string::npos), 0);

  // Drawing: the line is drawn last, over the marker's band and the note.
  rect->setLeft(500), ellipse->setLeft(500), pen->translate(-500, 0);
  // 0.02 pixels per hundredth of a millimetre, set by hand on the elements that are drawn.
  line->setScaling(0.02);
  note->setScaling(0.02);
  marker->setScaling(0.02);
  QImage picture = kiosk_testing::whitePage(200, 200);
  {
    KioskCanvas canvas(picture);
    list->drawElements(canvas);
  }
  // The pixel ends opaque black, so the line is drawn over the marker's band and the note.
  EXPECT_EQ(picture.pixel(45, 50), 0xFF000000u);

  marker->setMarked(true);
  note->setMarked(true);
  EXPECT_EQ(list->markedCount(), 2);
  list->setUnchanged();
  // Deleting the two marked elements leaves four of six and counts as a change.
  list->deleteMarkedElements();
  EXPECT_EQ(list->totalCount(), 4);
  EXPECT_TRUE(list->changed());
}

TEST(UserPageAttachedElementsTest, SettersReplaceEntriesInRange) {
  auto list = page();
  fill(*list);
  list->setUnchanged();
  // Out of range and null: nothing changes.
  list->setRectangle(1, std::make_unique<TKioskRectangle>());
  list->setEllipse(-1, std::make_unique<TKioskEllipse>());
  list->setNotiz(0, nullptr);
  EXPECT_FALSE(list->changed());
  auto rect = std::make_unique<TKioskRectangle>();
  TKioskRectangle* newRect = rect.get();
  // Each kind's entry 0 is replaced, which counts as a change.
  list->setRectangle(0, std::move(rect));
  auto ellipse = std::make_unique<TKioskEllipse>();
  TKioskEllipse* newEllipse = ellipse.get();
  list->setEllipse(0, std::move(ellipse));
  auto marker = std::make_unique<TTextMarker>();
  TTextMarker* newMarker = marker.get();
  list->setTextMarker(0, std::move(marker));
  auto pen = std::make_unique<TKioskPolygon>();
  TKioskPolygon* newPen = pen.get();
  list->setPolygon(0, std::move(pen));
  auto note = std::make_unique<TNotiz>();
  TNotiz* newNote = note.get();
  list->setNotiz(0, std::move(note));
  EXPECT_TRUE(list->changed());
  EXPECT_EQ(list->getRectangle(0), newRect);
  EXPECT_EQ(list->getEllipse(0), newEllipse);
  EXPECT_EQ(list->getTextMarker(0), newMarker);
  EXPECT_EQ(list->getPolygon(0), newPen);
  EXPECT_EQ(list->getNotiz(0), newNote);
  // A replacement, not an append: still one rectangle.
  EXPECT_EQ(list->rectCount(), 1);

  // A line keeps its opacity; it is not drawn with it nor written.
  TKioskLine* line = list->addLine();
  line->setOpacity(70);
  EXPECT_EQ(line->opacity(), 70);
  // The opacity set on a line appears in none of the text lines it writes.
  for (const std::string& text : line->asXMLText()) EXPECT_EQ(text.find("opacity"), std::string::npos);
}

}  // namespace
}  // namespace ui
