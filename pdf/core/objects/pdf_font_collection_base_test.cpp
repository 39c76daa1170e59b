/*
 * Tests that CreateFontCollection falls back to the base collection without a factory and uses a
 * registered one otherwise.
 */
#include "pdf/core/objects/pdf_font_collection_base.h"

#include <gtest/gtest.h>

namespace pdf {
namespace {

// Raises a caller's counter while alive, so the test sees the made collection destroyed with its
// owner.
class CountingCollection : public TPDFFontCollectionBase {
 public:
  explicit CountingCollection(int& Alive) : FAlive(Alive) { ++FAlive; }
  ~CountingCollection() override { --FAlive; }

 private:
  int& FAlive;
};

TEST(FontCollectionHook, BaseCollectionWithoutFactoryAndRegisteredOneAfter) {
  SetFontCollectionFactory(nullptr);
  auto plain = CreateFontCollection();
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->InstallFonts());
  plain->SetInstallFonts(true);
  EXPECT_TRUE(plain->InstallFonts());

  int alive = 0;
  SetFontCollectionFactory([&alive] { return std::make_unique<CountingCollection>(alive); });
  {
    auto made = CreateFontCollection();
    EXPECT_NE(dynamic_cast<CountingCollection*>(made.get()), nullptr);
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
  // Clears the process-wide factory so later tests get the base collection.
  SetFontCollectionFactory(nullptr);
}

}  // namespace
}  // namespace pdf
