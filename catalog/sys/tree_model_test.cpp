/*
 * Tests TreeModel: the pre-order walk with a hidden node, parent and level queries, reuse after
 * clear, and a very deep chain.
 */
#include "catalog/sys/tree_model.h"

#include <gtest/gtest.h>

#include <string>

namespace catalog::sys {
namespace {

TEST(TreeModelTest, PreOrderWalkParentsAndVisibility) {
  TreeModel<std::string> tree;
  const auto a = tree.addChild(TreeModel<std::string>::kNone, "1");
  const auto a1 = tree.addChild(a, "1.1");
  tree.addChild(a1, "1.1.1");
  tree.addChild(a, "1.2");
  const auto b = tree.addChild(TreeModel<std::string>::kNone, "2");
  tree.setVisible(a1, false);
  std::string order;
  // A hidden node is still visited and marked "*"; its child stays visible because the flag is not
  // inherited.
  tree.forEachPreOrder([&](auto id) { order += tree.data(id) + (tree.visible(id) ? " " : "* "); });
  EXPECT_EQ(order, "1 1.1* 1.1.1 1.2 2 ");
  EXPECT_EQ(tree.parent(a1), a);
  EXPECT_EQ(tree.parent(b), TreeModel<std::string>::kNone);
  EXPECT_EQ(tree.level(tree.firstChild(a1)), 2u);
  // After clear the top-level links are reset, so the next node added becomes firstTopLevel.
  tree.clear();
  EXPECT_TRUE(tree.empty());
  int n = 0;
  tree.forEachPreOrder([&](auto) { ++n; });
  EXPECT_EQ(n, 0);
  tree.addChild(TreeModel<std::string>::kNone, "new");
  EXPECT_EQ(tree.data(tree.firstTopLevel()), "new");
}

TEST(TreeModelTest, DeepTreesWalkWithoutRecursion) {
  TreeModel<int> tree;
  auto id = TreeModel<int>::kNone;
  // Each node is the child of the one before, forming a chain 200000 deep that a recursive walk
  // could overflow the stack on.
  for (int i = 0; i < 200000; ++i) id = tree.addChild(id, i);
  long sum = 0;
  tree.forEachPreOrder([&](auto node) { sum += tree.data(node); });
  // The expected sum is 0 + 1 + … + 199999.
  EXPECT_EQ(sum, 200000L * 199999 / 2);
}

}  // namespace
}  // namespace catalog::sys
