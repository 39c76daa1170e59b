#include "ui/platform/application.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QLibraryInfo>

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

}  // namespace
}  // namespace ui::platform
