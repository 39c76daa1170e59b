// Where the main window opens: at the rectangle the preferences remember,
// moved and shrunk into the screen when it came from a larger one.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "catalog/base/catalog_test_util.h"
#include "catalog/user/data_module.h"
#include "ui/main/main_window.h"
#include "ui/main/sandbox_data_module.h"
#include "ui/platform/test_app.h"

namespace ui {
namespace {

std::string text(const QRect& r) {
  return "(" + std::to_string(r.left()) + ", " + std::to_string(r.top()) + ", " + std::to_string(r.width()) + " x " +
         std::to_string(r.height()) + ")";
}

// A data module on a temporary home without any catalog.
class MainWindowPlacementTest : public ::testing::Test, platform::testing::WithApp {
 protected:
  catalog::testing::TempFolder tmp_;
  SandboxDataModule sandbox_{tmp_.path("home"), {tmp_.path("products")}};
  catalog::TdModule* module_ = &sandbox_.module();

  // Writes the window rectangle into the preferences file, which the window
  // reads when it is created.
  void remember(const QRect& r) {
    module_->userPreferences().setMainWin({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    ASSERT_EQ(module_->userPreferences().saveToFile(), 0);
    module_->userPreferences().setMainWin({0, 0, 1, 1});
  }

  QRect stored() const {
    const catalog::TRect r = module_->userPreferences().mainWin();
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  }
};

TEST_F(MainWindowPlacementTest, ARememberedWindowOpensInsideTheScreenAndAPlaceThatFitsIsKept) {
  // The test screen is smaller than the screen the window was closed on.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect large(area.topLeft(), area.size() + QSize(800, 200));  // 1600 x 1000 on the usual 800 x 800
  const QRect fits(area.left() + 30, area.top() + 40, 700, 450);
  const QRect offRight(area.right() - 300, area.top() + 200, 700, 450);
  const struct Case {
    const char* what;
    QRect remembered;
    std::optional<QRect> kept;  // where the window must be when it fits
  } cases[] = {
      {"larger than the screen", large, std::nullopt},
      {"off to the right", offRight, std::nullopt},
      {"fits", fits, fits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    remember(c.remembered);
    TfrmMain w;
    w.show();
    // Once the window manager has placed the window and its frame is known.
    QTest::qWait(platform::Form::kSizeMoveSettleMs * 3);
    const QRect frame = w.frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << "frame " << text(frame) << " outside " << text(area);
    if (c.kept) {
      EXPECT_EQ(text(w.bounds()), text(*c.kept));
    } else {
      // Moved and shrunk only as far as needed.
      const QSize framed = c.remembered.size().grownBy(w.windowHandle()->frameMargins());
      EXPECT_EQ(frame.width(), std::min(framed.width(), area.width()));
      EXPECT_EQ(frame.height(), std::min(framed.height(), area.height()));
    }
    // What the window had when it closed is written back.
    const QRect closedAt = w.bounds();
    w.close();
    EXPECT_EQ(text(stored()), text(closedAt));
    module_->userPreferences().loadFromFile();
    EXPECT_EQ(text(stored()), text(closedAt));
  }
}

// Edges as far apart as a damaged file may put them: the window takes the
// default rectangle, fitted into the screen.
TEST_F(MainWindowPlacementTest, ARectangleBeyondAnyScreenGivesTheDefaultOne) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  module_->userPreferences().setMainWin({-2000000000, -2000000000, 2000000000, 2000000000});
  ASSERT_EQ(module_->userPreferences().saveToFile(), 0);
  TfrmMain w;
  EXPECT_EQ(text(w.bounds()), text(QRect(0, 0, 1024, 768)));
  w.show();
  QTest::qWait(platform::Form::kSizeMoveSettleMs * 3);
  EXPECT_TRUE(area.contains(w.frameGeometry())) << text(w.frameGeometry());
}

}  // namespace
}  // namespace ui
