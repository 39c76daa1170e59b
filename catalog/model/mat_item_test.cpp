/*
 * Checks TMatItem: the defaults of a new item, merging of page texts, choosing the icon index from
 * a file name, the type captions, copying a bitmap, and what clone copies or resets. Icon
 * expectations are looked up through TKnownExtensions, so the test follows that table rather than
 * fixed numbers. clone is tried on an item that sits in a TMaterialien list, so the copy's parent
 * list and new index can be checked.
 */
#include "catalog/model/mat_item.h"

#include <gtest/gtest.h>

#include "catalog/base/known_extensions.h"
#include "catalog/model/materialien.h"

namespace catalog {
namespace {

TEST(MatItemTest, CreateDefaults) {
  TMatItem item(7);
  EXPECT_EQ(item.itemIndex(), 7);
  EXPECT_EQ(item.typ(), TMatType::mtOhne);
  EXPECT_EQ(item.iconIndex(), -1);
  EXPECT_EQ(item.debugMessage(), "item created");
  EXPECT_TRUE(item.bmp().empty());
  EXPECT_FALSE(item.thumbRendered());
}

TEST(MatItemTest, PageTextMerges) {
  TMatItem item(0);
  // Each setPPageStr adds to the pages already held instead of replacing them, so "1" then "2"
  // gives "1,2".
  item.setPPageStr("1");
  item.setPPageStr("2");
  EXPECT_EQ(item.pPageStr(), "1,2");
}

TEST(MatItemTest, FileNameIcon) {
  // A link takes the ".html" icon whatever its own ending, and extensions match without regard to
  // case. A dot only in a folder name, no dot at all, or an unknown extension gives -1.
  const struct {
    const char* name;
    const char* lookedUp;  // the extension whose icon is expected; null for none
  } cases[] = {{"https://example.org/a.pdf", ".html"}, {"AB_01.PDF", ".pdf"}, {"folder.x/readme", nullptr},
               {"noext", nullptr},                     {"b.jpg", ".jpg"},     {"c.unknownext", nullptr}};
  for (const auto& c : cases) {
    TMatItem item(0);
    item.setFileName(c.name);
    const int expected = c.lookedUp ? TKnownExtensions::getIconIndex(c.lookedUp) : -1;
    EXPECT_EQ(item.iconIndex(), expected) << c.name;
    EXPECT_EQ(item.fileName(), c.name);
  }
  // Guards the table itself: if ".pdf" were unknown, the ".pdf" case would compare -1 with -1 and
  // prove nothing.
  EXPECT_NE(TKnownExtensions::getIconIndex(".pdf"), -1);
}

TEST(MatItemTest, TypeCaptions) {
  EXPECT_EQ(TMatItem::matTypeToStr(TMatType::mtRaetsel), "Rätsel");
  EXPECT_EQ(TMatItem::matTypeToStr(TMatType::mtInetLink), "Internet-Link");
  // Type values 19 to 22 have no caption of their own and share the unspecified one.
  for (int t = 19; t <= 22; ++t) EXPECT_EQ(TMatItem::matTypeToStr(static_cast<TMatType>(t)), "nicht spezifiziert");
  EXPECT_EQ(TMatItem::matTypeToStr(TMatType::mtFoundSearchItem), "NICHT BENUTZEN!");
  const std::string all = TMatItem::allMatTypes();
  // allMatTypes is a comma-joined list of quoted captions. It starts with the unspecified and
  // "Vorlage" captions and ends with ,"NICHT BENUTZEN!", which is 18 characters including its
  // comma.
  EXPECT_EQ(all.rfind("\"nicht spezifiziert\",\"Vorlage\",", 0), 0u);
  EXPECT_EQ(all.substr(all.size() - 18), ",\"NICHT BENUTZEN!\"");
}

TEST(MatItemTest, BitmapSetterCopiesAndMarksRendered) {
  TMatItem item(0);
  // A null bitmap is ignored. An empty one is taken but does not count as rendered. A filled one
  // is copied, so refilling picture afterwards leaves the item's pixel unchanged.
  item.setBmp(nullptr);
  EXPECT_EQ(item.debugMessage(), "item created");
  const sys::Bitmap24 empty;
  item.setBmp(&empty);
  EXPECT_EQ(item.debugMessage(), "setBitmap");
  EXPECT_FALSE(item.thumbRendered());
  sys::Bitmap24 picture(4, 3);
  picture.fill(0x123456);
  item.setBmp(&picture);
  picture.fill(0);
  EXPECT_TRUE(item.thumbRendered());
  EXPECT_EQ(item.bmp().pixel(1, 1), 0x123456u);
}

TEST(MatItemTest, CloneCopiesContentButNotState) {
  TMaterialien list;
  list.addItem(std::make_unique<TMatItem>(0));
  list.addItem(std::make_unique<TMatItem>(1));
  TMatItem& source = *list.itemAt(1);
  source.setParentList(&list);
  source.setChapters({"1.1", "1.2"});
  source.setPPageStr("3..4");
  source.setTyp(TMatType::mtVideo);
  source.setTitle("Film");
  source.setThumbnail("t.jpg");
  source.setThumbFileAvail(true);
  source.setFileName("film.mp4");
  source.setKeyWords("Zelle");
  source.setSource("Archiv");
  source.setBookmarked(true);
  source.setFlags(3);
  source.setMatchedFilter(true);

  // The copy gets the index after the last item of the source's parent list (two items, so 2) and
  // the same parent. A source without a list gives index 0.
  const auto copy = TMatItem::clone(source);
  EXPECT_EQ(copy->itemIndex(), 2);
  EXPECT_EQ(copy->parentList(), &list);
  EXPECT_EQ(copy->chapters(), source.chapters());
  EXPECT_EQ(copy->pPageStr(), "3,4");
  EXPECT_EQ(copy->typ(), TMatType::mtVideo);
  EXPECT_EQ(copy->title(), "Film");
  EXPECT_EQ(copy->thumbnail(), "t.jpg");
  EXPECT_TRUE(copy->thumbFileAvail());
  EXPECT_EQ(copy->fileName(), "film.mp4");
  EXPECT_EQ(copy->iconIndex(), source.iconIndex());
  EXPECT_EQ(copy->keyWords(), "Zelle");
  // Source, bookmark, flags, filter mark and the rendered bitmap are not carried over; the content
  // fields above are.
  EXPECT_EQ(copy->source(), "");
  EXPECT_FALSE(copy->bookmarked());
  EXPECT_EQ(copy->flags(), 0);
  EXPECT_FALSE(copy->matchedFilter());
  EXPECT_FALSE(copy->thumbRendered());
  EXPECT_TRUE(copy->bmp().empty());
  EXPECT_EQ(TMatItem::clone(TMatItem(5))->itemIndex(), 0);
}

}  // namespace
}  // namespace catalog
