#include "ui/kiosk/kiosk_form.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QComboBox>
#include <QElapsedTimer>
#include <QExposeEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "catalog/base/catalog_test_util.h"
#include "catalog/model/page_info.h"
#include "catalog/user/user_test_util.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/dialogs/question_test_util.h"
#include "ui/kiosk/kiosk_test_util.h"
#include "ui/kiosk/kiosk_picture.h"
#include "ui/kiosk/note_panel.h"
#include "ui/kiosk/user_page_attached_elements.h"
#include "ui/platform/action.h"
#include "ui/platform/exception_guard.h"
#include "ui/platform/html_text.h"
#include "ui/platform/modal_host.h"
#include "ui/platform/panel.h"
#include "ui/platform/smooth_button.h"
#include "ui/platform/test_app.h"

namespace ui {
namespace {

using catalog::testing::readFileBytes;
using catalog::testing::TempFolder;
namespace fs = std::filesystem;

constexpr const char* kGuid = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";

void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, modifiers);
  QCoreApplication::sendEvent(w, &event);
}

void dragOn(QWidget* w, QPoint from, QPoint to) {
  mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 3; ++i)
    mouse(w, QEvent::MouseMove, from + (to - from) * i / 3, Qt::NoButton, Qt::LeftButton);
  mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A drag with the left button held, as QTest's mouse sends it.
void drawWithMouse(QWidget* w, QPoint from, QPoint to) {
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
  for (int i = 1; i <= 4; ++i) QTest::mouseMove(w, from + (to - from) * i / 4);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

// The colour the page picture shows on the screen at a point.
QColor onScreen(QWidget* picture, QPoint at) { return picture->grab().toImage().pixelColor(at); }

void key(QWidget* w, int k, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, k, modifiers);
  QCoreApplication::sendEvent(w, &press);
}

// The selector item with this tag, chosen from its menu.
void chooseItem(QToolButton* selector, int tag) {
  for (QAction* item : selector->menu()->actions())
    if (item->data().toInt() == tag) item->trigger();
}

// Pages 7 to 9 of a list, without the page that is not a PDF: 9 is the last.
void copyPdfPages(const catalog::TPageList& from, catalog::TPageList& to) {
  for (int n : {7, 8, 9}) {
    auto page = std::make_unique<catalog::TPageInfo>(n);
    page->setFileNameHiRes(from.getSeiteExact(n)->fileNameHiRes());
    page->setDoppelSeite(false);
    to.add(std::move(page));
  }
}

// What a box of the view says: its message, " | " and its hidden details.
QString saidIn(platform::Form& form) {
  auto* box = dynamic_cast<TfrmHtmlBoxLinux*>(&form);
  return box ? box->messageText->text() + " | " + box->fMoreInfos.join(QLatin1Char(' ')) : QString();
}

// The view's window exposed once more, as the window system does when a box
// over it goes or the screen is unlocked; what that sets off has run when
// this returns.
void exposeAgain(QWidget& view) {
  QWindow* window = view.windowHandle();
  ASSERT_TRUE(window);
  QExposeEvent expose(QRegion(QRect(QPoint(), window->size())));
  QCoreApplication::sendEvent(window, &expose);
  QTest::qWait(50);
}

// A disk on which every write fails; counts the writes given to it.
std::shared_ptr<std::atomic<int>> putFailingDisk(TfrmKiosk& k) {
  auto writes = std::make_shared<std::atomic<int>>(0);
  k.drawingFileWriter().setWriteFunction([writes](const DrawingFileSnapshot&) {
    ++*writes;
    return DrawingFileWriter::Result{false, "Datenträger voll"};
  });
  return writes;
}

// The number of dark (text) pixels of a widget's picture inside a rectangle.
int darkPixels(const QImage& picture, const QRect& area) {
  int dark = 0;
  const QRect inside = area & picture.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (qGray(picture.pixel(x, y)) < 128) ++dark;
  return dark;
}

// A left click on a box's "details" link, found where the box shows it;
// false when it shows none.
bool clickDetails(TfrmHtmlBoxLinux& box) {
  const std::optional<QPoint> link = box.messageText->anchorPoint(QStringLiteral("details"));
  if (!link) return false;
  QTest::mouseClick(box.messageText, Qt::LeftButton, Qt::NoModifier, *link);
  return true;
}

using testing::QuestionAnswer;
using testing::questionAnswers;
using testing::typeKey;

// Answers every question shown while it lives, counting them; any other box
// is a failure.
class QuestionAnswerer {
 public:
  explicit QuestionAnswerer(const QuestionAnswer& answer)
      : host_([this, &answer](platform::Form& form) {
          auto* box = dynamic_cast<TfrmConfirmDlgLinux*>(&form);
          if (!box) {
            ADD_FAILURE() << "unexpected box: " << saidIn(form).toStdString();
            form.setModalResult(platform::Form::mrCancel);
            return;
          }
          ++asked;
          answer.give(*box);
          if (form.modalResult() == platform::Form::mrNone) {
            ADD_FAILURE() << "the question is still open";
            form.setModalResult(platform::Form::mrCancel);
          }
        }) {}
  int asked = 0;

 private:
  platform::ModalHost host_;
};

// A title of pages 7, 8 and 9 as one-page A4 PDFs and page 10 as a JPEG.
class KioskFormTest : public ::testing::Test, platform::testing::WithApp {
 protected:
  void SetUp() override {
    for (int n : {7, 8, 9}) {
      auto page = std::make_unique<catalog::TPageInfo>(n);
      char name[16];
      std::snprintf(name, sizeof name, "%03d.pdf", n);
      page->setFileNameHiRes(name);
      page->setDoppelSeite(false);
      tmp_.write(std::string("pages/") + name, kiosk_testing::onePagePdf(595.28, 841.89));
      pages_.add(std::move(page));
    }
    auto jpeg = std::make_unique<catalog::TPageInfo>(10);
    jpeg->setFileNameHiRes("010.jpg");
    jpeg->setDoppelSeite(false);
    pages_.add(std::move(jpeg));
    previousReporter_ = platform::setExceptionReporter([this](const QString& m) { errors_ << m; });
  }
  void TearDown() override {
    kiosk_.reset();
    platform::setExceptionReporter(previousReporter_);
  }

  TfrmKiosk& open(int pageNumber, const QString& zoom = QStringLiteral("100%"),
                  TKToolBarPosition position = TKToolBarPosition::tbpTop, catalog::TPageList* pages = nullptr) {
    if (!pages) pages = &pages_;
    kiosk_ = std::make_unique<TfrmKiosk>();
    TfrmKiosk& k = *kiosk_;
    k.setScreenSize(QSize(1024, 768));
    k.setPersonalFilesFolder(tmp_.path(userFolder_));
    k.setLwGUID(kGuid);
    k.lehrwerkTitel = QStringLiteral("Sachunterricht entdecken 3");
    k.pageList = pages;
    k.setActivePage(pages->getSeiteExact(pageNumber));
    k.imageLoadingPath = tmp_.path("pages/");
    k.setToolbarPos(position);
    k.rendererFactory = [this] { return std::make_unique<kiosk_testing::FakePageRenderer>(&renderings_); };
    k.cmbZoom->setCurrentIndex(int(TfrmKiosk::zoomItems().indexOf(zoom)));
    k.show();
    return k;
  }
  std::string pageFile(int page) const {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", page);
    return tmp_.path(userFolder_ + "/qv2UserElement_") + kGuid + "_" + number + ".xml";
  }

  TempFolder tmp_;
  // The user's folder of the drawing files, in tmp_.
  std::string userFolder_ = "user";
  catalog::TPageList pages_;
  std::unique_ptr<TfrmKiosk> kiosk_;
  int renderings_ = 0;
  QStringList errors_;
  platform::ExceptionReporter previousReporter_;
};

bool near(const catalog::TRect& a, const catalog::TRect& b) {
  return std::abs(a.Left - b.Left) <= 1 && std::abs(a.Top - b.Top) <= 1 && std::abs(a.Right - b.Right) <= 1 &&
         std::abs(a.Bottom - b.Bottom) <= 1;
}

// Draw, find the file, turn the page and back, zoom to 200 %, delete all,
// export and import on another page.
TEST_F(KioskFormTest, DrawTurnZoomDeleteExportImport) {
  TfrmKiosk& k = open(7);
  ASSERT_TRUE(k.elemente());
  EXPECT_EQ(k.imgKiosk->size(), QSize(827, 1169));  // A4 at 100 dots per inch
  chooseItem(k.rectangleSelector, 1);
  dragOn(k.imgKiosk, {100, 100}, {200, 180});
  ASSERT_EQ(k.elemente()->rectCount(), 1);
  EXPECT_EQ(k.elemente()->getRectangle(0)->bounds(), (catalog::TRect{100, 100, 200, 180}));
  EXPECT_EQ(QColor(k.interaction().shownPicture().pixel(100, 140)), QColor(Qt::red));

  k.gBtnNextPage->click();
  EXPECT_EQ(k.activePage()->seitenNummer(), 8);
  const std::string file = readFileBytes(pageFile(7));
  EXPECT_NE(file.find("<rect x=\"2539\" y=\"2539\" width=\"2539\" height=\"2031\" stroke=\"#0000FF\""),
            std::string::npos)
      << file;
  EXPECT_FALSE(k.atnExport->isEnabled());  // page 8 has no drawings

  k.gBtnPrevPage->click();
  ASSERT_TRUE(k.elemente());
  ASSERT_EQ(k.elemente()->rectCount(), 1);
  EXPECT_TRUE(near(k.elemente()->getRectangle(0)->bounds(), {100, 100, 200, 180}));
  EXPECT_TRUE(k.atnExport->isEnabled());

  k.cmbZoom->setCurrentIndex(5);  // 200%
  EXPECT_EQ(k.imgKiosk->size(), QSize(1654, 2339));
  ASSERT_EQ(k.elemente()->rectCount(), 1);
  EXPECT_TRUE(near(k.elemente()->getRectangle(0)->bounds(), {200, 200, 400, 360}));
  const QImage& shown = k.interaction().shownPicture();
  EXPECT_TRUE(QColor(shown.pixel(200, 280)) == QColor(Qt::red) || QColor(shown.pixel(201, 280)) == QColor(Qt::red));
  EXPECT_EQ(QColor(shown.pixel(100, 140)), QColor(Qt::white));

  const std::string exported = tmp_.path("Seite7.upe");
  k.chooseExportFile = [&](const QString& suggested) {
    EXPECT_EQ(suggested, "Sachunterricht_entdecken_3_Seite_7-7.upe");
    return QString::fromStdString(exported);
  };
  key(k.imgKiosk, Qt::Key_E, Qt::ControlModifier);
  EXPECT_NE(readFileBytes(exported).find(std::string("guid=\"") + kGuid + "\" page=\"7\" >"), std::string::npos);

  k.gBtnDeleteAll->click();
  EXPECT_EQ(k.elemente()->totalCount(), 0);
  k.gBtnNextPage->click();
  EXPECT_FALSE(fs::exists(pageFile(7)));

  // On page 8: a line, then the export of page 7 is refused and the line stays.
  chooseItem(k.lineSelector, 41);
  dragOn(k.imgKiosk, {50, 50}, {300, 300});
  ASSERT_EQ(k.elemente()->lineCount(), 1);
  QStringList boxes;
  platform::ModalHost host([&](platform::Form& form) {
    if (auto* box = dynamic_cast<TfrmHtmlBoxLinux*>(&form)) boxes << box->messageText->text();
    form.setModalResult(platform::Form::mrOk);
  });
  k.chooseImportFile = [&] { return QString::fromStdString(exported); };
  key(k.imgKiosk, Qt::Key_I, Qt::ControlModifier);
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_TRUE(boxes[0].contains("Alle Kommentare der aktuellen Seite gehen verloren."));
  EXPECT_TRUE(boxes[1].contains("gehören zu einer anderen Seite")) << boxes[1].toStdString();
  EXPECT_EQ(k.elemente()->lineCount(), 1);
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
}

TEST_F(KioskFormTest, PagesFilesAndTheLastPage) {
  TfrmKiosk& k = open(9);
  EXPECT_EQ(k.userFileName(), std::string(kGuid) + "_009.xml");
  chooseItem(k.penSelector, 32);
  dragOn(k.imgKiosk, {10, 10}, {90, 40});
  ASSERT_EQ(k.elemente()->polygonCount(), 1);
  // The next page is a JPEG: no list, the drawing tools are unavailable,
  // and the previous page stays on the screen without its drawings.
  const QImage page9 = k.interaction().cleanPicture();
  EXPECT_TRUE(k.toolBarPaintTools->isEnabled());
  k.gBtnNextPage->click();
  EXPECT_TRUE(fs::exists(pageFile(9)));
  EXPECT_EQ(k.bildTyp, TBildTyp::btJPG);
  EXPECT_FALSE(k.elemente());
  EXPECT_FALSE(k.toolBarPaintTools->isEnabled());
  EXPECT_EQ(k.interaction().shownPicture(), page9);
  dragOn(k.imgKiosk, {10, 10}, {90, 40});
  k.gBtnPrevPage->click();
  ASSERT_TRUE(k.elemente());
  EXPECT_TRUE(k.toolBarPaintTools->isEnabled());
  EXPECT_EQ(k.elemente()->polygonCount(), 1);
  const int number = 1234;
  EXPECT_EQ(userFileNameOf(kGuid, &number), std::string(kGuid) + "_1234.xml");
}

TEST_F(KioskFormTest, ToolBarDocking) {
  // Docked left, the page is rendered into the screen less the panel's width.
  TfrmKiosk& k = open(7, QStringLiteral("Seitenhöhe"), TKToolBarPosition::tbpLeft);
  EXPECT_EQ(k.renderSize(), QSize(1024 - 97, 768));
  EXPECT_EQ(k.imgKiosk->height(), 772);  // 66 dots per inch: a little more than the screen
  EXPECT_EQ(k.panelTop->geometry(), QRect(0, 0, 97, 768));
  EXPECT_EQ(k.panelKiosk->geometry(), QRect(97, 0, 1024 - 97, 768));
  EXPECT_EQ(k.toolBarPaintTools->orientation(), Qt::Vertical);
  EXPECT_EQ(k.cmbZoom->pos(), QPoint(0, k.toolBarPaintTools->height() + 10));

  key(k.imgKiosk, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(k.toolbarPos(), TKToolBarPosition::tbpBottom);
  EXPECT_EQ(k.panelTop->geometry(), QRect(0, 768 - 48, 1024, 48));
  EXPECT_EQ(k.toolBarPaintTools->orientation(), Qt::Horizontal);
  key(k.imgKiosk, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(k.toolbarPos(), TKToolBarPosition::tbpTop);
  EXPECT_EQ(k.panelTop->geometry(), QRect(0, 0, 1024, 48));
  EXPECT_EQ(k.toolbarClose->x(), 1024 - k.toolbarClose->width() - 25);
  // The zoom list between the drawing tools and the page tool bar.
  EXPECT_EQ(k.cmbZoom->y(), 14);
  EXPECT_GE(k.cmbZoom->x(), k.toolBarPaintTools->x() + k.toolBarPaintTools->width());
  EXPECT_LE(k.cmbZoom->x() + k.cmbZoom->width(), k.toolbarClose->x());

  // Dragging the panel: the hint follows, the release docks at the top or
  // the bottom by where the panel's top is, also near a side edge.
  struct Drag {
    QPoint to;  // where the cursor is released, in window pixels
    TKToolBarPosition docked;
    QRect hint;
  };
  const Drag drags[] = {
      {{600, 620}, TKToolBarPosition::tbpBottom, QRect(0, 768 - 24, 1024, 24)},
      {{1010, 20}, TKToolBarPosition::tbpTop, QRect(0, 0, 1024, 24)},
      {{10, 700}, TKToolBarPosition::tbpBottom, QRect(0, 768 - 24, 1024, 24)},
      {{10, 30}, TKToolBarPosition::tbpTop, QRect(0, 0, 1024, 24)},
  };
  QWidget* panel = k.panelTop;
  for (const Drag& d : drags) {
    SCOPED_TRACE(d.to.x() * 10000 + d.to.y());
    const QPoint grip(k.toolbarClose->x() - 10, 20);
    mouse(panel, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(k.dockHint());
    const QPoint release = d.to - panel->pos();
    mouse(panel, QEvent::MouseMove, release, Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(k.dockHint());
    EXPECT_EQ(k.dockHint()->geometry(), d.hint);
    mouse(panel, QEvent::MouseButtonRelease, d.to - panel->pos(), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(k.toolbarPos(), d.docked);
    EXPECT_FALSE(k.dockHint());
  }
  // A side comes from the stored position; a click on that panel keeps it.
  k.setToolbarPos(TKToolBarPosition::tbpRight);
  EXPECT_EQ(k.panelTop->geometry(), QRect(1024 - 97, 0, 97, 768));
  mouse(panel, QEvent::MouseButtonPress, QPoint(40, 700), Qt::LeftButton, Qt::LeftButton);
  mouse(panel, QEvent::MouseButtonRelease, QPoint(40, 700), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(k.toolbarPos(), TKToolBarPosition::tbpRight);

  key(k.imgKiosk, Qt::Key_F1, Qt::ControlModifier);
  EXPECT_TRUE(k.statusbar->isVisible());
}

// The page tool bar lies at the top edge of a horizontal tool-bar panel, at
// the right, however the panel got there and whatever the window's size.
TEST_F(KioskFormTest, PageToolBarAtTheTopOfAHorizontalPanel) {
  TfrmKiosk& k = open(7, QStringLiteral("100%"), TKToolBarPosition::tbpLeft);
  ASSERT_GT(k.toolbarClose->y(), 0);  // below the drawing tools while docked left
  const auto atTheTop = [&](const char* step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(k.toolbarClose->parentWidget(), k.panelTop);
    EXPECT_EQ(k.toolbarClose->geometry(), QRect(QPoint(k.width() - k.toolbarClose->width() - 25, 0),
                                                k.toolbarClose->sizeHint()));
    EXPECT_EQ(k.gBtnClose->mapTo(&k, QPoint(0, 0)).y(), k.panelTop->y() + k.gBtnClose->y());
  };
  key(k.imgKiosk, Qt::Key_Down, Qt::ControlModifier);
  atTheTop("bottom by key");
  key(k.imgKiosk, Qt::Key_Up, Qt::ControlModifier);
  atTheTop("top by key");
  k.setToolbarPos(TKToolBarPosition::tbpRight);
  ASSERT_GT(k.toolbarClose->y(), 0);
  QWidget* panel = k.panelTop;
  mouse(panel, QEvent::MouseButtonPress, QPoint(40, 700), Qt::LeftButton, Qt::LeftButton);
  mouse(panel, QEvent::MouseMove, QPoint(40, 720) - QPoint(0, panel->y()), Qt::NoButton, Qt::LeftButton);
  mouse(panel, QEvent::MouseButtonRelease, QPoint(40, 720) - QPoint(0, panel->y()), Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(k.toolbarPos(), TKToolBarPosition::tbpBottom);
  atTheTop("bottom by dragging");
  k.resize(1280, 800);
  atTheTop("resized");
}

// The selector whose border the tool set by program leaves alone: the line
// selector keeps the blue border of a chosen tool; the rectangle, ellipse,
// marker, pen and colour selectors go back to silver.
TEST_F(KioskFormTest, ToolSetByProgramLeavesTheLineSelectorsBorder) {
  TfrmKiosk& k = open(7);
  // Picks the first item of a selector's menu as the user does: a press on
  // the selector opens the menu, the keys choose in it.
  const auto pick = [](QToolButton* selector) {
    QTimer::singleShot(0, selector, [selector] {
      QTest::keyClick(selector->menu(), Qt::Key_Down);
      QTest::keyClick(selector->menu(), Qt::Key_Return);
    });
    QTest::mouseClick(selector, Qt::LeftButton);
  };
  // The colour of the selector's left border on the screen.
  const auto border = [](QToolButton* selector) {
    return selector->grab().toImage().pixelColor(0, selector->height() / 2);
  };
  const QColor blue(0x00, 0x00, 0xFF), silver(0xC0, 0xC0, 0xC0);

  pick(k.rectangleSelector);
  dragOn(k.imgKiosk, {100, 100}, {200, 180});
  ASSERT_EQ(k.elemente()->rectCount(), 1);
  const QString exported = QString::fromStdString(tmp_.path("Seite7.upe"));
  k.chooseExportFile = [&](const QString&) { return exported; };
  k.chooseImportFile = [&] { return exported; };
  key(k.imgKiosk, Qt::Key_E, Qt::ControlModifier);
  platform::ModalHost host([](platform::Form& form) { form.setModalResult(platform::Form::mrOk); });

  struct Case {
    QToolButton* TfrmKiosk::*selector;
    bool keepsBlue;
  };
  const Case cases[] = {{&TfrmKiosk::lineSelector, true},    {&TfrmKiosk::rectangleSelector, false},
                        {&TfrmKiosk::ellipseSelector, false}, {&TfrmKiosk::markerSelector, false},
                        {&TfrmKiosk::penSelector, false}};
  for (const Case& c : cases) {
    QToolButton* selector = k.*c.selector;
    SCOPED_TRACE(selector->toolTip().toStdString());
    pick(selector);
    ASSERT_EQ(border(selector), blue);
    // A successful import sets the select tool by program.
    key(k.imgKiosk, Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(k.interaction().tool(), TWerkzeug::wzSelect);
    EXPECT_TRUE(k.gBtnSelect->isChecked());
    EXPECT_EQ(border(selector), c.keepsBlue ? blue : silver);
    EXPECT_EQ(selector->property("chosen").toBool(), c.keepsBlue);
  }
  // So for every tool set by program.
  for (const TWerkzeug tool :
       {TWerkzeug::wzNone, TWerkzeug::wzMove, TWerkzeug::wzSelect, TWerkzeug::wzDelete, TWerkzeug::wzAnnotation}) {
    pick(k.lineSelector);
    k.setKioskTool(tool);
    EXPECT_EQ(border(k.lineSelector), blue) << int(tool);
  }
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
}

// A selector's menu closed without a choice (Escape, or a press beside it)
// leaves the tool bar showing the tool still in effect: the chosen pen
// keeps its blue border and draws on, the select button stays down and
// selects, and the selector that was only pressed turns silver again.
TEST_F(KioskFormTest, SelectorMenuClosedWithoutChoiceShowsTheToolInEffect) {
  TfrmKiosk& k = open(7);
  const auto pressAndLeave = [](QToolButton* selector) {
    QTimer::singleShot(0, selector, [selector] { QTest::keyClick(selector->menu(), Qt::Key_Escape); });
    QTest::mouseClick(selector, Qt::LeftButton);
  };
  const auto border = [](QToolButton* selector) {
    return selector->grab().toImage().pixelColor(0, selector->height() / 2);
  };
  const QColor blue(0x00, 0x00, 0xFF), silver(0xC0, 0xC0, 0xC0);

  chooseItem(k.penSelector, 32);
  int strokes = 0;
  for (QToolButton* pressed :
       {k.rectangleSelector, k.ellipseSelector, k.markerSelector, k.lineSelector, k.colorSelector}) {
    SCOPED_TRACE(pressed->toolTip().toStdString());
    pressAndLeave(pressed);
    EXPECT_EQ(border(pressed), silver);
    EXPECT_EQ(border(k.penSelector), blue);
    EXPECT_EQ(k.interaction().tool(), TWerkzeug::wzPen);
    const int y = 100 + 40 * strokes;
    drawWithMouse(k.imgKiosk, {100, y}, {300, y});
    ASSERT_TRUE(k.elemente());
    EXPECT_EQ(k.elemente()->polygonCount(), ++strokes);
  }

  ASSERT_TRUE(k.gBtnSelect->isEnabled());
  QTest::mouseClick(k.gBtnSelect, Qt::LeftButton);
  ASSERT_EQ(k.interaction().tool(), TWerkzeug::wzSelect);
  pressAndLeave(k.penSelector);
  EXPECT_TRUE(k.gBtnSelect->isChecked());
  EXPECT_EQ(border(k.penSelector), silver);
  QTest::mouseClick(k.imgKiosk, Qt::LeftButton, Qt::NoModifier, {200, 100});
  EXPECT_EQ(k.elemente()->markedCount(), 1);
  EXPECT_EQ(k.elemente()->polygonCount(), strokes);
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
}

TEST_F(KioskFormTest, ToolsButtonsAndTheDeleteDelay) {
  TfrmKiosk& k = open(8);
  EXPECT_FALSE(k.gBtnSelect->isEnabled());  // no drawings yet
  chooseItem(k.ellipseSelector, 14);
  EXPECT_EQ(k.interaction().tool(), TWerkzeug::wzEllipse);
  EXPECT_EQ(k.rectangleSelector->property("chosen").toBool(), false);
  EXPECT_EQ(k.ellipseSelector->property("chosen").toBool(), true);
  EXPECT_EQ(k.statusPanels[3]->text(), "Ellipse LS:0 #0000FF/#0000FF");
  dragOn(k.imgKiosk, {300, 300}, {400, 350});
  ASSERT_EQ(k.elemente()->ellipseCount(), 1);
  EXPECT_TRUE(k.gBtnSelect->isEnabled());
  EXPECT_TRUE(k.gBtnDeleteAll->isEnabled());

  // Select it, delete it; 200 ms later the buttons follow.
  k.gBtnSelect->click();
  EXPECT_EQ(k.interaction().tool(), TWerkzeug::wzSelect);
  EXPECT_FALSE(k.ellipseSelector->property("chosen").toBool());
  mouse(k.imgKiosk, QEvent::MouseButtonPress, {350, 320}, Qt::LeftButton, Qt::LeftButton);
  mouse(k.imgKiosk, QEvent::MouseButtonRelease, {350, 320}, Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(k.gBtnDelete->isEnabled());
  k.gBtnDelete->click();
  EXPECT_EQ(k.elemente()->totalCount(), 0);
  EXPECT_TRUE(k.delDelay.isActive());
  EXPECT_TRUE(k.gBtnSelect->isEnabled());
  k.delDelayTimer();
  EXPECT_FALSE(k.gBtnDelete->isEnabled());
  EXPECT_FALSE(k.gBtnSelect->isEnabled());

  // Clicking the pressed select button again: no tool.
  k.setKioskTool(TWerkzeug::wzSelect);
  k.gBtnSelect->click();
  EXPECT_EQ(k.interaction().tool(), TWerkzeug::wzNone);
  EXPECT_EQ(k.statusPanels[3]->text(), "none");
  k.gBtnMove->click();
  EXPECT_EQ(k.interaction().tool(), TWerkzeug::wzMove);
  EXPECT_FALSE(k.gBtnSelect->isChecked());
}

// What the teacher draws reaches the page's file while the view stays on
// the page, the text typed into an open note too, so that a program that is
// killed or loses its power keeps the drawings of the page shown.
TEST_F(KioskFormTest, DrawingsReachTheFileWhileThePageIsShown) {
  TfrmKiosk& k = open(7);
  // Waits, handling events, until the page's file holds the text.
  const auto fileHolds = [&](const char* text) {
    for (int i = 0; i < 100; ++i) {
      if (readFileBytes(pageFile(7)).find(text) != std::string::npos) return true;
      QTest::qWait(50);
    }
    return false;
  };
  chooseItem(k.penSelector, 32);
  drawWithMouse(k.imgKiosk, {100, 100}, {300, 160});
  ASSERT_EQ(k.elemente()->polygonCount(), 1);
  EXPECT_TRUE(fileHolds("<polygon "));

  QTest::mouseClick(k.gBtnNotiz, Qt::LeftButton);
  QTest::mouseClick(k.imgKiosk, Qt::LeftButton, Qt::NoModifier, {200, 300});
  ASSERT_TRUE(k.fNotizPanel);
  QTest::keyClicks(k.memoNotiz, QStringLiteral("Hausaufgabe"));
  EXPECT_TRUE(fileHolds("Hausaufgabe"));
  EXPECT_TRUE(fileHolds("<polygon "));
  // The note stays open for more text, the view on its page.
  EXPECT_TRUE(k.fNotizPanel);
  EXPECT_EQ(k.activePage()->seitenNummer(), 7);
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
}

// Every stroke drawn reaches the page's file while the view stays on the
// page: a row of pen strokes, each waited for, drawn in a row without a
// pause, and ended with the button let go beyond the picture; and seven
// shapes of each other tool.
TEST_F(KioskFormTest, EveryStrokeReachesTheFileWhileThePageIsShown) {
  struct Row {
    const char* name;
    bool waitForEach;
    bool releaseOutside;
  };
  for (const Row row : {Row{"each waited for", true, false}, Row{"without a pause", false, false},
                        Row{"let go beyond the picture", true, true}}) {
    SCOPED_TRACE(row.name);
    fs::remove(pageFile(7));
    TfrmKiosk& k = open(7);
    chooseItem(k.penSelector, 31);
    // The pen strokes in the page's file.
    const auto strokesInFile = [&] {
      const std::string text = readFileBytes(pageFile(7));
      int count = 0;
      for (std::size_t at = text.find("<polygon "); at != std::string::npos; at = text.find("<polygon ", at + 1)) ++count;
      return count;
    };
    const auto waitForStrokes = [&](int n) {
      for (int i = 0; i < 100 && strokesInFile() != n; ++i) QTest::qWait(50);
      return strokesInFile();
    };
    constexpr int kStrokes = 7;
    for (int n = 1; n <= kStrokes; ++n) {
      const QPoint from(40 + 30 * n, 100), to(70 + 30 * n, 300);
      if (row.releaseOutside) {
        QTest::mousePress(k.imgKiosk, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(k.imgKiosk, to);
        QTest::mouseMove(k.imgKiosk, QPoint(to.x(), k.imgKiosk->height() + 40));
        QTest::mouseRelease(k.imgKiosk, Qt::LeftButton, Qt::NoModifier, QPoint(to.x(), k.imgKiosk->height() + 40));
      } else {
        drawWithMouse(k.imgKiosk, from, to);
      }
      ASSERT_EQ(k.elemente()->polygonCount(), n);
      if (row.waitForEach) {
        EXPECT_EQ(waitForStrokes(n), n) << "stroke " << n;
      }
    }
    EXPECT_EQ(waitForStrokes(kStrokes), kStrokes);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
  }

  // Each of the other tools, seven times in a row.
  TfrmKiosk& k = open(7);
  struct Tool {
    QToolButton* selector;
    int tag;
    const char* element;
  };
  for (const Tool tool : {Tool{k.rectangleSelector, 1, "<rect "}, Tool{k.ellipseSelector, 11, "<ellipse "},
                          Tool{k.markerSelector, 21, "<textmarker "}, Tool{k.lineSelector, 41, "<line "}}) {
    SCOPED_TRACE(tool.element);
    chooseItem(tool.selector, tool.tag);
    for (int n = 1; n <= 7; ++n) drawWithMouse(k.imgKiosk, {30 + 80 * n, 400}, {90 + 80 * n, 440});
    const auto inFile = [&] {
      const std::string text = readFileBytes(pageFile(7));
      int count = 0;
      for (std::size_t at = text.find(tool.element); at != std::string::npos; at = text.find(tool.element, at + 1))
        ++count;
      return count;
    };
    for (int i = 0; i < 100 && inFile() != 7; ++i) QTest::qWait(50);
    EXPECT_EQ(inFile(), 7);
  }
}

// The drawing file is written beside the window. While a slow disk takes
// its time over the autosave, the teacher draws on; turning the page waits
// for that write and then writes what came since. An autosave that failed
// leaves the drawing to be written, and the failure is reported when the
// page is turned, as before.
TEST_F(KioskFormTest, ASlowOrFailingDiskHoldsUpNoDrawingAndLosesNone) {
  for (const bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "failing disk" : "slow disk");
    fs::remove(pageFile(7));
    TfrmKiosk& k = open(7);
    // The disk holds each write until it is opened; a failing one fails it.
    struct Disk {
      std::mutex mutex;
      std::condition_variable opened;
      bool open = false;
      bool failing = false;
      std::atomic<int> started{0};
      std::atomic<int> done{0};
    };
    auto disk = std::make_shared<Disk>();
    disk->failing = failing;
    disk->open = failing;
    k.drawingFileWriter().setWriteFunction([disk](const DrawingFileSnapshot& snapshot) {
      ++disk->started;
      std::unique_lock lock(disk->mutex);
      disk->opened.wait_for(lock, std::chrono::seconds(5), [&] { return disk->open; });
      const bool failing = disk->failing;
      lock.unlock();
      const DrawingFileWriter::Result result =
          failing ? DrawingFileWriter::Result{false, "Datenträger voll"} : DrawingFileWriter::writeFile(snapshot);
      ++disk->done;
      return result;
    });
    const auto openDisk = [disk](bool failing) {
      std::lock_guard lock(disk->mutex);
      disk->open = true;
      disk->failing = failing;
      disk->opened.notify_all();
    };
    int answer = platform::Form::mrCancel;
    QStringList boxes;
    platform::ModalHost host([&](platform::Form& form) {
      boxes << saidIn(form);
      form.setModalResult(answer);
    });

    chooseItem(k.penSelector, 31);
    drawWithMouse(k.imgKiosk, {100, 100}, {140, 300});
    // The autosave hands the stroke to the disk.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 3000 && disk->started == 0) QTest::qWait(10);
    ASSERT_EQ(disk->started, 1);
    if (!failing) {
      // The teacher draws on meanwhile, and sees it.
      drawWithMouse(k.imgKiosk, {300, 100}, {340, 300});
      ASSERT_EQ(k.elemente()->polygonCount(), 2);
      EXPECT_EQ(QColor(k.interaction().shownPicture().pixel(320, 200)), QColor(Qt::red));
      EXPECT_EQ(disk->done, 0) << "the window waited for the disk";
      // The page turn waits for the slow write, then writes both strokes.
      std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        openDisk(false);
      });
      k.gBtnNextPage->click();
      opener.join();
      EXPECT_EQ(k.activePage()->seitenNummer(), 8);
      const std::string file = readFileBytes(pageFile(7));
      EXPECT_NE(file.find("<polygon "), file.rfind("<polygon ")) << file;
      EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    } else {
      // The autosave failed quietly; leaving the page tells it and asks.
      while (waited.elapsed() < 3000 && disk->done == 0) QTest::qWait(10);
      ASSERT_GE(disk->done, 1);
      EXPECT_TRUE(boxes.isEmpty());
      k.gBtnNextPage->click();
      ASSERT_EQ(boxes.size(), 1);
      EXPECT_TRUE(boxes[0].contains("Datenträger voll")) << boxes[0].toStdString();
      EXPECT_TRUE(boxes[0].contains("verlassen"));
      EXPECT_EQ(k.activePage()->seitenNummer(), 7);
      // The disk works again: the stroke reaches the file on leaving.
      openDisk(false);
      k.gBtnNextPage->click();
      EXPECT_EQ(k.activePage()->seitenNummer(), 8);
      EXPECT_NE(readFileBytes(pageFile(7)).find("<polygon "), std::string::npos);
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    kiosk_.reset();
  }
}

// The autosave hands the drawing to a failing disk and counts it written;
// a zoom, and a page turn that finds no page that way, wait for the writer
// and tell its failure (the page is not left, so nothing is asked): the
// statement in sight, the reason only behind "Details". The drawing still
// counts as changed, to be written again.
TEST_F(KioskFormTest, AZoomOrATurnTowardsNoPageTellsAFailedAutosave) {
  catalog::TPageList pdfPages;
  copyPdfPages(pages_, pdfPages);
  struct Row {
    const char* name;
    int page;
    std::function<void(TfrmKiosk&)> step;
  };
  const Row rows[] = {
      {"zoom", 8, [](TfrmKiosk& k) { k.cmbZoom->setCurrentIndex(int(TfrmKiosk::zoomItems().indexOf("75%"))); }},
      {"next on the last page", 9, [](TfrmKiosk& k) { QTest::mouseClick(k.gBtnNextPage, Qt::LeftButton); }},
      {"previous on the first page", 7, [](TfrmKiosk& k) { QTest::mouseClick(k.gBtnPrevPage, Qt::LeftButton); }},
  };
  // Each row on its own: a failed check ends its row only.
  const auto check = [&](const Row& row) {
    TfrmKiosk& k = open(row.page, QStringLiteral("100%"), TKToolBarPosition::tbpTop, &pdfPages);
    const auto writes = putFailingDisk(k);
    // What each box shows in its text area, looked at apart from what its
    // "Details" link shows.
    struct Shown {
      bool statementInSight = false;
      bool asks = false;
      bool reasonBeforeDetails = false;
      bool reasonAfterDetails = false;
    };
    std::vector<Shown> boxes;
    platform::ModalHost host([&](platform::Form& form) {
      Shown shown;
      if (auto* box = dynamic_cast<TfrmMessageDlgLinux*>(&form)) {
        platform::HtmlText* text = box->messageText;
        const QRect statement = text->textRect(QStringLiteral("konnten nicht gespeichert werden"));
        shown.statementInSight = !statement.isEmpty() && text->textArea().contains(statement);
        shown.asks = !text->textRect(QStringLiteral("verlassen")).isNull();
        shown.reasonBeforeDetails = !text->textRect(QStringLiteral("Datenträger voll")).isNull();
        shown.reasonAfterDetails = clickDetails(*box) && !text->textRect(QStringLiteral("Datenträger voll")).isNull();
      } else {
        ADD_FAILURE() << "not the message box: " << saidIn(form).toStdString();
      }
      boxes.push_back(shown);
      form.setModalResult(platform::Form::mrOk);
    });
    chooseItem(k.penSelector, 31);
    drawWithMouse(k.imgKiosk, {100, 100}, {140, 300});
    ASSERT_TRUE(platform::testing::waitFor("the autosave's write", 5000, [&] { return *writes >= 1; }));
    // The autosave took the drawing: the page counts as unchanged, and
    // nobody has been told.
    EXPECT_FALSE(k.elemente()->changed());
    EXPECT_TRUE(boxes.empty());

    row.step(k);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].statementInSight);
    EXPECT_FALSE(boxes[0].asks);
    EXPECT_FALSE(boxes[0].reasonBeforeDetails);
    EXPECT_TRUE(boxes[0].reasonAfterDetails);
    EXPECT_EQ(k.activePage()->seitenNummer(), row.page);
    ASSERT_TRUE(k.elemente());
    EXPECT_EQ(k.elemente()->polygonCount(), 1);
    EXPECT_TRUE(k.elemente()->changed());
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    check(row);
    kiosk_.reset();
  }
}

// While the teacher is asked whether to leave a page whose drawings could
// not be written, the autosave rests: for longer than two of its rounds it
// hands nothing to the writer, and the page still counts as changed when
// the answer comes. After the answer it goes on.
TEST_F(KioskFormTest, TheAutosaveRestsWhileTheTeacherIsAskedToLeaveThePage) {
  TfrmKiosk& k = open(7);
  const auto writes = putFailingDisk(k);
  chooseItem(k.penSelector, 31);
  drawWithMouse(k.imgKiosk, {100, 100}, {140, 300});
  ASSERT_TRUE(platform::testing::waitFor("the autosave's write", 5000, [&] { return *writes >= 1; }));

  bool asked = false, changedWhenAnswered = false;
  int writesWhenAsked = -1, writesWhenAnswered = -1;
  platform::ModalHost host([&](platform::Form& form) {
    asked = saidIn(form).contains("verlassen");
    writesWhenAsked = *writes;
    const int rounds = 2 * k.autoSaveTimer.interval() + 500;
    EXPECT_FALSE(platform::testing::waitFor("no autosave while asking", rounds, [&] {
      return *writes != writesWhenAsked || !k.elemente()->changed();
    }));
    writesWhenAnswered = *writes;
    changedWhenAnswered = k.elemente()->changed();
    form.setModalResult(platform::Form::mrCancel);  // "nein": stay
  });
  QTest::mouseClick(k.gBtnNextPage, Qt::LeftButton);
  ASSERT_TRUE(asked);
  EXPECT_EQ(writesWhenAnswered, writesWhenAsked);
  EXPECT_TRUE(changedWhenAnswered);
  EXPECT_EQ(k.activePage()->seitenNummer(), 7);
  const int answered = *writes;
  EXPECT_TRUE(platform::testing::waitFor("the autosave after the answer", 5000, [&] { return *writes > answered; }));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
}

// Leaving a page whose drawings cannot be written asks in a box that shows
// the question in its text area, painted there; the reason is behind the
// "Details" link, and a click on it shows it.
TEST_F(KioskFormTest, TheQuestionOnLeavingIsInSightAndTheReasonBehindDetails) {
  const QString failed = QStringLiteral("Die Zeichnungen dieser Seite konnten nicht gespeichert werden.");
  const QString question = QStringLiteral("Seite trotzdem verlassen? Die Zeichnungen gehen dann verloren.");
  struct Row {
    const char* name;
    std::function<void()> spoil;
    QString reason;  // words of the reason
  };
  const Row rows[] = {
      {"the user's folder cannot be made", [&] { tmp_.write(userFolder_, "a file where the folder should be"); },
       QStringLiteral("kann nicht angelegt werden")},
      {"the page's file cannot be replaced", [&] { fs::create_directories(pageFile(7)); },
       QStringLiteral("cannot replace")},
  };
  // The user's folder at its place in a home folder.
  userFolder_ = "home/lehrerin/.local/share/Brakenhold Dadarovevereraza/Quendral 2.0";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(tmp_.path("home"));
    row.spoil();
    TfrmKiosk& k = open(7);
    chooseItem(k.lineSelector, 42);
    drawWithMouse(k.imgKiosk, {10, 10}, {200, 200});
    ASSERT_EQ(k.elemente()->lineCount(), 1);
    int shown = 0;
    const auto look = [&](TfrmConfirmDlgLinux& box) {
      platform::HtmlText* text = box.messageText;
      const QImage picture = box.grab().toImage();
      for (const QString& line : {failed, question}) {
        SCOPED_TRACE(line.toStdString());
        const QRect at = text->textRect(line);
        ASSERT_FALSE(at.isEmpty());
        EXPECT_TRUE(text->textArea().contains(at)) << "at " << at.y() << "+" << at.height() << " in a text area of "
                                                   << text->textArea().height();
        EXPECT_GT(darkPixels(picture, QRect(text->mapTo(&box, at.topLeft()), at.size())), 50);
      }
      EXPECT_TRUE(text->textRect(row.reason).isNull()) << text->text().toStdString();
      EXPECT_TRUE(box.fMoreInfos.join(' ').contains(row.reason));
      ASSERT_TRUE(clickDetails(box));
      const QRect reason = text->textRect(row.reason);
      ASSERT_FALSE(reason.isEmpty()) << text->text().toStdString();
      text->setScrollOffset(text->scrollOffset() + reason.top());
      EXPECT_TRUE(text->textArea().contains(text->textRect(row.reason)));
    };
    platform::ModalHost host([&](platform::Form& form) {
      if (auto* box = dynamic_cast<TfrmConfirmDlgLinux*>(&form)) {
        ++shown;
        look(*box);
        QTest::mouseClick(box->btnNo, Qt::LeftButton);
      }
      form.setModalResult(platform::Form::mrCancel);
    });
    QTest::mouseClick(k.gBtnNextPage, Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(k.activePage()->seitenNummer(), 7);
    EXPECT_EQ(k.elemente()->lineCount(), 1);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    kiosk_.reset();
  }
}

TEST_F(KioskFormTest, NoteEditorKeepsTextAndSize) {
  TfrmKiosk& k = open(7);
  k.gBtnNotiz->click();
  EXPECT_EQ(k.interaction().tool(), TWerkzeug::wzAnnotation);
  mouse(k.imgKiosk, QEvent::MouseButtonPress, {200, 300}, Qt::LeftButton, Qt::LeftButton);
  mouse(k.imgKiosk, QEvent::MouseButtonRelease, {200, 300}, Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(k.elemente()->annotationCount(), 1);
  ASSERT_TRUE(k.fNotizPanel);
  EXPECT_EQ(k.fNotizPanel->geometry(), QRect(250, 300, 250, 200));
  EXPECT_TRUE(k.gBtnSelect->isChecked());
  k.memoNotiz->setPlainText(QStringLiteral("Hausaufgabe: S. 12\nNicht vergessen!"));
  k.fNotizPanel->resize(300, 220);
  key(k.memoNotiz, Qt::Key_Escape, Qt::NoModifier);  // closes the note, not the view
  EXPECT_FALSE(k.fNotizPanel);
  const TNotiz* note = k.elemente()->getNotiz(0);
  EXPECT_EQ(note->text(), (std::vector<std::string>{"Hausaufgabe: S. 12", "Nicht vergessen!"}));
  EXPECT_EQ(note->textBoxWidth(), 300);
  EXPECT_EQ(note->textBoxHeight(), 220);
  EXPECT_TRUE(k.isVisible());
  // Saved with the page, opened again by a click.
  k.gBtnNextPage->click();
  k.gBtnPrevPage->click();
  k.setKioskTool(TWerkzeug::wzSelect);
  mouse(k.imgKiosk, QEvent::MouseButtonPress, {210, 310}, Qt::LeftButton, Qt::LeftButton);
  mouse(k.imgKiosk, QEvent::MouseButtonRelease, {210, 310}, Qt::LeftButton, Qt::NoButton);
  ASSERT_TRUE(k.fNotizPanel);
  EXPECT_EQ(k.memoNotiz->toPlainText(), "Hausaufgabe: S. 12\nNicht vergessen!");
  EXPECT_EQ(k.fNotizPanel->size(), QSize(300, 220));
  k.fNotizPanel->closeButton()->click();
  EXPECT_FALSE(k.fNotizPanel);
}

// The question on leaving a page whose drawings cannot be written keeps
// them on the keys of a hurried hand: Enter, keypad Enter and Esc stay on
// the page, with the drawings shown. Only "ja" (a click, or Tab and Space)
// leaves it, and coming back finds the drawings gone.
TEST_F(KioskFormTest, OnlyJaLeavesAPageWhoseDrawingsCannotBeWritten) {
  tmp_.write("user", "a file where the folder should be");
  for (const QuestionAnswer& answer : questionAnswers()) {
    SCOPED_TRACE(answer.name);
    TfrmKiosk& k = open(7);
    chooseItem(k.lineSelector, 42);
    drawWithMouse(k.imgKiosk, {10, 10}, {200, 200});
    ASSERT_EQ(k.elemente()->lineCount(), 1);
    QuestionAnswerer answerer(answer);
    QTest::mouseClick(k.gBtnNextPage, Qt::LeftButton);
    EXPECT_EQ(answerer.asked, 1);
    if (answer.givesUp) {
      EXPECT_EQ(k.activePage()->seitenNummer(), 8);
      QTest::mouseClick(k.gBtnPrevPage, Qt::LeftButton);
      EXPECT_EQ(k.activePage()->seitenNummer(), 7);
      ASSERT_TRUE(k.elemente());
      EXPECT_EQ(k.elemente()->totalCount(), 0);
      EXPECT_EQ(onScreen(k.imgKiosk, {105, 105}), QColor(Qt::white));
    } else {
      EXPECT_EQ(k.activePage()->seitenNummer(), 7);
      ASSERT_TRUE(k.elemente());
      EXPECT_EQ(k.elemente()->lineCount(), 1);
      EXPECT_EQ(onScreen(k.imgKiosk, {105, 105}), QColor(Qt::red));
      // Asked again, it is the same question.
      EXPECT_TRUE(k.elemente()->changed());
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    // Nothing left to write: the view goes without a box.
    if (k.elemente()) k.elemente()->clear(), k.elemente()->setUnchanged();
    kiosk_.reset();
  }
}

// Every way of closing the view asks, while the page's drawings cannot be
// written, whether to give them up: the window manager's close (the title
// bar's button, Alt+F4, a task bar), the view's close button and Esc. The
// keys of a hurried hand keep the view open with its drawings; only "ja"
// closes it.
TEST_F(KioskFormTest, OnlyJaClosesAViewWhoseDrawingsCannotBeWritten) {
  tmp_.write("user", "a file where the folder should be");
  struct Way {
    const char* name;
    std::function<void(TfrmKiosk&)> close;
  };
  const Way ways[] = {
      {"the window manager's close", [](TfrmKiosk& k) { platform::testing::closeAsTheWindowManagerDoes(k); }},
      {"the close button", [](TfrmKiosk& k) { QTest::mouseClick(k.gBtnClose, Qt::LeftButton); }},
      {"Esc", [](TfrmKiosk& k) { typeKey(k, Qt::Key_Escape); }},
  };
  for (const Way& way : ways) {
    for (const QuestionAnswer& answer : questionAnswers()) {
      SCOPED_TRACE(std::string(way.name) + ", " + answer.name);
      TfrmKiosk& k = open(7);
      chooseItem(k.penSelector, 32);
      drawWithMouse(k.imgKiosk, {300, 330}, {450, 330});
      ASSERT_TRUE(k.elemente());
      ASSERT_EQ(k.elemente()->polygonCount(), 1);
      {
        QuestionAnswerer answerer(answer);
        way.close(k);
        EXPECT_EQ(answerer.asked, 1);
      }
      EXPECT_EQ(k.isVisible(), !answer.givesUp);
      if (answer.givesUp) {
        EXPECT_FALSE(k.elemente());
      } else {
        ASSERT_TRUE(k.elemente());
        EXPECT_EQ(k.elemente()->polygonCount(), 1);
        EXPECT_TRUE(k.elemente()->changed());
        EXPECT_EQ(onScreen(k.imgKiosk, {375, 330}).red(), 255);
        EXPECT_NE(onScreen(k.imgKiosk, {375, 330}), QColor(Qt::white));
        // Nothing left to write: the view goes without a box.
        k.elemente()->clear();
        k.elemente()->setUnchanged();
      }
      EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
      kiosk_.reset();
    }
  }
}

// Importing over a page's drawings asks first. Enter, keypad Enter and Esc
// keep the drawings and open no file dialog; "ja" imports, and the page
// holds what the file holds.
TEST_F(KioskFormTest, OnlyJaImportsOverThePagesDrawings) {
  const std::string exported = tmp_.path("Seite7.upe");
  for (const QuestionAnswer& answer : questionAnswers()) {
    SCOPED_TRACE(answer.name);
    fs::remove(pageFile(7));
    TfrmKiosk& k = open(7);
    chooseItem(k.rectangleSelector, 1);
    drawWithMouse(k.imgKiosk, {100, 100}, {200, 180});
    k.chooseExportFile = [&](const QString&) { return QString::fromStdString(exported); };
    key(k.imgKiosk, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(fs::exists(exported));
    chooseItem(k.lineSelector, 42);
    drawWithMouse(k.imgKiosk, {310, 350}, {490, 350});
    ASSERT_EQ(k.elemente()->totalCount(), 2);
    int dialogs = 0;
    k.chooseImportFile = [&] {
      ++dialogs;
      return QString::fromStdString(exported);
    };
    {
      QuestionAnswerer answerer(answer);
      key(k.imgKiosk, Qt::Key_I, Qt::ControlModifier);
      EXPECT_EQ(answerer.asked, 1);
    }
    ASSERT_TRUE(k.elemente());
    EXPECT_EQ(k.elemente()->rectCount(), 1);
    EXPECT_EQ(dialogs, answer.givesUp ? 1 : 0);
    EXPECT_EQ(k.elemente()->lineCount(), answer.givesUp ? 0 : 1);
    EXPECT_EQ(onScreen(k.imgKiosk, {410, 350}), answer.givesUp ? QColor(Qt::white) : QColor(Qt::red));
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    kiosk_.reset();
  }
}

// A drawing file that cannot be written is reported; the page is left only
// when the user agrees.
TEST_F(KioskFormTest, FailedSaveAsksBeforeLeavingThePage) {
  tmp_.write("user", "a file where the folder should be");
  TfrmKiosk& k = open(7);
  chooseItem(k.lineSelector, 42);
  dragOn(k.imgKiosk, {10, 10}, {200, 200});
  int answer = platform::Form::mrOk;
  QStringList boxes;
  platform::ModalHost host([&](platform::Form& form) {
    if (auto* box = dynamic_cast<TfrmHtmlBoxLinux*>(&form)) boxes << box->messageText->text();
    form.setModalResult(answer);
  });
  // No page before the first: the failure is told, nothing is asked, the
  // drawings stay.
  k.gBtnPrevPage->click();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("konnten nicht gespeichert werden"));
  EXPECT_FALSE(boxes[0].contains("verlassen"));
  ASSERT_TRUE(k.elemente());
  EXPECT_EQ(k.elemente()->lineCount(), 1);
  answer = platform::Form::mrCancel;
  k.gBtnNextPage->click();
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_TRUE(boxes[1].contains("verlassen"));
  EXPECT_EQ(k.activePage()->seitenNummer(), 7);
  ASSERT_TRUE(k.elemente());
  EXPECT_EQ(k.elemente()->lineCount(), 1);
  answer = platform::Form::mrOk;
  k.gBtnNextPage->click();
  EXPECT_EQ(k.activePage()->seitenNummer(), 8);
}

// Previous on the first page and next on the last save the drawings and
// keep the page drawable: pen, line and marker drawn with the mouse
// afterwards go into the element list and onto the screen.
TEST_F(KioskFormTest, NoPageThatWayKeepsThePageDrawable) {
  catalog::TPageList pdfPages;  // pages 7 to 9, the last one a PDF as well
  copyPdfPages(pages_, pdfPages);
  struct Tool {
    int tag;
    QPoint from, to;
  };
  const Tool tools[] = {{32, {300, 330}, {450, 330}}, {42, {300, 430}, {450, 430}}, {22, {300, 530}, {450, 530}}};
  for (const int end : {7, 9}) {
    SCOPED_TRACE(end);
    TfrmKiosk& k = open(end, QStringLiteral("100%"), TKToolBarPosition::tbpTop, &pdfPages);
    QToolButton* nowhere = end == 7 ? k.gBtnPrevPage : k.gBtnNextPage;
    chooseItem(k.rectangleSelector, 1);
    drawWithMouse(k.imgKiosk, {100, 100}, {200, 180});
    ASSERT_EQ(k.elemente()->rectCount(), 1);
    const int renderings = renderings_;
    QTest::mouseClick(nowhere, Qt::LeftButton);
    EXPECT_EQ(k.activePage()->seitenNummer(), end);
    EXPECT_EQ(renderings_, renderings);
    EXPECT_NE(readFileBytes(pageFile(end)).find("<rect "), std::string::npos);
    EXPECT_TRUE(k.toolBarPaintTools->isEnabled());
    EXPECT_EQ(onScreen(k.imgKiosk, {100, 140}), QColor(Qt::red));

    for (const Tool& tool : tools) {
      SCOPED_TRACE(tool.tag);
      const QPoint middle = (tool.from + tool.to) / 2;
      EXPECT_EQ(onScreen(k.imgKiosk, middle), QColor(Qt::white));
      chooseItem(tool.tag < 40 ? (tool.tag < 30 ? k.markerSelector : k.penSelector) : k.lineSelector, tool.tag);
      drawWithMouse(k.imgKiosk, tool.from, tool.to);
      // A pen stroke and a line are red where they pass; a marker blends
      // red into the white page.
      const QColor shown = onScreen(k.imgKiosk, middle);
      EXPECT_EQ(shown.red(), 255);
      EXPECT_LT(shown.green(), 200);
      EXPECT_EQ(shown.green(), shown.blue());
    }
    ASSERT_TRUE(k.elemente());
    EXPECT_EQ(k.elemente()->polygonCount(), 1);
    EXPECT_EQ(k.elemente()->lineCount(), 1);
    EXPECT_EQ(k.elemente()->textMarkerCount(), 1);
    // Pressed again, the button writes what was drawn since.
    QTest::mouseClick(nowhere, Qt::LeftButton);
    const std::string file = readFileBytes(pageFile(end));
    for (const char* kind : {"<rect ", "<polygon ", "<line ", "<textmarker "})
      EXPECT_NE(file.find(kind), std::string::npos) << kind << "\n" << file;
    EXPECT_EQ(k.elemente()->totalCount(), 4);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
  }
}

// A page that cannot be shown is reported; the view stays on the page it
// had, with its drawings, and the tools keep working there. A view that
// could show no page at all has its drawing tools disabled.
TEST_F(KioskFormTest, APageThatCannotBeShownKeepsTheViewWhereItWas) {
  struct Failing : TPDFRenderer {
    std::string renderPageBmp(double) override { return {}; }
  };
  kiosk_ = std::make_unique<TfrmKiosk>();
  TfrmKiosk& k = *kiosk_;
  k.setScreenSize(QSize(800, 600));
  k.setPersonalFilesFolder(tmp_.path("user"));
  k.setLwGUID(kGuid);
  k.pageList = &pages_;
  k.setActivePage(pages_.getSeiteExact(7));
  k.imageLoadingPath = tmp_.path("pages/");
  k.rendererFactory = [] { return std::make_unique<Failing>(); };
  k.show();
  EXPECT_FALSE(k.elemente());
  EXPECT_FALSE(k.toolBarPaintTools->isEnabled());
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(errors_[0].contains("007.pdf"));
  k.rendererFactory = [this] { return std::make_unique<kiosk_testing::FakePageRenderer>(&renderings_); };
  k.gBtnNextPage->click();
  ASSERT_TRUE(k.elemente());
  EXPECT_TRUE(k.toolBarPaintTools->isEnabled());
  chooseItem(k.lineSelector, 41);
  drawWithMouse(k.imgKiosk, {50, 50}, {300, 50});
  const QImage page8 = k.interaction().shownPicture();

  // Page 9 missing, then unreadable by the engine.
  fs::rename(tmp_.path("pages/009.pdf"), tmp_.path("pages/009.bak"));
  QTest::mouseClick(k.gBtnNextPage, Qt::LeftButton);
  ASSERT_EQ(errors_.size(), 2);
  EXPECT_TRUE(errors_[1].startsWith("Die nächste Seite kann nicht angezeigt werden")) << errors_[1].toStdString();
  EXPECT_TRUE(errors_[1].contains("nicht gefunden"));
  EXPECT_TRUE(errors_[1].contains("009.pdf"));
  fs::rename(tmp_.path("pages/009.bak"), tmp_.path("pages/009.pdf"));
  k.rendererFactory = [] { return std::make_unique<Failing>(); };
  QTest::mouseClick(k.gBtnNextPage, Qt::LeftButton);
  ASSERT_EQ(errors_.size(), 3);
  EXPECT_TRUE(errors_[2].contains("009.pdf"));

  EXPECT_EQ(k.activePage()->seitenNummer(), 8);
  ASSERT_TRUE(k.elemente());
  EXPECT_EQ(k.elemente()->lineCount(), 1);
  EXPECT_EQ(k.interaction().shownPicture(), page8);
  EXPECT_TRUE(k.toolBarPaintTools->isEnabled());
  chooseItem(k.penSelector, 31);
  drawWithMouse(k.imgKiosk, {50, 200}, {300, 200});
  EXPECT_EQ(k.elemente()->polygonCount(), 1);
  EXPECT_EQ(onScreen(k.imgKiosk, {175, 200}), QColor(Qt::red));
  // The drawings of page 8 were written before the attempt, and are again
  // when the view is left.
  EXPECT_NE(readFileBytes(pageFile(8)).find("<line "), std::string::npos);
  k.rendererFactory = [this] { return std::make_unique<kiosk_testing::FakePageRenderer>(&renderings_); };
  k.gBtnNextPage->click();
  EXPECT_EQ(k.activePage()->seitenNummer(), 9);
  EXPECT_NE(readFileBytes(pageFile(8)).find("<polygon "), std::string::npos);
  EXPECT_EQ(errors_.size(), 3);
}

// A page whose drawing file was damaged shows what could be read; drawn on,
// it is written by the autosave, and the file's bytes as they were are still
// on disk beside it.
TEST_F(KioskFormTest, ADamagedDrawingFileIsKeptWhenThePageIsDrawnOn) {
  TUserPageAttachedElements source(210, 297, 1024, 768);
  TKioskRectangle* rect = source.addRectangle();
  rect->setLeft(100), rect->setTop(100), rect->setWidth(200), rect->setHeight(100);
  source.addLine()->setEndPoint({400, 400});
  const std::string full = source.fileText(false);
  const std::string damaged = full.substr(0, full.find("<line ") + 12);
  tmp_.write(std::string("user/qv2UserElement_") + kGuid + "_007.xml", damaged);

  TfrmKiosk& k = open(7);
  ASSERT_TRUE(k.elemente());
  EXPECT_EQ(k.elemente()->rectCount(), 1);
  chooseItem(k.penSelector, 32);
  drawWithMouse(k.imgKiosk, {100, 300}, {300, 360});
  ASSERT_EQ(k.elemente()->polygonCount(), 1);
  ASSERT_TRUE(platform::testing::waitFor("the stroke in the page's file", 5000, [&] {
    return readFileBytes(pageFile(7)).find("<polygon ") != std::string::npos;
  }));
  EXPECT_NE(readFileBytes(pageFile(7)).find("<rect "), std::string::npos);

  std::vector<std::string> kept;
  for (const auto& e : fs::directory_iterator(tmp_.path("user")))
    if (e.path().filename().string().find(".damaged-") != std::string::npos) kept.push_back(e.path().string());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(fs::path(kept[0]).filename().string().rfind(fs::path(pageFile(7)).filename().string() + ".damaged-", 0),
            0u);
  EXPECT_EQ(readFileBytes(kept[0]), damaged);
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
}

// A drawing file that cannot be read, or a damaged one of which no copy can
// be kept, is told in a box over the view: the statement, that the page
// cannot be drawn on, in sight and whole; the reason (the path, the
// system's words) behind "Details". The first page's box waits until the
// view is in sight; a later page's comes when the page is turned to. The
// page is shown with its drawing tools disabled, and the file stays as it
// is.
TEST_F(KioskFormTest, TheBoxOfADrawingFileThatCannotBeReadStandsOverTheView) {
  const QStringList statement = {QStringLiteral("Die Zeichnungen dieser Seite können nicht gelesen werden."),
                                 QStringLiteral("Auf dieser Seite kann deshalb nicht gezeichnet werden.")};
  // Both ways end in the system's words for a file too large.
  const QString systemWords = QString::fromUtf8(std::strerror(EFBIG));
  struct Row {
    const char* name;
    // Spoils a drawing file; gives the limit of the size of the files
    // written while its page is read (0: none).
    std::function<rlim_t(const std::string& file)> spoil;
  };
  const auto put = [](const std::string& file, const std::string& text) {
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << text;
  };
  const Row rows[] = {
      {"too large to be read",
       [&](const std::string& file) {
         put(file, "<data>");
         fs::resize_file(file, TUserPageAttachedElements::kMaxFileBytes + 1);
         return rlim_t{0};
       }},
      {"damaged, and no copy of it can be kept",
       [&](const std::string& file) {
         TUserPageAttachedElements written(210, 297, 1024, 768);
         for (int i = 0; i < 20; ++i) written.addRectangle()->setLeft(10 * i);
         const std::string text = written.fileText(false);
         put(file, text.substr(0, text.size() * 2 / 3));
         return rlim_t(text.size() / 3);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(tmp_.path(userFolder_));
    const rlim_t limit7 = row.spoil(pageFile(7));
    const rlim_t limit9 = row.spoil(pageFile(9));
    const std::string before7 = readFileBytes(pageFile(7));
    const std::string before9 = readFileBytes(pageFile(9));
    struct Seen {
      bool viewInSight = false;
      bool ownedByTheView = false;
      QPoint offCentre;
      QStringList inSight;  // the statement's lines found whole in sight, painted
      QStringList reasonInSight;
      QStringList reasonAfterDetails;
    };
    std::vector<Seen> seen;
    platform::ModalHost host([&](platform::Form& form) {
      TfrmKiosk* view = kiosk_.get();
      auto* box = dynamic_cast<TfrmMessageDlgLinux*>(&form);
      if (!box || !view) {
        ADD_FAILURE() << "unexpected box: " << saidIn(form).toStdString();
        form.setModalResult(platform::Form::mrCancel);
        return;
      }
      Seen look;
      look.viewInSight = view->isVisible() && view->windowHandle() && view->windowHandle()->isExposed();
      look.ownedByTheView = box->owner() == view;
      look.offCentre = box->frameGeometry().center() - view->frameGeometry().center();
      platform::HtmlText* text = box->messageText;
      const QImage picture = box->grab().toImage();
      for (const QString& line : statement) {
        const QRect at = text->textRect(line);
        if (!at.isEmpty() && text->textArea().contains(at) &&
            darkPixels(picture, QRect(text->mapTo(box, at.topLeft()), at.size())) > 50)
          look.inSight << line;
      }
      const QString name = QString::fromStdString(fs::path(pageFile(view->activePage()->seitenNummer())).filename().string());
      const QStringList reason = {name, systemWords};
      for (const QString& words : reason)
        if (!text->textRect(words).isEmpty()) look.reasonInSight << words;
      if (clickDetails(*box)) {
        for (const QString& words : reason)
          if (!text->textRect(words).isEmpty()) look.reasonAfterDetails << words;
      }
      seen.push_back(look);
      QTest::mouseClick(box->btnClose, Qt::LeftButton);
    });
    {
      std::optional<catalog::testing::FileSizeLimit> limit;
      if (limit7) limit.emplace(limit7);
      open(7);
    }
    TfrmKiosk* view = kiosk_.get();
    // The first page's box comes once the view is in sight, and once only:
    // the view exposed again (the box gone from over it) tells nothing new.
    ASSERT_TRUE(platform::testing::waitFor("the box of page 7", 5000, [&] { return seen.size() == 1; }));
    exposeAgain(*view);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_FALSE(view->elemente());
    EXPECT_FALSE(view->toolBarPaintTools->isEnabled());
    QTest::mouseClick(view->gBtnNextPage, Qt::LeftButton);
    exposeAgain(*view);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(view->toolBarPaintTools->isEnabled());
    {
      std::optional<catalog::testing::FileSizeLimit> limit;
      if (limit9) limit.emplace(limit9);
      QTest::mouseClick(view->gBtnNextPage, Qt::LeftButton);
    }
    EXPECT_EQ(view->activePage()->seitenNummer(), 9);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(view->elemente());
    EXPECT_FALSE(view->toolBarPaintTools->isEnabled());
    for (const Seen& look : seen) {
      EXPECT_TRUE(look.viewInSight);
      EXPECT_TRUE(look.ownedByTheView);
      EXPECT_LE(look.offCentre.manhattanLength(), 2) << look.offCentre.x() << ", " << look.offCentre.y();
      EXPECT_EQ(look.inSight, statement);
      EXPECT_TRUE(look.reasonInSight.isEmpty()) << look.reasonInSight.join(", ").toStdString();
      EXPECT_EQ(look.reasonAfterDetails.size(), 2) << look.reasonAfterDetails.join(", ").toStdString();
    }
    // The files stay as they were.
    EXPECT_EQ(readFileBytes(pageFile(7)), before7);
    EXPECT_EQ(readFileBytes(pageFile(9)), before9);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    kiosk_.reset();
    errors_.clear();
  }
}

TEST_F(KioskFormTest, NoPageListIsAnError) {
  kiosk_ = std::make_unique<TfrmKiosk>();
  kiosk_->setScreenSize(QSize(800, 600));
  kiosk_->show();
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_EQ(errors_[0], "Seiten-Liste ist nicht definiert!");
}

}  // namespace
}  // namespace ui
