#include "ui/kiosk/kiosk_interaction.h"

#include <gtest/gtest.h>

#include "ui/kiosk/kiosk_test_util.h"
#include "ui/kiosk/user_page_attached_elements.h"

namespace ui {
namespace {

using H = THitHandleType;

class FakeHost : public KioskInteractionHost {
 public:
  void pictureChanged(const QRect& area) override { changes.push_back(area); }
  void setPictureCursor(KioskCursor c) override { cursor = c; }
  void setStatusText(int panel, const QString& text) override { status[panel] = text; }
  QPoint picturePos() const override { return pos; }
  void setPicturePos(QPoint p) override { pos = p; }
  QSize panelSize() const override { return panel; }
  void setDeleteEnabled(bool on) override { deleteEnabled = on; }
  void elementsAdded() override { ++added; }
  void lookTaken(int t, WinColor c) override { tag = t, color = c; }
  void openNoteEditor(TNotiz& note) override { editing = &note; }
  void toolChosen(TWerkzeug t) override { chosen = t; }
  void saveElements() override { ++saves; }

  std::vector<QRect> changes;
  KioskCursor cursor = KioskCursor::Arrow;
  QString status[4];
  QPoint pos;
  QSize panel{400, 300};
  bool deleteEnabled = false;
  int added = 0;
  int tag = -1;
  WinColor color;
  TNotiz* editing = nullptr;
  TWerkzeug chosen = TWerkzeug::wzNone;
  int saves = 0;
};

// A page of 200 x 300 mm shown 800 x 1200 pixels (4 pixels per millimetre).
class KioskInteractionTest : public ::testing::Test {
 protected:
  KioskInteractionTest() : list(200, 300, 1920, 1080), kiosk(host) {
    list.setDocumentPixelDimentions(800, 1200);
    kiosk.setElements(&list);
    kiosk.setPicture(kiosk_testing::whitePage(800, 1200));
  }
  void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier, int steps = 4) {
    kiosk.press(from.x(), from.y(), Qt::LeftButton, mods);
    for (int i = 1; i <= steps; ++i) {
      const QPoint p = from + (to - from) * i / steps;
      kiosk.move(p.x(), p.y(), Qt::LeftButton, mods);
    }
    kiosk.release(to.x(), to.y(), Qt::LeftButton);
  }
  void click(int x, int y) {
    kiosk.press(x, y, Qt::LeftButton, Qt::NoModifier);
    kiosk.release(x, y, Qt::LeftButton);
  }

  FakeHost host;
  TUserPageAttachedElements list;
  KioskInteraction kiosk;
};

TEST_F(KioskInteractionTest, SelectorItemsGiveToolWidthFillAndCursor) {
  struct Case {
    int tag;
    TWerkzeug tool;
    TWidgetLineWidthValue width;
    bool filled;
    KioskCursor cursor;
  } cases[] = {
      {2, TWerkzeug::wzRect, TWidgetLineWidthValue::wlwMediumLine, false, KioskCursor::Cross},
      {4, TWerkzeug::wzRect, TWidgetLineWidthValue::wlwThinLine, true, KioskCursor::Cross},
      {13, TWerkzeug::wzEllipse, TWidgetLineWidthValue::wlwThickLine, false, KioskCursor::Cross},
      {14, TWerkzeug::wzEllipse, TWidgetLineWidthValue::wlwThinLine, true, KioskCursor::Cross},
      {21, TWerkzeug::wzMarker, TWidgetLineWidthValue::wlwThinLine, true, KioskCursor::IBeam},
      {32, TWerkzeug::wzPen, TWidgetLineWidthValue::wlwMediumLine, false, KioskCursor::Cross},
      {43, TWerkzeug::wzLine, TWidgetLineWidthValue::wlwThickLine, false, KioskCursor::Cross},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(kiosk.selectItem(c.tag)) << c.tag;
    EXPECT_EQ(kiosk.tool(), c.tool) << c.tag;
    EXPECT_EQ(kiosk.strokeWidth(), c.width) << c.tag;
    EXPECT_EQ(kiosk.fillColor(), c.filled ? kRed : WinColor::none()) << c.tag;
    EXPECT_EQ(host.cursor, c.cursor) << c.tag;
  }
  EXPECT_FALSE(kiosk.selectItem(24));
  EXPECT_FALSE(kiosk.selectItem(50));
  kiosk.selectItem(4);
  kiosk.selectColor(WinColor{0x00FFFF});
  EXPECT_EQ(host.status[3], "Rect LS:0 #00FFFF/#00FFFF");
  kiosk.selectItem(1);
  EXPECT_EQ(host.status[3], "Rect LS:0 #00FFFF/clNone");
  kiosk.selectItem(33);
  EXPECT_EQ(host.status[3], "Pen LS:2 #00FFFF");
  kiosk.setTool(TWerkzeug::wzDelete);
  EXPECT_EQ(kiosk.toolStatusText(), "Del");
}

TEST_F(KioskInteractionTest, SpansShorterThanTenPixelsCreateNothing) {
  kiosk.selectItem(1);
  drag({100, 100}, {110, 150});
  EXPECT_EQ(list.rectCount(), 0);
  drag({100, 100}, {111, 111});
  ASSERT_EQ(list.rectCount(), 1);
  EXPECT_EQ(list.getRectangle(0)->bounds(), (catalog::TRect{100, 100, 111, 111}));
  EXPECT_EQ(host.added, 1);
  // Spanned from the lower right: the smaller corner first.
  kiosk.selectItem(12);
  drag({300, 300}, {200, 250});
  ASSERT_EQ(list.ellipseCount(), 1);
  EXPECT_EQ(list.getEllipse(0)->bounds(), (catalog::TRect{200, 250, 300, 300}));
  EXPECT_EQ(list.getEllipse(0)->borderWidth(), TWidgetLineWidthValue::wlwMediumLine);
  EXPECT_EQ(list.getEllipse(0)->borderColor(), kRed);
  // Lines need a distance above 10.
  kiosk.selectItem(41);
  drag({10, 10}, {16, 18});
  EXPECT_EQ(list.lineCount(), 0);
  drag({10, 10}, {17, 18});
  EXPECT_EQ(list.lineCount(), 1);
  // Markers need more than 10 pixels across.
  kiosk.selectItem(23);
  drag({50, 200}, {60, 240});
  EXPECT_EQ(list.textMarkerCount(), 0);
  drag({50, 200}, {40, 260});
  ASSERT_EQ(list.textMarkerCount(), 0);
  drag({50, 200}, {150, 200});
  ASSERT_EQ(list.textMarkerCount(), 1);
  // A thick marker pressed at y 200 has its top at 200 - 30 / 2.
  EXPECT_EQ(list.getTextMarker(0)->top(), 185);
  EXPECT_EQ(list.getTextMarker(0)->lineLength(), 100);
  EXPECT_EQ(list.getTextMarker(0)->opacity(), 50);
  EXPECT_EQ(list.getTextMarker(0)->fillColor(), kRed);
}

TEST_F(KioskInteractionTest, PenStrokes) {
  kiosk.selectItem(31);
  // With Shift a stroke to the left becomes horizontal and is kept as two
  // points; the first 5 pixels do not decide.
  kiosk.press(200, 200, Qt::LeftButton, Qt::ShiftModifier);
  kiosk.move(199, 195, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(kiosk.paintingPolygon()->direction(), TPolygonDirection::pdUndefined);
  kiosk.move(150, 190, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(kiosk.paintingPolygon()->direction(), TPolygonDirection::pdHorizontal);
  kiosk.move(120, 230, Qt::LeftButton, Qt::ShiftModifier);
  kiosk.release(120, 230, Qt::LeftButton);
  ASSERT_EQ(list.polygonCount(), 1);
  EXPECT_EQ(list.getPolygon(0)->points(), (std::vector<QPoint>{{200, 200}, {120, 200}}));
  // Upwards: vertical.
  drag({300, 300}, {302, 100}, Qt::ShiftModifier);
  ASSERT_EQ(list.polygonCount(), 2);
  EXPECT_EQ(list.getPolygon(1)->points(), (std::vector<QPoint>{{300, 300}, {300, 100}}));
  // Without Shift: free style, every point kept.
  drag({10, 10}, {50, 90}, Qt::NoModifier, 4);
  ASSERT_EQ(list.polygonCount(), 3);
  EXPECT_EQ(list.getPolygon(2)->pointCount(), 5);
  EXPECT_EQ(list.getPolygon(2)->lineColor(), kRed);
  // Moves without the left button draw nothing.
  kiosk.press(500, 500, Qt::LeftButton, Qt::NoModifier);
  kiosk.move(600, 600, Qt::NoButton, Qt::NoModifier);
  EXPECT_EQ(kiosk.paintingPolygon()->pointCount(), 1);
  kiosk.release(600, 600, Qt::LeftButton);
}

TEST_F(KioskInteractionTest, SelectingTakesTheLookAndRestylesFittingElements) {
  TKioskRectangle* rect = list.addRectangle();
  rect->setLeft(100), rect->setTop(100), rect->setWidth(200), rect->setHeight(100);
  rect->setBorderColor(kRed);
  rect->setFillColor(WinColor{0x00FFFF});  // yellow
  list.setUnchanged();
  kiosk.setTool(TWerkzeug::wzSelect);
  click(150, 150);
  EXPECT_TRUE(rect->marked());
  EXPECT_TRUE(host.deleteEnabled);
  EXPECT_EQ(host.tag, 4);  // the filled item
  EXPECT_EQ(host.color, kRed);
  EXPECT_EQ(kiosk.fillColor(), (WinColor{0x00FFFF}));
  // The next rectangle drawn is filled yellow.
  kiosk.setTool(TWerkzeug::wzRect);
  drag({400, 400}, {450, 450});
  ASSERT_EQ(list.rectCount(), 2);
  EXPECT_EQ(list.getRectangle(1)->fillColor(), (WinColor{0x00FFFF}));
  EXPECT_FALSE(rect->marked());  // spanning unmarks

  // A colour choice restyles the selected rectangle and switches to select.
  kiosk.setTool(TWerkzeug::wzSelect);
  click(150, 150);
  list.setUnchanged();
  kiosk.setTool(TWerkzeug::wzRect);
  kiosk.selectColor(WinColor{0xFF0000});
  EXPECT_EQ(rect->borderColor(), (WinColor{0xFF0000}));
  EXPECT_EQ(rect->fillColor(), (WinColor{0xFF0000}));
  EXPECT_TRUE(list.changed());
  EXPECT_EQ(kiosk.tool(), TWerkzeug::wzSelect);
  EXPECT_EQ(host.chosen, TWerkzeug::wzSelect);
  // A tool of another kind unselects it.
  kiosk.selectItem(41);
  EXPECT_FALSE(rect->marked());
}

TEST_F(KioskInteractionTest, MovingAndSizingBoxes) {
  TKioskRectangle* rect = list.addRectangle();
  rect->setLeft(100), rect->setTop(100), rect->setWidth(200), rect->setHeight(100);
  kiosk.setTool(TWerkzeug::wzSelect);
  click(150, 150);
  ASSERT_TRUE(rect->marked());
  TKioskRectangle* other = list.addRectangle();
  other->setLeft(500), other->setTop(500), other->setWidth(50), other->setHeight(50);
  other->setFillColor(WinColor::fromRgb(255, 0, 0));
  kiosk.redraw();
  ASSERT_EQ(kiosk.shownPicture().pixel(525, 525), qRgb(255, 0, 0));
  host.changes.clear();
  // Dragging the inside moves the element by the mouse's way at the release;
  // meanwhile the outline is shown over the page without its drawings.
  kiosk.press(150, 150, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(kiosk.dragMode(), TKDragMode::kdmElementDragging);
  kiosk.move(170, 180, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(rect->left(), 100);  // not moved before the release
  EXPECT_EQ(kiosk.shownPicture().pixel(525, 525), qRgb(255, 255, 255));
  EXPECT_EQ(host.status[1], "L/T = 120/130");
  kiosk.move(180, 190, Qt::LeftButton, Qt::NoModifier);
  // Later previews refresh only around the outline.
  EXPECT_LE(host.changes.back().width(), 200 + 30 + 4);
  kiosk.release(180, 190, Qt::LeftButton);
  EXPECT_EQ(rect->bounds(), (catalog::TRect{130, 140, 330, 240}));
  EXPECT_TRUE(rect->changed());
  EXPECT_EQ(kiosk.shownPicture().pixel(525, 525), qRgb(255, 0, 0));

  // The right grip dragged 30 pixels left of the left edge: width 30.
  host.saves = 0;
  drag({330, 190}, {100, 190});
  EXPECT_EQ(rect->left(), 130);
  EXPECT_EQ(rect->width(), 30);
  EXPECT_EQ(host.saves, 1);
  // The top-left grip dragged beyond the bottom-right: the box is turned around.
  rect->setWidth(100);
  drag({132, 142}, {250, 300});
  EXPECT_EQ(rect->bounds(), (catalog::TRect{230, 240, 250, 300}));
}

TEST_F(KioskInteractionTest, SizingLinesAndMarkers) {
  TKioskLine* line = list.addLine();
  line->setStartPoint({100, 100});
  line->setEndPoint({200, 150});
  kiosk.setTool(TWerkzeug::wzSelect);
  click(150, 125);
  ASSERT_TRUE(line->marked());
  drag({101, 101}, {50, 60});  // the start grip
  EXPECT_EQ(line->startPoint(), QPoint(50, 60));
  EXPECT_EQ(line->endPoint(), QPoint(200, 150));
  drag({199, 149}, {300, 20});  // the end grip
  EXPECT_EQ(line->endPoint(), QPoint(300, 20));

  TTextMarker* m = list.addTextMarker();
  m->setLeft(400), m->setTop(400), m->setLineLength(100);
  click(450, 400 + m->pixelWidth() / 2);
  ASSERT_TRUE(m->marked());
  const int cy = m->centreY();
  drag({500, cy}, {560, cy});  // the right grip
  EXPECT_EQ(m->lineLength(), 160);
  drag({400, cy}, {380, cy});  // the left grip
  EXPECT_EQ(m->left(), 380);
  EXPECT_EQ(m->lineLength(), 180);
}

TEST_F(KioskInteractionTest, NotesAndPageDragging) {
  kiosk.setTool(TWerkzeug::wzAnnotation);
  click(300, 400);
  ASSERT_EQ(list.annotationCount(), 1);
  EXPECT_EQ(host.editing, list.getNotiz(0));
  EXPECT_EQ(kiosk.tool(), TWerkzeug::wzSelect);
  EXPECT_EQ(host.chosen, TWerkzeug::wzSelect);
  EXPECT_EQ(kiosk.startPressPoint(), QPoint(-1, -1));

  // The page (800 x 1200) in a panel of 400 x 300 follows the mouse, within bounds.
  kiosk.setTool(TWerkzeug::wzNone);
  kiosk.press(100, 100, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(host.cursor, KioskCursor::Grabbing);
  kiosk.move(80, 50, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(host.pos, QPoint(-20, -50));
  kiosk.move(-2000, 5000, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(host.pos, QPoint(-400, 0));
  kiosk.leave();
  EXPECT_EQ(kiosk.dragMode(), TKDragMode::kdmNothing);
  EXPECT_EQ(host.cursor, KioskCursor::Grab);
  // The move tool does not drag the page from an element.
  kiosk.setTool(TWerkzeug::wzMove);
  kiosk.press(310, 410, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(kiosk.dragMode(), TKDragMode::kdmNothing);
}

TEST_F(KioskInteractionTest, NothingHappensWithoutAList) {
  kiosk.setElements(nullptr);
  kiosk.selectItem(1);
  drag({10, 10}, {100, 100});
  EXPECT_EQ(list.totalCount(), 0);
  EXPECT_EQ(kiosk.dragMode(), TKDragMode::kdmNothing);
  EXPECT_EQ(host.status[0], "X/Y = 100/100");
}

TEST_F(KioskInteractionTest, RedrawShowsTheElementsOverTheCleanPicture) {
  kiosk.selectItem(4);
  drag({10, 10}, {60, 60});
  EXPECT_EQ(kiosk.shownPicture().pixel(30, 30), qRgb(255, 0, 0));
  EXPECT_EQ(kiosk.cleanPicture().pixel(30, 30), qRgb(255, 255, 255));
  list.clear();
  kiosk.redraw();
  EXPECT_EQ(kiosk.shownPicture().pixel(30, 30), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace ui
