// The thumbnails of the materials grid: made by the thread for the list
// shown, counted, not made again for a list that has them, none in the
// detail list, all anew after a change of size, and a running thread stopped
// cleanly with the window, the title or a new search.
#include <QTest>

#include "catalog/threads/thumb_thread.h"
#include "ui/main/services_test_fixture.h"
#include "ui/platform/edit.h"

namespace ui {
namespace {

class MainWindowThumbsTest : public testing::ServicesTest {
 protected:
  void waitForThumbs(TfrmMain& w) {
    for (int i = 0; i < 20000 && w.thumbThread && !w.thumbThread->done(); ++i) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The messages already posted arrive too.
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
  }
};

TEST_F(MainWindowThumbsTest, ListShownGetsItsPicturesOnce) {
  TfrmMain& w = open(1);
  module_->userPreferences().setViewModeBook(catalog::TViewMode::vmMediumThumbs);
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  catalog::TMaterialien& list = *w.materialienSelected;
  ASSERT_NE(w.thumbThread, nullptr);
  waitForThumbs(w);
  EXPECT_TRUE(list.thumbRenderingDone());
  EXPECT_EQ(w.debugProgressCount, list.count());
  EXPECT_EQ(list.getMatItem(0)->bmp().width(), catalog::TViewModeSetting::thumbWidth(catalog::TViewMode::vmMediumThumbs));

  // Back to the book and to the list again: nothing left to make.
  w.showRightContent(-1);
  w.showRightContent(0);
  EXPECT_EQ(w.thumbThread, nullptr);

  // The detail list makes none; the cards come back at their new size.
  w.atnViewModeDetails->execute();
  EXPECT_EQ(w.thumbThread, nullptr);
  EXPECT_FALSE(list.thumbRenderingDone());
  w.atnViewModeBig->execute();
  ASSERT_NE(w.thumbThread, nullptr);
  waitForThumbs(w);
  EXPECT_TRUE(list.thumbRenderingDone());
  EXPECT_EQ(list.getMatItem(0)->bmp().width(), catalog::TViewModeSetting::thumbWidth(catalog::TViewMode::vmBigThumbs));
}

TEST_F(MainWindowThumbsTest, ClosingTheWindowOrTheTitleStopsARunningThread) {
  for (const bool closeWindow : {true, false}) {
    SCOPED_TRACE(closeWindow);
    TfrmMain& w = open(1);
    w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
    ASSERT_NE(w.thumbThread, nullptr);
    if (closeWindow) {
      window_->close();
      window_.reset();
    } else {
      w.switchToTitleSelect();
      EXPECT_EQ(w.thumbThread, nullptr);
      QCoreApplication::processEvents();
    }
  }
}

TEST_F(MainWindowThumbsTest, ANewSearchStopsTheThreadLeftOnTheOldHitsBehindTheBookPage) {
  TfrmMain& w = open(1);
  module_->userPreferences().setViewModeBook(catalog::TViewMode::vmMediumThumbs);
  w.edtQuickFinder->setText(QStringLiteral("Bruch"));
  QTest::keyClick(w.edtQuickFinder, Qt::Key_Return);
  waitForSearch(w);
  ASSERT_EQ(w.materialienSelected, w.foundObjects.get());
  waitForThumbs(w);
  // The hits are shown again with their pictures to be made, and the book
  // page at once: the thread has not yet had one of them from the list, as
  // it asks the main thread for each.
  w.foundObjects->resetThumbPics();
  w.showRightContent(w.searchResultsTag());
  ASSERT_NE(w.thumbThread, nullptr);
  w.showRightContent(-1);
  ASSERT_NE(w.thumbThread, nullptr);
  ASSERT_FALSE(w.thumbThread->done());
  // The new search frees the old hits; the thread's next requests are
  // handled while it runs.
  w.edtQuickFinder->setText(QStringLiteral("Zahl"));
  boxLines([&] {
    QTest::keyClick(w.edtQuickFinder, Qt::Key_Return);
    waitForSearch(w);
  });
  waitForThumbs(w);
  // The new hits are shown with their pictures.
  ASSERT_NE(w.foundObjects, nullptr);
  EXPECT_EQ(w.materialienSelected, w.foundObjects.get());
  EXPECT_TRUE(w.foundObjects->thumbRenderingDone());
}

}  // namespace
}  // namespace ui
