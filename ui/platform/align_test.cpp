/*
 * Checks the geometry setAlign gives to docked children of one parent. Edges are taken in the
 * order the children were aligned, and margins shrink a child inside its slot while still using up
 * room. It checks again after a child is hidden, after the parent is resized, and after a docked
 * child moves to another parent.
 */
#include "ui/platform/align.h"

#include <gtest/gtest.h>

#include "ui/platform/test_app.h"

namespace ui::platform {
namespace {

TEST(AlignTest, DocksChildrenToTheEdgesInOrderAndGivesTheRestToTheClient) {
  testing::testApp();
  QWidget parent;
  parent.resize(400, 300);
  auto make = [&](int w, int h) {
    auto* c = new QWidget(&parent);
    c->resize(w, h);
    return c;
  };
  QWidget* top = make(10, 78);
  QWidget* top2 = make(10, 20);
  QWidget* bottom = make(10, 40);
  QWidget* left = make(50, 10);
  QWidget* right = make(30, 10);
  QWidget* client = make(1, 1);
  QWidget* loose = make(5, 5);
  loose->move(3, 4);
  setAlign(top, Align::Top);
  setAlign(top2, Align::Top, QMargins(5, 1, 5, 2));
  setAlign(bottom, Align::Bottom);
  setAlign(left, Align::Left);
  setAlign(right, Align::Right);
  setAlign(client, Align::Client, QMargins(40, 20, 40, 20));

  struct Case {
    QWidget* widget;
    QRect expected;
  };
  // Traced: top takes rows 0..77. top2 starts at 78 plus its top margin 1 and uses 1+20+2 rows, so
  // the band ends at 101. bottom starts at 300-40=260. left and right fill rows 101..259 (height
  // 159). client spans x 50..369 less 40 on each side (90, width 240) and y 101..259 less 20 on
  // each side (121, height 119).
  const Case before[] = {
      {top, {0, 0, 400, 78}},      {top2, {5, 79, 390, 20}},  {bottom, {0, 260, 400, 40}},
      {left, {0, 101, 50, 159}},   {right, {370, 101, 30, 159}},
      {client, {90, 121, 240, 119}}, {loose, {3, 4, 5, 5}},
  };
  for (const Case& c : before) EXPECT_EQ(c.widget->geometry(), c.expected);

  // A hidden control takes no room, and a resize of the parent re-arranges.
  parent.show();
  top2->hide();
  parent.resize(500, 300);
  const Case after[] = {
      {top, {0, 0, 500, 78}},
      {left, {0, 78, 50, 182}},
      {client, {90, 98, 340, 142}},
  };
  for (const Case& c : after) EXPECT_EQ(c.widget->geometry(), c.expected);

  // Moved to another parent, a control keeps its alignment there.
  QWidget other;
  other.resize(200, 100);
  other.show();
  left->setParent(&other);
  left->show();
  EXPECT_EQ(left->geometry(), QRect(0, 0, 50, 100));
  EXPECT_EQ(client->geometry(), QRect(40, 98, 390, 142));
}

}  // namespace
}  // namespace ui::platform
