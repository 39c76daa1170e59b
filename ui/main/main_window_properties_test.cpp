// The properties dialogs as the main window opens them: a title from the
// title list, the open title's details report, a material and a materials
// list.
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

#include "catalog/user/list_view_mode.h"
#include "ui/dialogs/properties_dlg.h"
#include "ui/main/services_test_fixture.h"
#include "ui/platform/tab_control.h"

namespace ui {
namespace {

// withDialog installs a modal host that closes every modal form with mrOk. Only forms of type D
// are counted and handed to check, and the test expects exactly one of them.
class MainWindowPropertiesTest : public testing::ServicesTest {
 protected:
  // Runs an action with the dialog of type D handed to check before it closes.
  template <class D>
  void withDialog(const std::function<void()>& action, const std::function<void(D&)>& check) {
    int shown = 0;
    platform::ModalHost host([&](platform::Form& form) {
      if (auto* dialog = dynamic_cast<D*>(&form)) {
        ++shown;
        check(*dialog);
      }
      form.setModalResult(platform::Form::mrOk);
    });
    action();
    EXPECT_EQ(shown, 1);
  }
};

TEST_F(MainWindowPropertiesTest, MaterialSizesDatesAndTheGridPicture) {
  // Tab 1 is the materials tab under test. The thumbnail thread is stopped and the pictures reset,
  // so that the properties dialog makes the grid picture itself.
  TfrmMain& w = open(1);
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  w.stopThumbThread();
  w.materialienSelected->resetThumbPics();
  tmp_.write("files/m0.pdf", "");  // present but empty
  struct Case {
    int index;
    bool sized;
  };
  // The test expects indices 0 and 4 to show the "cannot be determined" text for both size and
  // date, although a file for index 0 is written empty just above. Only index 1 must show a
  // positive size and a 19-character date.
  for (const Case c : {Case{0, false}, Case{4, false}, Case{1, true}}) {
    SCOPED_TRACE(c.index);
    withDialog<TfrmDlgMatProperties>([&] { w.atnMatPropertiesExecute(c.index); },
                                     [&](TfrmDlgMatProperties& d) {
                                       if (c.sized) {
                                         EXPECT_GT(d.lblSize->text().toLongLong(), 0);
                                         EXPECT_EQ(d.lblDate->text().size(), 19);
                                       } else {
                                         EXPECT_EQ(d.lblSize->text(), "(kann nicht bestimmt werden)");
                                         EXPECT_EQ(d.lblDate->text(), "(kann nicht bestimmt werden)");
                                       }
                                       EXPECT_TRUE(d.lineInstFolder->tick->isChecked());
                                       EXPECT_FALSE(d.lblSourceTab->isVisibleTo(&d));
                                       EXPECT_FALSE(d.isDefaultThumb);
                                     });
  }
  // The dialog's picture serves the grid at the size of its view mode.
  const catalog::TMatItem& item = *w.materialienSelected->getMatItem(1);
  // All three dialogs ran for unrendered items. Item 1 now carries the dialog's picture at the
  // thumbnail size of the book's view mode.
  ASSERT_TRUE(item.thumbRendered());
  const catalog::TViewMode mode = module_->userPreferences().viewModeBook();
  EXPECT_EQ(item.bmp().width(), catalog::TViewModeSetting::thumbWidth(mode));
  EXPECT_EQ(item.bmp().height(), catalog::TViewModeSetting::thumbHeight(mode));
  // Ctrl+U showed pages are remembered for the next time.
  withDialog<TfrmDlgMatProperties>([&] { w.atnMatPropertiesExecute(1); }, [&](TfrmDlgMatProperties& d) {
    EXPECT_EQ(d.pages->count(), 2);
    // Ctrl+U adds a third page with page and chapter details. Closing the dialog stores that state
    // in the preferences.
    QTest::keyClick(&d, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(d.pages->count(), 3);
    EXPECT_EQ(d.lblPages->text(), "4");
    EXPECT_EQ(d.lblChapters->text(), "1.2");
  });
  EXPECT_TRUE(module_->userPreferences().dlgMatPropertiesPrivate());
}

TEST_F(MainWindowPropertiesTest, ListCaptionIsCutAfterFortyCharacters) {
  // A caption of exactly 40 characters is kept whole. One more character cuts it to 40 and adds
  // "...".
  const QString forty(40, QLatin1Char('x'));
  EXPECT_EQ(TfrmDlgMatListProperties::captionFor(forty), "Materialien-Eigenschaften für \"" + forty + "\"");
  EXPECT_EQ(TfrmDlgMatListProperties::captionFor(forty + "y"),
            "Materialien-Eigenschaften für \"" + forty + "...\"");
  TfrmMain& w = open(1);
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(2, true);
  withDialog<TfrmDlgMatListProperties>([&] { w.atnMatListPropertiesExecute(1); },
                                       [&](TfrmDlgMatListProperties& d) {
                                         EXPECT_EQ(d.windowTitle(), "Materialien-Eigenschaften für \"Lösungen\"");
                                         EXPECT_EQ(d.lblCount->text(), "2");
                                         d.setDetailsVisible(true);
                                         EXPECT_TRUE(d.lblRendering->text().startsWith("rendered: "));
                                       });
  withDialog<TfrmDlgMatListProperties>([&] { w.atnMatListPropertiesExecute(0); },
                                       [&](TfrmDlgMatListProperties& d) {
                                         // List 0 is not the shown list, so the dialog gets -1 for
                                         // its debug counts and reports "n.a.".
                                         EXPECT_EQ(d.lblRendering->text(), "n.a.");  // not the list shown
                                       });
}

TEST_F(MainWindowPropertiesTest, TitleDetailsReportTheMissingMaterialsFile) {
  // The extra include names a file that does not exist, so only 2 of the 3 tabs load. The report
  // must list that file two entries below the heading for the files that were not loaded.
  bookExtra_ = std::string("<include file=\"fehlt.xml\" path=\"") + testing::kServicesIsbn + "/\" type=\"ab\"/>";
  TfrmMain& w = open(1);
  ASSERT_EQ(w.lehrwerkDetailsSelected->tabCount(), 2);
  withDialog<TfrmDlgLehrwerkProperties>([&] { w.atnMatListPropertiesExecute(-1); },
                                        [&](TfrmDlgLehrwerkProperties& d) {
                                          EXPECT_EQ(d.lblTabs->text(), "2 von 3 geladen.");
                                          const QStringList report =
                                              TfrmDlgLehrwerkProperties::report(*w.lehrwerkDetailsSelected);
                                          const int missing = report.indexOf("<b>NICHT geladen wurden:</b>");
                                          ASSERT_GE(missing, 0);
                                          EXPECT_EQ(report.value(missing + 2), "<li>fehlt.xml");
                                          EXPECT_TRUE(report.contains("<li>m1.xml"));
                                        });
}

TEST_F(MainWindowPropertiesTest, TitleFromTheTitleList) {
  // A cover as tall as a book, its bottom rows red.
  catalog::sys::Bitmap24 cover(70, 100);
  // The cover gets a second colour in a band from row 92 down. The check below finds that band as
  // a pixel with red above 200 and blue below 60.
  cover.fill(0xA06020);
  cover.fillRect(0, 92, 70, 100, 0x0000FF);
  tmp_.write("products/cover.bmp", catalog::sys::writeBmp(cover));
  regionExtra_ = "<thumb state=\"1\" file=\"cover.bmp\"/>";
  TfrmMain& w = open(1);
  // The title properties action works only in the title selection layout.
  w.switchToTitleSelect();
  withDialog<TfrmDlgProjectProperties>([&] { w.atnTAProjectPropertiesExecute(0); },
                                       [&](TfrmDlgProjectProperties& d) {
                                         EXPECT_EQ(d.windowTitle(), "Mathe 6");
                                         EXPECT_EQ(d.lblStatus->text(), "installiert");
                                         EXPECT_EQ(d.lblDetails->text(), "nicht geladen");
                                         EXPECT_TRUE(d.lineDataFolder->tick->isChecked());
                                         EXPECT_EQ(d.lblProjTitel->text(), "Produkt");
                                         // The whole cover shows: its area lies on the page, and the
                                         // picture's red bottom edge is drawn inside that area.
                                         const QRect page = d.pageProperties->rect();
                                         const QRect area = d.imgThumb->geometry();
                                         EXPECT_TRUE(page.contains(area))
                                             << "area bottom " << area.bottom() << ", page bottom " << page.bottom();
                                         const QImage shown = d.imgThumb->grab().toImage();
                                         int lastRed = -1;
                                         // Scans column 2 of the grabbed thumbnail for its last
                                         // red row. That row, placed at the area's top, must still
                                         // lie on the page.
                                         for (int y = 0; y < shown.height(); ++y)
                                           if (QColor(shown.pixel(2, y)).red() > 200 && QColor(shown.pixel(2, y)).blue() < 60)
                                             lastRed = y;
                                         EXPECT_GT(lastRed, 0) << "the cover's bottom edge is not shown";
                                         EXPECT_LE(area.top() + lastRed, page.bottom());
                                       });
}

}  // namespace
}  // namespace ui
