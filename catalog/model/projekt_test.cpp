/*
 * Exercises TFR2Projekt and TFR2ProjektListe against product files that each test writes into a
 * temporary folder. loadProduct always writes to products/p.xml and loads it as list index 3, so
 * each call replaces the file the previous call wrote. The product tests trace one rich product
 * file through its fields, titles, thumbnails and install checks, then cover the result codes and
 * the value errors that throw. The list tests run whole folder scans: which files are skipped, in
 * what order, with what messages, and how the titles are gathered and sorted.
 */
#include "catalog/model/projekt.h"

#include <gtest/gtest.h>

#include "catalog/base/catalog_error.h"
#include "catalog/base/catalog_test_util.h"
#include "catalog/base/logger.h"

namespace catalog {
namespace {

using testing::TempFolder;

// bases is handed to the product unowned, so the caller's vector must outlive the returned
// product.
std::unique_ptr<TFR2Projekt> loadProduct(TempFolder& tmp, const std::string& content, int& result,
                                         const std::vector<std::string>* bases = nullptr) {
  tmp.write("products/p.xml", content);
  auto p = std::make_unique<TFR2Projekt>(3);
  p->setDataBasePath(tmp.path("products"));
  p->setDataBaseFile("p.xml");
  p->setBasicDirectories(bases);
  result = p->loadFromFile();
  return p;
}

// One product with three regions. The first carries a state 1 ISBN, thumbs and a path check that
// succeeds. The second has a stateless ISBN and a failing check. A second vendor element comes
// between the second and third regions, and the third region is checked by file.
const char* const kBio = R"(<?xml version="1.0" encoding="UTF-8"?>
<product version="2.0" datastructure="1.2">
  <release><version value="2.0"/><date value="15.03.2011"/><patchlevel value="3"/><state value="final"/></release>
  <title>Biologie heute</title><vendor value="1"/><isbn value="978-3-12-345678-9"/>
  <tor value="2"/><sfotype value="5"/><edition value="2011"/><installed state="1"/>
  <titlepreviews path="titlepreviews/"/><pathc value="maubrecht"/>
  <volumeid name="BIO_1" standard="ISO9660" mediaid="1"/><volumeid name="Bio 1" standard="Joliet" mediaid="1"/>
  <volumeid name="X" standard="UDF" mediaid="2"/><volumeid name="Y" standard="ISO9660" mediaid="5"/>
  <region type="lb" id="BY,BW"><title>Biologie heute 5/6</title><isbn value="978-3-12-345670-3" state="1"/>
    <database file="bio56.xml"/><thumb state="1" file="i.bmp"/><thumb state="0" file="u.bmp"/><thumb state="7" file="x"/>
    <check type="path" path="./978-3-12-345670-3/" condition="exists"/><installed state="0"/></region>
  <region id="NW"><title>Biologie heute 7/8</title><isbn value="978-3-12-345671-0"/>
    <check type="path" path="./missing/" condition="exists"/><installed state="1"/></region>
  <vendor value="4"/>
  <region><title>Biologie heute 9/10</title><isbn value="978-3-12-345672-7" state="0"/>
    <check type="file" path="bio910.xml" condition="exists"/><database file="bio910.xml"/></region>
</product>)";

TEST(ProjektTest, ReadsProductAndTitles) {
  TempFolder tmp;
  sys::Bitmap24 thumb(2, 2);
  // The preview is written under different letter case from the titlepreviews element and the
  // i.bmp thumb, yet the I-thumb is still expected to load with result 0.
  tmp.write("products/TitlePreviews/I.bmp", sys::writeBmp(thumb));
  tmp.mkdir("products/978-3-12-345670-3");
  tmp.write("products/bio910.xml", "<book/>");
  const std::vector<std::string> bases = {"/base/one/", "/base/two"};
  int result = 0;
  const auto p = loadProduct(tmp, kBio, result, &bases);
  ASSERT_EQ(result, 0);
  EXPECT_TRUE(p->dataLoaded());
  EXPECT_EQ(p->titel(), "Biologie heute");
  EXPECT_EQ(p->ISBN(), "978-3-12-345671-0");  // an isbn without state in a region sets the product's
  // Worked through: "978-3-12-345671-0" loses its last two characters to give "978-3-12-345671",
  // and the part after the last "-" is "345671".
  EXPECT_EQ(p->bestellnummer(), "345671");
  EXPECT_EQ(p->vendor(), TVendorID::veTramwick);
  EXPECT_EQ(p->schulform(), TSchulform::sfoGymnasium);
  EXPECT_TRUE(p->themen().contains(TThemenGebiet::stBiologie));
  EXPECT_EQ(p->edition(), "2011");
  EXPECT_TRUE(p->isInstalled());
  EXPECT_EQ(p->projectThumbPath(), tmp.path("products/titlepreviews/"));
  EXPECT_EQ(p->productChunkPath(), "maubrecht/");
  ASSERT_NE(p->xmlVersion(), nullptr);
  EXPECT_EQ(p->xmlVersion()->strVersion(), "2.0.0.0");
  EXPECT_EQ(p->dataStructVersion()->strVersion(), "1.2.0.0");
  ASSERT_NE(p->release(), nullptr);
  EXPECT_EQ(p->release()->patchLevel(), 3);
  // The ISO9660 and Joliet volumeids with mediaid 1 fill slot 0. The UDF one with mediaid 2 fills
  // nothing, so ISO slot 1 stays empty, and mediaid 5 lies outside the four slots.
  EXPECT_EQ(p->getISOName(0), "BIO_1");
  EXPECT_EQ(p->getJolietName(0), "Bio 1");
  EXPECT_EQ(p->getISOName(1), "");
  EXPECT_EQ(p->getISOName(4), "");
  EXPECT_EQ(p->getJolietName(-1), "");

  ASSERT_EQ(p->lehrwerkCount(), 3);
  const TLehrwerk& t1 = *p->lehrwerke().getLehrwerk(0);
  EXPECT_EQ(t1.titel(), "Biologie heute 5/6");
  EXPECT_EQ(t1.ISBN(), "978-3-12-345670-3");
  EXPECT_EQ(t1.projektIndex(), 3);
  EXPECT_EQ(t1.typ(), "lb");
  EXPECT_EQ(t1.bundeslaender().count(), 2);
  EXPECT_EQ(t1.vendor(), TVendorID::veMaubrecht);
  // Each base folder gets the product title and a "/" appended, and "/base/two" first receives the
  // missing trailing slash.
  EXPECT_EQ(t1.basicDirectories(), (std::vector<std::string>{"/base/one/Biologie heute/", "/base/two/Biologie heute/"}));
  EXPECT_EQ(t1.dataBaseFile(), "bio56.xml");
  EXPECT_EQ(t1.dataBasePath(), tmp.path("products/"));
  // The check found the ISBN folder; the installed element after it is skipped.
  EXPECT_TRUE(t1.isInstalled());
  EXPECT_EQ(t1.thumbLoadResultI(), 0);
  // u.bmp does not exist, so the U-thumb gives result 2 and the only debug message. The thumb with
  // state 7 adds no message.
  EXPECT_EQ(t1.thumbLoadResultU(), 2);
  EXPECT_EQ(t1.thumbnailUnInstalled().width(), 200);
  ASSERT_EQ(p->debugMessages().size(), 1u);
  EXPECT_EQ(p->debugMessages()[0], "Error loading U-Thumb " + tmp.path("products/titlepreviews/") + "u.bmp[2]");

  const TLehrwerk& t2 = *p->lehrwerke().getLehrwerk(1);
  EXPECT_FALSE(t2.isInstalled());  // failed check, the installed element is skipped
  // The stateless ISBN went to the product instead, and the third title's ISBN with state 0 is not
  // kept either. Only the state 1 ISBN of the first title sticks to its title.
  EXPECT_EQ(t2.ISBN(), "");

  const TLehrwerk& t3 = *p->lehrwerke().getLehrwerk(2);
  EXPECT_EQ(t3.vendor(), TVendorID::veTramwick);
  EXPECT_TRUE(t3.isInstalled());  // a check of type file
  EXPECT_EQ(t3.ISBN(), "");
}

TEST(ProjektTest, ResultCodes) {
  TempFolder tmp;
  int result = 0;
  // A readable file whose first element is not product gives -2. An empty file yields no element
  // and gives -1, like a product with no file name.
  loadProduct(tmp, "<catalog/>", result);
  EXPECT_EQ(result, -2);
  loadProduct(tmp, "", result);
  EXPECT_EQ(result, -1);
  TFR2Projekt p(0);
  EXPECT_EQ(p.loadFromFile(), -1);
  p.setDataBasePath(tmp.path());
  p.setDataBaseFile("missing.xml");
  EXPECT_EQ(p.loadFromFile(), 2);

  const char* const raising[] = {"<product><vendor value=\"x\"/></product>",
                                 "<product><sfotype value=\"\"/></product>",
                                 "<product><region id=\"XX\"/></product>",
                                 "<product><release><patchlevel value=\"1.5\"/></release></product>"};
  // Each text fails to read one value (vendor, school form, region id, patch level), and loading
  // throws instead of returning a code.
  for (const char* text : raising) EXPECT_THROW(loadProduct(tmp, text, result), ECatalogError) << text;

  // p.xml now holds the last throwing text. Its first element is product, so the check still
  // passes although loading that file throws.
  EXPECT_TRUE(TFR2Projekt::isProjectXML(tmp.path("products/p.xml")));
  EXPECT_FALSE(TFR2Projekt::isProjectXML(tmp.path("products/none.xml")));
  EXPECT_FALSE(TFR2Projekt::isProjectXML(""));
}

TEST(ProjektTest, InstalledTitlesOfAnInstalledProduct) {
  TempFolder tmp;
  // The include path "data-a/" is matched by the folder created as "DATA-A", so the check is
  // expected to ignore letter case.
  tmp.write("products/a.xml", "<book><include file=\"x.xml\" path=\"data-a/\"/></book>");
  tmp.write("products/b.xml", "<book/>");
  tmp.mkdir("products/978-B");
  tmp.mkdir("products/DATA-A");
  const std::string two =
      "<product><installed state=\"1\"><region><isbn value=\"978-A\" state=\"1\"/><database file=\"a.xml\"/>"
      "</region><region><isbn value=\"978-B\" state=\"1\"/><database file=\"b.xml\"/></region></installed></product>";
  int result = 0;
  auto p = loadProduct(tmp, two, result);
  ASSERT_EQ(result, 0);
  // b by its ISBN folder, a by the folder of its first include.
  EXPECT_TRUE(p->lehrwerke().getLehrwerk(0)->isInstalled());
  EXPECT_TRUE(p->lehrwerke().getLehrwerk(1)->isInstalled());

  // The installed element is an empty sibling before the region, and the test expects no title
  // marked although the 978-B folder exists.
  const std::string one =
      "<product><installed state=\"1\"/><region><isbn value=\"978-B\" state=\"1\"/><database file=\"b.xml\"/>"
      "</region></product>";
  p = loadProduct(tmp, one, result);
  EXPECT_FALSE(p->lehrwerke().getLehrwerk(0)->isInstalled());

  // There is no installed element at all, and the empty second region only adds a title.
  const std::string notInstalled =
      "<product><region><isbn value=\"978-B\" state=\"1\"/><database file=\"b.xml\"/></region><region/></product>";
  p = loadProduct(tmp, notInstalled, result);
  EXPECT_FALSE(p->lehrwerke().getLehrwerk(0)->isInstalled());
}

TEST(ProjektListeTest, ScanSkipsBadFilesAndGoesOn) {
  TempFolder tmp;
  // Only a_first and f_last load. b_foreign, c_region, d_vendor and e_empty each add one message,
  // b_title is skipped without one, sub/g.xml is below the top level, and notes.txt does not match
  // "*.xml".
  tmp.write("scan/a_first.xml", "<product><title>A</title><region><title>Zebra</title></region></product>");
  tmp.write("scan/b_foreign.XML", "<notes><region/></notes>");
  tmp.write("scan/b_title.xml", "<book><region/></book>");  // a title file: passed over silently
  tmp.write("scan/c_region.xml", "<product><region id=\"XX\"><title>Bad</title></region></product>");
  tmp.write("scan/d_vendor.xml", "<product><vendor value=\"eins\"/><region/></product>");
  tmp.write("scan/e_empty.xml", "");
  tmp.write("scan/f_last.xml",
            "<product><isbn value=\"978-F\"/><region><title>apfel</title></region><region><title>Birne</title></region>"
            "</product>");
  tmp.write("scan/sub/g.xml", "<product><region/></product>");
  tmp.write("scan/notes.txt", "<product/>");
  TFR2ProjektListe list;
  TLogger log;
  list.setLogger(&log);
  // The missing folder is passed over. "SCAN", "scan/" and "scan/../scan" name one folder, so it
  // is scanned once and the four expected messages are not repeated.
  list.directoriesToScan() = {tmp.path("missing"), tmp.path("SCAN"), tmp.path("scan/"), tmp.path("scan/../scan")};
  list.scanDirectories();
  EXPECT_EQ(log.logMessages(), list.scanMessages());  // each reason is also logged
  ASSERT_EQ(list.projektCount(), 2);
  EXPECT_EQ(list.totalProjectCount(), 2u);
  // Three titles: Zebra from a_first, apfel and Birne from f_last.
  EXPECT_EQ(list.totalLWCount(), 3u);
  EXPECT_EQ(list.notFoundCount(), 2u);
  EXPECT_EQ(list.projektISBNs(), (std::vector<std::string>{"", "978-F"}));
  EXPECT_EQ(list.projektLoadResults(), (std::vector<std::string>{"0", "0"}));
  // List indexes count only loaded products, so f_last is 1 although four files before it were
  // skipped.
  EXPECT_EQ(list.getProjectByIndex(1)->listIndex(), 1);
  EXPECT_EQ(list.getProjectByIndex(2), nullptr);
  EXPECT_EQ(list.lehrwerke().getLehrwerk(1)->projektIndex(), 1);
  ASSERT_EQ(list.scanMessages().size(), 4u);
  EXPECT_NE(list.scanMessages()[0].find("b_foreign.XML"), std::string::npos);
  EXPECT_NE(list.scanMessages()[1].find("Unbekanntes Länderkürzel (XX)"), std::string::npos);
  EXPECT_NE(list.scanMessages()[2].find("d_vendor.xml"), std::string::npos);
  EXPECT_NE(list.scanMessages()[3].find("e_empty.xml"), std::string::npos);

  // Byte order would put "Birne" and "Zebra" before "apfel". The expected "apfel" first and
  // "Zebra" last means the sort ignores letter case.
  list.lehrwerke().sortByTitle();
  EXPECT_EQ(list.lehrwerke().getLehrwerk(0)->titel(), "apfel");
  EXPECT_EQ(list.lehrwerke().getLehrwerk(2)->titel(), "Zebra");
  list.setAllToInstalled();
  EXPECT_TRUE(list.lehrwerke().getLehrwerk(0)->isInstalled());
}

// A product file saved as UTF-16 gives no element, so the scan passes over
// it: a catalog may rely on such a file staying hidden.
TEST(ProjektListeTest, Utf16ProductFilesStayHidden) {
  const std::string product =
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?><product><region><title>Versteckt</title></region></product>";
  // Pairs every character with a zero byte, zero first for big endian, and optionally prefixes the
  // matching byte order mark.
  auto utf16 = [&](bool bigEndian, bool mark) {
    std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (char c : product) {
      out.push_back(bigEndian ? '\0' : c);
      out.push_back(bigEndian ? c : '\0');
    }
    return out;
  };
  TempFolder tmp;
  tmp.write("scan/a.xml", "<product><region><title>Sichtbar</title></region></product>");
  tmp.write("scan/le_mark.xml", utf16(false, true));
  tmp.write("scan/le.xml", utf16(false, false));
  tmp.write("scan/be_mark.xml", utf16(true, true));
  tmp.write("scan/be.xml", utf16(true, false));
  TFR2ProjektListe list;
  list.directoriesToScan() = {tmp.path("scan/")};
  list.scanDirectories();
  ASSERT_EQ(list.lehrwerke().count(), 1);
  EXPECT_EQ(list.lehrwerke().getLehrwerk(0)->titel(), "Sichtbar");
  std::string messages;
  for (const std::string& m : list.scanMessages()) messages += m + "\n";
  for (const char* name : {"le_mark.xml", "le.xml", "be_mark.xml", "be.xml"}) {
    // Each skipped file is reported by name followed by " (kein XML-Element)".
    EXPECT_NE(messages.find(std::string(name) + " (kein XML-Element)"), std::string::npos) << name << "\n" << messages;
  }
}

TEST(ProjektListeTest, Defaults) {
  TFR2ProjektListe list;
  // -6 is the value the list starts with, and the test expects no other state before any load.
  EXPECT_EQ(list.errorState(), -6);
  EXPECT_FALSE(list.dataLoaded());
  EXPECT_EQ(list.getProjectByIndex(0), nullptr);
  list.setDataBasePathName("C:\\daten");
  // The stored form turns the backslash into "/" and the drive colon into "|", then adds the
  // trailing slash.
  EXPECT_EQ(list.dataBasePathName(), "C|/daten/");
  list.setDataBasePathName("/abs");
  EXPECT_EQ(list.dataBasePathName(), "/abs/");
  // With no folders to scan, the scan runs and leaves the title list empty.
  list.scanDirectories();
  EXPECT_EQ(list.lehrwerke().count(), 0);
}

}  // namespace
}  // namespace catalog
