// The main window with an open title: layouts, chapter tree and page
// navigation, page preview, information texts, materials grid, extras and
// the menu commands, on small catalogs written by the tests.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "catalog/base/catalog_test_util.h"
#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/materialien.h"
#include "catalog/sys/jpeg_image.h"
#include "catalog/sys/special_folders.h"
#include "catalog/user/user_test_util.h"
#include "catalog/user/data_module.h"
#include "catalog/user/tree_view_styler.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/imprint_dlg.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/main/main_window.h"
#include "ui/platform/color.h"
#include "ui/platform/edit.h"
#include "catalog/user/main_form_theme.h"
#include "ui/platform/html_text.h"
#include "ui/platform/image_view.h"
#include "ui/platform/modal_host.h"
#include "ui/platform/panel.h"
#include "ui/platform/poly_menu.h"
#include "ui/platform/smooth_button.h"
#include "ui/platform/tab_control.h"
#include "ui/platform/test_app.h"
#include "ui/platform/tool_bar.h"
#include "ui/platform/track_bar.h"
#include "ui/res/resource_manager.h"

namespace ui {
namespace {

using catalog::TViewMode;
using platform::VirtualNode;

constexpr const char* kIsbn = "978-3-12-111111-1";

// What the written title looks like.
struct TitleSpec {
  int layout = 1;
  int vendor = 1;
  int lists = 1;            // materials lists (tabs or buttons)
  int materials = 12;       // materials of the first list
  std::string listCaption = "Arbeitsblätter";
  bool fallbackPreview = false;  // page 8's preview lies only in a fallback folder
  bool pdfPreviews = false;      // pages 1 to 3 preview as PDF: a red page, a broken file, a page of no size
  std::string pagesFolder = "pages";  // the folder of the page previews (as on disk)
};

// A one-page PDF of w x h points whose page draws `content`.
std::string onePagePdf(double w, double h, const std::string& content) {
  std::string pdf = "%PDF-1.4\n";
  std::string offsets;
  const std::string objects[] = {
      "<</Type/Catalog/Pages 2 0 R>>",
      "<</Type/Pages/Kids[3 0 R]/Count 1>>",
      "<</Type/Page/Parent 2 0 R/Contents 4 0 R/MediaBox[0 0 " + std::to_string(w) + " " + std::to_string(h) + "]>>",
      "<</Length " + std::to_string(content.size()) + ">>\nstream\n" + content + "\nendstream",
  };
  for (int i = 0; i < 4; ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
    offsets += entry;
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 5\n0000000000 65535 f \n" + offsets + "trailer\n<</Size 5/Root 1 0 R>>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// The chapter tree of every test title. Page 12 is a double page (12/13).
const char* const kTree = R"(
    <item text="1 Anfang" chap="1" ichap="1" page="1" pagelast="5" font-weight="bold">
      <item text="1.1 Erste" chap="1.1" ichap="1.1" page="1" pagelast="2"/>
      <item text="1.2 Zweite" chap="1.2" ichap="1.2" page="3" pagelast="5">
        <item text="1.2.1 Drei" chap="1.2.1" ichap="1.2.1" page="3" pagelast="3"/>
        <item text="1.2.2 Vier|und Fünf" chap="1.2.2" ichap="1.2.2" page="4" pagelast="5"/>
      </item>
    </item>
    <item text="2 Mitte" chap="2" ichap="2" page="6" pagelast="13" font-weight="bold">
      <item text="2.1 Zwölf" chap="2.1" ichap="2.1" page="12" pagelast="12"/>
      <item text="2.2 Dreizehn" chap="2.2" ichap="2.2" page="13" pagelast="13"/>
      <item text="2.3 Elf" chap="2.3" ichap="2.3" page="11" pagelast="11"/>
      <item text="2.4 Zwölf bis Zwanzig" chap="2.4" ichap="2.4" page="12" pagelast="20"/>
    </item>
    <item text="3 Ende" chap="3" ichap="3" page="14" pagelast="20" font-weight="bold">
      <item text="3.1 Ohne Seite" chap="3.1" ichap="3.1" page="50" pagelast="50"/>
    </item>
)";

class MainWindowTitleTest : public ::testing::Test, platform::testing::WithApp {
 protected:
  void SetUp() override { newModule(); }

  // Each window gets a data module of its own, which scans the folder anew.
  void newModule() {
    window_.reset();
    catalog::dModule = nullptr;
    module_.reset();
    catalog::TdModuleEnvironment e;
    e.folders = catalog::testing::homeFolders(tmp_.path("home"), tmp_.path("bin/"));
    e.workingFolder = tmp_.path("work/");
    e.scanFolders = {tmp_.path("products")};
    module_ = std::make_unique<catalog::TdModule>(e);
    catalog::dModule = module_.get();
    TfrmMain::desktopOpener = [this](const QUrl& url, QString*) {
      opened_ << url.toString();
      return 0;
    };
  }
  void TearDown() override {
    window_.reset();
    TfrmMain::desktopOpener = nullptr;
    catalog::dModule = nullptr;
    module_.reset();
  }

  static std::string jpeg(uint32_t colour, int w = 62, int h = 88) {
    catalog::sys::Bitmap24 bitmap(w, h);
    bitmap.fill(colour);
    return catalog::sys::encodeJpeg(bitmap, {.quality = 90});
  }

  // The product file, the title file, its materials lists, page previews
  // (JPEG; page 5 has none, page 6 a broken one, page 7 a PNG name) and
  // thumbnails.
  void writeTitle(const TitleSpec& spec) {
    const std::string isbn = kIsbn;
    tmp_.write("products/product.xml",
               "<product><title>Produkt</title><vendor value=\"" + std::to_string(spec.vendor) +
                   "\"/><isbn value=\"978-3-12-000000-0\"/><installed state=\"1\"/><region id=\"BY,BW\"><title>Testbuch "
                   "5</title><isbn value=\"" + isbn + "\" state=\"1\"/><database file=\"t.xml\"/><installed state=\"1\"/>"
                   "</region></product>");
    std::ostringstream book;
    book << "<book version=\"1.2\" layout=\"" << spec.layout << "\" search-option=\"1\"><title>Testbuch 5</title>"
         << "<subtitle>Für die Schule</subtitle><isbn value=\"" << isbn << "\"/><guid value=\"{0F1E2D3C-4B5A-6978-8796-"
         << "A5B4C3D2E1F0}\"/><clevel value=\"5-6\"/><tabcaption value=\"Schülerbuch\"/>";
    for (int l = 0; l < spec.lists; ++l)
      book << "<include file=\"m" << l << ".xml\" path=\"" << isbn << "/\" type=\"ab\"/>";
    book << "<include file=\"zu.xml\" path=\"" << isbn << "/\" type=\"zu\"/>";
    std::string pagesAttr;
    for (const char c : spec.pagesFolder)
      pagesAttr += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    book << "<pagepreviews path=\"" << isbn << "/" << pagesAttr << "/\"" << (spec.fallbackPreview ? " fallback-option=\"ppv.xml\"" : "")
         << "><page value=\"front\" file=\"u1.jpg\" hires=\"u1.pdf\" spred=\"0\"/>";
    for (int p = 1; p <= 20; ++p) {
      if (p == 13) continue;  // part of the double page 12/13
      const std::string name = (p < 10 ? "00" : "0") + std::to_string(p);
      const bool pdf = spec.pdfPreviews && p <= 3;
      const std::string file = pdf ? name + ".pdf" : p == 7 ? name + ".png" : p == 9 ? name + ".JPG" : name + ".jpg";
      book << "<page value=\"" << p << "\" file=\"" << file << "\" hires=\"" << name << ".pdf\" spred=\""
           << (p == 12 ? 1 : 0) << "\"/>";
      tmp_.write("products/" + isbn + "/" + spec.pagesFolder + "/" + name + ".pdf", "%PDF-1.4");
      if (pdf) {
        const std::string page = p == 1   ? onePagePdf(595, 842, "1 0 0 rg 0 0 595 842 re f")
                                 : p == 2 ? std::string("%PDF-1.4\nbroken")
                                          : onePagePdf(0, 0, "");
        tmp_.write("products/" + isbn + "/" + spec.pagesFolder + "/" + file, page);
      } else if (p != 5 && p != 8) {
        tmp_.write("products/" + isbn + "/" + spec.pagesFolder + "/" + file, p == 6 ? "broken" : jpeg(0x2060A0));
      }
    }
    tmp_.write("products/" + isbn + "/" + spec.pagesFolder + "/u1.jpg", jpeg(0x00A000));
    if (spec.fallbackPreview) {
      tmp_.write("products/" + isbn + "/" + spec.pagesFolder + "/ppv.xml", "<ppvfallback><fd path=\"" + tmp_.path("fallback/") + "\"/></ppvfallback>");
      tmp_.write("fallback/008.jpg", jpeg(0x0000C0));
      tmp_.write("fallback/008.pdf", "%PDF-1.4");
    }
    book << "</pagepreviews><treeview>" << kTree << "</treeview>";
    book << "<imprint><section id=\"program\">Verlag Muster\\n Musterstraße 1\\n 12345 Musterstadt</section></imprint>";
    book << "</book>";
    tmp_.write("products/t.xml", book.str());

    for (int l = 0; l < spec.lists; ++l) {
      std::ostringstream list;
      list << "<arbeitsblaetter><guid value=\"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1A" << l << "}\"/><isbn value=\"" << isbn
           << "\"/><tabcaption value=\"" << spec.listCaption << (l ? std::to_string(l) : std::string())
           << "\"/><thumbpath value=\"" << isbn << "/thumbs/\"/><installdir value=\"" << tmp_.path("files/")
           << "\" default=\"files/\"/>";
      const int count = l == 0 ? spec.materials : 2;
      const char* const chapters[] = {"1.1", "1.2.1", "1.2.2", "2.1", "2.2", "2.3", "3"};
      const char* const pages[] = {"1", "3", "4", "12", "13", "11", "14"};
      for (int i = 0; i < count; ++i) {
        const int c = i % 7;
        const bool link = i == 2;
        const std::string file = link ? "https://www.example.org/x.html" : i == 3 ? "ohneendung" : "m" + std::to_string(i) + (i == 4 ? ".jpg" : ".pdf");
        list << "<ab ichap=\"" << chapters[c] << "\" page=\"" << pages[c] << "\" type=\"" << (link ? 17 : 3)
             << "\" flags=\"0\"><title>Material " << i << "</title><file>" << file << "</file><thumb>t" << i
             << ".jpg</thumb><text>Wort</text></ab>";
        tmp_.write("products/" + isbn + "/thumbs/t" + std::to_string(i) + ".jpg", jpeg(0x808080, 30, 40));
      }
      list << "</arbeitsblaetter>";
      tmp_.write("products/" + isbn + "/m" + std::to_string(l) + ".xml", list.str());
    }
    tmp_.write("files/m1.pdf", "%PDF-1.4");
    tmp_.write("products/" + isbn + "/zu.xml",
               "<zusatzmaterialien version=\"1.2\"><installdir value=\"" + tmp_.path("files/") +
                   "\"/><treeview><resource directory=\"1\" visible=\"1\" stoppnode=\"1\" path=\"" + tmp_.path("files/") +
                   "\"><treecaption>Lehrerband</treecaption><info>Für Lehrkräfte</info>"
                   "<description>Erste Zeile\\nZweite Zeile\\nDritte Zeile</description>"
                   "<resource visible=\"1\" link=\"1\"><file>a.pdf</file><treecaption>Heft A</treecaption>"
                   "<info>Heft A</info></resource></resource></treeview></zusatzmaterialien>");
  }

  TfrmMain& open(const TitleSpec& spec = {}, QSize size = {1200, 800}) {
    newModule();
    writeTitle(spec);
    window_ = std::make_unique<TfrmMain>();
    window_->setBounds(QRect(QPoint(0, 0), size));
    window_->show();
    window_->openLehrwerk(0);
    return *window_;
  }

  VirtualNode* node(const std::string& chap) { return window_->findChapterNode(QString::fromStdString(chap)); }
  catalog::TTreeNodeData& data(const std::string& chap) { return *TfrmMain::ChapterTree::data(node(chap)); }
  catalog::TPageList& pages() { return window_->lehrwerkDetailsSelected->pageInfos(); }
  QString infoLine(int i) { return window_->htStaticLWInfoText->lines().value(i); }

  // Runs a function while modal boxes are answered; returns the lines of
  // the boxes shown.
  QStringList boxLines(const std::function<void()>& action) {
    QStringList lines;
    platform::ModalHost host([&](platform::Form& form) {
      if (auto* box = dynamic_cast<TfrmHtmlBoxLinux*>(&form)) {
        lines << box->sTxtMsgCapation->text();
        lines << box->messageText->lines();
      }
      form.setModalResult(platform::Form::mrOk);
    });
    action();
    return lines;
  }

  catalog::testing::TempFolder tmp_;
  std::unique_ptr<catalog::TdModule> module_;
  std::unique_ptr<TfrmMain> window_;
  QStringList opened_;
};

// ---- Layouts -------------------------------------------------------------------------

TEST_F(MainWindowTitleTest, LayoutFromTheLayoutValueAndTheVendor) {
  struct Case {
    int layout, vendor;
    TFormLayout expected;
    int bigPicture;  // picture index of "Vorschau groß"
  };
  const Case cases[] = {
      {0, 4, TFormLayout::flTramwick, 12},          {7, 1, TFormLayout::flMaubrechtOderlin, 4},
      {2, 2, TFormLayout::flMaubrechtOderlin, 8},   {10, 2, TFormLayout::flOderlinGrundschule, 0},
      {5, 1, TFormLayout::flTramwick, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    TfrmMain& w = open({.layout = c.layout, .vendor = c.vendor});
    ASSERT_NE(w.lehrwerkSelected, nullptr);
    EXPECT_EQ(w.formLayout, c.expected);
    EXPECT_EQ(w.windowTitle(), "Testbuch 5 - Quendral");
    EXPECT_EQ(w.atnViewModeBig->imageIndex(), c.bigPicture);
    const bool oderlinLook = c.expected == TFormLayout::flMaubrechtOderlin && c.vendor == 2;
    if (c.expected == TFormLayout::flMaubrechtOderlin) {
      EXPECT_EQ(w.lehrwerkTreeViewStyler, oderlinLook ? &module_->programConfiguration().oderlinTreeViewStyler()
                                                      : &module_->programConfiguration().maubrechtTreeViewStyler());
    }
    // The book page is shown first, on the front cover.
    EXPECT_TRUE(w.lwPagesVisible);
    EXPECT_EQ(w.seiteSelected, pages().U1());
    EXPECT_FALSE(w.atnViewModeSmall->isEnabled());
    EXPECT_EQ(w.atnSwitchToTitleSelect->text(),
              c.expected == TFormLayout::flOderlinGrundschule ? "Titel-Auswahl" : "Zur Titelauswahl");
    EXPECT_EQ(w.mmiHilfe->title(), c.expected == TFormLayout::flOderlinGrundschule ? "&Infos" : "?");
    EXPECT_TRUE(w.mmiImpressum->isVisible());
    EXPECT_EQ(w.mmiImpressum->text(), "Impressum Testbuch 5");
    // The title has no title-button picture.
    EXPECT_TRUE(w.imgTitleBtn->picture().isNull());
    if (c.expected == TFormLayout::flMaubrechtOderlin) {
      EXPECT_EQ(w.imgTitleBtn->toolTip(), "Datei nicht gefunden...");
    }
    w.switchToTitleSelect();
    EXPECT_EQ(w.formLayout, TFormLayout::flTitleSelect);
    EXPECT_FALSE(w.mmiImpressum->isVisible());
    EXPECT_EQ(w.mmiImpressum->text(), "Impressum %s");
  }
}

TEST_F(MainWindowTitleTest, EachLookDrawsMenusToolBarsAndTabsInItsOwnColoursAndPictures) {
  struct Look {
    int layout, vendor;
    int pictureOffset;  // the look's picture numbers
  };
  const Look looks[] = {{1, 1, 0}, {2, 2, 10000}, {5, 4, 20000}};
  const auto pixel = [](QWidget& widget, QPoint at) { return widget.grab().toImage().pixelColor(at); };
  const auto name = [](platform::TColor color) { return platform::toQColor(color).name(); };
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
  };
  std::set<QRgb> tabBands;
  std::set<platform::TColor> hoverColours;
  for (const Look& look : looks) {
    SCOPED_TRACE(look.layout);
    TfrmMain& w = open({.layout = look.layout, .vendor = look.vendor});
    const catalog::TMFTheme& theme = *w.lehrwerkTheme;
    // The menu bar, at its empty right end, and a popup in the look's
    // colours.
    EXPECT_EQ(pixel(*w.mainMenu, {w.mainMenu->width() - 4, w.mainMenu->height() / 2}).name(),
              name(theme.fMenuRootItemColor));
    w.pmMatrialienTab->resize(w.pmMatrialienTab->sizeHint());
    EXPECT_EQ(pixel(*w.pmMatrialienTab, {w.pmMatrialienTab->width() - 4, w.pmMatrialienTab->height() / 2}).name(),
              name(theme.fMenuBackgroundColor));
    // The chosen view mode's tool button is framed in the look's hover
    // colour.
    platform::Action* mode = nullptr;
    for (platform::Action* a : {w.atnViewModeSmall, w.atnViewModeMedium, w.atnViewModeBig, w.atnViewModeDetails})
      if (a->isChecked()) mode = a;
    ASSERT_NE(mode, nullptr);
    platform::ToolButton* button = w.toolbarViewMode->buttonFor(mode);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(pixel(*button, {button->width() / 2, 0}).name(), name(theme.fMenuRootItemHoverColor));
    hoverColours.insert(theme.fMenuRootItemHoverColor);
    // The active tab takes the top band of the look's active-tab picture,
    // in the left strip of layout 1 too.
    const auto expectBand = [&](platform::TabControl& tabs, int pictureNumber) {
      const QImage picture = TResourceManager::GetResourceAsBMP(pictureNumber + look.pictureOffset);
      ASSERT_FALSE(picture.isNull()) << pictureNumber;
      const QColor band = picture.pixelColor(picture.width() / 2, 2);
      const QRect tab = tabs.tabRect(tabs.activeIndex());
      const QColor drawn = pixel(tabs, {tab.center().x(), tab.top() + 2});
      EXPECT_TRUE(near(drawn, band)) << drawn.name().toStdString() << " instead of " << band.name().toStdString();
      if (pictureNumber == 5001) tabBands.insert(band.rgb());
    };
    const bool tramwick = w.formLayout == TFormLayout::flTramwick;
    expectBand(tramwick ? *w.pgcLWTramwickRight : *w.pgcLWMaubrechtOderlinRight, 5001);
    if (!tramwick) expectBand(*w.pgcLWMaubrechtOderlinLeft, 5011);
    // The track bars' thumbs are the look's.
    EXPECT_EQ(w.trackBarMaterialien->pictures().thumb[0],
              TResourceManager::GetResourceAsBMP(5056 + look.pictureOffset));
  }
  // The three looks differ where they were compared.
  EXPECT_EQ(tabBands.size(), 3u);
  EXPECT_EQ(hoverColours.size(), 3u);
}

// A look is the same whichever title was open before: a layout-1 title
// opened again after a title of another layout draws its menu bar and the
// frame of its chosen view-mode button in its own colours.
TEST_F(MainWindowTitleTest, ALookTakesNoColoursFromTheTitleOpenBefore) {
  TfrmMain& w = open({.layout = 1});
  const auto look = [&w]() -> std::pair<QRgb, QRgb> {
    platform::Action* mode = nullptr;
    for (platform::Action* a : {w.atnViewModeSmall, w.atnViewModeMedium, w.atnViewModeBig, w.atnViewModeDetails})
      if (a->isChecked()) mode = a;
    platform::ToolButton* button = mode ? w.toolbarViewMode->buttonFor(mode) : nullptr;
    if (!button) return {};
    return {w.mainMenu->grab().toImage().pixel(w.mainMenu->width() - 4, w.mainMenu->height() / 2),
            button->grab().toImage().pixel(button->width() / 2, 0)};
  };
  const std::pair<QRgb, QRgb> own = look();
  ASSERT_NE(own.first, 0u);
  for (const int before : {5, 2, 10}) {
    SCOPED_TRACE(before);
    for (const int layout : {before, 1}) {
      writeTitle({.layout = layout});
      w.switchToTitleSelect();
      w.openLehrwerk(0);
    }
    ASSERT_EQ(w.formLayout, TFormLayout::flMaubrechtOderlin);
    EXPECT_EQ(look(), own);
  }
}

TEST_F(MainWindowTitleTest, TabsCarryTheListCountsAndSwitchBetweenPageAndGrid) {
  TfrmMain& w = open({.lists = 2});
  platform::TabControl& tabs = *w.pgcLWMaubrechtOderlinRight;
  ASSERT_EQ(tabs.count(), 3);
  EXPECT_EQ(tabs.tab(0).caption, "Schülerbuch");
  EXPECT_EQ(tabs.tab(0).tag, -1);
  EXPECT_EQ(tabs.tab(1).name, "ts_0");
  EXPECT_EQ(tabs.tab(1).caption, "Arbeitsblätter [12]");
  EXPECT_EQ(tabs.tab(2).caption, "Arbeitsblätter1 [2]");

  tabs.setActiveIndex(1, true);
  EXPECT_FALSE(w.lwPagesVisible);
  EXPECT_TRUE(w.vdtMaterialien->isVisible());
  EXPECT_FALSE(w.imagePage->isVisible());
  EXPECT_TRUE(w.atnViewModeSmall->isEnabled());
  EXPECT_EQ(w.materialienSelected, w.lehrwerkDetailsSelected->getMaterialien(0));
  EXPECT_EQ(infoLine(0), "<b>Arbeitsblätter zu Testbuch 5</b> (111111)<br/>");

  // A chapter filters every list; the captions follow.
  w.selectChapter(node("1.2"));
  EXPECT_EQ(tabs.tab(1).caption, "Arbeitsblätter [4]");  // 1.2.1 and 1.2.2, twice each
  EXPECT_EQ(infoLine(0), "<b>Arbeitsblätter zu Testbuch 5</b> (111111), Kapitel \"1.2 Zweite\"<br/>");
  w.selectChapter(node("3.1"));
  EXPECT_EQ(tabs.tab(2).caption, "Arbeitsblätter1 [0]");
  tabs.setActiveIndex(2, true);
  EXPECT_TRUE(infoLine(1).contains("Für dieses Kapitel sind keine Materialien verfügbar!"));

  tabs.setActiveIndex(0, true);
  EXPECT_TRUE(w.lwPagesVisible);
  EXPECT_TRUE(w.imagePage->isVisible());
  EXPECT_FALSE(w.vdtMaterialien->isVisible());

  // Closing the title frees the tabs.
  w.switchToTitleSelect();
  EXPECT_EQ(tabs.count(), 0);
}

TEST_F(MainWindowTitleTest, PrimarySchoolButtonsWrapIntoRowsAndReflow) {
  TfrmMain& w = open({.layout = 10, .vendor = 2, .lists = 9, .listCaption = "Kopiervorlagen zum Unterricht"},
                     {1000, 700});
  ASSERT_EQ(w.materialienBtns.size(), 9u);
  EXPECT_EQ(w.materialienBtns[0]->objectName(), "btnGrundschule_0");
  EXPECT_EQ(w.materialienBtns[0]->badge(), "12");
  const QRect book = w.btnGrundschuleLehrwerk->geometry();
  EXPECT_EQ(book.topLeft(), QPoint(25, 22));
  EXPECT_EQ(w.materialienBtns[0]->geometry().left(), book.right() + 1 + 10);
  EXPECT_EQ(w.materialienBtns[0]->y(), book.top() - 5);
  for (platform::SmoothButton* b : w.materialienBtns) EXPECT_EQ(b->height(), 32);
  EXPECT_EQ(book.height(), 32);
  EXPECT_EQ(w.gBtnGrundschuleOver->pos(), QPoint(108, 129));
  std::set<int> rows;
  for (platform::SmoothButton* b : w.materialienBtns) rows.insert(b->y());
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(*std::next(rows.begin()) - *rows.begin(), 35);
  const int rowsBefore = int(rows.size());

  // A wider window needs fewer rows.
  w.setBounds(QRect(0, 0, 1900, 700));
  w.onSizeMoveEnded();  // as the form reports the end of a resize
  std::set<int> wide;
  for (platform::SmoothButton* b : w.materialienBtns) wide.insert(b->y());
  EXPECT_LT(int(wide.size()), rowsBefore);

  // A button shows its list and turns blue; the others and the book are white.
  w.materialienBtns[1]->click();
  EXPECT_EQ(w.materialienSelected, w.lehrwerkDetailsSelected->getMaterialien(1));
  EXPECT_EQ(w.materialienBtns[1]->color(), QColor(0x79, 0xAD, 0xD0));
  EXPECT_EQ(w.materialienBtns[0]->color(), QColor(Qt::white));
  EXPECT_EQ(w.btnGrundschuleLehrwerk->color(), QColor(Qt::white));
  w.btnGrundschuleLehrwerk->click();
  EXPECT_TRUE(w.lwPagesVisible);

  w.switchToTitleSelect();
  EXPECT_TRUE(w.materialienBtns.empty());
}

// ---- Chapter tree and pages -------------------------------------------------------------

TEST_F(MainWindowTitleTest, PageThirteenSelectsTheDoublePageAndMarksItsNodes) {
  TfrmMain& w = open();
  w.edtJumpToPage->setText("13");
  w.jumpToPage();
  ASSERT_NE(w.seiteSelected, nullptr);
  EXPECT_EQ(w.seiteSelected->seitenNummer(), 12);
  EXPECT_EQ(w.filterSettingsSelected->filterMode(), catalog::TMatFilterMode::fmSeite);
  EXPECT_EQ(w.filterSettingsSelected->pageRange(), (catalog::TPageInterval{12, 13}));
  EXPECT_TRUE(w.edtJumpToPage->text().isEmpty());
  // The node found holds page 12; the nodes of its level whose page texts
  // pair with it are marked too, "11" is not.
  EXPECT_EQ(w.vdtInhalt->focusedNode(), node("2.1"));
  EXPECT_EQ(data("2.1").heighlight, 1);
  EXPECT_EQ(data("2.2").heighlight, 1);
  EXPECT_EQ(data("2.3").heighlight, 0);
  EXPECT_EQ(data("2").heighlight, 0);
  EXPECT_EQ(infoLine(0), "<b>Seiten:</b> 12/13");
  EXPECT_TRUE(w.materialienSelected == nullptr);
  EXPECT_EQ(w.lehrwerkDetailsSelected->getMaterialien(0)->count(), 4);  // pages 12 and 13
}

TEST_F(MainWindowTitleTest, PageNumbersOutsideTheBookShowTheBox) {
  TfrmMain& w = open();
  const QStringList lines = boxLines([&] {
    w.edtJumpToPage->setText("77");
    w.jumpToPage();
  });
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines[0], "Gehe zu Seite...");
  EXPECT_TRUE(lines.join("").contains("Die eingegebene Seitenzahl liegt"));
  EXPECT_TRUE(lines.join("").contains("nicht im verfügbaren Bereich!"));
  EXPECT_TRUE(w.edtJumpToPage->text().isEmpty());
  EXPECT_EQ(w.seiteSelected, pages().U1());
  // Text that is no number does nothing.
  EXPECT_TRUE(boxLines([&] {
                w.edtJumpToPage->setText("abc");
                w.jumpToPage();
              }).isEmpty());
}

TEST_F(MainWindowTitleTest, PageTurnsFromTheCoverToTheLastPage) {
  TfrmMain& w = open();
  EXPECT_TRUE(w.atnLWNextPage->isEnabled());
  EXPECT_FALSE(w.atnLWPrevPage->isEnabled());
  w.atnLWNextPage->execute();
  EXPECT_EQ(w.seiteSelected, pages().pageInfoFromIndex(0));
  EXPECT_TRUE(w.atnLWPrevPage->isEnabled());
  w.atnLWPrevPage->execute();
  EXPECT_EQ(w.seiteSelected, pages().U1());
  EXPECT_EQ(w.filterSettingsSelected->filterMode(), catalog::TMatFilterMode::fmNone);
  EXPECT_EQ(w.vdtInhalt->focusedNode(), nullptr);
  w.gotoSeite(pages().pageInfoFromIndex(pages().count() - 1));
  EXPECT_EQ(w.seiteSelected->seitenNummer(), 20);
  EXPECT_FALSE(w.atnLWNextPage->isEnabled());
}

TEST_F(MainWindowTitleTest, ScrollButtonsFollowTheChapterTree) {
  // With every chapter open the tree is higher than its view, closed it fits.
  TfrmMain& w = open({}, {1200, 520});
  for (const char* chap : {"1", "1.2", "2", "3"}) w.vdtInhalt->setExpanded(node(chap), true);
  platform::VirtualTreeBase& tree = *w.vdtInhalt;
  ASSERT_GT(tree.totalHeight(), tree.clientRowsHeight());
  EXPECT_EQ(tree.offsetY(), 0);
  EXPECT_FALSE(w.atnVdtInhaltScrollDown->isEnabled());
  EXPECT_TRUE(w.atnVdtInhaltScrollUp->isEnabled());
  // Each step moves 2 pixels toward the end, until the last row shows.
  w.atnVdtInhaltScrollUp->execute();
  EXPECT_EQ(tree.offsetY(), -2);
  EXPECT_TRUE(w.atnVdtInhaltScrollDown->isEnabled());
  for (int step = 0; step < 1000 && w.atnVdtInhaltScrollUp->isEnabled(); ++step) w.atnVdtInhaltScrollUp->execute();
  EXPECT_FALSE(w.atnVdtInhaltScrollUp->isEnabled());
  EXPECT_LE(tree.offsetY(), tree.clientRowsHeight() - tree.totalHeight() + 1);
  // And back to the top.
  for (int step = 0; step < 1000 && w.atnVdtInhaltScrollDown->isEnabled(); ++step) w.atnVdtInhaltScrollDown->execute();
  EXPECT_EQ(tree.offsetY(), 0);
  EXPECT_TRUE(w.atnVdtInhaltScrollUp->isEnabled());
  // Closing the chapters again: the tree fits, neither button is offered.
  for (const char* chap : {"1", "2", "3"}) w.vdtInhalt->setExpanded(node(chap), false);
  EXPECT_FALSE(w.atnVdtInhaltScrollUp->isEnabled());
  EXPECT_FALSE(w.atnVdtInhaltScrollDown->isEnabled());
}

TEST_F(MainWindowTitleTest, ChapterSelectionSetsPageFilterAndInfoText) {
  TfrmMain& w = open();
  w.selectChapter(node("1.2.2"));
  EXPECT_EQ(w.seiteSelected->seitenNummer(), 4);
  EXPECT_EQ(w.filterSettingsSelected->filterMode(), catalog::TMatFilterMode::fmKapitel);
  EXPECT_EQ(w.filterSettingsSelected->chapters(), std::vector<std::string>{"1.2.2"});
  EXPECT_EQ(infoLine(0), "<b>1.2.2 Vier; und Fünf</b><br/>");
  EXPECT_EQ(infoLine(1), "Seite: 4 / 5");
  EXPECT_TRUE(w.vdtInhalt->isVisibleNode(node("1.2.2")));
  w.selectChapter(node("2.4"));
  EXPECT_EQ(infoLine(1), "Seite: 12 bis 20");
  // A chapter whose first page does not exist selects no page: the preview
  // shows the empty outline.
  w.selectChapter(node("3.1"));
  EXPECT_EQ(w.seiteSelected, nullptr);
  EXPECT_TRUE(w.atnViewPageProperties->isEnabled());
  // The title label returns to the cover.
  w.gotoRootVdtInhalt();
  EXPECT_EQ(w.seiteSelected, pages().U1());
  EXPECT_EQ(infoLine(0), "<b>Testbuch 5</b> (111111) Bayern/Baden-Württemberg<br/>");
  EXPECT_EQ(infoLine(1), "Für die Schule");
}

TEST_F(MainWindowTitleTest, HierarchicalMarksOfAThirdLevelNode) {
  TfrmMain& w = open({.layout = 5, .vendor = 4});
  ASSERT_TRUE(w.lehrwerkTheme->ftvUseHierarchicalColorScheme);
  w.selectChapter(node("1.2.1"));
  EXPECT_EQ(data("1.2.1").heighlight, 1);
  EXPECT_EQ(data("1.2").heighlight, 6);
  EXPECT_EQ(data("1").heighlight, 7);
  EXPECT_EQ(data("1.1").heighlight, 2);
  EXPECT_EQ(data("1.2.2").heighlight, 3);  // the last of its run
  EXPECT_EQ(data("2").heighlight, 0);
  EXPECT_EQ(data("2.1").heighlight, 0);
}

TEST_F(MainWindowTitleTest, ChapterNodesAreMeasuredOnce) {
  TfrmMain& w = open();
  const catalog::TTreeNodeData& d = data("1.2.2");
  EXPECT_TRUE(d.heightComputed);
  EXPECT_EQ(d.linesUsed, 2);
  EXPECT_EQ(d.capLines[0], "1.2.2 Vier");
  EXPECT_EQ(d.capLines[1], "und Fünf");
  // Level-0 nodes of this styler have their fixed height.
  EXPECT_EQ(w.vdtInhalt->nodeHeight(node("1")), module_->programConfiguration().maubrechtTreeViewStyler().fixedMainNodeHeight());
}

// ---- Preview ------------------------------------------------------------------------------------

TEST_F(MainWindowTitleTest, PreviewsOfPresentMissingBrokenAndOtherFiles) {
  TfrmMain& w = open();
  const auto centre = [&] { return QColor(w.imagePage->picture().toImage().pixel(w.imagePage->width() / 2, w.imagePage->height() / 2)); };
  const QRect outline = TfrmMain::previewOutlineRect(w.imagePage->width(), w.imagePage->height());
  const auto outlineDrawn = [&] {
    const QImage image = w.imagePage->picture().toImage();
    return QColor(image.pixel(outline.left(), outline.top() + outline.height() / 2)) == QColor(93, 93, 93) &&
           QColor(image.pixel(w.imagePage->width() / 2, w.imagePage->height() / 2)) == QColor(Qt::white);
  };
  // The cover: a green JPEG, fitted and framed; only the next-page zone.
  EXPECT_GT(centre().green(), 120);
  EXPECT_LT(centre().red(), 60);
  EXPECT_TRUE(w.imgRangePrevBtn.isNull());
  EXPECT_FALSE(w.imgRangeNextBtn.isNull());
  // Page 1: an orange JPEG with both zones.
  w.gotoSeite(pages().getSeiteExact(1));
  EXPECT_GT(centre().red(), 120);
  EXPECT_LT(centre().blue(), 60);
  EXPECT_FALSE(w.imgRangePrevBtn.isNull());
  EXPECT_FALSE(w.imgRangeNextBtn.isNull());
  // Page 5 has no preview, page 6 a broken one: the outline, no error.
  for (int page : {5, 6}) {
    SCOPED_TRACE(page);
    w.gotoSeite(pages().getSeiteExact(page));
    EXPECT_TRUE(outlineDrawn());
    EXPECT_TRUE(w.imgRangeNextBtn.isNull());
  }
  // A ".png" preview is not drawn; a ".JPG" one is.
  w.gotoSeite(pages().getSeiteExact(7));
  EXPECT_EQ(centre(), QColor(Qt::white));
  EXPECT_FALSE(outlineDrawn());
  w.gotoSeite(pages().getSeiteExact(9));
  EXPECT_GT(centre().red(), 120);
}

TEST_F(MainWindowTitleTest, PdfPreviewsThroughTheEngineElseTheOutline) {
  TfrmMain& w = open({.pdfPreviews = true});
  const auto pixel = [&](int x, int y) { return QColor(w.imagePage->picture().toImage().pixel(x, y)); };
  const int cx = w.imagePage->width() / 2, cy = w.imagePage->height() / 2;
  const QRect outline = TfrmMain::previewOutlineRect(w.imagePage->width(), w.imagePage->height());
  // Page 1: the red page fitted by its height and centred on white, the
  // frame along the control's edge; no page-turn zones on a PDF preview.
  w.gotoSeite(pages().getSeiteExact(1));
  EXPECT_EQ(pixel(cx, cy), QColor(255, 0, 0));
  EXPECT_EQ(pixel(2, cy), QColor(Qt::white));
  EXPECT_EQ(pixel(0, cy), QColor(93, 93, 93));
  EXPECT_TRUE(w.imgRangePrevBtn.isNull());
  EXPECT_TRUE(w.imgRangeNextBtn.isNull());
  EXPECT_FALSE(w.atnViewPageProperties->isEnabled());
  // A broken file and a page of no size: the outline, the properties on
  // offer, the cursor back to normal; turning on and back draws the same.
  for (int round = 0; round < 2; ++round) {
    for (int page : {2, 3}) {
      SCOPED_TRACE(page);
      w.gotoSeite(pages().getSeiteExact(page));
      EXPECT_EQ(pixel(outline.left(), cy), QColor(93, 93, 93));
      EXPECT_EQ(pixel(cx, cy), QColor(Qt::white));
      EXPECT_TRUE(w.atnViewPageProperties->isEnabled());
      EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
  }
  w.gotoSeite(pages().getSeiteExact(1));
  EXPECT_EQ(pixel(cx, cy), QColor(255, 0, 0));
}

TEST_F(MainWindowTitleTest, PreviewFromTheFallbackFolder) {
  TfrmMain& w = open({.fallbackPreview = true});
  w.gotoSeite(pages().getSeiteExact(8));
  TPreviewFile file;
  ASSERT_TRUE(w.getPreviewFile(file));
  EXPECT_TRUE(file.loResExists);
  EXPECT_TRUE(file.hiResExists);
  EXPECT_EQ(file.folder, QString::fromStdString(tmp_.path("fallback/")));
  EXPECT_EQ(file.type, QChar('J'));
}

TEST_F(MainWindowTitleTest, PagePropertiesNameTheFolderEscaped) {
  TfrmMain& w = open({.pagesFolder = "Seiten & <b>Bilder</b>"});
  w.gotoSeite(pages().getSeiteExact(5));
  ASSERT_TRUE(w.atnViewPageProperties->isEnabled());
  const QStringList lines = boxLines([&] { w.atnViewPageProperties->execute(); });
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], "Seite");
  EXPECT_EQ(lines[1], "Pfad:<br/>");
  EXPECT_EQ(lines[2], QString::fromStdString(tmp_.path("products/")) + kIsbn + "/Seiten &amp; &lt;b&gt;Bilder&lt;/b&gt;/<br/>");
  EXPECT_FALSE(w.atnViewPageProperties->isEnabled());
}

TEST(MainWindowPreviewTest, OutlineAndFileTypes) {
  // 297 high and 400 wide: an outline of 208 x 296 pixels, 96 from the left.
  EXPECT_EQ(TfrmMain::previewOutlineRect(400, 297), QRect(96, 0, 208, 296));
  // Narrower than the outline: as wide as the control, centred vertically.
  EXPECT_EQ(TfrmMain::previewOutlineRect(100, 297), QRect(0, 78, 100, 141));
  const std::pair<const char*, char> types[] = {{".jpg", 'J'}, {".JPG", 'J'}, {".pdf", 'P'}, {".Pdf", 'P'},
                                                {".jpeg", '?'}, {".png", '?'}, {"", '?'}};
  for (const auto& [ext, type] : types) EXPECT_EQ(TfrmMain::previewFileType(ext), QChar(type)) << ext;
}

// ---- Materials grid ----------------------------------------------------------------------------

TEST_F(MainWindowTitleTest, GridCellsDetailListAndSelectionAcrossViewModes) {
  TfrmMain& w = open({}, {1400, 900});
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  auto& grid = *w.vdtMaterialien;
  module_->userPreferences().setViewModeBook(TViewMode::vmMediumThumbs);
  w.fillMaterialsGrid(true);
  const int columns = w.matColumns();
  ASSERT_GT(columns, 1);
  EXPECT_EQ(grid.rootCount(), (12 - 1) / columns + 1);
  // Material 5 selected, then the view mode changes: it stays selected.
  w.markMatCell(5);
  EXPECT_EQ(w.getSelectedMatCell(), 5);
  w.atnViewModeSmall->execute();
  EXPECT_NE(w.matColumns(), columns);
  EXPECT_EQ(w.getSelectedMatCell(), 5);
  EXPECT_EQ(grid.focusedNode(), grid.root(5 / w.matColumns()));

  w.atnViewModeDetails->execute();
  EXPECT_EQ(w.getSelectedMatCell(), 5);
  ASSERT_EQ(grid.rootCount(), 12);
  EXPECT_TRUE(grid.headerVisible());
  EXPECT_EQ(grid.column(0).caption, "Nr.");
  EXPECT_EQ(grid.column(3).caption, "Dateiname");
  const auto cell = [&](int row, int c) { return TfrmMain::MaterialsGrid::data(grid.root(row))->cellTexts[std::size_t(c)]; };
  EXPECT_EQ(cell(0, 0), "1");
  EXPECT_EQ(cell(0, 1), "pdf");
  EXPECT_EQ(cell(2, 1), "www");  // a web link whatever its name
  EXPECT_EQ(cell(3, 1), "");     // a file without extension
  EXPECT_EQ(cell(0, 2), "Material 0");
  EXPECT_EQ(cell(0, 3), "m0.pdf");
  // Choosing the mode that is already active changes nothing.
  w.atnViewModeDetails->execute();
  EXPECT_EQ(w.getSelectedMatCell(), 5);

  // A refill after a size change keeps the selection.
  w.atnViewModeBig->execute();
  w.setBounds(QRect(0, 0, 1000, 700));
  w.onSizeMoveEnded();  // as the form reports the end of a resize
  EXPECT_EQ(w.getSelectedMatCell(), 5);
}

TEST_F(MainWindowTitleTest, GridFocusPointerAndPopup) {
  TfrmMain& w = open({.materials = 5}, {1400, 900});
  module_->userPreferences().setViewModeBook(TViewMode::vmSmallThumbs);
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  auto& grid = *w.vdtMaterialien;
  ASSERT_GE(w.matColumns(), 6);
  // The empty cells of the row take no focus.
  EXPECT_FALSE(grid.setFocusedNode(grid.root(0), 5));
  EXPECT_TRUE(grid.setFocusedNode(grid.root(0), 4));
  EXPECT_EQ(infoLine(1), "Material 4");
  // The pointer over a card shows its title; over an empty cell the arrow.
  const QRect card = grid.cellRect(grid.root(0), 1);
  QTest::mouseMove(&grid, card.center());
  EXPECT_EQ(infoLine(1), "Material 1");
  EXPECT_EQ(grid.cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseMove(&grid, grid.cellRect(grid.root(0), 5).center());
  EXPECT_EQ(grid.cursor().shape(), Qt::ArrowCursor);
  // A click marks the card; a double click opens its material: the desktop
  // opens files and web addresses; a file that is not there is reported.
  QTest::mouseClick(&grid, Qt::LeftButton, {}, card.center());
  EXPECT_EQ(w.getSelectedMatCell(), 1);
  ASSERT_TRUE(platform::testing::doubleClick(&grid, card.center()));
  ASSERT_EQ(opened_.size(), 1);
  w.atnMatOpen->setTag(2);
  w.atnMatOpen->execute();
  ASSERT_EQ(opened_.size(), 2);
  EXPECT_EQ(opened_[0], QUrl::fromLocalFile(QString::fromStdString(tmp_.path("files/m1.pdf"))).toString());
  EXPECT_EQ(opened_[1], "https://www.example.org/x.html");
  const QStringList missing = boxLines([&] {
    w.atnMatOpen->setTag(0);
    w.atnMatOpen->execute();
  });
  ASSERT_GE(missing.size(), 3);
  EXPECT_EQ(missing[0], "Achtung!");
  EXPECT_EQ(missing[1] + missing[2] + missing[3], "Datei <b>m0.pdf</b>wurde nicht gefunden!<br/>");
  // "in Zwischenablage" only for a JPEG material, whichever column.
  module_->userPreferences().setViewModeBook(TViewMode::vmDetailedList);
  w.fillMaterialsGrid(true);
  for (int column = 0; column < 4; ++column) {
    const QPoint at = grid.cellRect(grid.root(4), column).center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, grid.mapToGlobal(at));
    QApplication::sendEvent(&grid, &menu);
    EXPECT_TRUE(w.atnMatCopyToClip->isEnabled()) << column;
    EXPECT_EQ(w.atnMatOpen->tag(), 4);
    w.pmMaterialien->hide();
  }
  const QPoint at = grid.cellRect(grid.root(0), 2).center();
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at, grid.mapToGlobal(at));
  QApplication::sendEvent(&grid, &menu);
  EXPECT_FALSE(w.atnMatCopyToClip->isEnabled());
  w.pmMaterialien->hide();
}

TEST_F(MainWindowTitleTest, GridRowsAndTrackBar) {
  TfrmMain& w = open({.materials = 0}, {1400, 900});
  w.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  auto& grid = *w.vdtMaterialien;
  // An empty list: one empty row when two or more columns fit, none in the
  // detail list.
  module_->userPreferences().setViewModeBook(TViewMode::vmSmallThumbs);
  w.fillMaterialsGrid(true);
  EXPECT_EQ(grid.rootCount(), 1);
  EXPECT_FALSE(w.trackBarMaterialien->isVisible());
  module_->userPreferences().setViewModeBook(TViewMode::vmDetailedList);
  w.fillMaterialsGrid(true);
  EXPECT_EQ(grid.rootCount(), 0);

  TfrmMain& many = open({.materials = 60}, {1100, 700});
  many.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  module_->userPreferences().setViewModeBook(TViewMode::vmBigThumbs);
  many.fillMaterialsGrid(true);
  const int rows = many.vdtMaterialien->rootCount();
  EXPECT_EQ(rows, (60 - 1) / many.matColumns() + 1);
  EXPECT_TRUE(many.trackBarMaterialien->isVisible());
  // The bar reaches down to the grid's bottom and no further: as many
  // positions below 0 as rows do not fit whole.
  const int rowHeight = many.vdtMaterialien->defaultNodeHeight();
  EXPECT_EQ(many.trackBarMaterialien->minimum(), many.vdtMaterialien->clientRowsHeight() / rowHeight - rows);
  EXPECT_LE(many.vdtMaterialien->geometry().right(), many.trackBarMaterialien->geometry().left());

  // A very wide window: the small cards would give more than 20 columns, a
  // row holds 20.
  TfrmMain& wide = open({.materials = 30}, {4400, 700});
  wide.pgcLWMaubrechtOderlinRight->setActiveIndex(1, true);
  module_->userPreferences().setViewModeBook(TViewMode::vmSmallThumbs);
  wide.fillMaterialsGrid(true);
  EXPECT_EQ(wide.matColumns(), 20);
  EXPECT_EQ(wide.vdtMaterialien->rootCount(), 2);
}

// The track bar beside the grid always shows where the grid is: after the
// extras view and back (the grid keeps its place), the wheel, the keys, a
// new size, a new chapter; its lowest position is the grid's bottom, and
// each step of its buttons moves the grid by a row.
TEST_F(MainWindowTitleTest, TheGridsTrackBarShowsWhereTheGridIs) {
  for (const int layout : {1, 10}) {
    SCOPED_TRACE(layout);
    TfrmMain& w = open({.layout = layout, .materials = 60}, {1024, 768});
    const bool grundschule = w.formLayout == TFormLayout::flOderlinGrundschule;
    if (grundschule) {
      ASSERT_FALSE(w.materialienBtns.empty());
      QTest::mouseClick(w.materialienBtns.front(), Qt::LeftButton);
    } else {
      platform::TabControl& right = *w.pgcLWMaubrechtOderlinRight;
      QTest::mouseClick(&right, Qt::LeftButton, {}, right.tabRect(1).center());
    }
    auto& grid = *w.vdtMaterialien;
    platform::TrackBar& bar = *w.trackBarMaterialien;
    ASSERT_TRUE(grid.isVisible());
    ASSERT_TRUE(bar.isVisible());
    const int rowHeight = grid.defaultNodeHeight();
    const auto lowest = [&] { return std::min(0, grid.clientRowsHeight() - grid.totalHeight()); };
    // The grid is where the bar says, and the bar's lowest position is the
    // grid's bottom.
    const auto expectInStep = [&](const char* when) {
      SCOPED_TRACE(when);
      EXPECT_EQ(grid.offsetY(), std::max(bar.position() * rowHeight, lowest()));
      EXPECT_LE(bar.minimum() * rowHeight, lowest());
      EXPECT_GT((bar.minimum() + 1) * rowHeight, lowest());
    };
    // One step with the bar's button, or a click on its track where it has
    // no buttons.
    const auto step = [&](int direction) {
      const QRect button = direction > 0 ? bar.upButtonRect() : bar.downButtonRect();
      const QPoint at = !button.isEmpty() ? button.center()
                        : direction > 0   ? QPoint(bar.width() / 2, bar.thumbRect().top() - 2)
                                          : QPoint(bar.width() / 2, bar.thumbRect().bottom() + 2);
      QTest::mouseClick(&bar, Qt::LeftButton, {}, at);
    };
    // The pages or the extras, by their tab or menu item.
    const auto chooseView = [&](bool inhalt) {
      if (grundschule) {
        platform::PolyMenu& menu = *w.polyMnGrundschule;
        const int y = inhalt ? menu.item(0).height / 2 : menu.item(0).height + menu.item(1).height / 2;
        QTest::mouseClick(&menu, Qt::LeftButton, {}, QPoint(menu.width() / 2, y));
      } else {
        platform::TabControl& left = *w.pgcLWMaubrechtOderlinLeft;
        QTest::mouseClick(&left, Qt::LeftButton, {}, left.tabRect(inhalt ? 0 : 1).center());
      }
      ASSERT_EQ(w.lwInhaltVisible, inhalt);
    };
    expectInStep("at the start");
    ASSERT_LE(bar.minimum(), -4);

    for (int i = 0; i < 3; ++i) step(-1);
    EXPECT_EQ(grid.offsetY(), -3 * rowHeight);
    expectInStep("three steps down");
    chooseView(false);
    EXPECT_FALSE(grid.isVisible());
    chooseView(true);
    ASSERT_TRUE(grid.isVisible());
    EXPECT_EQ(grid.offsetY(), -3 * rowHeight) << "the grid keeps its place";
    expectInStep("back from the extras");
    step(-1);
    EXPECT_EQ(grid.offsetY(), -4 * rowHeight);
    expectInStep("a step down after the extras");

    // Down to the bottom: every step moves the grid, the last one to its
    // bottom; one more does nothing.
    while (bar.position() > bar.minimum()) {
      const int before = grid.offsetY();
      step(-1);
      EXPECT_LT(grid.offsetY(), before);
    }
    EXPECT_EQ(grid.offsetY(), lowest());
    step(-1);
    EXPECT_EQ(grid.offsetY(), lowest());
    expectInStep("at the bottom");
    QWheelEvent up(QPointF(10, 10), grid.mapToGlobal(QPointF(10, 10)), {}, {0, 120}, Qt::NoButton, {},
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&grid, &up);
    EXPECT_GT(grid.offsetY(), lowest());
    expectInStep("the wheel up");

    // The keys: the focused card scrolled into view, up to the first row.
    grid.setFocus();
    for (int i = 0; i < grid.rootCount(); ++i) QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.offsetY(), 0);
    expectInStep("the keys up");
    QTest::keyClick(&grid, Qt::Key_End);
    EXPECT_EQ(grid.offsetY(), lowest());
    expectInStep("the key End");

    // A new size re-flows the cards and keeps the bar with the grid.
    w.setBounds(QRect(0, 0, 1300, 700));
    QCoreApplication::processEvents();
    expectInStep("a new size");
    w.setBounds(QRect(0, 0, 1024, 768));
    QCoreApplication::processEvents();
    expectInStep("the old size");
    // A chapter shows its materials from the top.
    w.selectChapter(node("1"));
    EXPECT_EQ(grid.offsetY(), 0);
    EXPECT_EQ(bar.position(), 0);
  }
}

// ---- Extras, imprint, commands --------------------------------------------------------------

TEST_F(MainWindowTitleTest, ExtrasViewShowsTheFolderText) {
  TfrmMain& w = open();
  w.pgcLWMaubrechtOderlinLeft->setActiveIndex(1, true);
  EXPECT_FALSE(w.lwInhaltVisible);
  EXPECT_TRUE(w.vdtZusatz->isVisible());
  EXPECT_FALSE(w.vdtInhalt->isVisible());
  EXPECT_FALSE(w.pgcLWMaubrechtOderlinRight->isVisible());
  EXPECT_EQ(w.htStaticZusatzInfo->lines(), QStringList{"<b>Bitte wählen Sie links den gewünschten Ordner.</b>"});
  // Layout 1 shows the extras as a tree with buttons and lines.
  EXPECT_TRUE(w.vdtZusatz->options().showButtons);
  EXPECT_TRUE(w.vdtZusatz->options().showTreeLines);
  EXPECT_EQ(w.vdtZusatz->options().treeLineColor, tree_painter::themeColor(w.lehrwerkTheme->fTVNPTreeLineColor));
  // The panel grows once, not on every entry.
  const int grown = w.smPanelZusatz->height();
  w.pgcLWMaubrechtOderlinLeft->setActiveIndex(0, true);
  w.pgcLWMaubrechtOderlinLeft->setActiveIndex(1, true);
  EXPECT_EQ(w.smPanelZusatz->height(), grown);

  ASSERT_GE(w.vdtZusatz->rootCount(), 1);
  w.vdtZusatz->setFocusedNode(w.vdtZusatz->root(0), -1, true);
  const QStringList description = w.htStaticNPInfoText->lines();
  ASSERT_EQ(description.size(), 3);  // two "\n" markers, three lines
  EXPECT_EQ(description[0], "Erste Zeile<br />");
  EXPECT_EQ(description[2], "Dritte Zeile");
  EXPECT_EQ(w.htStaticZusatzInfo->lines(),
            (QStringList{"<b>Für Lehrkräfte</b><br/>", "<a href=\"0.0\">Heft A</a><br/>"}));
  // A right click on the link offers its properties and opens nothing.
  platform::HtmlText& text = *w.htStaticZusatzInfo;
  const std::optional<QPoint> link = text.anchorPoint(QStringLiteral("0.0"));
  ASSERT_TRUE(link.has_value());
  QTest::mousePress(&text, Qt::RightButton, {}, *link);
  QTest::mouseRelease(&text, Qt::RightButton, {}, *link);
  EXPECT_TRUE(w.pmZusatzInfo->isVisible());
  EXPECT_TRUE(w.atnZusatzInfoEigenschaften->isEnabled());
  EXPECT_EQ(w.atnZusatzInfoEigenschaften->tag(), 0);
  EXPECT_TRUE(opened_.isEmpty());
  w.pmZusatzInfo->hide();
  const QStringList properties = boxLines([&] { w.atnZusatzInfoEigenschaften->execute(); });
  ASSERT_FALSE(properties.isEmpty());
  EXPECT_EQ(properties[0], "Eigenschaften");
  // A left press anywhere on the text withdraws them.
  QTest::mousePress(&text, Qt::LeftButton, {}, QPoint(2, text.height() - 2));
  QTest::mouseRelease(&text, Qt::LeftButton, {}, QPoint(2, text.height() - 2));
  EXPECT_FALSE(w.atnZusatzInfoEigenschaften->isEnabled());
  EXPECT_EQ(w.atnZusatzInfoEigenschaften->tag(), -1);
  // A node that is no folder asks for one.
  ASSERT_EQ(w.vdtZusatz->root(0)->childCount(), 1);
  w.vdtZusatz->setFocusedNode(w.vdtZusatz->root(0)->child(0), -1, true);
  EXPECT_EQ(w.htStaticZusatzInfo->lines(), QStringList{"Bitte wählen Sie links den gewünschten Ordner."});
}

TEST_F(MainWindowTitleTest, ImprintAboutAndWebPage) {
  TfrmMain& w = open({.layout = 10, .vendor = 2});
  QStringList imprint;
  bool logoHidden = false;
  {
    platform::ModalHost host([&](platform::Form& form) {
      if (auto* dialog = dynamic_cast<TfrmDlgImpressum*>(&form)) {
        imprint = dialog->htStaticImprint->lines();
        logoHidden = !dialog->imgFerrolinLogo->isVisible() && dialog->lblGrundschule->isVisible();
      }
      form.setModalResult(platform::Form::mrOk);
    });
    w.atnMainMenuOpenImprint->execute();
  }
  EXPECT_EQ(imprint, (QStringList{"Verlag Muster<br/>", "Musterstraße 1<br/>", "12345 Musterstadt<br/>"}));
  EXPECT_TRUE(logoHidden);

  QString version;
  {
    platform::ModalHost host([&](platform::Form& form) {
      if (auto* about = dynamic_cast<TAboutBoxProgram*>(&form)) {
        version = about->Version->text();
        QTest::mouseClick(about->ProductName, Qt::LeftButton);
      }
    });
    w.atnMainMenuShowAboutProgram->execute();
  }
  EXPECT_TRUE(version.startsWith("Version "));

  // The primary-school web page; a Tramwick title's page has an empty path.
  w.atnMainMenuOpenURL->execute();
  ASSERT_EQ(opened_.size(), 1);
  EXPECT_EQ(opened_[0], "https://grundschule.example.com/kvb");
  opened_.clear();
  TfrmMain& tramwick = open({.layout = 5, .vendor = 4});
  tramwick.atnMainMenuOpenURL->execute();
  ASSERT_EQ(opened_.size(), 1);
  EXPECT_EQ(opened_[0], "https://www.example.net/");
}

}  // namespace
}  // namespace ui
