/*
 * Tests for TLehrwerk and TLehrwerke: thumbnail loading and its result codes, the drawn
 * placeholder picture, order numbers from the ISBN, federal-state names, loading the details with
 * their result codes, and looking up and sorting a list of titles. Thumbnails and title files are
 * written into a temporary folder first.
 */
#include "catalog/model/lehrwerk.h"

#include <gtest/gtest.h>

#include "catalog/base/catalog_test_util.h"

namespace catalog {
namespace {

using testing::TempFolder;

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;

// A 3x2 bitmap of one color, serialized as BMP bytes for writing to disk.
std::string smallBmp(uint32_t color) {
  sys::Bitmap24 b(3, 2);
  b.fill(color);
  return sys::writeBmp(b);
}

// The file is written as I.BMP under Previews but requested in lower case, and it loads with 0.
// Before any load the result is -200, and with no file name loadIThumb returns -1.
TEST(LehrwerkTest, ThumbnailResults) {
  TempFolder tmp;
  tmp.write("Previews/I.BMP", smallBmp(0x112233));
  tmp.write("Previews/broken.bmp", "BM not really a bitmap");
  TLehrwerk lw(0);
  lw.setThumbPath(tmp.path("previews"));
  EXPECT_EQ(lw.thumbPath(), tmp.path("previews/"));
  EXPECT_EQ(lw.thumbLoadResultI(), -200);
  EXPECT_EQ(lw.loadIThumb(), -1);

  const struct {
    const char* file;
    int expected;
  } cases[] = {{"i.bmp", 0}, {"broken.bmp", 33}, {"missing.bmp", 2}};
  for (const auto& c : cases) {
    lw.setThumbIFileName(c.file);
    EXPECT_EQ(lw.loadIThumb(), c.expected) << c.file;
    EXPECT_EQ(lw.thumbLoadResultI(), c.expected);
  }
  // The last load was of a missing file: the placeholder stands in.
  EXPECT_EQ(lw.thumbnailInstalled().width(), 200);
  EXPECT_EQ(lw.thumbnailInstalled().height(), 400);

  lw.setThumbUFileName("i.bmp");
  EXPECT_EQ(lw.loadUThumb(), 0);
  EXPECT_EQ(lw.thumbnailUnInstalled().pixel(1, 1), 0x112233u);
  // thumbnail() returns the uninstalled picture until setInstalled(true) switches it to the
  // installed one.
  EXPECT_EQ(&lw.thumbnail(), &lw.thumbnailUnInstalled());
  lw.setInstalled(true);
  EXPECT_EQ(&lw.thumbnail(), &lw.thumbnailInstalled());
}

TEST(LehrwerkTest, PlaceholderPicture) {
  struct Call {
    int x = -1, y = -1;
    std::string text;
    TPlaceholderTextStyle style;
  } call;
  {
    // With no text painter set, the placeholder has only its frame, and the text spot stays white.
    const sys::Bitmap24 plain = TLehrwerk::placeholderPicture();
    EXPECT_EQ(plain.pixel(20, 22), kWhite);  // no painter: no text
  }
  // The painter records its call and marks one pixel in the text color. It is reset to nullptr
  // afterwards so later tests draw without it.
  TLehrwerk::setTextPainter([&call](sys::Bitmap24& b, int x, int y, std::string_view text,
                                    const TPlaceholderTextStyle& style) {
    call = {x, y, std::string(text), style};
    b.setPixel(x, y, style.color);
  });
  const sys::Bitmap24 b = TLehrwerk::placeholderPicture();
  TLehrwerk::setTextPainter(nullptr);
  ASSERT_EQ(b.width(), 200);
  ASSERT_EQ(b.height(), 400);
  const struct {
    int x, y;
    uint32_t color;
  } pixels[] = {{0, 0, kRed},     {199, 0, kRed},    {199, 370, kRed},  {0, 370, kRed},  {100, 370, kRed},
                {0, 200, kRed},   {199, 200, kRed},  {100, 0, kRed},    {100, 100, kWhite}, {100, 385, kWhite},
                {199, 371, kWhite}, {1, 1, kWhite},  {0, 20, kRed}};
  for (const auto& p : pixels) EXPECT_EQ(b.pixel(p.x, p.y), p.color) << p.x << "," << p.y;
  // The text is drawn at (0,20) with Arial 8, which is why pixel (0,20) reads red.
  EXPECT_EQ(call.x, 0);
  EXPECT_EQ(call.y, 20);
  EXPECT_EQ(call.text, "404 File not found");
  EXPECT_EQ(call.style.fontName, "Arial");
  EXPECT_EQ(call.style.pointSize, 8);
}

TEST(LehrwerkTest, OrderNumbers) {
  const struct {
    const char* isbn;
    const char* expected;
  } cases[] = {{"978-3-12-345678-9", "345678"}, {"978-3-1234-5678-9", "4-5678"}, {"12-12345-6", "12345"},
               {"9", ""},                       {"", ""},                        {"12345", "123"}};
  for (const auto& c : cases) {
    TLehrwerk lw(0);
    lw.setISBN(c.isbn);
    EXPECT_EQ(lw.bestellnummer(), c.expected) << c.isbn;
  }
}

TEST(LehrwerkTest, StateNames) {
  TLehrwerk lw(0);
  EXPECT_EQ(lw.laendername(), "");  // all states
  lw.bundeslaender().setKurzListe("BY,BW");
  // Full state names are joined with "/".
  EXPECT_EQ(lw.laendername(), "Bayern/Baden-Württemberg");
  lw.bundeslaender().clear();
  // An emptied list reads "nicht definiert", which setShowNAVerbose(false) turns into an empty
  // string.
  EXPECT_EQ(lw.laendername(), "nicht definiert");
  lw.setShowNAVerbose(false);
  EXPECT_EQ(lw.laendername(), "");
  EXPECT_EQ(lw.typ(), "sb");
}

TEST(LehrwerkTest, LoadDetailsResults) {
  TempFolder tmp;
  tmp.write("p/ok.xml", "<book layout=\"5\"><title>Gut</title><include file=\"ab.xml\" path=\"978/\"/></book>");
  tmp.write("p/region.xml", "<book><title>Halb</title><region value=\"XX\"/><subtitle>nie</subtitle></book>");
  tmp.write("p/foreign.xml", "<html><title>Fremd</title></html>");
  tmp.write("p/patch.xml", "<book><release><patchlevel value=\"x\"/></release></book>");
  const struct {
    const char* file;
    int expected;
  } cases[] = {{"ok.xml", 0},
               {"missing.xml", 2},
               {"", -3},
               {"region.xml", TLehrwerk::kDetailsReadError},
               {"patch.xml", TLehrwerk::kDetailsReadError},
               {"foreign.xml", TLehrwerk::kDetailsNotATitleFile}};
  for (const auto& c : cases) {
    TLehrwerk lw(0);
    lw.setVendor(TVendorID::veMaubrecht);
    lw.setDataBasePath(tmp.path("p"));
    lw.setDataBaseFile(c.file);
    EXPECT_EQ(lw.loadDetails(), c.expected) << c.file;
    ASSERT_NE(lw.details(), nullptr);
  }
  TLehrwerk lw(0);
  lw.setDataBasePath(tmp.path("p"));
  lw.setDataBaseFile("region.xml");
  ASSERT_EQ(lw.loadDetails(), TLehrwerk::kDetailsReadError);
  // What was read before the failure stays; the reason is in the messages.
  EXPECT_EQ(lw.details()->titel(), "Halb");
  EXPECT_EQ(lw.details()->untertitel(), "");
  EXPECT_NE(lw.details()->debugMessages().back().find("Unbekanntes Länderkürzel"), std::string::npos);

  // freeDetails drops the details, and the next loadDetails creates them again.
  lw.freeDetails();
  EXPECT_EQ(lw.details(), nullptr);
  lw.setDataBaseFile("ok.xml");
  const std::vector<std::string> base = {"/base/Titel/"};
  lw.setBasicDirectories(&base);
  EXPECT_EQ(lw.loadDetails(), 0);
  // Layout 5 gives llTramwick even without a vendor set.
  EXPECT_EQ(lw.details()->layout(), TLehrwerkLayout::llTramwick);
  // The details point at the title's own base-folder list as returned by basicDirectories(), not
  // at the vector passed in.
  EXPECT_EQ(lw.details()->basicDirectories(), &lw.basicDirectories());
}

TEST(LehrwerkeTest, LookupAndSort) {
  // TLehrwerke holds plain pointers, so owned keeps the titles alive for the whole test.
  std::vector<std::unique_ptr<TLehrwerk>> owned;
  TLehrwerke list;
  for (const char* title : {"Chemie", "biologie", "Äpfel", "Biologie", "Zahlen", "ärger"}) {
    owned.push_back(std::make_unique<TLehrwerk>(0));
    owned.back()->setTitel(title);
    list.add(owned.back().get());
  }
  // Indexes below 0 or at count() give nullptr.
  EXPECT_EQ(list.getLehrwerk(-1), nullptr);
  EXPECT_EQ(list.getLehrwerk(list.count()), nullptr);
  list.sortByTitle();
  std::vector<std::string> titles;
  for (const TLehrwerk* lw : list.items()) titles.push_back(lw->titel());
  // Equal titles (biologie, Biologie) both stay; their order follows from the
  // exchanges of the sort.
  EXPECT_EQ(titles, (std::vector<std::string>{"Äpfel", "ärger", "Biologie", "biologie", "Chemie", "Zahlen"}));

  TLehrwerke bac;
  std::vector<std::unique_ptr<TLehrwerk>> three;
  for (const char* title : {"B", "a", "C"}) {
    three.push_back(std::make_unique<TLehrwerk>(0));
    three.back()->setTitel(title);
    three.back()->setTagged(true);
    bac.add(three.back().get());
  }
  bac.sortByTitle();
  EXPECT_EQ(bac.getLehrwerk(0)->titel(), "a");
  EXPECT_EQ(bac.getLehrwerk(1)->titel(), "B");
  EXPECT_EQ(bac.getLehrwerk(2)->titel(), "C");
  // unTaggAll clears the tag set on each title before the sort.
  bac.unTaggAll();
  EXPECT_FALSE(bac.getLehrwerk(0)->tagged());
}

}  // namespace
}  // namespace catalog
