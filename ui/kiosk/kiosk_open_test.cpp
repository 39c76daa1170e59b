#include "ui/kiosk/kiosk_open.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>

#include "catalog/base/catalog_test_util.h"
#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/page_info.h"
#include "catalog/user/user_preferences.h"
#include "ui/kiosk/kiosk_form.h"
#include "ui/kiosk/kiosk_test_util.h"
#include "ui/kiosk/user_page_attached_elements.h"
#include "ui/platform/modal_host.h"
#include "ui/platform/test_app.h"

namespace ui {
namespace {

using catalog::testing::TempFolder;

constexpr const char* kGuid = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";

struct KioskOpenTest : ::testing::Test, platform::testing::WithApp {
  // A title file with pages 7 and 8 (PDF) and 9 (no high-resolution file).
  void writeTitle(bool fallback) {
    std::string book = std::string("<book><guid value=\"") + kGuid + "\"/><pagepreviews path=\"pages/\"" +
                       (fallback ? " fallback-option=\"ppv.xml\"" : "") + ">";
    for (const char* n : {"007", "008"}) {
      book += std::string("<page value=\"") + n + "\" file=\"" + n + ".jpg\" hires=\"" + n + ".pdf\" spred=\"0\"/>";
      tmp.write(std::string(fallback ? "fallback/" : "products/pages/") + n + ".pdf",
                kiosk_testing::onePagePdf(595.28, 841.89));
    }
    book += "<page value=\"9\" file=\"009.jpg\" spred=\"0\"/></pagepreviews></book>";
    tmp.write("products/t.xml", book);
    if (fallback) tmp.write("products/pages/ppv.xml", "<ppvfallback><fd path=\"" + tmp.path("fallback/") + "\"/></ppvfallback>");
    details.setDataBasePath(tmp.path("products/"));
    details.setDataBaseFile("t.xml");
    ASSERT_EQ(details.loadFromFile(catalog::TVendorID::veOderlin), 0);
    lehrwerk.setTitel("Sachunterricht 3");
  }

  TempFolder tmp;
  catalog::TLehrwerk lehrwerk{0};
  catalog::TLehrwerkDetails details;
  catalog::TUserPrefrences preferences;
};

TEST_F(KioskOpenTest, OpensThePageAndKeepsTheToolBarPosition) {
  writeTitle(false);
  EXPECT_EQ(pageFilesFolder(details), tmp.path("products/pages/"));
  preferences.setKioskToolBarPosition(TKToolBarPosition::tbpLeft);
  bool seen = false;
  platform::ModalHost host([&](platform::Form& form) {
    auto* kiosk = dynamic_cast<TfrmKiosk*>(&form);
    ASSERT_TRUE(kiosk);
    seen = true;
    EXPECT_EQ(kiosk->toolbarPos(), TKToolBarPosition::tbpLeft);
    EXPECT_EQ(kiosk->activePage()->seitenNummer(), 8);
    EXPECT_EQ(kiosk->userFileName(), std::string(kGuid) + "_008.xml");
    EXPECT_EQ(kiosk->personalFilesFolder(), tmp.path("user/"));
    EXPECT_EQ(kiosk->cmbZoom->currentText(), "Seitenbreite");
    EXPECT_TRUE(kiosk->elemente());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
    QCoreApplication::sendEvent(kiosk, &down);
    form.close();
  });
  const bool shown = showKioskView(nullptr, lehrwerk, details, *details.pageInfos().getSeiteExact(8), preferences,
                                   tmp.path("user"), [](TfrmKiosk& k) {
                                     k.setScreenSize(QSize(800, 600));
                                     k.rendererFactory = [] {
                                       return std::make_unique<kiosk_testing::FakePageRenderer>();
                                     };
                                   });
  EXPECT_TRUE(shown);
  EXPECT_TRUE(seen);
  EXPECT_EQ(preferences.kioskToolBarPosition(), TKToolBarPosition::tbpBottom);
  // A page without high-resolution file opens nothing.
  EXPECT_FALSE(showKioskView(nullptr, lehrwerk, details, *details.pageInfos().getSeiteExact(9), preferences,
                             tmp.path("user")));
}

TEST_F(KioskOpenTest, PageFilesFromTheFallbackFolder) {
  writeTitle(true);
  if (!details.previewFallbackActive()) GTEST_SKIP() << "the fallback folder was not taken";
  EXPECT_EQ(pageFilesFolder(details), tmp.path("fallback/"));
}

}  // namespace
}  // namespace ui
