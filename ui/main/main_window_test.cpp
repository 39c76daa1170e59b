/*
 * Tests the main window's title selection screen in two ways. The pure layout helpers (toolbar
 * offset, grid column count, form layout choice) are checked directly; everything else runs on a
 * shown window over a data module built in a temporary folder. The fixture writes a product file
 * and the per-title files into the one scanned folder and points the global catalog::dModule at
 * its module. Each test then builds the window with show(), drives it by mouse, keys, wheel,
 * actions or callbacks, and reads the grid back through row() and cellCentre(). TearDown destroys
 * the window before the module it reads from.
 */
#include "ui/main/main_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "catalog/base/catalog_test_util.h"
#include "catalog/user/data_module.h"
#include "catalog/user/user_test_util.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/platform/application.h"
#include "ui/platform/html_text.h"
#include "ui/platform/modal_host.h"
#include "ui/platform/panel.h"
#include "ui/platform/test_app.h"
#include "ui/platform/tool_bar.h"
#include "ui/platform/track_bar.h"

namespace ui {
namespace {

using catalog::TViewMode;
using TitleData = TTitleGridNodeData;

// One title of the written catalog; writeCatalog turns its position in the vector into the title's
// ISBN, file name and the digit that replaces "#".
struct Title {
  std::string name;
  // Written as the region's installed state 1 or 0; the tests expect titles with 0 to be listed
  // but not focusable, hot-cursored or openable.
  bool installed = true;
  // Content of the title file; empty: no title file is written.
  // "#" stands for the title's position.
  std::string book = "<book><guid value=\"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F#}\"/></book>";
};

// A user whose home is a temporary folder, a data module on it and a
// catalog folder handed to the module as on the command line.
class MainWindowTest : public ::testing::Test, platform::testing::WithApp {
 protected:
  // Only the products folder is scanned, and it starts empty, so a test that writes no catalog
  // gets the no-titles notice. Setting dModule lets window code that reaches the module through
  // the global see this one.
  void SetUp() override {
    catalog::TdModuleEnvironment e;
    e.folders = catalog::testing::homeFolders(tmp_.path("home"), tmp_.path("bin/"));
    e.workingFolder = tmp_.path("work/");
    e.scanFolders = {tmp_.path("products")};
    module_ = std::make_unique<catalog::TdModule>(e);
    catalog::dModule = module_.get();
    tmp_.mkdir("products");
  }
  // The window goes first because it may still use the module; the global is cleared before the
  // module is destroyed, so it never points at a freed object.
  void TearDown() override {
    window_.reset();
    catalog::dModule = nullptr;
    module_.reset();
  }

  // The notice and error details print this path followed by "/", which is why the tests append
  // the slash.
  QString productFolder() const { return QString::fromStdString(tmp_.path("products")); }

  // One product file with the titles, their title files and the product
  // ISBN 978-3-12-000000-0.
  void writeCatalog(const std::vector<Title>& titles) {
    // Each title becomes a region with id BY, its own ISBN, its file t<i>.xml, its installed state
    // and two thumbnail entries. The ISBN for position i is "978-3-12-00000" + (i % 10) + "-" + (i
    // / 10); for i = 12 that is 978-3-12-000002-1, and for i = 0 it equals the product's ISBN.
    std::ostringstream xml;
    xml << "<product><title>Produkt</title><vendor value=\"1\"/><isbn value=\"978-3-12-000000-0\"/>"
           "<installed state=\"1\"/><titlepreviews path=\"previews/\"/>";
    for (std::size_t i = 0; i < titles.size(); ++i) {
      // For i = 3 the name grows from "3" to "t3" to "t3.xml".
      std::string file = std::to_string(i);
      file.insert(file.begin(), 't');  // (operator+ on a temporary trips GCC 12's -Wrestrict)
      file += ".xml";
      xml << "<region id=\"BY\"><title>" << titles[i].name << "</title><isbn value=\"978-3-12-00000" << i % 10
          << "-" << i / 10 << "\" state=\"1\"/><database file=\"" << file << "\"/><installed state=\""
          << (titles[i].installed ? 1 : 0) << "\"/><thumb state=\"1\" file=\"i.bmp\"/><thumb state=\"0\" "
          << "file=\"u.bmp\"/></region>";
      std::string book = titles[i].book;
      // Only the first "#" is replaced, by the hex digit of i % 16; i = 11 gives 'B', and
      // positions 16 apart get the same guid.
      if (const auto hash = book.find('#'); hash != std::string::npos) book[hash] = "0123456789ABCDEF"[i % 16];
      // An empty book leaves the title without a file, which is how the load-error test gets its
      // "no title file" case; a book of spaces is still written.
      if (!book.empty()) tmp_.write("products/" + file, book);
    }
    xml << "</product>";
    // The product file is written after the title files it lists.
    tmp_.write("products/product.xml", xml.str());
  }

  // Names count up from "Titel 100", so up to 900 titles every name has three digits.
  void writeTitles(int count) {
    std::vector<Title> titles;
    for (int i = 0; i < count; ++i) titles.push_back({"Titel " + std::to_string(100 + i)});
    writeCatalog(titles);
  }

  // The view mode goes into the preferences before the window is constructed, so the new window
  // starts in that mode and checks the matching action.
  TfrmMain& show(TViewMode mode = TViewMode::vmMediumThumbs, QSize size = {1024, 768}) {
    module_->userPreferences().setViewModeTitleSelect(mode);
    window_ = std::make_unique<TfrmMain>();
    window_->setBounds(QRect(QPoint(0, 0), size));
    window_->show();
    return *window_;
  }

  // In the thumbnail modes one root is a grid row holding several titles in its cells; in the
  // detailed list one root is one title.
  TitleData& row(int r) { return *TfrmMain::TitleList::data(window_->vdtTitelAuswahl->root(r)); }

  // The centre of a cell of the grid (or of a row of the detail list).
  QPoint cellCentre(int r, int column = 0) {
    // The column argument selects a cell of a grid row, or a column of a detail row.
    const QRect rect = window_->vdtTitelAuswahl->cellRect(window_->vdtTitelAuswahl->root(r), column);
    return rect.center();
  }

  // Members are destroyed window first, then module, then folder, the same order TearDown uses.
  catalog::testing::TempFolder tmp_;
  std::unique_ptr<catalog::TdModule> module_;
  std::unique_ptr<TfrmMain> window_;
};

// Widths up to 800 put the toolbar at 230, widths from 801 to 950 at 350, and wider ones at 496;
// each case sits on one side of a boundary.
TEST(MainWindowGeometryTest, ViewModeToolBarFollowsTheWindowWidth) {
  const std::pair<int, int> cases[] = {{640, 230}, {800, 230}, {801, 350}, {950, 350}, {951, 496}, {1600, 496}};
  for (const auto& [width, left] : cases) EXPECT_EQ(TfrmMain::viewModeToolbarLeft(width), left) << width;
}

// At 1024 pixels, 1024 / 204 = 5 columns (5 x 204 = 1020). Widths too small for one card still
// give one column, and 0 does not divide into zero columns.
TEST(MainWindowGeometryTest, GridColumnsFromOneToTwenty) {
  // Medium cards are 144 + 2 x 10 + 40 = 204 pixels wide.
  EXPECT_EQ(TfrmMain::gridColumns(1024, TViewMode::vmMediumThumbs), 5);
  EXPECT_EQ(TfrmMain::gridColumns(100, TViewMode::vmMediumThumbs), 1);
  EXPECT_EQ(TfrmMain::gridColumns(0, TViewMode::vmBigThumbs), 1);
  // A row record has 20 cells: a very wide window does not get more columns.
  EXPECT_EQ(TfrmMain::gridColumns(3840, TViewMode::vmSmallThumbs), 20);
}

// A layout value that names a form wins over the vendor. llDefault falls back on the vendor:
// veTramwick gives flTramwick and veUnDef gives flMaubrechtOderlin. llEbbensol and llReserved2
// also give flMaubrechtOderlin.
TEST(MainWindowGeometryTest, LayoutOfATitleFromItsLayoutValueAndVendor) {
  using L = catalog::TLehrwerkLayout;
  using V = catalog::TVendorID;
  struct Case {
    L layout;
    V vendor;
    TFormLayout expected;
  };
  const Case cases[] = {
      {L::llMaubrecht, V::veTramwick, TFormLayout::flMaubrechtOderlin},
      {L::llEbbensol, V::veUnDef, TFormLayout::flMaubrechtOderlin},
      {L::llTramwick, V::veUnDef, TFormLayout::flTramwick},
      {L::llOderlinGrundschule, V::veTramwick, TFormLayout::flOderlinGrundschule},
      {L::llDefault, V::veTramwick, TFormLayout::flTramwick},
      {L::llDefault, V::veUnDef, TFormLayout::flMaubrechtOderlin},
      {L::llReserved2, V::veTramwick, TFormLayout::flMaubrechtOderlin},
  };
  // The message streams both enum values as integers, so a failing row can be told apart.
  for (const Case& c : cases)
    EXPECT_EQ(TfrmMain::formLayoutFor(c.layout, c.vendor), c.expected) << int(c.layout) << " " << int(c.vendor);
}

// With no titles the grid is hidden and the notice takes the panel, 80 pixels in from the left and
// 100 from the top, ending at the panel's right edge and 10 pixels above its bottom.
TEST_F(MainWindowTest, WithoutTitlesShowsTheRedNoticeAndListsTheScannedFoldersOnDetails) {
  TfrmMain& w = show();
  EXPECT_EQ(w.windowTitle(), "Ferrolin (2.0) ... - Titelauswahl");
  EXPECT_FALSE(w.vdtTitelAuswahl->isVisible());
  ASSERT_TRUE(w.htTitleSelectNotice->isVisible());
  EXPECT_EQ(w.htTitleSelectNotice->geometry(),
            QRect(80, 100, w.panelTitleSelectCenter->width() - 80, w.panelTitleSelectCenter->height() - 110));
  ASSERT_EQ(w.htTitleSelectNotice->lineCount(), 2);
  EXPECT_TRUE(w.htTitleSelectNotice->lines()[0].contains(
      "Es sind keine installierten \"Ferrolin (2.0)\"-Titel verfügbar!"));
  EXPECT_EQ(w.htTitleSelectNotice->lines()[1], "<br/><a href=\"errorDetails\">Details</a>");

  // The anchor handler is called directly, so no mouse position on the rendered link is needed.
  w.htTitleSelectNotice->onAnchorClick("errorDetails");
  const QString text = w.htTitleSelectNotice->text();
  EXPECT_TRUE(text.contains("<b>Folgende Verzeichnisse wurden gescannt:</b>"));
  EXPECT_TRUE(text.contains("<li>" + productFolder() + "/")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("</ul><br/><br/>"));

  // The rest of the window works: the view mode can still be changed.
  w.atnViewModeDetails->execute();
  // The mode change is written straight through to the user preferences.
  EXPECT_EQ(module_->userPreferences().viewModeTitleSelect(), TViewMode::vmDetailedList);
  EXPECT_TRUE(w.atnViewModeDetails->isChecked());
}

// The three titles sort ignoring case, so "algebra" precedes "Biologie". The not-installed
// Biologie lands in cell 1 and the installed Zoologie in cell 2.
TEST_F(MainWindowTest, GridPlacesTitlesSortedInCentredColumns) {
  writeCatalog({{"Zoologie"}, {"algebra"}, {"Biologie", false}});
  TfrmMain& w = show();
  // 1024 pixels is wider than 950, so the toolbar sits at 496.
  EXPECT_EQ(w.toolbarTitleSelectViewMode->x(), 496);
  EXPECT_TRUE(w.atnViewModeMedium->isChecked());
  const int usable = w.panelTitleSelectCenter->width();
  ASSERT_EQ(w.titleColumns(), usable / 204);
  // Three titles fit in one row of at least three columns, so there is nothing to scroll and no
  // track bar.
  EXPECT_EQ(w.vdtTitelAuswahl->rootCount(), 1);
  EXPECT_FALSE(w.trackBarTitelAuswahl->isVisible());
  // Equal margins left and right.
  const int margin = (usable - w.titleColumns() * 204) / 2;
  // For example, if usable were 1004, 4 columns of 204 take 816 pixels and each margin is (1004 -
  // 816) / 2 = 94.
  EXPECT_EQ(w.vdtTitelAuswahl->geometry(), QRect(margin, 20, usable - 2 * margin, w.panelTitleSelectCenter->height() - 40));

  EXPECT_EQ(row(0).cellTexts[0], "algebra");
  EXPECT_EQ(row(0).cellTexts[1], "Biologie");
  EXPECT_EQ(row(0).cellTexts[2], "Zoologie");
  EXPECT_TRUE(row(0).cellTexts[3].isEmpty());
  // The region id BY is shown by its name.
  EXPECT_EQ(row(0).cellStates[0], "Bayern");
  EXPECT_FALSE(row(0).cellInstalled[1]);
  EXPECT_TRUE(row(0).cellInstalled[2]);
  // The missing thumbnails show the placeholder picture.
  EXPECT_FALSE(row(0).cellThumbs[0].isNull());

  // Hot cells follow the pointer; the hand only over installed titles.
  QTest::mouseMove(w.vdtTitelAuswahl, cellCentre(0, 1));
  // Cell 1 turns hot although its title is not installed; only the cursor tells installed from not
  // installed.
  EXPECT_TRUE(row(0).cellHot[1]);
  EXPECT_FALSE(row(0).cellHot[0]);
  EXPECT_EQ(w.vdtTitelAuswahl->cursor().shape(), Qt::ArrowCursor);
  QTest::mouseMove(w.vdtTitelAuswahl, cellCentre(0, 2));
  EXPECT_TRUE(row(0).cellHot[2]);
  EXPECT_FALSE(row(0).cellHot[1]);
  EXPECT_EQ(w.vdtTitelAuswahl->cursor().shape(), Qt::PointingHandCursor);
  // Beyond the last title: nothing there.
  QTest::mouseMove(w.vdtTitelAuswahl, cellCentre(0, 3));
  // The cell after the last title shows the arrow.
  EXPECT_EQ(w.vdtTitelAuswahl->cursor().shape(), Qt::ArrowCursor);

  // A title that is not installed takes no focus and does not open.
  EXPECT_FALSE(w.vdtTitelAuswahl->setFocusedNode(w.vdtTitelAuswahl->root(0), 1));
  QTest::mouseClick(w.vdtTitelAuswahl, Qt::LeftButton, {}, cellCentre(0, 1));
  EXPECT_EQ(w.formLayout, TFormLayout::flTitleSelect);
  QTest::mouseClick(w.vdtTitelAuswahl, Qt::LeftButton, {}, cellCentre(0, 3));
  EXPECT_EQ(w.formLayout, TFormLayout::flTitleSelect);

  // A click on an installed card opens it.
  QTest::mouseClick(w.vdtTitelAuswahl, Qt::LeftButton, {}, cellCentre(0, 2));
  // Opening the title switches the form away from flTitleSelect and records the title as
  // lehrwerkSelected.
  EXPECT_EQ(w.formLayout, TFormLayout::flMaubrechtOderlin);
  ASSERT_NE(w.lehrwerkSelected, nullptr);
  EXPECT_EQ(w.lehrwerkSelected->titel(), "Zoologie");
}

// Small thumbnails give many columns, so the single title leaves cell 1 onward empty.
TEST_F(MainWindowTest, SingleTitleGridKeysAndLeavingTheList) {
  writeCatalog({{"Informatik"}});
  TfrmMain& w = show(TViewMode::vmSmallThumbs);
  auto& list = *w.vdtTitelAuswahl;
  ASSERT_EQ(list.rootCount(), 1);
  EXPECT_EQ(row(0).cellTexts[0], "Informatik");
  EXPECT_TRUE(row(0).cellTexts[1].isEmpty());

  // Beyond the only title: no hand, and a click opens nothing.
  QTest::mouseMove(&list, cellCentre(0, 2));
  // An empty cell still turns hot under the pointer, but gets the arrow and opens nothing.
  EXPECT_TRUE(row(0).cellHot[2]);
  EXPECT_EQ(list.cursor().shape(), Qt::ArrowCursor);
  QTest::mouseClick(&list, Qt::LeftButton, {}, cellCentre(0, 2));
  EXPECT_EQ(w.formLayout, TFormLayout::flTitleSelect);

  // Leaving the list clears the hot cell.
  QEvent leave(QEvent::Leave);
  // A Leave event sent directly stands for the pointer leaving the grid; anyHot checks all
  // kMaxCells cells at once.
  QApplication::sendEvent(&list, &leave);
  EXPECT_FALSE(row(0).anyHot(TitleData::kMaxCells));

  // The focus goes only to the title's cell, which then is the hot one.
  EXPECT_FALSE(list.setFocusedNode(list.root(0), 1));
  // Focusing the title's own cell succeeds and marks it hot; the track bar stays at the top.
  EXPECT_TRUE(list.setFocusedNode(list.root(0), 0));
  EXPECT_TRUE(row(0).cellHot[0]);
  EXPECT_EQ(w.trackBarTitelAuswahl->position(), 0);
}

// Forty big cards need more rows than fit, so the track bar appears.
TEST_F(MainWindowTest, ManyTitlesShowTheTrackBarAndTheWheelMovesListAndBarByOneRow) {
  writeTitles(40);
  TfrmMain& w = show(TViewMode::vmBigThumbs);
  ASSERT_TRUE(w.trackBarTitelAuswahl->isVisible());
  const int columns = w.titleColumns();
  // The row count is 40 / columns rounded up; with 4 columns that is 10 rows, and the bar runs
  // from -9 to 0.
  const int rows = (40 - 1) / columns + 1;
  EXPECT_EQ(w.vdtTitelAuswahl->rootCount(), rows);
  // Bar positions are zero or negative, one step per row, with 0 showing the first row.
  EXPECT_EQ(w.trackBarTitelAuswahl->minimum(), 1 - rows);
  EXPECT_EQ(w.trackBarTitelAuswahl->maximum(), 0);
  // The track bar's room comes off the list's width.
  EXPECT_LE(w.vdtTitelAuswahl->geometry().right(), w.trackBarTitelAuswahl->geometry().left());

  const QPoint at = cellCentre(0);
  // A delta of -120 is one wheel notch scrolling down the list; it moves the bar one step down and
  // makes the second row the top node.
  QWheelEvent away(at, w.vdtTitelAuswahl->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w.vdtTitelAuswahl, &away);
  EXPECT_EQ(w.trackBarTitelAuswahl->position(), -1);
  EXPECT_EQ(w.vdtTitelAuswahl->topNode(), w.vdtTitelAuswahl->root(1));
  // One notch the other way restores both the bar and the top node.
  QWheelEvent toward(at, w.vdtTitelAuswahl->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w.vdtTitelAuswahl, &toward);
  EXPECT_EQ(w.trackBarTitelAuswahl->position(), 0);
  EXPECT_EQ(w.vdtTitelAuswahl->topNode(), w.vdtTitelAuswahl->root(0));

  // Moving the track bar scrolls the list by whole rows.
  w.trackBarTitelAuswahl->setPosition(-2);
  // Position -2 shifts the list up by exactly two big-thumbnail row heights.
  EXPECT_EQ(w.vdtTitelAuswahl->offsetY(), -2 * catalog::TViewModeSetting::rowHeight(TViewMode::vmBigThumbs));
}

TEST_F(MainWindowTest, DetailListSelectsOnClickAndOpensOnDoubleClickOrEnter) {
  writeCatalog({{"Chemie"}, {"Deutsch"}, {"Englisch", false}});
  // A cache entry for the guid of position 1 (Deutsch) supplies its grade range "5-6", shown as
  // "5/6"; titles without an entry show "-".
  module_->projectInfoCache().addEntry("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F1}", "978-3-12-000001-0", "5-6");
  TfrmMain& w = show(TViewMode::vmDetailedList);
  auto& list = *w.vdtTitelAuswahl;
  ASSERT_EQ(list.rootCount(), 3);
  ASSERT_EQ(list.columnCount(), 5);
  EXPECT_TRUE(list.headerVisible());
  const char* captions[] = {"Titel Lehrwerk", "ISBN Lehrwerk", "ISBN Ferrolin", "Klassenstufen", "Bundesländer"};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(list.column(c).caption, QString::fromUtf8(captions[c]));
  // The detail list is inset 40 pixels on each side of the panel.
  EXPECT_EQ(list.geometry().left(), 40);
  EXPECT_EQ(list.geometry().width(), w.panelTitleSelectCenter->width() - 80);

  EXPECT_EQ(row(1).cellTexts[0], "Deutsch");
  // Column 1 shows the title's own ISBN and column 2 the product's ISBN.
  EXPECT_EQ(row(1).cellTexts[1], "978-3-12-000001-0");
  EXPECT_EQ(row(1).cellTexts[2], "978-3-12-000000-0");
  EXPECT_EQ(row(1).cellTexts[3], "5/6");
  EXPECT_EQ(row(0).cellTexts[3], "-");
  EXPECT_EQ(row(1).cellTexts[4], "Bayern");

  // A click selects the row, a second click does not open it.
  QTest::mouseClick(&list, Qt::LeftButton, {}, cellCentre(1, 1));
  // A click marks every cell of the row, from the first column to the last.
  EXPECT_TRUE(row(1).cellSelected[0] && row(1).cellSelected[4]);
  QTest::mouseClick(&list, Qt::LeftButton, {}, cellCentre(1, 1));
  EXPECT_EQ(w.formLayout, TFormLayout::flTitleSelect);
  // Clicking another row moves the mark, leaving only Chemie selected for Enter.
  QTest::mouseClick(&list, Qt::LeftButton, {}, cellCentre(0, 0));
  EXPECT_FALSE(row(1).cellSelected[0]);
  EXPECT_TRUE(row(0).cellSelected[0]);

  // Enter opens the selected row.
  QTest::keyClick(&list, Qt::Key_Return);
  // Opening swaps the panels, renames the window after the title and shows the menu item and the
  // action for returning.
  ASSERT_EQ(w.formLayout, TFormLayout::flMaubrechtOderlin);
  EXPECT_EQ(w.lehrwerkSelected->titel(), "Chemie");
  EXPECT_EQ(w.windowTitle(), "Chemie - Quendral");
  EXPECT_FALSE(w.panelTitleSelect->isVisible());
  EXPECT_TRUE(w.panelLWMaubrechtOderlin->isVisible());
  EXPECT_TRUE(w.mmiAlleTitel->isVisible());
  EXPECT_EQ(w.atnSwitchToTitleSelect->text(), "Zur Titelauswahl");
  // The title went into the information cache.
  EXPECT_GE(module_->projectInfoCache().indexOfISBN("978-3-12-000000-0"), 0);

  // Ctrl+T returns to the list, which is filled again.
  QTest::keyClick(&w, Qt::Key_T, Qt::ControlModifier);
  // Ctrl+T clears both selected-title pointers and refills the list from the catalog.
  EXPECT_EQ(w.formLayout, TFormLayout::flTitleSelect);
  EXPECT_EQ(w.lehrwerkSelected, nullptr);
  EXPECT_EQ(w.lehrwerkDetailsSelected, nullptr);
  EXPECT_TRUE(w.panelTitleSelect->isVisible());
  EXPECT_FALSE(w.panelLWMaubrechtOderlin->isVisible());
  EXPECT_FALSE(w.mmiAlleTitel->isVisible());
  EXPECT_EQ(w.windowTitle(), "Ferrolin (2.0) ... - Titelauswahl");
  ASSERT_EQ(list.rootCount(), 3);
  EXPECT_FALSE(row(0).cellSelected[0]);  // marks do not survive a refill

  // Double click opens; a title that is not installed does not.
  ASSERT_TRUE(platform::testing::doubleClick(&list, cellCentre(2, 0)));
  EXPECT_EQ(w.formLayout, TFormLayout::flTitleSelect);
  ASSERT_TRUE(platform::testing::doubleClick(&list, cellCentre(1, 0)));
  ASSERT_EQ(w.formLayout, TFormLayout::flMaubrechtOderlin);
  EXPECT_EQ(w.lehrwerkSelected->titel(), "Deutsch");
}

// Title 0 has no file and title 1 has a file of spaces; each open attempt must show a message box
// and leave the list in place.
TEST_F(MainWindowTest, ATitleThatDoesNotLoadShowsTheErrorCodeAndStaysInTheList) {
  writeCatalog({{"Geschichte", true, ""}, {"Kunst", true, "   "}});
  TfrmMain& w = show();
  std::vector<std::pair<QStringList, QStringList>> boxes;
  // The host receives every modal form shown meanwhile. It records the message lines and the extra
  // details, then closes the form with mrOk so openLehrwerk returns. A failed ASSERT inside
  // returns only from the lambda.
  platform::ModalHost host([&](platform::Form& form) {
    auto* box = dynamic_cast<TfrmMessageDlgLinux*>(&form);
    ASSERT_NE(box, nullptr);
    boxes.emplace_back(box->messageText->lines(), box->fMoreInfos);
    form.setModalResult(platform::Form::mrOk);
  });
  w.openLehrwerk(0);  // no title file
  w.openLehrwerk(1);  // a file without content
  ASSERT_EQ(boxes.size(), 2u);
  // The missing file gives error code 2, and its details name the scanned folder and the file
  // t0.xml.
  EXPECT_TRUE(boxes[0].first.join("").contains("Fehler beim Laden der Lehrwerks-Daten!"));
  EXPECT_TRUE(boxes[0].first.join("").contains("Fehler-Code: 2"));
  EXPECT_TRUE(boxes[0].first.join("").contains("<a href=\"details\">Details</a> ..."));
  EXPECT_TRUE(boxes[0].second.join("").contains("Verzeichnis: " + productFolder() + "/"));
  EXPECT_TRUE(boxes[0].second.join("").contains("Dateiname:   t0.xml"));
  // The file of spaces gives error code -1.
  EXPECT_TRUE(boxes[1].first.join("").contains("Fehler-Code: -1"));
  EXPECT_EQ(w.formLayout, TFormLayout::flTitleSelect);
  EXPECT_EQ(w.lehrwerkSelected, nullptr);
  EXPECT_TRUE(w.vdtTitelAuswahl->isVisible());

  // Positions outside the list do nothing.
  w.openLehrwerk(2);
  w.openLehrwerk(-1);
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(MainWindowTest, ViewModesRebuildTheListAndCtrlAltIMakesEveryTitleOpenable) {
  writeCatalog({{"Physik", false}, {"Religion", false}});
  TfrmMain& w = show(TViewMode::vmSmallThumbs, {800, 600});
  // At 800 pixels the toolbar sits at 230.
  EXPECT_EQ(w.toolbarTitleSelectViewMode->x(), 230);
  EXPECT_TRUE(w.atnViewModeSmall->isChecked());
  EXPECT_FALSE(row(0).cellInstalled[0]);

  QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(row(0).cellInstalled[0]);
  EXPECT_TRUE(row(0).cellInstalled[1]);

  // Ctrl+D and Ctrl+G switch to the detailed list and to big thumbnails, store the mode and
  // rebuild the list. The header is visible only in the detail mode, and row height follows the
  // mode.
  QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(module_->userPreferences().viewModeTitleSelect(), TViewMode::vmDetailedList);
  EXPECT_TRUE(w.vdtTitelAuswahl->headerVisible());
  EXPECT_EQ(w.vdtTitelAuswahl->rootCount(), 2);
  QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(module_->userPreferences().viewModeTitleSelect(), TViewMode::vmBigThumbs);
  EXPECT_FALSE(w.vdtTitelAuswahl->headerVisible());
  EXPECT_EQ(w.vdtTitelAuswahl->defaultNodeHeight(), catalog::TViewModeSetting::rowHeight(TViewMode::vmBigThumbs));
}

// Sorted, Latein is cell 0 and the not-installed Musik is cell 1.
TEST_F(MainWindowTest, PopupOpensTheTitleItWasOpenedOn) {
  writeCatalog({{"Latein"}, {"Musik", false}});
  TfrmMain& w = show();
  auto& list = *w.vdtTitelAuswahl;
  ASSERT_TRUE(list.onContextPopup);
  // The popup callback is called directly with the global point and the hit (node, cell, local
  // point). The menu is hidden at once so the test goes on.
  list.onContextPopup(list.mapToGlobal(cellCentre(0, 1)), {list.root(0), 1, cellCentre(0, 1)});
  w.pmTitleSelect->hide();
  // The open action's tag keeps the cell the popup was opened on, and the action is disabled when
  // that title is not installed.
  EXPECT_EQ(w.atnTAOpenLW->tag(), 1);
  EXPECT_FALSE(w.atnTAOpenLW->isEnabled());
  list.onContextPopup(list.mapToGlobal(cellCentre(0, 0)), {list.root(0), 0, cellCentre(0, 0)});
  w.pmTitleSelect->hide();
  EXPECT_EQ(w.atnTAOpenLW->tag(), 0);
  ASSERT_TRUE(w.atnTAOpenLW->isEnabled());
  // Executing the action opens Latein, the title its tag points to.
  w.atnTAOpenLW->execute();
  EXPECT_EQ(w.formLayout, TFormLayout::flMaubrechtOderlin);
}

TEST_F(MainWindowTest, SizeChangesFillTheListAgainForTheNewWidth) {
  writeTitles(12);
  TfrmMain& w = show(TViewMode::vmMediumThumbs, {1024, 768});
  const int wideColumns = w.titleColumns();
  // The end of a move or resize re-fits the list once.
  w.setBounds(QRect(0, 0, 800, 768));
  // The re-fit after the resize comes later, so waitFor polls for up to 3000 ms. At 800 pixels the
  // toolbar moves to 230, which marks the re-fit as done.
  ASSERT_TRUE(platform::testing::waitFor("the list fitted to 800 pixels", 3000,
                                         [&] { return w.toolbarTitleSelectViewMode->x() == 230; }))
      << w.toolbarTitleSelectViewMode->x();
  EXPECT_LT(w.titleColumns(), wideColumns);
  // A maximize or restore re-fits it 100 ms after the command. Its resize
  // is not the end of a move or resize, whose re-fit is held off here.
  const std::function<void()> sizeMoveEnded = w.onSizeMoveEnded;
  w.onSizeMoveEnded = nullptr;
  w.setBounds(QRect(0, 0, 900, 768));
  ASSERT_TRUE(w.onWindowStateCommand);
  // The re-fit is seen when the toolbar reaches 350, the position for widths from 801 to 950.
  w.onWindowStateCommand(0);
  EXPECT_TRUE(platform::testing::waitFor("the list fitted to 900 pixels", 3000,
                                         [&] { return w.toolbarTitleSelectViewMode->x() == 350; }))
      << w.toolbarTitleSelectViewMode->x();
  // The saved handler is put back so the window behaves normally again.
  w.onSizeMoveEnded = sizeMoveEnded;
}

TEST_F(MainWindowTest, CtrlShiftDPutsTheScreenResolutionIntoTheLogAndTheLogOnTheClipboard) {
  TfrmMain& w = show();
  module_->logger().AddHint("erste Zeile");
  // Each press logs one DPIScaleX and one DPIScaleY line, so two presses give 4, and the clipboard
  // gets the whole log.
  QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  int dpiLines = 0;
  for (const std::string& line : module_->logger().logMessages())
    if (line.find("DPIScaleX=") != std::string::npos || line.find("DPIScaleY=") != std::string::npos) ++dpiLines;
  EXPECT_EQ(dpiLines, 4);
  const QStringList clip = QApplication::clipboard()->text().split('\n');
  // The clipboard holds one line per log message, from the hint added first to the last DPIScaleY
  // line.
  EXPECT_EQ(clip.size(), int(module_->logger().logMessages().size()));
  EXPECT_TRUE(clip.first().contains("erste Zeile"));
  EXPECT_TRUE(clip.last().contains("DPIScaleY="));
}

TEST_F(MainWindowTest, ClosingStoresTheWindowAndSavesThePreferences) {
  writeTitles(1);
  TfrmMain& w = show(TViewMode::vmDetailedList, {900, 700});
  w.setBounds(QRect(10, 20, 900, 700));
  int closes = 0;
  // The wrapper counts closes and still calls the original handler, so closing behaves as before.
  auto previous = w.onClose;
  w.onClose = [&] {
    ++closes;
    previous();
  };
  w.atnCloseApplication->execute();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(closes, 1);
  // The stored rectangle keeps the 900 x 700 size set by setBounds.
  const catalog::TRect stored = module_->userPreferences().mainWin();
  EXPECT_EQ(stored.Right - stored.Left, 900);
  EXPECT_EQ(stored.Bottom - stored.Top, 700);
  // The file name is used exactly as the preferences write it; the test checks the file exists and
  // holds the window entry.
  const std::string file = module_->userFolder() + "prefrences.xml";
  ASSERT_TRUE(std::filesystem::exists(file));
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("mainWindowS"), std::string::npos);

  // The next window opens at the stored rectangle.
  window_.reset();
  // The preferences are read back from the file, so the next window gets its size from what was
  // saved.
  module_->userPreferences().loadFromFile();
  TfrmMain again;
  EXPECT_EQ(again.bounds().size(), QSize(900, 700));

  // A rectangle without area, as a damaged file may give, is not used.
  module_->userPreferences().setMainWin({300, 200, 100, 900});
  // The damaged rectangle is saved first (saveToFile must return 0), so the window reads it as it
  // would from disk. It then falls back to 1024 x 768 at the origin.
  ASSERT_EQ(module_->userPreferences().saveToFile(), 0);
  TfrmMain damaged;
  EXPECT_EQ(damaged.bounds(), QRect(0, 0, 1024, 768));
}

}  // namespace
}  // namespace ui
