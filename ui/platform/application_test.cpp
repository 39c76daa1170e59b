#include "ui/platform/application.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include "ui/platform/test_app.h"

namespace ui::platform {
namespace {

TEST(ApplicationTest, LoadsTheGermanTextsOfTheFramework) {
  Application& app = testing::testApp();
  const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm";
  if (!QFile::exists(file)) GTEST_SKIP() << "no German translation of Qt installed";
  EXPECT_TRUE(app.frameworkTranslationLoaded());
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Ja");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), "&Nein");
}

TEST(ApplicationTest, FontFamiliesMustExistUnderTheirOwnName) {
  testing::testApp();
  const QStringList families = QFontDatabase::families();
  ASSERT_FALSE(families.isEmpty());
  EXPECT_TRUE(Application::hasFontFamily(families.first().toUpper()));
  // A substitute that fontconfig would pick does not count.
  EXPECT_FALSE(Application::hasFontFamily("Keine Schrift dieses Namens"));
}

TEST(ApplicationTest, CursorsAreRegisteredByNumber) {
  Application& app = testing::testApp();
  app.registerCursor(10, QCursor(Qt::OpenHandCursor));
  app.registerCursor(11, QCursor(Qt::ClosedHandCursor));
  EXPECT_EQ(app.cursor(10).shape(), Qt::OpenHandCursor);
  EXPECT_EQ(app.cursor(11).shape(), Qt::ClosedHandCursor);
  EXPECT_EQ(app.cursor(12).shape(), Qt::ArrowCursor);
}

// A widget that writes down the mouse events it gets; one that hides on
// release uncovers what lies below it, as a list gives way to the view
// its click opens.
class ClickLog : public QWidget {
 public:
  ClickLog(const QString& name, QWidget* parent, QStringList& log) : QWidget(parent), name_(name), log_(log) {}
  bool hideOnRelease = false;

 protected:
  void mousePressEvent(QMouseEvent*) override { log_ << name_ + " press"; }
  void mouseReleaseEvent(QMouseEvent*) override {
    log_ << name_ + " release";
    if (hideOnRelease) hide();
  }
  void mouseDoubleClickEvent(QMouseEvent*) override { log_ << name_ + " double"; }

 private:
  QString name_;
  QStringList& log_;
};

TEST(ApplicationTest, TheSecondClickOfADoubleClickReachesOnlyTheWidgetOfTheFirst) {
  testing::testApp();
  QWidget top;
  top.setGeometry(0, 0, 200, 200);
  QStringList log;
  auto* below = new ClickLog("below", &top, log);
  below->setGeometry(0, 0, 200, 200);
  auto* above = new ClickLog("above", &top, log);
  above->setGeometry(0, 0, 200, 200);
  above->hideOnRelease = true;
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));

  // The first click hides the widget it lands on; the second click lands on
  // the widget below, which Qt would give a double click and a release.
  ASSERT_TRUE(testing::doubleClick(above, QPoint(50, 50)));
  EXPECT_EQ(log, (QStringList{"above press", "above release"}));

  // Both clicks on one widget: it gets the whole double click; and a click
  // after the withheld one is a click again.
  log.clear();
  ASSERT_TRUE(testing::doubleClick(below, QPoint(60, 60)));
  EXPECT_EQ(log, (QStringList{"below press", "below release", "below double", "below release"}));
  log.clear();
  QTest::mouseClick(top.windowHandle(), Qt::LeftButton, {}, QPoint(60, 60));
  EXPECT_EQ(log, (QStringList{"below press", "below release"}));

  // What the program sends itself always arrives.
  log.clear();
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  QCoreApplication::sendEvent(above, &dbl);
  EXPECT_EQ(log, (QStringList{"above double"}));
}

}  // namespace
}  // namespace ui::platform
