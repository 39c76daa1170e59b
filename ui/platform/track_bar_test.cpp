#include "ui/platform/track_bar.h"

#include <gtest/gtest.h>

#include "ui/platform/test_app.h"

namespace ui::platform {
namespace {

TEST(TrackBarTest, PositionsCanBeSetWithOrWithoutTheChangeHandler) {
  testing::testApp();
  TrackBar bar;
  std::vector<int> changes;
  bar.onChange = [&](int p) { changes.push_back(p); };
  bar.setRange(-7, 0);  // 1 - rows up to 0 for eight rows
  bar.setPosition(0, false);
  bar.setPosition(-3, false);
  EXPECT_EQ(bar.position(), -3);
  EXPECT_TRUE(changes.empty());
  bar.setPosition(-4);
  bar.setPosition(-20);  // clamped to the range
  EXPECT_EQ(bar.position(), -7);
  EXPECT_EQ(changes, (std::vector<int>{-4, -7}));
  // A narrower range pulls the position in without firing.
  bar.setRange(-2, 0);
  EXPECT_EQ(bar.position(), -2);
  EXPECT_EQ(changes.size(), 2u);
}

}  // namespace
}  // namespace ui::platform
