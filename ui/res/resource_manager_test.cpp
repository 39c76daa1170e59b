#include "ui/res/resource_manager.h"

#include <gtest/gtest.h>

#include "ui/platform/test_app.h"

namespace ui {
namespace {

TEST(ResourceManagerTest, EveryLookHasThePicturesItsLayoutsAskFor) {
  platform::testing::testApp();
  const int bases[] = {5001, 5002, 5011, 5012, 5050, 5051, 5052, 5053, 5054, 5055, 5056, 5057, 5058,
                       5150, 5152, 5153, 5160, 5162, 5163, 5202};
  for (const int offset : {0, 10000, 20000})
    for (const int base : bases) EXPECT_FALSE(TResourceManager::GetResourceAsBMP(offset + base).isNull()) << offset + base;
  for (const int number : {45050, 45053, 45056}) EXPECT_FALSE(TResourceManager::GetResourceAsBMP(number).isNull());
  // The looks differ: the active right tab of each carries its own colour.
  const QImage a = TResourceManager::GetResourceAsBMP(5001), b = TResourceManager::GetResourceAsBMP(15001),
               c = TResourceManager::GetResourceAsBMP(25001);
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  // Numbers without a picture or a text give nothing.
  EXPECT_TRUE(TResourceManager::GetResourceAsBMP(5999).isNull());
  EXPECT_TRUE(TResourceManager::GetResourceAsPNG(21573).isNull());
  EXPECT_TRUE(TResourceManager::GetString(21573).isEmpty());
  EXPECT_EQ(TResourceManager::GetString(1173), "Online-Update");
}

}  // namespace
}  // namespace ui
