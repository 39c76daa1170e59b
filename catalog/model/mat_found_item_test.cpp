/*
 * Loads a one-material list from a temporary XML file, builds hits from that material, from a
 * material without a list and from null, then stores a hit in a results list.
 */
#include "catalog/model/mat_found_item.h"

#include <gtest/gtest.h>

#include <memory>

#include "catalog/base/catalog_test_util.h"
#include "catalog/model/materialien.h"

namespace catalog {
namespace {

TEST(MatFoundItemTest, CopiesTheMaterialAndItsListsFolders) {
  testing::TempFolder tmp;
  tmp.write("ab.xml", R"(<arbeitsblaetter><thumbpath value="thumbs/"/>
    <installdir value="mat/ab/" default="mat/default/"/>
    <ab ichap="1.1,2" page="6..7" type="3" flags="4"><title>Das Mikroskop</title><file>ab_001.pdf</file>
      <thumb>ab_001.jpg</thumb><text>Zelle, Lupe</text><source value="Archiv"/></ab>
  </arbeitsblaetter>)");
  TMaterialien list;
  list.setDataBasePath(tmp.path());
  list.setDataBaseFile("ab.xml");
  ASSERT_EQ(list.loadFromFile(), 0);
  TMatItem& source = *list.itemAt(0);
  // Both flags are set on the source to show that one is copied and the other reset.
  source.setThumbFileAvail(true);
  source.setThumbRendered(true);

  const TMatFoundItem hit(&source);
  EXPECT_EQ(hit.itemIndex(), 0);
  EXPECT_EQ(hit.orgTyp(), TMatType::mtArbeitsblatt);
  EXPECT_EQ(hit.typ(), TMatType::mtFoundSearchItem);
  EXPECT_EQ(hit.itemInstallPath(), "mat/ab/");
  EXPECT_EQ(hit.itemInstallPathDefault(), "mat/default/");
  EXPECT_EQ(hit.itemThumbPath(), list.thumbPathAbs());
  EXPECT_EQ(hit.chapters(), source.chapters());
  // The range 6..7 from the file is held as single pages.
  EXPECT_EQ(hit.pPageStr(), "6,7");
  EXPECT_EQ(hit.title(), "Das Mikroskop");
  EXPECT_EQ(hit.fileName(), "ab_001.pdf");
  EXPECT_EQ(hit.iconIndex(), source.iconIndex());
  EXPECT_EQ(hit.thumbnail(), "ab_001.jpg");
  EXPECT_TRUE(hit.thumbFileAvail());
  EXPECT_FALSE(hit.thumbRendered());
  EXPECT_EQ(hit.keyWords(), source.keyWords());
  EXPECT_FALSE(hit.keyWords().empty());
  EXPECT_EQ(hit.parentList(), &list);
  // The source note and flags 4 from the file keep their defaults in the hit.
  EXPECT_EQ(hit.source(), "");  // not taken over
  EXPECT_EQ(hit.flags(), 0);

  // A page hit has no list: the three folders stay empty.
  TMatItem page(0);
  page.setTitle("SB S. 12");
  const TMatFoundItem pageHit(&page);
  EXPECT_EQ(pageHit.orgTyp(), TMatType::mtOhne);
  EXPECT_EQ(pageHit.itemInstallPath(), "");
  EXPECT_EQ(pageHit.itemThumbPath(), "");
  EXPECT_EQ(pageHit.parentList(), nullptr);
  EXPECT_EQ(pageHit.title(), "SB S. 12");

  const TMatFoundItem empty(nullptr);
  // With null the constructor returns at once, so even the type stays mtOhne instead of
  // mtFoundSearchItem.
  EXPECT_EQ(empty.typ(), TMatType::mtOhne);
  EXPECT_EQ(empty.title(), "");

  // Hits live in lists of materials and are freed through them.
  TMaterialien hits;
  hits.setTyp(TMatListType::mltSuchErgebnisse);
  hits.addItem(std::make_unique<TMatFoundItem>(&source));
  ASSERT_EQ(hits.totalCount(), 1);
  // The list receives the hit as a unique_ptr and keeps its derived type, which dynamic_cast
  // confirms.
  EXPECT_NE(dynamic_cast<TMatFoundItem*>(hits.itemAt(0)), nullptr);
}

}  // namespace
}  // namespace catalog
