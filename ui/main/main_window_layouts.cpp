// The three screen layouts of an open title: layout 1 (the imprints
// Maubrecht, Oderlin, Halvestrup and Ebbensol), layout 2 (Tramwick) and
// layout 3 (primary school). The working components they share (trees,
// title label, information text, page image, materials grid, extras texts,
// tool bars) are created once and moved into the layout being built.
#include <algorithm>
#include <cmath>

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/mat_filter_settings.h"
#include "catalog/model/materialien.h"
#include "catalog/sys/paths.h"
#include "catalog/user/data_module.h"
#include "catalog/user/tree_view_styler.h"
#include "ui/main/main_window.h"
#include "ui/main/pictures.h"
#include "ui/platform/align.h"
#include "ui/platform/application.h"
#include "ui/platform/color.h"
#include "ui/platform/edit.h"
#include "ui/platform/html_text.h"
#include "ui/platform/image_list.h"
#include "ui/platform/image_view.h"
#include "ui/platform/panel.h"
#include "ui/platform/poly_menu.h"
#include "ui/platform/smooth_button.h"
#include "ui/platform/std_text.h"
#include "ui/platform/tab_control.h"
#include "ui/platform/tool_bar.h"
#include "ui/platform/track_bar.h"
#include "ui/res/program_resources.h"
#include "ui/res/resource_manager.h"

namespace ui {
namespace {

using tree_painter::themeColor;

// Fixed geometry of the layouts.
constexpr int kL1TopHeight = 60;
// Width of the left panel in layout 1, also given to the left tab control, so styleTabs makes each
// of its two tabs 340 / 2 - 6 = 164 pixels wide.
constexpr int kL1LeftWidth = 340;
// Height of the left tab strip in layout 1: the left tabs get a top margin of 36 - 33 = 3, and the
// title box starts 7 below the strip, at y 43.
constexpr int kL1LeftTabsHeight = 36;
// Height of the right tab control in layout 1, which is top-aligned; the information panel starts
// at 40 + 7 = 47 on the right panel.
constexpr int kL1RightTabsHeight = 40;
// Tab height for both tab sides; styleTabs derives the top margins from it, so a tab strip lower
// than 33 gets margin 0 on the left (clamped).
constexpr int kTabHeight = 33;
// Side of the square title button; also the height of the title box and the title label next to
// it.
constexpr int kTitleButtonSize = 48;
// Height of the two chapter-tree scroll bars of layout 1, also used to keep the lower one 10
// pixels above the left panel's bottom.
constexpr int kScrollButtonHeight = 21;
constexpr int kL2TopHeight = 44;
constexpr int kL2LeftWidth = 340;
// Height of the right tab control in layout 2; its information panel starts at 40 + 7 = 47.
constexpr int kL2TabsHeight = 40;
// Width of the left panel of layout 3 and of the title strip placed inside it.
constexpr int kL3LeftWidth = 285;
// Top of the title strip on the left and of the tool-bar strip on the right in layout 3, so both
// strips line up; the information panel follows at 95 + 34 + 18 = 147.
constexpr int kL3StripTop = 95;
constexpr int kL3StripHeight = 34;
// Width of the chapter and extras trees of layout 3, which sit 25 pixels from the left panel's
// edge.
constexpr int kL3TreeWidth = 215;
// Height of the book button and of each list button in layout 3; rows of buttons are 35 apart,
// leaving 3 pixels between rows.
constexpr int kL3ButtonHeight = 32;
// Space the primary-school layout keeps below its chapter tree (scroll
// button and imprint logo).
constexpr int kL3TreeBottomSpace = 130;
constexpr int kTrackBarWidth = 40;
// Colours of the primary-school buttons.
constexpr platform::TColor kGrundschuleBlue = 13675897;
constexpr platform::TColor kGrundschuleGrey = 8421504;
// Converted through tcolor like the theme's colours; used for the title label text and the menu
// bar text of layout 3.
constexpr platform::TColor kGrundschuleTitleGrey = 5789784;

// Single conversion point, so the fixed colours above and the theme's colour fields go through the
// same themeColor mapping.
QColor tcolor(platform::TColor c) { return themeColor(c); }

// Creates a panel as a child of parent and gives it an object name; every layout panel and strip
// in this file is made this way.
platform::Panel* newPanel(QWidget* parent, const char* name) {
  auto* panel = new platform::Panel(parent);
  panel->setObjectName(QString::fromLatin1(name));
  return panel;
}

// Fills a panel with the theme's tool-bar colours (a gradient when set).
void toolbarColours(platform::Panel* panel, const catalog::TMFTheme& theme) {
  panel->setColor(tcolor(theme.fMFToolbarBackgroundColor));
  const bool gradient = theme.fMFToolbarBackgroundColorTo != catalog::clNone &&
                        theme.fMFToolbarBackgroundColorTo != theme.fMFToolbarBackgroundColor;
  panel->setColorTo(gradient ? tcolor(theme.fMFToolbarBackgroundColorTo) : QColor());
}

// An empty font name falls back to Arial, and any size below 1 becomes 1 (e.g. -3 gives 1);
// callers already replace a theme size of 0 by 10 before calling.
QFont fontOf(const std::string& name, int size, const QString& fallback = QStringLiteral("Arial")) {
  QFont font(name.empty() ? fallback : qs(name));
  font.setPointSize(std::max(1, size));
  return font;
}

// Scales a height from 96 dpi to the screen's logical dpi, rounding to the nearest pixel: at 144
// dpi, 42 becomes 42 * 144 / 96 = 63; at exactly 96 the value is returned untouched.
int scaledHeight(int height) {
  const int dpi = platform::Application::logicalDpiY();
  return dpi == 96 ? height : int(std::lround(height * dpi / 96.0));
}

}  // namespace

// ---- Components ------------------------------------------------------------------

void TfrmMain::createLayoutPanels() {
  // Builds the three root panels, one per layout, each white, filling the client area and hidden;
  // showLehrwerk and the builders show at most one of them at a time. The pair holds the address
  // of the member, so the loop assigns the member itself.
  for (auto [panel, name] : {std::pair{&panelLWMaubrechtOderlin, "panelLWMaubrechtOderlin"},
                             std::pair{&panelLWTramwick, "panelLWTramwick"},
                             std::pair{&panelLWGrundschule, "panelLWGrundschule"}}) {
    *panel = newPanel(this, name);
    (*panel)->setColor(Qt::white);
    platform::setAlign(*panel, platform::Align::Client);
    (*panel)->hide();
  }

  // Layout 1.
  panelLWMaubrechtOderlinTop = newPanel(panelLWMaubrechtOderlin, "panelLWMaubrechtOderlinTop");
  // Only the height matters here: the builders centre the tool bars in the strip with
  // (kL1TopHeight - height) / 2.
  panelLWMaubrechtOderlinTop->resize(100, kL1TopHeight);
  platform::setAlign(panelLWMaubrechtOderlinTop, platform::Align::Top);
  panelLWMaubrechtOderlinLeft = newPanel(panelLWMaubrechtOderlin, "panelLWMaubrechtOderlinLeft");
  panelLWMaubrechtOderlinLeft->resize(kL1LeftWidth, 100);
  platform::setAlign(panelLWMaubrechtOderlinLeft, platform::Align::Left);
  panelLWMaubrechtOderlinRight = newPanel(panelLWMaubrechtOderlin, "panelLWMaubrechtOderlinRight");
  platform::setAlign(panelLWMaubrechtOderlinRight, platform::Align::Client);

  // The left tabs carry tag 0 for the chapter tree and tag 1 for the extras tree; the handler
  // below tests the active index, not the tag.
  pgcLWMaubrechtOderlinLeft = new platform::TabControl(panelLWMaubrechtOderlinLeft);
  pgcLWMaubrechtOderlinLeft->setObjectName(QStringLiteral("pgcLWMaubrechtOderlinLeft"));
  pgcLWMaubrechtOderlinLeft->addTab(QStringLiteral("tsLWMaubrechtOderlinInhalt"), QStringLiteral("Vozudived"), 0);
  pgcLWMaubrechtOderlinLeft->addTab(QStringLiteral("tsLWMaubrechtOderlinSonstiges"), QStringLiteral("Sonstiges"), 1);
  pgcLWMaubrechtOderlinLeft->setGeometry(0, 0, kL1LeftWidth, kL1LeftTabsHeight);
  // Index 0 shows the chapter tree, any other index the extras tree; the title shape is refreshed
  // after the switch because it depends on which tree is showing.
  pgcLWMaubrechtOderlinLeft->onChange = [this] {
    setInhaltVisible(pgcLWMaubrechtOderlinLeft->activeIndex() == 0);
    updateTitleShape();
  };
  // Forwards to pgcMouseMove, which shows a hand cursor only over a tab that can be clicked.
  pgcLWMaubrechtOderlinLeft->onMouseMove = [this](QMouseEvent&, int index) {
    pgcMouseMove(pgcLWMaubrechtOderlinLeft, index);
  };

  // shapeLWTitle is the box behind the title label, and the shader is a horizontal gradient placed
  // from the theme's rectangle during the build.
  shapeLWTitle = newPanel(panelLWMaubrechtOderlinLeft, "shapeLWTitle");
  shaderLWMaubrechtOderlin = newPanel(panelLWMaubrechtOderlinLeft, "shaderLWMaubrechtOderlin");
  shaderLWMaubrechtOderlin->setGradientDirection(Qt::Horizontal);
  // Two scroll bars for the chapter tree, each with one caption-less button: the upper bar runs
  // atnVdtInhaltScrollDown and the lower one atnVdtInhaltScrollUp. Auto-repeat keeps the action
  // running while the button is held.
  for (auto [bar, name, action] :
       {std::tuple{&toolBtnLWMauberchtOderlinOver, "toolBtnLWMauberchtOderlinOver", atnVdtInhaltScrollDown},
        std::tuple{&toolBtnLWMauberchtOderlinUnder, "toolBtnLWMauberchtOderlinUnder", atnVdtInhaltScrollUp}}) {
    *bar = new platform::ToolBar(panelLWMaubrechtOderlinLeft);
    (*bar)->setObjectName(QString::fromLatin1(name));
    (*bar)->setImages(scrollImages_.get());
    (*bar)->setShowCaptions(false);
    (*bar)->addAction(action);
    (*bar)->setAutoRepeat(true);
  }

  // Right tab control of layout 1; its tabs are rebuilt for each title by buildMaterialTabs.
  pgcLWMaubrechtOderlinRight = new platform::TabControl(panelLWMaubrechtOderlinRight);
  pgcLWMaubrechtOderlinRight->setObjectName(QStringLiteral("pgcLWMaubrechtOderlinRight"));
  pgcLWMaubrechtOderlinRight->resize(100, kL1RightTabsHeight);
  platform::setAlign(pgcLWMaubrechtOderlinRight, platform::Align::Top);
  // Strip of the same height as the right tabs; the builder colours it with the toolbar colour but
  // leaves it hidden.
  shapeLWRight = newPanel(panelLWMaubrechtOderlinRight, "shapeLWRight");
  shapeLWRight->resize(100, kL1RightTabsHeight);
  platform::setAlign(shapeLWRight, platform::Align::Top);
  shapeLWRight->hide();

  // Layout 2.
  panelLWTramwickTop = newPanel(panelLWTramwick, "panelLWTramwickTop");
  panelLWTramwickTop->resize(100, kL2TopHeight);
  platform::setAlign(panelLWTramwickTop, platform::Align::Top);
  panelLWTramwickLeft = newPanel(panelLWTramwick, "panelLWTramwickLeft");
  panelLWTramwickLeft->resize(kL2LeftWidth, 100);
  platform::setAlign(panelLWTramwickLeft, platform::Align::Left);
  panelLWTramwickRight = newPanel(panelLWTramwick, "panelLWTramwickRight");
  platform::setAlign(panelLWTramwickRight, platform::Align::Client);
  // The logo is a word mark picture, and the view is sized to it so the builder can right-align it
  // with its width.
  imgLogoTramwick = new platform::ImageView(panelLWTramwickTop);
  imgLogoTramwick->setObjectName(QStringLiteral("imgLogoTramwick"));
  imgLogoTramwick->setPicture(pictures::wordMark(QStringLiteral("Tramwick"), QColor(0xE6, 0x89, 0x00), 30));
  imgLogoTramwick->resize(imgLogoTramwick->picture().size());
  shaderLWTramwick = newPanel(panelLWTramwickLeft, "shaderLWTramwick");
  shaderLWTramwick->setGradientDirection(Qt::Horizontal);
  // Track bar beside the chapter tree of layout 2; the builder gives it a negative range over the
  // tree's total height.
  trackbarTramwickVdtInhalt = new platform::TrackBar(panelLWTramwickLeft);
  trackbarTramwickVdtInhalt->setObjectName(QStringLiteral("trackbarTramwickVdtInhalt"));
  trackbarTramwickVdtInhalt->onChange = [this](int position) { trackbarTramwickChange(position); };
  pgcLWTramwickRight = new platform::TabControl(panelLWTramwickRight);
  pgcLWTramwickRight->setObjectName(QStringLiteral("pgcLWTramwickRight"));
  pgcLWTramwickRight->resize(100, kL2TabsHeight);
  platform::setAlign(pgcLWTramwickRight, platform::Align::Top);

  // Both right tab controls share these handlers. onCanChange refuses a disabled tab; the context
  // popup ignores index < 0 (no tab under the pointer) and passes isBook only for index 0, which
  // buildMaterialTabs fills with the book tab (tag -1).
  for (platform::TabControl* tabs : {pgcLWMaubrechtOderlinRight, pgcLWTramwickRight}) {
    tabs->onCanChange = [tabs](int index) { return tabs->tab(index).enabled; };
    tabs->onChange = [this] { pgcRightChange(); };
    tabs->onMouseMove = [this, tabs](QMouseEvent&, int index) { pgcMouseMove(tabs, index); };
    tabs->onContextPopup = [this, tabs](const QPoint& globalPos, int index) {
      if (index < 0) return;
      pgcContextPopup(globalPos, tabs->tab(index).tag, index == 0);
    };
  }

  // Layout 3.
  panelLWGrundschuleLeft = newPanel(panelLWGrundschule, "panelLWGrundschuleLeft");
  panelLWGrundschuleLeft->resize(kL3LeftWidth, 100);
  platform::setAlign(panelLWGrundschuleLeft, platform::Align::Left);
  panelLWGrundschuleRight = newPanel(panelLWGrundschule, "panelLWGrundschuleRight");
  platform::setAlign(panelLWGrundschuleRight, platform::Align::Client);

  // Two items, 64 and 35 high, so the menu's height is 99; tag 1 marks the large, selected item,
  // and polyMnItemSelect swaps heights and tags when the other item is picked.
  polyMnGrundschule = new platform::PolyMenu(panelLWGrundschuleLeft);
  polyMnGrundschule->setObjectName(QStringLiteral("polyMnGrundschule"));
  polyMnGrundschule->addItem(QStringLiteral("INHALT"), 64);
  polyMnGrundschule->addItem(QStringLiteral("NÜTZLICHES"), 35);
  polyMnGrundschule->item(0).tag = 1;
  polyMnGrundschule->setSelectedIndex(0);
  polyMnGrundschule->setGeometry(25, -4, 220, 64 + 35);
  polyMnGrundschule->onItemSelect = [this](int index) { polyMnItemSelect(index); };
  // Title strip of layout 3 at kL3StripTop, across the full left width; the builder puts the title
  // label into it.
  panelGrunschuleInhalt = newPanel(panelLWGrundschuleLeft, "panelGrunschuleInhalt");
  panelGrunschuleInhalt->setGeometry(0, kL3StripTop, kL3LeftWidth, kL3StripHeight);
  // Like the scroll bars of layout 1, but with fixed 40 x 20 buttons and auto-sizing, so the
  // builder only moves them.
  for (auto [bar, name, action] :
       {std::tuple{&gBtnGrundschuleOver, "gBtnGrundschuleOver", atnVdtInhaltScrollDown},
        std::tuple{&gBtnGrundschuleUnder, "gBtnGrundschuleUnder", atnVdtInhaltScrollUp}}) {
    *bar = new platform::ToolBar(panelLWGrundschuleLeft);
    (*bar)->setObjectName(QString::fromLatin1(name));
    (*bar)->setImages(scrollImages_.get());
    (*bar)->setShowCaptions(false);
    (*bar)->setButtonSize(QSize(40, 20));
    (*bar)->setAutoSize(true);
    (*bar)->addAction(action);
    (*bar)->setAutoRepeat(true);
  }
  // One word mark per vendor, each created hidden; buildLayoutGrundschule shows the one whose
  // vendor matches the title, or none.
  const std::tuple<platform::ImageView**, const char*, const char*, QColor> logos[] = {
      {&imgLogoGrundschuleM, "imgLogoGrundschuleM", "Maubrecht", QColor(0x81, 0x44, 0x22)},
      {&imgLogoGrundschuleO, "imgLogoGrundschuleO", "Oderlin", QColor(0xB7, 0x8E, 0x51)},
      {&imgLogoGrundschuleH, "imgLogoGrundschuleH", "Halvestrup", QColor(0x2E, 0x7D, 0x32)},
  };
  for (const auto& [logo, name, text, colour] : logos) {
    *logo = new platform::ImageView(panelLWGrundschuleLeft);
    (*logo)->setObjectName(QString::fromLatin1(name));
    (*logo)->setPicture(pictures::wordMark(QString::fromLatin1(text), colour, 28));
    (*logo)->resize((*logo)->picture().size());
    (*logo)->hide();
  }

  // Right side of layout 3: the tool-bar strip for page navigation and view modes, and a top panel
  // that stays hidden.
  panelGrundschuleToolbar = newPanel(panelLWGrundschuleRight, "panelGrundschuleToolbar");
  panelLWGrundschuleNuetzTop = newPanel(panelLWGrundschuleRight, "panelLWGrundschuleNuetzTop");
  panelLWGrundschuleNuetzTop->hide();
  // The book button stands for tag -1: a click selects the page view, and a right click opens the
  // list menu with tag -1 and isBook true, which enables the properties entry.
  btnGrundschuleLehrwerk = new platform::SmoothButton(QString(), panelLWGrundschuleRight);
  btnGrundschuleLehrwerk->setObjectName(QStringLiteral("btnGrundschuleLehrwerk"));
  btnGrundschuleLehrwerk->onClick = [this] { btnGrundschuleClick(-1); };
  btnGrundschuleLehrwerk->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(btnGrundschuleLehrwerk, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    pgcContextPopup(btnGrundschuleLehrwerk->mapToGlobal(pos), -1, true);
  });
  // Created hidden; only its font is set here.
  btnMusterLWGrundschule = new platform::SmoothButton(QString(), panelLWGrundschuleRight);
  btnMusterLWGrundschule->setObjectName(QStringLiteral("btnMusterLWGrundschule"));
  btnMusterLWGrundschule->hide();
  // One font for the book button, the hidden button and the menu items; buildMaterialButtons
  // copies the book button's font to each list button, and relayoutGrundschulButtons measures
  // captions with it.
  QFont buttonFont(grundschulFontName);
  buttonFont.setPointSize(10);
  btnGrundschuleLehrwerk->setFont(buttonFont);
  btnMusterLWGrundschule->setFont(buttonFont);
  polyMnGrundschule->setItemFont(buttonFont);
}

// Creates the widgets all three layouts use, with the form as parent and hidden; each builder
// later reparents them into its own panels and sets their geometry.
void TfrmMain::createSharedComponents() {
  vdtInhalt = new ChapterTree(this);
  vdtInhalt->setObjectName(QStringLiteral("vdtInhalt"));
  vdtZusatz = new ExtrasTree(this);
  vdtZusatz->setObjectName(QStringLiteral("vdtZusatz"));
  // Both trees paint no selection but track the hovered row, with indent 0; layout 1 later gives
  // the extras tree an indent of 18 and tree lines.
  for (platform::VirtualTreeBase* tree : std::initializer_list<platform::VirtualTreeBase*>{vdtInhalt, vdtZusatz}) {
    platform::VirtualTreeBase::Options options;
    options.paintSelection = false;
    options.hotTrack = true;
    tree->setOptions(options);
    tree->setIndent(0);
    tree->setMouseTracking(true);
    tree->hide();
  }
  bindTreeEvents();

  // The title label has no click signal, so its mouse release is caught in eventFilter, which
  // returns to the tree's root.
  lblLWTitle = new QLabel(this);
  lblLWTitle->setObjectName(QStringLiteral("lblLWTitle"));
  lblLWTitle->setCursor(Qt::PointingHandCursor);
  lblLWTitle->installEventFilter(this);
  lblLWTitle->hide();
  imgTitleBtn = new platform::ImageView(this);
  imgTitleBtn->setObjectName(QStringLiteral("imgTitleBtn"));
  imgTitleBtn->setFit(platform::ImageView::Fit::Proportional);
  imgTitleBtn->resize(kTitleButtonSize, kTitleButtonSize);
  imgTitleBtn->setCursor(Qt::PointingHandCursor);
  // Only a left-button release jumps to the root, and only while the chapter tree is the visible
  // one (lwInhaltVisible).
  imgTitleBtn->onMouseUp = [this](QMouseEvent& event) {
    if (event.button() == Qt::LeftButton && lwInhaltVisible) gotoRootVdtInhalt();
  };
  imgTitleBtn->hide();

  // The information text fills its panel with margins of 4, 3, 4 and 0; the panel itself is placed
  // by placeInfoPanel.
  panelLWInfoText = newPanel(this, "panelLWInfoText");
  htStaticLWInfoText = new platform::HtmlText(panelLWInfoText);
  htStaticLWInfoText->setObjectName(QStringLiteral("htStaticLWInfoText"));
  platform::setAlign(htStaticLWInfoText, platform::Align::Client, QMargins(4, 3, 4, 0));
  panelLWInfoText->hide();

  imagePage = new platform::ImageView(this);
  imagePage->setObjectName(QStringLiteral("imagePage"));
  imagePage->setMouseTracking(true);
  imagePage->onMouseMove = [this](QMouseEvent& event) { imagePageMouseMove(event); };
  imagePage->onMouseUp = [this](QMouseEvent& event) { imagePageMouseUp(event); };
  // A double click starts the full-screen view only while that action is enabled, which
  // commonBuildSteps allows in layout 3 only.
  imagePage->onDoubleClick = [this](QMouseEvent&) {
    if (atnLWShowKiosk->isEnabled()) atnLWShowKiosk->execute();
  };
  // The page menu opens only when the dynamic property hasPopup is true; commonBuildSteps sets it
  // to true in layout 3 and false elsewhere.
  imagePage->onContextPopup = [this](const QPoint& globalPos) {
    if (imagePage->property("hasPopup").toBool()) pmPageImage->popup(globalPos);
  };
  imagePage->hide();

  vdtMaterialien = new MaterialsGrid(this);
  vdtMaterialien->setObjectName(QStringLiteral("vdtMaterialien"));
  vdtMaterialien->setHeaderHeight(25);
  QFont headerFont(QStringLiteral("Arial"));
  headerFont.setPointSize(9);
  vdtMaterialien->setHeaderFont(headerFont);
  vdtMaterialien->setHeaderColor(QColor(0xDD, 0xE6, 0xEF));
  vdtMaterialien->setMouseTracking(true);
  vdtMaterialien->hide();
  bindGridEvents();
  trackBarMaterialien = new platform::TrackBar(this);
  trackBarMaterialien->setObjectName(QStringLiteral("trackBarMaterialien"));
  trackBarMaterialien->setTickPosition(QSlider::NoTicks);
  // The track bar counts rows: position 3 with rows 40 pixels high scrolls the grid to offset 120.
  // Focus goes back to the grid so the keys move in it after a drag.
  trackBarMaterialien->onChange = [this](int position) {
    vdtMaterialien->setOffsetY(position * vdtMaterialien->defaultNodeHeight());
    vdtMaterialien->setFocus();
  };
  trackBarMaterialien->hide();

  // Rounded panel for the extras text; its starting height comes from the program configuration
  // and is reset to that default by each build.
  smPanelZusatz = newPanel(this, "smPanelZusatz");
  smPanelZusatz->setCornerRadius(6);
  htStaticZusatzInfo = new platform::HtmlText(smPanelZusatz);
  htStaticZusatzInfo->setObjectName(QStringLiteral("htStaticZusatzInfo"));
  platform::setAlign(htStaticZusatzInfo, platform::Align::Client, QMargins(10, 8, 10, 4));
  // Left and right clicks on links in the extras text go to zusatzAnchorClick and
  // zusatzAnchorRightClick.
  htStaticZusatzInfo->onAnchorClick = [this](const QString& href) { zusatzAnchorClick(href); };
  htStaticZusatzInfo->onAnchorRightClick = [this](const QString& href) { zusatzAnchorRightClick(href); };
  htStaticZusatzInfo->installEventFilter(this);
  smPanelZusatz->resize(100, catalog::dModule->programConfiguration().progInfoTextDefaultHeight());
  smPanelZusatz->hide();
  htStaticNPInfoText = new platform::HtmlText(this);
  htStaticNPInfoText->setObjectName(QStringLiteral("htStaticNPInfoText"));
  htStaticNPInfoText->hide();

  // Tool bar with the single command that returns to the title selection; each builder reparents
  // it and moves it to its place.
  toolbarTitleSelect = new platform::ToolBar(this);
  toolbarTitleSelect->setObjectName(QStringLiteral("toolbarTitleSelect"));
  toolbarTitleSelect->setImages(titleSelectImages_.get());
  toolbarTitleSelect->setButtonSize(QSize(28, 28));
  toolbarTitleSelect->setAutoSize(true);
  toolbarTitleSelect->addAction(atnSwitchToTitleSelect);
  toolbarTitleSelect->hide();

  // Four view-mode commands; applyViewModePictures points them at four consecutive pictures in
  // viewModeImages_.
  toolbarViewMode = new platform::ToolBar(this);
  toolbarViewMode->setObjectName(QStringLiteral("toolbarViewMode"));
  toolbarViewMode->setImages(viewModeImages_.get());
  toolbarViewMode->setShowCaptions(false);
  toolbarViewMode->setButtonSize(QSize(30, 30));
  toolbarViewMode->setAutoSize(true);
  for (platform::Action* a : {atnViewModeBig, atnViewModeMedium, atnViewModeSmall, atnViewModeDetails})
    toolbarViewMode->addAction(a);
  toolbarViewMode->hide();

  // Full-screen button, shown only in layout 3.
  toolbarKiosk = new platform::ToolBar(this);
  toolbarKiosk->setObjectName(QStringLiteral("toolbarKiosk"));
  toolbarKiosk->setImages(kioskImages_.get());
  toolbarKiosk->setShowCaptions(false);
  toolbarKiosk->setButtonSize(QSize(30, 30));
  toolbarKiosk->setAutoSize(true);
  atnLWShowKiosk->setImageIndex(0);
  toolbarKiosk->addAction(atnLWShowKiosk);
  toolbarKiosk->hide();

  // Container for the previous-page bar, a page edit and the next-page bar; each builder sets the
  // pieces' offsets and the container's size.
  toolbarGoToPage = newPanel(this, "toolbarGoToPage");
  toolbarGoToPrev = new platform::ToolBar(toolbarGoToPage);
  toolbarGoToPrev->setObjectName(QStringLiteral("toolbarGoToPrev"));
  toolbarGoToPrev->setShowCaptions(false);
  toolbarGoToPrev->setAutoSize(true);
  toolbarGoToPrev->addAction(atnLWPrevPage);
  toolbarGoToNext = new platform::ToolBar(toolbarGoToPage);
  toolbarGoToNext->setObjectName(QStringLiteral("toolbarGoToNext"));
  toolbarGoToNext->setShowCaptions(false);
  toolbarGoToNext->setAutoSize(true);
  toolbarGoToNext->addAction(atnLWNextPage);
  // Two edits share Enter to jumpToPage; layout 2 shows the rounded edit, layouts 1 and 3 the
  // plain one.
  for (platform::Edit** edit : {&edtJumpToPage, &edtCurvyJumpToPage}) {
    *edit = new platform::Edit(toolbarGoToPage);
    (*edit)->setAlignment(Qt::AlignCenter);
    (*edit)->setToolTip(QStringLiteral("Gehe zu Seite"));
    (*edit)->onEnter = [this] { jumpToPage(); };
  }
  edtJumpToPage->setObjectName(QStringLiteral("edtJumpToPage"));
  edtCurvyJumpToPage->setObjectName(QStringLiteral("edtCurvyJumpToPage"));
  // The rounded look comes from a style sheet with a 9-pixel radius, which fits the 22-pixel
  // height layout 2 gives it.
  edtCurvyJumpToPage->setStyleSheet(QStringLiteral(
      "QLineEdit { border: 1px solid #9a9a9a; border-radius: 9px; padding: 0 4px; background: white; }"));
  toolbarGoToPage->hide();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  // A release on the title label returns to the root only in the book view and not while the title
  // selection is shown.
  if (watched == lblLWTitle && event->type() == QEvent::MouseButtonRelease && lwInhaltVisible &&
      formLayout != TFormLayout::flTitleSelect)
    gotoRootVdtInhalt();
  // Any press on the extras text first withdraws the link's properties; a
  // right press on a link offers them again.
  if (watched == htStaticZusatzInfo && event->type() == QEvent::MouseButtonPress) {
    atnZusatzInfoEigenschaften->setEnabled(false);
    atnZusatzInfoEigenschaften->setTag(-1);
  }
  return Form::eventFilter(watched, event);
}

// ---- Choosing and building a layout ---------------------------------------------------

TFormLayout TfrmMain::formLayoutFor(catalog::TLehrwerkLayout layout, catalog::TVendorID vendor) {
  switch (layout) {
    case catalog::TLehrwerkLayout::llMaubrecht:
    case catalog::TLehrwerkLayout::llOderlin:
    case catalog::TLehrwerkLayout::llHalvestrup:
    case catalog::TLehrwerkLayout::llEbbensol:
      return TFormLayout::flMaubrechtOderlin;
    case catalog::TLehrwerkLayout::llTramwick:
      return TFormLayout::flTramwick;
    case catalog::TLehrwerkLayout::llOderlinGrundschule:
      return TFormLayout::flOderlinGrundschule;
    case catalog::TLehrwerkLayout::llDefault:
      return vendor == catalog::TVendorID::veTramwick ? TFormLayout::flTramwick : TFormLayout::flMaubrechtOderlin;
    default:
      return TFormLayout::flMaubrechtOderlin;
  }
}

// Shows either the title selection or the chosen title. For a title it sets captions and help-menu
// entries, adds one menu command per extra file, then hides all layout panels and builds the one
// formLayoutFor picks.
void TfrmMain::showLehrwerk() {
  // Makes exactly one of the four root panels visible.
  const auto showOnly = [this](platform::Panel* shown) {
    for (platform::Panel* panel : {panelTitleSelect, panelLWMaubrechtOderlin, panelLWTramwick, panelLWGrundschule})
      panel->setVisible(panel == shown);
  };
  // Without both a selected title and its details, the title selection is shown instead; the list
  // is filled and focused only when there are titles to show.
  if (!lehrwerkSelected || !lehrwerkDetailsSelected) {
    formLayout = TFormLayout::flTitleSelect;
    setWindowTitle(titleSelectCaption());
    if (auto* app = platform::Application::instance()) app->setTitle(titleSelectCaption());
    atnMainMenuBearbLesezeichenSetzen->setEnabled(false);
    mmiBearbLesezeichenSetzen->setEnabled(false);
    showOnly(panelTitleSelect);
    trackBarMaterialien->hide();
    if (titleCount() > 0) {
      fillTitleSelect();
      vdtTitelAuswahl->setFocus();
    }
    return;
  }

  // lehrwerkTheme keeps a pointer into the program configuration; lookPicture, applyLook,
  // styleTabs and the builders read the theme through it.
  catalog::TProgConfiguration& config = catalog::dModule->programConfiguration();
  panelTitleSelect->hide();
  config.setLehrwerkLayout(lehrwerkDetailsSelected->layout());
  lehrwerkTheme = &config.theme();
  const QString caption = qs(lehrwerkSelected->titel()) + QStringLiteral(" - Quendral");
  setWindowTitle(caption);
  if (auto* app = platform::Application::instance()) app->setTitle(caption);

  // formLayout has to be set before checkViewModeAction and the builders, which all switch on it.
  formLayout = formLayoutFor(lehrwerkDetailsSelected->layout(), lehrwerkSelected->vendor());
  checkViewModeAction();

  // The title's entries of the help menu.
  mmiImpressum->setText(formatResource(TResourceManager::GetString(1172), qs(lehrwerkSelected->titel())));
  mmiImpressum->setVisible(true);
  atnMainMenuOpenImprint->setEnabled(true);
  // The structure entry appears only when the title names a file; its caption replaces the menu
  // text only when set.
  if (const catalog::TExtraFile* info = lehrwerkDetailsSelected->altInfoFile(); info && !info->fileName().empty()) {
    mmiStruktur->setVisible(true);
    if (!info->caption().empty()) mmiStruktur->setText(qs(info->caption()));
    atnMainMenuFrageStruktur->setEnabled(true);
    atnMainMenuFrageStruktur->setTag(0);
  }
  // The help entry is renamed only when the alternative help file has both a file name and a
  // caption.
  if (const catalog::TExtraFile* help = lehrwerkDetailsSelected->altHelpFile();
      help && !help->fileName().empty() && !help->caption().empty())
    mmiHelp->setText(qs(help->caption()));
  const catalog::TExtraFiles& extras = lehrwerkDetailsSelected->extraFiles();
  // Only extra files of type 1 with a file name get a command. The first one found makes the
  // submenu visible; commands are tagged i + 1, so the file at index 0 gets tag 1. Without a
  // caption the command shows the file name part of the converted path.
  for (int i = 0; i < extras.count(); ++i) {
    const catalog::TExtraFile* file = extras.getExtraFile(i);
    if (!file || file->typ() != 1 || file->fileName().empty()) continue;
    // The list is empty at the first qualifying file because clearTitleMenus emptied it when the
    // last title closed.
    if (extraFileActions_.empty()) {
      mmiExtrasZusatz->menuAction()->setVisible(true);
      mmiExtrasZusatz->menuAction()->setEnabled(true);
      if (!lehrwerkDetailsSelected->extraFilesTitle().empty())
        mmiExtrasZusatz->setTitle(qs(lehrwerkDetailsSelected->extraFilesTitle()));
      mmiExtrasZusatzSep->setVisible(true);
      atnMainMenuExtrasZusatz->setEnabled(true);
    }
    auto* action = new platform::Action(
        file->caption().empty() ? QFileInfo(qs(catalog::sys::XMLPathToPath(file->fileName()))).fileName()
                                : qs(file->caption()),
        this);
    action->setTag(i + 1);
    action->onExecute = [this](platform::Action& a) { atnMainMenuExtrasZusatzExecute(a); };
    mmiExtrasZusatz->addAction(action);
    extraFileActions_.push_back(action);
  }

  // Bookmarks are kept by their own commands; the items stay as they are
  // until those exist.
  atnMainMenuBearbLesezeichenMgr->setEnabled(false);
  debugSkipCount = 0;
  debugProgressCount = 0;

  // All three layout panels are hidden first, so a build never shows a panel left over from the
  // title before.
  for (platform::Panel* panel : {panelLWMaubrechtOderlin, panelLWTramwick, panelLWGrundschule}) panel->hide();
  switch (formLayout) {
    case TFormLayout::flTramwick: buildLayoutTramwick(); break;
    case TFormLayout::flOderlinGrundschule: buildLayoutGrundschule(); break;
    default: buildLayoutMaubrechtOderlin(); break;
  }
  // Runs after the layout is built, once the title's widgets are in place.
  titleServicesOpened();
}

// ---- The look: stylers and pictures by number ---------------------------------------------

QImage TfrmMain::lookPicture(int base) const {
  return TResourceManager::GetResourceAsBMP(base + (lehrwerkTheme ? lehrwerkTheme->fGrapicResourceOffset : 0));
}

// Applies one menu styler to the menu bar and to the four pop-up menus of the materials, the list
// tabs, the page image and the extras text.
void TfrmMain::applyMenuStyler(const platform::MenuStyler& styler) {
  styler.apply(*mainMenu);
  for (QMenu* menu : {pmMaterialien, pmMatrialienTab, pmPageImage, pmZusatzInfo}) styler.apply(*menu);
}

// Sets menu, tool-bar, scroll-button and track-bar looks for the current layout. It dereferences
// lehrwerkTheme, lehrwerkSelected and lehrwerkTreeViewStyler, so the builders set the tree styler
// before calling commonBuildSteps, which calls this.
void TfrmMain::applyLook() {
  const catalog::TMFTheme& t = *lehrwerkTheme;
  const bool oderlin = lehrwerkSelected->vendor() == catalog::TVendorID::veOderlin;
  platform::MenuStyler* menu = nullptr;
  platform::ToolBarStyler* bars = nullptr;
  // Layout 1 picks its stylers by vendor, layout 2 has its own pair, and every other layout value
  // gets the primary-school pair.
  switch (formLayout) {
    case TFormLayout::flMaubrechtOderlin:
      menu = oderlin ? &menStylerOderlin : &menStylerMaubrecht;
      bars = oderlin ? &tbStylerLWOderlin : &tbStylerLWMaubrecht;
      break;
    case TFormLayout::flTramwick:
      menu = &menStylerTramwick;
      bars = &tbStylerLWTramwick;
      break;
    default:
      menu = &menStylerGrundschule;
      bars = &tbStylerLWGrundschule;
      break;
  }
  if (formLayout == TFormLayout::flOderlinGrundschule) {
    // The primary-school look: light, with its blue under the pointer.
    *menu = platform::MenuStyler{};
    menu->barColor = tcolor(lehrwerkTreeViewStyler->color()).darker(104);
    menu->barTextColor = tcolor(kGrundschuleTitleGrey);
    menu->hotColor = menu->menuHotColor = tcolor(kGrundschuleBlue);
    menu->hotTextColor = menu->menuHotTextColor = Qt::white;
    menu->borderColor = tcolor(kGrundschuleBlue);
  } else {
    menu->barColor = tcolor(t.fMenuRootItemColor);
    menu->barTextColor = tcolor(t.fMenuRootItemFontColor);
    menu->hotColor = tcolor(t.fMenuRootItemHoverColor);
    menu->hotTextColor = tcolor(t.fMenuRootItemHoverTextColor);
    menu->menuColor = tcolor(t.fMenuBackgroundColor);
    menu->menuTextColor = Qt::black;
    menu->menuHotColor = tcolor(t.fMenuSelectedItemColor);
    menu->menuHotTextColor = tcolor(t.fMenuSelectedItemFontColor);
    menu->borderColor = tcolor(t.fMenuRootItemSelectedBorderColor);
  }
  applyMenuStyler(*menu);

  // The tool bars lie on the layout's panels; the look gives their buttons
  // the colours under the pointer and when chosen.
  *bars = platform::ToolBarStyler{};
  bars->color = Qt::transparent;
  const QColor hot = menu->hotColor.isValid() ? menu->hotColor : QColor(0xDA, 0xEA, 0xFD);
  bars->hotColor = hot.lighter(190);
  bars->hotColorTo = hot.lighter(150);
  bars->downColor = hot.lighter(140);
  bars->downColorTo = hot.lighter(120);
  bars->checkedColor = Qt::white;
  bars->checkedColorTo = hot.lighter(170);
  bars->buttonBorderColor = hot;
  // A background picture exists only in layout 1 and only when the theme asks for it.
  if (formLayout == TFormLayout::flMaubrechtOderlin && t.fMFToolbarStylerUseBGImg)
    bars->picture = lookPicture(5202);
  for (platform::ToolBar* bar : {toolbarViewMode, toolbarGoToPrev, toolbarGoToNext, toolbarKiosk, toolbarTitleSelect}) {
    // Each bar gets a copy with the picture removed, so the buttons do not paint the picture
    // themselves; it is drawn once across the top panel instead.
    platform::ToolBarStyler styler = *bars;
    styler.picture = QImage();
    bar->setStyler(styler);
  }
  // The tool-bar picture lies under the whole top strip of layout 1.
  if (formLayout == TFormLayout::flMaubrechtOderlin) {
    // The picture is stretched to the panel; expandedTo(1, 1) keeps the target size from being
    // empty while the panel has no size yet (0 x 0 becomes 1 x 1). A null picture clears the
    // panel.
    panelLWMaubrechtOderlinTop->setPicture(bars->picture.isNull()
                                               ? QPixmap()
                                               : QPixmap::fromImage(bars->picture.scaled(
                                                     panelLWMaubrechtOderlinTop->size().expandedTo(QSize(1, 1)),
                                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  }

  // The scroll buttons of the chapter tree: the look's pictures in layout 1.
  scrollImages_->clear();
  scrollImagesHot_->clear();
  scrollImagesDisabled_->clear();
  if (formLayout == TFormLayout::flMaubrechtOderlin) {
    for (int base : {5150, 5160}) {
      scrollImages_->add(QPixmap::fromImage(lookPicture(base)));
      scrollImagesHot_->add(QPixmap::fromImage(lookPicture(base + 2)));
      scrollImagesDisabled_->add(QPixmap::fromImage(lookPicture(base + 3)));
    }
    for (platform::ToolBar* bar : {toolBtnLWMauberchtOderlinOver, toolBtnLWMauberchtOderlinUnder})
      bar->setImages(scrollImages_.get(), scrollImagesHot_.get(), scrollImagesDisabled_.get());
  } else {
    scrollImages_->add(pictures::scrollChevron(false));
    scrollImages_->add(pictures::scrollChevron(true));
    for (platform::ToolBar* bar : {gBtnGrundschuleOver, gBtnGrundschuleUnder}) bar->setImages(scrollImages_.get());
  }

  // The track bars: thumb and step buttons of the look, the buttons only
  // where the theme asks for them; the primary-school layout has one
  // picture for all states.
  platform::TrackBar::Pictures track;
  // Three states per picture. Layout 3 uses the same three fixed resources for every state. The
  // other layouts use 5050 + state, 5053 + state and 5056 + state through the theme's offset, and
  // leave the step buttons empty unless the theme enables them.
  for (int state = 0; state < 3; ++state) {
    if (formLayout == TFormLayout::flOderlinGrundschule) {
      track.up[state] = TResourceManager::GetResourceAsBMP(45050);
      track.down[state] = TResourceManager::GetResourceAsBMP(45053);
      track.thumb[state] = TResourceManager::GetResourceAsBMP(45056);
    } else {
      if (t.fMFTrackBarButtons) {
        track.up[state] = lookPicture(5050 + state);
        track.down[state] = lookPicture(5053 + state);
      }
      track.thumb[state] = lookPicture(5056 + state);
    }
  }
  // Both track bars get the same picture set, although only layout 2 shows the tree's track bar.
  trackBarMaterialien->setPictures(track);
  trackbarTramwickVdtInhalt->setPictures(track);
}

// Makes the title's menu entries visible; layout 3 renames the help menu, hides the window menu
// and uses a shorter caption for the title-selection command.
void TfrmMain::setMenuCaptions(bool grundschule) {
  mmiAlleTitel->setVisible(true);
  mmiN1->setVisible(true);
  mmiBearbeiten->menuAction()->setVisible(true);
  mmiHilfe->setTitle(grundschule ? QStringLiteral("&Infos") : QStringLiteral("?"));
  mmiFenster->menuAction()->setVisible(!grundschule);
  atnSwitchToTitleSelect->setText(grundschule ? QStringLiteral("Titel-Auswahl") : QStringLiteral("Zur Titelauswahl"));
}

// The four view-mode commands take four consecutive picture indices from first: first = 8 gives 8,
// 9, 10 and 11.
void TfrmMain::applyViewModePictures(int first) {
  atnViewModeBig->setImageIndex(first);
  atnViewModeMedium->setImageIndex(first + 1);
  atnViewModeSmall->setImageIndex(first + 2);
  atnViewModeDetails->setImageIndex(first + 3);
}

void TfrmMain::setViewModeActionsEnabled(bool enabled) {
  for (platform::Action* a : {atnViewModeSmall, atnViewModeMedium, atnViewModeBig, atnViewModeDetails})
    a->setEnabled(enabled);
}

// Steps every builder takes first: start state, menus, look.
void TfrmMain::commonBuildSteps() {
  lwInhaltVisible = true;
  lwPagesVisible = true;
  materialienSelected = nullptr;
  seiteSelected = lehrwerkDetailsSelected->pageInfos().U1();
  nodeDataSelected = nullptr;
  // A title opens on its front cover without a filter, whatever the title
  // before it had chosen; its freshly read lists have none either.
  filterSettingsSelected->setFilterMode(catalog::TMatFilterMode::fmNone);
  edtJumpToPage->clear();
  edtCurvyJumpToPage->clear();
  updatePageNaviActions();
  atnViewPageProperties->setEnabled(false);
  const bool grundschule = formLayout == TFormLayout::flOderlinGrundschule;
  // Read by the page image's context handler: only layout 3 offers the page menu.
  imagePage->setProperty("hasPopup", grundschule);
  setMenuCaptions(grundschule);
  applyLook();
  setViewModeActionsEnabled(false);
  atnMainMenuBearbGoTopage->setEnabled(true);
  // The full-screen button belongs to the primary-school layout only.
  toolbarKiosk->setVisible(grundschule);
  if (grundschule) {
    atnLWShowKiosk->setHint(QStringLiteral("Vollbild/Präsentation"));
    enableKioskAction();
  } else {
    atnLWShowKiosk->setEnabled(false);
  }

  // Shared components start as a fresh layout shows them.
  vdtZusatz->hide();
  smPanelZusatz->hide();
  htStaticNPInfoText->hide();
  vdtMaterialien->hide();
  trackBarMaterialien->hide();
  imgTitleBtn->hide();
  toolbarTitleSelect->hide();
  zusatzPanelBaseHeight_ = catalog::dModule->programConfiguration().progInfoTextDefaultHeight();
  smPanelZusatz->resize(smPanelZusatz->width(), zusatzPanelBaseHeight_);
}

// Styles one tab control from the theme. The left tabs take the tree's colour for the active tab
// and derive the inactive one from it; the right tabs are white when active. A theme font size of
// 0 becomes 10.
void TfrmMain::styleTabs(platform::TabControl* tabs, bool left) {
  const catalog::TMFTheme& t = *lehrwerkTheme;
  platform::TabStyle style;
  style.tabHeight = kTabHeight;
  if (left) {
    // The active tab shows the colour of the tree below it.
    const QColor tree = tcolor(lehrwerkTreeViewStyler->color());
    style.background = tcolor(t.fMFTabLBackgroundColor);
    style.activeColor = tree;
    style.inactiveColor = tree.lightness() < 128 ? tree.lighter(150) : tree.darker(115);
    style.activeFontColor = tcolor(t.fMFTabLActiveFontColor);
    style.inactiveFontColor = tcolor(t.fMFTabLInactiveFontColor);
    style.borderColor = tree;
    style.activeFont = fontOf(t.fmfTabLActiveFontName, t.fMFTabLActiveFontSize ? t.fMFTabLActiveFontSize : 10);
    style.inactiveFont = fontOf(t.fmfTabLInactiveFontName, t.fmfTabLInactiveFontSize ? t.fmfTabLInactiveFontSize : 10);
    style.overlap = t.fMFTabLTabOverlap;
    style.lowerActive = t.fMFTabLLowerActive;
    // Aligns the tabs to the bottom of the 36-pixel strip: 36 - 33 = 3.
    style.marginTop = std::max(0, kL1LeftTabsHeight - kTabHeight);
    style.marginLeft = 4;
    // Two tabs share the width: a control 340 wide gives tabs of 340 / 2 - 6 = 164.
    style.tabWidth = tabs->width() / 2 - 6;
    style.tabPicture = lookPicture(5012);
    style.activeTabPicture = lookPicture(5011);
  } else {
    style.background = tcolor(t.fMFTabRBackgroundColor);
    style.activeColor = Qt::white;
    style.inactiveColor = tcolor(t.fMFToolbarBackgroundColor);
    style.inactiveColorTo = tcolor(t.fMFToolbarBackgroundColorTo);
    style.activeFontColor = tcolor(t.fMFTabRActiveFontColor);
    // If the theme's active font colour equals the white active tab, the text would vanish, so
    // black is used.
    if (style.activeFontColor == style.activeColor) style.activeFontColor = Qt::black;
    style.inactiveFontColor = tcolor(t.fMFTabRInactiveFontColor);
    style.activeFont = fontOf(t.fMFTabRActiveFontName, t.fMFTabRActiveFontSize ? t.fMFTabRActiveFontSize : 10);
    style.activeFont.setBold(true);
    style.inactiveFont = fontOf(t.fMFTabRInactiveFontName, t.fmfTabRInactiveFontSize ? t.fmfTabRInactiveFontSize : 10);
    style.overlap = t.fMFTabRTabOverlap;
    style.lowerActive = t.fMFTabRLowerActive;
    // Puts the tabs at the bottom of the control, raised by lowerActive: a control 40 high with
    // lowerActive 2 gives 40 - 33 - 2 = 5; a lowerActive of 10 gives 0 after clamping.
    style.marginTop = std::max(0, tabs->height() - kTabHeight - style.lowerActive);
    style.marginLeft = t.fmfTabRTabMaginLeft;
    style.marginRight = t.fmfTabRTabMaginRight;
    style.borderColor = QColor(0xB4, 0xB4, 0xB4);
    style.tabPicture = lookPicture(5002);
    style.activeTabPicture = lookPicture(5001);
  }
  tabs->setStyle(style);
}

// Rebuilds the right tabs: first the book tab with tag -1, then one tab per materials list tagged
// with its index. materialienTabSheets keeps the list tabs in index order, which
// refreshListCaptions relies on.
void TfrmMain::buildMaterialTabs(platform::TabControl* tabs) {
  while (tabs->count() > 0) tabs->removeTab(tabs->count() - 1);
  materialienTabSheets.clear();
  tabs->addTab(QStringLiteral("tsLWRight"), qs(lehrwerkDetailsSelected->tabCaption()), -1);
  for (int i = 0; i < lehrwerkDetailsSelected->tabCount(); ++i)
    materialienTabSheets.push_back(tabs->addTab(QStringLiteral("ts_") + QString::number(i), QString(), i));
  tabs->setActiveIndex(0);
  refreshListCaptions();
}

// Deletes the previous title's list buttons and creates one per materials list in the right panel
// of layout 3. Each keeps its index in the "tag" property, which btnGrundschuleClick compares to
// mark the chosen button.
void TfrmMain::buildMaterialButtons() {
  for (platform::SmoothButton* button : materialienBtns) delete button;
  materialienBtns.clear();
  for (int i = 0; i < lehrwerkDetailsSelected->tabCount(); ++i) {
    auto* button = new platform::SmoothButton(QString(), panelLWGrundschuleRight);
    button->setObjectName(QStringLiteral("btnGrundschule_") + QString::number(i));
    button->setProperty("tag", i);
    // Copies the book button's font so relayoutGrundschulButtons, which measures with that font,
    // gets widths that fit each caption.
    button->setFont(btnGrundschuleLehrwerk->font());
    button->setColor(Qt::white);
    button->setCaptionColor(tcolor(kGrundschuleGrey));
    button->setRounding(8);
    button->setShadow(true);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    button->onClick = [this, i] { btnGrundschuleClick(i); };
    connect(button, &QWidget::customContextMenuRequested, this, [this, button, i](const QPoint& pos) {
      pgcContextPopup(button->mapToGlobal(pos), i, false);
    });
    button->show();
    materialienBtns.push_back(button);
  }
  refreshListCaptions();
  relayoutGrundschulButtons();
}

// Sets each list's caption and entry count on the right tabs (layouts 1 and 2) or on the buttons
// (layout 3). Both loops stop at the smaller of the widget count and tabCount, and a missing list
// shows an empty caption with count 0.
void TfrmMain::refreshListCaptions() {
  if (!lehrwerkDetailsSelected) return;
  const auto captionOf = [this](int i) {
    const catalog::TMaterialien* list = lehrwerkDetailsSelected->getMaterialien(i);
    return list ? std::pair{qs(list->tabCaption()), list->count()} : std::pair{QString(), 0};
  };
  if (platform::TabControl* tabs = rightTabs()) {
    for (std::size_t i = 0; i < materialienTabSheets.size() && int(i) < lehrwerkDetailsSelected->tabCount(); ++i) {
      const auto [caption, count] = captionOf(int(i));
      // A list with 12 entries shows its caption followed by " [12]" on its tab; the buttons show
      // the count as a badge instead.
      tabs->setCaption(materialienTabSheets[i], caption + QStringLiteral(" [") + QString::number(count) +
                                                    QStringLiteral("]"));
    }
  }
  for (std::size_t i = 0; i < materialienBtns.size() && int(i) < lehrwerkDetailsSelected->tabCount(); ++i) {
    const auto [caption, count] = captionOf(int(i));
    materialienBtns[i]->setText(caption);
    materialienBtns[i]->setBadge(QString::number(count), QColor(0xFF, 0xD5, 0x4F), Qt::black);
  }
}

// Lays the list buttons out in rows from just right of the book button, each as wide as its
// caption plus 60. A button that would pass 25 pixels short of the panel's right edge starts a new
// row at the book button's left edge, 35 pixels lower.
void TfrmMain::relayoutGrundschulButtons() {
  if (formLayout != TFormLayout::flOderlinGrundschule) return;
  const QFontMetrics fm(btnGrundschuleLehrwerk->font());
  const QRect book = btnGrundschuleLehrwerk->geometry();
  const int right = panelLWGrundschuleRight->width() - 25;
  int x = book.right() + 1 + 10;
  int top = book.top() - 5;
  for (platform::SmoothButton* button : materialienBtns) {
    const int w = fm.horizontalAdvance(button->text()) + 60;
    // The second test keeps the first button on the book button's row even when it does not fit;
    // after a wrap x equals book.left(), so the first button of a new row is never wrapped again.
    if (x + w > right && x > book.right() + 11) {
      x = book.left();
      top += 35;
    }
    button->setGeometry(x, top, w, kL3ButtonHeight);
    x += w + 10;
  }
}

// Loads the title's button picture from the title's data path, resolving the case of the file
// name. A missing or unreadable file leaves the button empty; in layout 1 the tooltip then says
// why.
void TfrmMain::loadTitleButtonPicture() {
  imgTitleBtn->setPicture(QPixmap());
  imgTitleBtn->setToolTip(QString());
  const std::string stored = lehrwerkDetailsSelected->titleButtonPathName();
  const std::string path = catalog::sys::XMLPathToPath(lehrwerkDetailsSelected->dataBasePath() + stored);
  const std::optional<std::string> resolved = catalog::sys::resolveCaseless(path);
  if (stored.empty() || !resolved || !catalog::sys::fileExists(*resolved)) {
    if (formLayout == TFormLayout::flMaubrechtOderlin) imgTitleBtn->setToolTip(QStringLiteral("Datei nicht gefunden..."));
    return;
  }
  QImageReader reader(qs(*resolved));
  // Caps the memory QImageReader may allocate for one image (in megabytes), so an oversized file
  // fails to load instead of being decoded.
  reader.setAllocationLimit(64);
  const QImage image = reader.read();
  if (image.isNull()) {
    if (formLayout == TFormLayout::flMaubrechtOderlin) imgTitleBtn->setToolTip(QStringLiteral("Fehler beim Laden!"));
    return;
  }
  imgTitleBtn->setPicture(QPixmap::fromImage(image));
}

// Moves the information panel and the extras panel onto the given right panel at the same top, 25
// pixels in from both sides: a right panel 600 wide gives 550. Only the information panel's height
// is scaled for dpi.
void TfrmMain::placeInfoPanel(platform::Panel* right, int top, int height) {
  const int h = scaledHeight(height);
  panelLWInfoText->setParent(right);
  panelLWInfoText->setGeometry(25, top, std::max(10, right->width() - 50), h);
  panelLWInfoText->show();
  smPanelZusatz->setParent(right);
  smPanelZusatz->setGeometry(25, top, std::max(10, right->width() - 50), zusatzPanelBaseHeight_);
  htStaticNPInfoText->setParent(right);
  placeZusatzTexts();
}

// Fills the rest of the right panel below the information panel with the page image, 35 pixels
// short of the bottom and at least 10 x 10. It reads the information panel's geometry, so
// placeInfoPanel runs first.
void TfrmMain::placePageImage() {
  QWidget* right = rightPanel();
  if (!right) return;
  imagePage->setParent(right);
  int top = panelLWInfoText->geometry().bottom() + 1 + 10;
  if (formLayout == TFormLayout::flOderlinGrundschule)
    top = panelGrundschuleToolbar->geometry().bottom() + 1 + panelLWInfoText->height() + 20;
  imagePage->setGeometry(25, top, std::max(10, right->width() - 50), std::max(10, right->height() - top - 35));
  // The image is shown only in the book view with pages chosen; otherwise it stays as it was.
  if (lwInhaltVisible && lwPagesVisible) imagePage->show();
}

// Right panel of the current layout, or null while the title selection is shown.
QWidget* TfrmMain::rightPanel() const {
  switch (formLayout) {
    case TFormLayout::flMaubrechtOderlin: return panelLWMaubrechtOderlinRight;
    case TFormLayout::flTramwick: return panelLWTramwickRight;
    case TFormLayout::flOderlinGrundschule: return panelLWGrundschuleRight;
    default: return nullptr;
  }
}

// Layout 3 has buttons instead of tabs, so it gets null here and callers skip the tab work.
platform::TabControl* TfrmMain::rightTabs() const {
  switch (formLayout) {
    case TFormLayout::flMaubrechtOderlin: return pgcLWMaubrechtOderlinRight;
    case TFormLayout::flTramwick: return pgcLWTramwickRight;
    default: return nullptr;
  }
}

// Builds layout 1 inside its panel: tabs, title box, shader, scroll bars and trees on the left,
// then tabs, information text, page image and grid on the right, then go-to-page, view modes and
// title selection in the top strip.
void TfrmMain::buildLayoutMaubrechtOderlin() {
  catalog::TProgConfiguration& config = catalog::dModule->programConfiguration();
  const catalog::TMFTheme& t = *lehrwerkTheme;
  const bool oderlin = lehrwerkSelected->vendor() == catalog::TVendorID::veOderlin;
  // The tree styler has to be set before commonBuildSteps, because applyLook reads its colour.
  lehrwerkTreeViewStyler = oderlin ? &config.oderlinTreeViewStyler() : &config.maubrechtTreeViewStyler();
  const catalog::TTreeViewStyler& s = *lehrwerkTreeViewStyler;
  commonBuildSteps();
  // Oderlin titles use the view-mode pictures from index 8, the others from index 4.
  applyViewModePictures(oderlin ? 8 : 4);
  for (platform::ToolBar* bar : {toolbarViewMode, toolBtnLWMauberchtOderlinOver, toolBtnLWMauberchtOderlinUnder})
    bar->setCursor(Qt::PointingHandCursor);

  // The panel is shown and arranged before the sizes of the top, left and right panels are read
  // for the geometry below.
  panelLWMaubrechtOderlin->show();
  platform::arrangeAligned(panelLWMaubrechtOderlin);
  platform::Panel* top = panelLWMaubrechtOderlinTop;
  platform::Panel* left = panelLWMaubrechtOderlinLeft;
  platform::Panel* right = panelLWMaubrechtOderlinRight;
  toolbarColours(top, t);
  left->setColor(tcolor(s.color()));
  right->setColor(Qt::white);

  // Left: tabs, title button and box, shader, scroll buttons, trees.
  pgcLWMaubrechtOderlinLeft->show();
  styleTabs(pgcLWMaubrechtOderlinLeft, true);
  pgcLWMaubrechtOderlinLeft->setActiveIndex(0);
  const int boxTop = kL1LeftTabsHeight + 7;
  imgTitleBtn->setParent(left);
  imgTitleBtn->setGeometry(8, boxTop, kTitleButtonSize, kTitleButtonSize);
  loadTitleButtonPicture();
  imgTitleBtn->show();
  const int boxLeft = 64;
  // With a theme selection width, the box is that width less the level-0 right shrink; without one
  // it fills the left panel up to 8 pixels from its edge: 340 - 64 - 8 = 268.
  const int boxWidth = t.fTVFocusedSelectionWidth > 0 ? t.fTVFocusedSelectionWidth - s.getLevelShrinkRight(0)
                                                      : left->width() - boxLeft - 8;
  shapeLWTitle->setGeometry(boxLeft, boxTop, boxWidth, kTitleButtonSize);
  shapeLWTitle->setCornerRadius(0);
  shapeLWTitle->show();
  lblLWTitle->setParent(left);
  QFont titleFont(QStringLiteral("Arial"));
  titleFont.setPointSize(11);
  titleFont.setBold(true);
  lblLWTitle->setFont(titleFont);
  lblLWTitle->setAlignment(Qt::AlignCenter);
  lblLWTitle->setWordWrap(true);
  // The label sits 4 pixels inside the box and is narrower by 8 plus the level-0 shrink, so text
  // stays clear of the box's right end.
  lblLWTitle->setGeometry(boxLeft + 4, boxTop + 3, boxWidth - 8 - s.getLevelShrinkRight(0), kTitleButtonSize);
  lblLWTitle->setText(qs(lehrwerkSelected->titel()));
  lblLWTitle->setToolTip(qs(lehrwerkSelected->titel()) + QStringLiteral(" (") + qs(lehrwerkSelected->ISBN()) +
                         QStringLiteral(")"));
  lblLWTitle->show();
  lblLWTitle->raise();
  const catalog::TRect& shader = t.fmfShaderRect;
  shaderLWMaubrechtOderlin->setColor(tcolor(t.fmfShaderFromColor));
  shaderLWMaubrechtOderlin->setColorTo(tcolor(t.fmfShaderToColor));
  // The theme's rectangle is given as left, top, right and bottom; it is turned into position and
  // size.
  shaderLWMaubrechtOderlin->setGeometry(shader.Left, shader.Top, shader.Right - shader.Left, shader.Bottom - shader.Top);
  shaderLWMaubrechtOderlin->show();
  // The scroll bars take the tree's colour, lightened by 30% under the pointer, and one button as
  // wide as the bar: 340 - 32 = 308.
  for (platform::ToolBar* bar : {toolBtnLWMauberchtOderlinOver, toolBtnLWMauberchtOderlinUnder}) {
    platform::ToolBarStyler styler;
    styler.color = tcolor(s.color());
    styler.hotColor = styler.hotColorTo = tcolor(s.color()).lighter(130);
    bar->setStyler(styler);
    bar->setButtonSize(QSize(left->width() - 32, kScrollButtonHeight));
  }
  toolBtnLWMauberchtOderlinOver->setGeometry(16, 105, left->width() - 32, kScrollButtonHeight);
  // The lower bar sits 10 pixels above the panel's bottom; relayoutLehrwerk moves it again when
  // the window changes size.
  toolBtnLWMauberchtOderlinUnder->setGeometry(16, left->height() - 10 - kScrollButtonHeight, left->width() - 32,
                                             kScrollButtonHeight);
  toolBtnLWMauberchtOderlinOver->show();
  toolBtnLWMauberchtOderlinUnder->show();

  vdtInhalt->setParent(left);
  // The tree runs from y 130 to 40 pixels above the bottom, at least 20 high: a panel 700 high
  // gives 530. Column 0 is 50 wide; column 1 is the main, auto-sized column.
  vdtInhalt->setGeometry(8, 130, left->width() - 8, std::max(20, left->height() - 130 - 40));
  vdtInhalt->setColumnCount(2);
  vdtInhalt->setAutoSizeColumn(1);
  vdtInhalt->setColumnWidth(0, 50);
  vdtInhalt->setMainColumn(1);
  vdtZusatz->setParent(left);
  // The extras tree takes the chapter tree's exact rectangle, since only one of them shows at a
  // time.
  vdtZusatz->setGeometry(vdtInhalt->geometry());
  vdtZusatz->setColumnCount(1);
  vdtZusatz->setAutoSizeColumn(0);
  vdtZusatz->setMainColumn(0);
  vdtZusatz->setIndent(18);
  vdtZusatz->setDefaultNodeHeight(s.getMinNodeHeight(0) + 2);
  platform::VirtualTreeBase::Options extrasOptions = vdtZusatz->options();
  extrasOptions.showButtons = true;
  extrasOptions.showTreeLines = true;
  extrasOptions.treeLineColor = tcolor(t.fTVNPTreeLineColor);
  vdtZusatz->setOptions(extrasOptions);

  // Right: tabs, information text, page image, grid, extras texts.
  pgcLWMaubrechtOderlinRight->show();
  // Styled before buildMaterialTabs adds the tabs.
  styleTabs(pgcLWMaubrechtOderlinRight, false);
  buildMaterialTabs(pgcLWMaubrechtOderlinRight);
  shapeLWRight->setColor(tcolor(t.fMFToolbarBackgroundColor));
  shapeLWRight->hide();

  // Top: quick finder space, go-to-page, view modes, title selection.
  const catalog::TRect& goTo = t.fMFToolbarEdtGoToRect;
  toolbarGoToPage->setParent(top);
  toolbarGoToPage->setColor(Qt::transparent);
  toolbarGoToPrev->setImages(pageNavImages24_.get(), nullptr, pageNavImages24Disabled_.get());
  toolbarGoToNext->setImages(pageNavImages24_.get(), nullptr, pageNavImages24Disabled_.get());
  toolbarGoToPrev->setButtonSize(QSize(30, 30));
  toolbarGoToNext->setButtonSize(QSize(30, 30));
  edtCurvyJumpToPage->hide();
  edtJumpToPage->show();
  edtJumpToPage->setFixedWidth(60);
  const int goToHeight = 32;
  toolbarGoToPrev->setGeometry(0, 0, 32, goToHeight);
  edtJumpToPage->setGeometry(34, (goToHeight - 24) / 2, 60, 24);
  toolbarGoToNext->setGeometry(96, 0, 32, goToHeight);
  toolbarGoToPage->setGeometry(goTo.Left, (kL1TopHeight - goToHeight) / 2, 128, goToHeight);
  toolbarGoToPage->show();
  toolbarViewMode->setParent(top);
  // The view-mode bar goes to the theme's position, but at least 20 pixels right of the go-to-page
  // container.
  toolbarViewMode->move(std::max(t.fMFToolbarAnsichtLeft, toolbarGoToPage->geometry().right() + 20),
                        (kL1TopHeight - toolbarViewMode->height()) / 2);
  toolbarViewMode->show();
  toolbarTitleSelect->setParent(top);
  // Buttons are arranged first so the width read next is final; the bar is then placed 12 pixels
  // from the top panel's right edge.
  toolbarTitleSelect->arrangeButtons();
  toolbarTitleSelect->move(top->width() - toolbarTitleSelect->width() - 12, (kL1TopHeight - toolbarTitleSelect->height()) / 2);
  toolbarTitleSelect->show();

  // Information panel at 40 + 7 = 47, 42 pixels high at 96 dpi.
  placeInfoPanel(right, kL1RightTabsHeight + 7, 42);
  QFont infoFont(QStringLiteral("Arial"));
  infoFont.setPointSize(10);
  htStaticLWInfoText->setFont(infoFont);
  htStaticLWInfoText->setTextColor(Qt::black);
  panelLWInfoText->setColor(Qt::white);
  smPanelZusatz->setColor(QColor(0xF4, 0xF4, 0xF4));
  htStaticZusatzInfo->setFont(infoFont);
  htStaticNPInfoText->setFont(infoFont);
  // Both lines start empty and are filled when a page or list is shown.
  htStaticLWInfoText->setLines({QString(), QString()});

  vdtMaterialien->setParent(right);
  vdtMaterialien->setColor(Qt::white);
  trackBarMaterialien->setParent(right);
  // Called after the information panel is placed, because the image's top is taken from it.
  placePageImage();
  vdtInhalt->show();
  updateTitleShape();
  showPagePreview();
}

// Builds layout 2: the title selection, title button, label, shader and a chapter tree with its
// own track bar on the left; tabs, information text and page image on the right; go-to-page and
// view modes in the top strip.
void TfrmMain::buildLayoutTramwick() {
  catalog::TProgConfiguration& config = catalog::dModule->programConfiguration();
  const catalog::TMFTheme& t = *lehrwerkTheme;
  lehrwerkTreeViewStyler = &config.tramwickTreeViewStyler();
  const catalog::TTreeViewStyler& s = *lehrwerkTreeViewStyler;
  commonBuildSteps();
  applyViewModePictures(12);
  toolbarViewMode->setCursor(Qt::ArrowCursor);

  panelLWTramwickLeft->hide();
  panelLWTramwick->show();
  panelLWTramwickLeft->show();
  platform::arrangeAligned(panelLWTramwick);
  platform::Panel* top = panelLWTramwickTop;
  platform::Panel* left = panelLWTramwickLeft;
  platform::Panel* right = panelLWTramwickRight;
  toolbarColours(top, t);
  left->setColor(tcolor(s.color()));
  right->setColor(Qt::white);
  // The logo is kept 10 pixels from the top panel's right edge; relayoutLehrwerk repeats this
  // after resizing.
  imgLogoTramwick->move(top->width() - imgLogoTramwick->width() - 10, 7);

  // Left: title selection, title button and label, shader, tree with its track bar.
  toolbarTitleSelect->setParent(left);
  toolbarTitleSelect->arrangeButtons();
  toolbarTitleSelect->move(10, 14);
  toolbarTitleSelect->show();
  imgTitleBtn->setParent(left);
  imgTitleBtn->setGeometry(13, 73, kTitleButtonSize, kTitleButtonSize);
  loadTitleButtonPicture();
  imgTitleBtn->show();
  lblLWTitle->setParent(left);
  QFont titleFont(QStringLiteral("Arial"));
  titleFont.setPointSize(11);
  titleFont.setBold(true);
  lblLWTitle->setFont(titleFont);
  lblLWTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lblLWTitle->setWordWrap(true);
  // The label starts right of the title button: 13 + 48 + 5 = 66.
  const int labelLeft = 13 + kTitleButtonSize + 5;
  lblLWTitle->setGeometry(labelLeft, 73, left->width() - labelLeft - 15, kTitleButtonSize);
  lblLWTitle->setText(qs(lehrwerkSelected->titel()));
  lblLWTitle->setToolTip(qs(lehrwerkSelected->titel()) + QStringLiteral(" (") + qs(lehrwerkSelected->ISBN()) +
                         QStringLiteral(")"));
  lblLWTitle->setStyleSheet(QStringLiteral("color: white;"));
  lblLWTitle->show();
  const catalog::TRect& shader = t.fmfShaderRect;
  shaderLWTramwick->setColor(tcolor(t.fmfShaderFromColor));
  shaderLWTramwick->setColorTo(tcolor(t.fmfShaderToColor));
  // Only the shader's size comes from the theme; its top is fixed at 140, just above the tree.
  shaderLWTramwick->setGeometry(shader.Left, 140, shader.Right - shader.Left, shader.Bottom - shader.Top);
  shaderLWTramwick->show();

  // The tree starts at 160 and ends 40 pixels above the panel's bottom. The 24-pixel track bar
  // takes the right edge, so a panel 340 wide leaves 340 - 8 - 24 - 4 = 304 for the tree.
  const int treeTop = 160;
  const int treeHeight = std::max(20, left->height() - treeTop - 40);
  trackbarTramwickVdtInhalt->setGeometry(left->width() - 24, treeTop, 24, treeHeight);
  trackbarTramwickVdtInhalt->show();
  vdtInhalt->setParent(left);
  vdtInhalt->setGeometry(8, treeTop, left->width() - 8 - 24 - 4, treeHeight);
  vdtInhalt->setColumnCount(1);
  vdtInhalt->setAutoSizeColumn(0);
  vdtInhalt->setMainColumn(0);
  vdtZusatz->setParent(left);
  vdtZusatz->setGeometry(vdtInhalt->geometry());
  vdtZusatz->setColumnCount(1);
  vdtZusatz->setAutoSizeColumn(0);
  vdtZusatz->setMainColumn(0);

  pgcLWTramwickRight->show();
  styleTabs(pgcLWTramwickRight, false);
  buildMaterialTabs(pgcLWTramwickRight);

  // Top: go-to-page and view modes.
  toolbarGoToPage->setParent(top);
  toolbarGoToPage->setColor(Qt::transparent);
  toolbarGoToPrev->setImages(pageNavImages16_.get());
  toolbarGoToNext->setImages(pageNavImages16_.get());
  toolbarGoToPrev->setButtonSize(QSize(24, 24));
  toolbarGoToNext->setButtonSize(QSize(24, 24));
  edtJumpToPage->hide();
  edtCurvyJumpToPage->show();
  edtCurvyJumpToPage->setFixedWidth(50);
  toolbarGoToPrev->setGeometry(0, 3, 26, 26);
  edtCurvyJumpToPage->setGeometry(28, 5, 50, 22);
  toolbarGoToNext->setGeometry(80, 3, 26, 26);
  // The parts are 26 + 2 + 50 + 2 + 26 = 106 wide, the container's width.
  toolbarGoToPage->setGeometry(t.fMFToolbarEdtGoToRect.Left, 7, 106, 32);
  toolbarGoToPage->show();
  toolbarViewMode->setParent(top);
  toolbarViewMode->move(std::max(t.fMFToolbarAnsichtLeft, toolbarGoToPage->geometry().right() + 20), 3);
  toolbarViewMode->show();
  platform::ToolBarStyler titleStyler;
  titleStyler.color = Qt::transparent;
  titleStyler.captionColor = Qt::white;
  // Replaces the styler applyLook gave this bar, since here it lies on the coloured left panel.
  toolbarTitleSelect->setStyler(titleStyler);

  // Information panel at 40 + 7 = 47, 45 pixels high at 96 dpi.
  placeInfoPanel(right, kL2TabsHeight + 7, 45);
  QFont infoFont(QStringLiteral("Arial"));
  infoFont.setPointSize(10);
  htStaticLWInfoText->setFont(infoFont);
  htStaticLWInfoText->setTextColor(tcolor(8421504));
  panelLWInfoText->setColor(Qt::white);
  htStaticLWInfoText->setLines({QString(), QString()});

  vdtMaterialien->setParent(right);
  vdtMaterialien->setColor(Qt::white);
  trackBarMaterialien->setParent(right);
  placePageImage();
  vdtInhalt->show();
  // The range runs from minus the tree's total height to 0, e.g. -900 to 0 for a tree 900 high,
  // with 0 at the top.
  trackbarTramwickVdtInhalt->setRange(-vdtInhalt->totalHeight(), 0);
  trackbarTramwickVdtInhalt->setPosition(0, false);
  showPagePreview();
}

// Builds layout 3: the two-item menu, title strip, scroll bars, trees and vendor logo on the left;
// a tool-bar strip, book and list buttons, information text and page image on the right.
void TfrmMain::buildLayoutGrundschule() {
  catalog::TProgConfiguration& config = catalog::dModule->programConfiguration();
  const catalog::TMFTheme& t = *lehrwerkTheme;
  lehrwerkTreeViewStyler = &config.grundschulTreeViewStyler();
  const catalog::TTreeViewStyler& s = *lehrwerkTreeViewStyler;
  commonBuildSteps();
  applyViewModePictures(0);
  toolbarViewMode->setCursor(Qt::ArrowCursor);

  panelLWGrundschule->show();
  platform::arrangeAligned(panelLWGrundschule);
  platform::Panel* left = panelLWGrundschuleLeft;
  platform::Panel* right = panelLWGrundschuleRight;
  left->setColor(tcolor(s.color()));
  right->setColor(tcolor(t.fMatPanelColor));

  // Left: poly menu, title strip, scroll buttons, trees, imprint logo.
  polyMnGrundschule->setSelectedIndex(0);
  polyMnGrundschule->setItemHeight(0, 64);
  polyMnGrundschule->setItemHeight(1, 35);
  polyMnGrundschule->item(0).tag = 1;
  polyMnGrundschule->item(1).tag = 0;
  polyMnGrundschule->setColors(tcolor(s.getFontColor(0)), Qt::white, tcolor(kGrundschuleBlue));
  panelGrunschuleInhalt->setColor(tcolor(s.color()).darker(104));
  lblLWTitle->setParent(panelGrunschuleInhalt);
  QFont titleFont(grundschulFontName);
  titleFont.setPointSize(12);
  titleFont.setBold(true);
  lblLWTitle->setFont(titleFont);
  lblLWTitle->setStyleSheet(QStringLiteral("color: %1;").arg(tcolor(kGrundschuleTitleGrey).name()));
  lblLWTitle->setWordWrap(false);
  lblLWTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lblLWTitle->setText(qs(lehrwerkSelected->titel()));
  lblLWTitle->setToolTip(qs(lehrwerkSelected->titel()) + QStringLiteral(" (") + qs(lehrwerkSelected->ISBN()) +
                         QStringLiteral(")"));
  // The label keeps a single line sized to its text, 40 pixels into the strip.
  lblLWTitle->adjustSize();
  lblLWTitle->move(40, 7);
  lblLWTitle->show();

  // The tree starts at 188 and leaves kL3TreeBottomSpace below it, at least 40 high.
  const int treeTop = 188;
  const int treeHeight = std::max(40, left->height() - treeTop - kL3TreeBottomSpace);
  vdtInhalt->setParent(left);
  vdtInhalt->setGeometry(25, treeTop, kL3TreeWidth, treeHeight);
  vdtInhalt->setColumnCount(2);
  vdtInhalt->setAutoSizeColumn(1);
  vdtInhalt->setColumnWidth(0, 16);
  vdtInhalt->setMainColumn(1);
  vdtZusatz->setParent(left);
  vdtZusatz->setGeometry(vdtInhalt->geometry());
  vdtZusatz->setColumnCount(2);
  vdtZusatz->setAutoSizeColumn(1);
  vdtZusatz->setColumnWidth(0, 16);
  vdtZusatz->setMainColumn(1);
  vdtZusatz->setIndent(0);
  vdtZusatz->setDefaultNodeHeight(s.getMinNodeHeight(0));
  platform::VirtualTreeBase::Options extrasOptions = vdtZusatz->options();
  extrasOptions.showButtons = false;
  extrasOptions.showTreeLines = false;
  vdtZusatz->setOptions(extrasOptions);
  // Both scroll bars get the blue of the layout, 15% lighter under the pointer.
  for (platform::ToolBar* bar : {gBtnGrundschuleOver, gBtnGrundschuleUnder}) {
    platform::ToolBarStyler styler;
    styler.color = tcolor(kGrundschuleBlue);
    styler.hotColor = styler.hotColorTo = tcolor(kGrundschuleBlue).lighter(115);
    bar->setStyler(styler);
    bar->show();
  }
  gBtnGrundschuleOver->move(108, 129);
  // The lower bar sits 10 pixels below the tree's bottom, which depends on the panel's height.
  gBtnGrundschuleUnder->move(108, treeTop + treeHeight + 10);
  // At most one logo is visible; a vendor without a logo here leaves all three hidden.
  imgLogoGrundschuleM->setVisible(lehrwerkSelected->vendor() == catalog::TVendorID::veMaubrecht);
  imgLogoGrundschuleO->setVisible(lehrwerkSelected->vendor() == catalog::TVendorID::veOderlin);
  imgLogoGrundschuleH->setVisible(lehrwerkSelected->vendor() == catalog::TVendorID::veHalvestrup);
  imgLogoGrundschuleM->move(86, left->height() - 15 - imgLogoGrundschuleM->height());
  imgLogoGrundschuleO->move(25, left->height() - imgLogoGrundschuleO->height() - 8);
  imgLogoGrundschuleH->move(1, left->height() - 80);

  // Right: tool-bar strip, book and materials buttons, information text, page image.
  panelGrundschuleToolbar->setGeometry(0, kL3StripTop, right->width(), kL3StripHeight);
  panelGrundschuleToolbar->setColor(tcolor(s.color()).darker(104));
  panelLWGrundschuleNuetzTop->setGeometry(0, 0, right->width(), 95);
  panelLWGrundschuleNuetzTop->setColor(tcolor(t.fMatPanelColor));
  panelLWGrundschuleNuetzTop->hide();
  toolbarGoToPage->setParent(panelGrundschuleToolbar);
  toolbarGoToPage->setColor(Qt::transparent);
  toolbarGoToPrev->setImages(pageNavImages16_.get());
  toolbarGoToNext->setImages(pageNavImages16_.get());
  toolbarGoToPrev->setButtonSize(QSize(24, 24));
  toolbarGoToNext->setButtonSize(QSize(24, 24));
  edtCurvyJumpToPage->hide();
  edtJumpToPage->show();
  // Focus turns the edit blue with white text, matching the layout's buttons.
  edtJumpToPage->setFixedWidth(40);
  edtJumpToPage->setStyleSheet(QStringLiteral("QLineEdit:focus { background: %1; color: white; }")
                                   .arg(tcolor(kGrundschuleBlue).name()));
  // The parts are 26 + 2 + 40 + 2 + 26 = 96 wide, and the container is centred in the strip.
  toolbarGoToPrev->setGeometry(0, 2, 26, 26);
  edtJumpToPage->setGeometry(28, 4, 40, 22);
  toolbarGoToNext->setGeometry(70, 2, 26, 26);
  toolbarGoToPage->setGeometry((right->width() - 96) / 2, 2, 96, 30);
  toolbarGoToPage->show();
  toolbarViewMode->setParent(panelGrundschuleToolbar);
  toolbarViewMode->move(right->width() - toolbarViewMode->width() - 25, (kL3StripHeight - toolbarViewMode->height()) / 2);
  toolbarViewMode->show();
  toolbarKiosk->setParent(panelGrundschuleToolbar);
  // The full-screen bar sits 12 pixels left of the view-mode bar, which is 25 pixels from the
  // right edge.
  toolbarKiosk->move(toolbarViewMode->x() - toolbarKiosk->width() - 12, (kL3StripHeight - toolbarKiosk->height()) / 2);
  toolbarKiosk->show();

  btnGrundschuleLehrwerk->setText(qs(lehrwerkDetailsSelected->tabCaption()));
  btnGrundschuleLehrwerk->setRounding(8);
  btnGrundschuleLehrwerk->setShadow(true);
  // The book button is as wide as its caption plus 60; it has to be placed before
  // buildMaterialButtons, because the list buttons are laid out from its geometry.
  btnGrundschuleLehrwerk->setGeometry(
      25, 22, QFontMetrics(btnGrundschuleLehrwerk->font()).horizontalAdvance(btnGrundschuleLehrwerk->text()) + 60,
      kL3ButtonHeight);
  btnGrundschuleLehrwerk->setColor(tcolor(kGrundschuleBlue));
  btnGrundschuleLehrwerk->setCaptionColor(Qt::white);
  btnGrundschuleLehrwerk->show();
  buildMaterialButtons();

  // Starts 18 below the strip: 128 + 1 + 18 = 147.
  placeInfoPanel(right, panelGrundschuleToolbar->geometry().bottom() + 1 + 18, 40);
  QFont infoFont(grundschulFontName);
  infoFont.setPointSize(10);
  htStaticLWInfoText->setFont(infoFont);
  htStaticLWInfoText->setTextColor(QColor(0x80, 0x80, 0x80));
  panelLWInfoText->setColor(tcolor(t.fMatPanelColor));
  smPanelZusatz->setColor(Qt::white);
  htStaticZusatzInfo->setFont(infoFont);
  htStaticNPInfoText->setFont(infoFont);
  htStaticLWInfoText->setLines({QString(), QString()});

  vdtMaterialien->setParent(right);
  vdtMaterialien->setColor(tcolor(t.fMatPanelColor));
  trackBarMaterialien->setParent(right);
  placePageImage();
  vdtInhalt->show();
  showPagePreview();
}

// ---- Re-fitting -------------------------------------------------------------------------

void TfrmMain::relayoutLehrwerk() {
  if (!lehrwerkSelected || !lehrwerkDetailsSelected || formLayout == TFormLayout::flTitleSelect) return;
  const int selected = getSelectedMatCell();
  QWidget* right = rightPanel();
  switch (formLayout) {
    case TFormLayout::flMaubrechtOderlin: {
      platform::Panel* left = panelLWMaubrechtOderlinLeft;
      toolBtnLWMauberchtOderlinUnder->move(16, left->height() - 10 - kScrollButtonHeight);
      vdtInhalt->resize(vdtInhalt->width(), std::max(20, left->height() - 130 - 40));
      vdtZusatz->setGeometry(vdtZusatz->x(), vdtZusatz->y(), vdtInhalt->width(), vdtInhalt->height());
      toolbarTitleSelect->move(panelLWMaubrechtOderlinTop->width() - toolbarTitleSelect->width() - 12,
                               toolbarTitleSelect->y());
      // The unscaled picture is kept in the layout-1 styler, so each resize scales from the
      // original rather than from the last scaled copy.
      const QImage& ground = lehrwerkSelected->vendor() == catalog::TVendorID::veOderlin ? tbStylerLWOderlin.picture
                                                                                         : tbStylerLWMaubrecht.picture;
      if (!ground.isNull())
        panelLWMaubrechtOderlinTop->setPicture(QPixmap::fromImage(ground.scaled(
            panelLWMaubrechtOderlinTop->size().expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
      break;
    }
    case TFormLayout::flTramwick: {
      platform::Panel* left = panelLWTramwickLeft;
      // Same rule as the build: from 160 to 40 above the bottom, so h = height - 200, at least 20.
      const int h = std::max(20, left->height() - 160 - 40);
      vdtInhalt->resize(vdtInhalt->width(), h);
      vdtZusatz->resize(vdtInhalt->width(), h);
      trackbarTramwickVdtInhalt->resize(trackbarTramwickVdtInhalt->width(), h);
      imgLogoTramwick->move(panelLWTramwickTop->width() - imgLogoTramwick->width() - 10, 7);
      break;
    }
    case TFormLayout::flOderlinGrundschule: {
      platform::Panel* left = panelLWGrundschuleLeft;
      const int h = std::max(40, left->height() - 188 - kL3TreeBottomSpace);
      vdtInhalt->resize(vdtInhalt->width(), h);
      vdtZusatz->resize(vdtInhalt->width(), h);
      gBtnGrundschuleUnder->move(108, 188 + h + 10);
      imgLogoGrundschuleM->move(86, left->height() - 15 - imgLogoGrundschuleM->height());
      imgLogoGrundschuleO->move(25, left->height() - imgLogoGrundschuleO->height() - 8);
      imgLogoGrundschuleH->move(1, left->height() - 80);
      panelGrundschuleToolbar->resize(right->width(), kL3StripHeight);
      panelLWGrundschuleNuetzTop->resize(right->width(), 95);
      relayoutGrundschulButtons();
      toolbarGoToPage->move((right->width() - toolbarGoToPage->width()) / 2, toolbarGoToPage->y());
      toolbarViewMode->move(right->width() - toolbarViewMode->width() - 25, toolbarViewMode->y());
      toolbarKiosk->move(toolbarViewMode->x() - toolbarKiosk->width() - 12, toolbarKiosk->y());
      break;
    }
    default: break;
  }
  // The information panel keeps its x on both sides: at x 25 it is the right panel's width minus
  // 50.
  panelLWInfoText->resize(std::max(10, right->width() - 2 * panelLWInfoText->x()), panelLWInfoText->height());
  smPanelZusatz->resize(panelLWInfoText->width(), smPanelZusatz->height());
  placeZusatzTexts();
  fillMaterialsGrid(false);
  placePageImage();
  showPagePreview();
  // -1 means no cell was chosen, so nothing is restored.
  if (selected >= 0) {
    markMatCell(selected);
    focusMatCell(selected);
  }
}

// ---- Switching the right-hand content -----------------------------------------------

void TfrmMain::pgcRightChange() {
  platform::TabControl* tabs = rightTabs();
  if (!tabs || tabs->activeIndex() < 0) return;
  showRightContent(tabs->tab(tabs->activeIndex()).tag);
}

// Colours the chosen button blue with white text and all others white with grey text; tag -1
// stands for the book button. Ignored outside layout 3.
void TfrmMain::btnGrundschuleClick(int tag) {
  if (formLayout != TFormLayout::flOderlinGrundschule) return;
  // The clicked button is the chosen one.
  for (platform::SmoothButton* button : materialienBtns) {
    const bool chosen = button->property("tag").toInt() == tag;
    button->setColor(chosen ? tcolor(kGrundschuleBlue) : QColor(Qt::white));
    button->setCaptionColor(chosen ? QColor(Qt::white) : tcolor(kGrundschuleGrey));
  }
  btnGrundschuleLehrwerk->setColor(tag == -1 ? tcolor(kGrundschuleBlue) : QColor(Qt::white));
  btnGrundschuleLehrwerk->setCaptionColor(tag == -1 ? QColor(Qt::white) : tcolor(kGrundschuleGrey));
  showRightContent(tag);
}

// Tag below 0 shows the book's pages; any other tag shows a materials list, with the
// search-results tag using the found objects while there are any.
void TfrmMain::showRightContent(int tag) {
  if (!lehrwerkDetailsSelected) return;
  // In the extras view (a search that ends there) the page or list is
  // chosen now and shown when the book view returns.
  const bool bookView = lwInhaltVisible;
  materialienSelected = nullptr;
  if (tag < 0) {
    lwPagesVisible = true;
    vdtMaterialien->hide();
    trackBarMaterialien->hide();
    setViewModeActionsEnabled(false);
    if (formLayout == TFormLayout::flOderlinGrundschule) enableKioskAction();
    // In the extras view nothing is shown now; the page image or grid appears when the book view
    // returns.
    if (bookView) imagePage->show();
    showPagePreview();
    updateLWInfoText();
    updateBookmarkSetItem();
    return;
  }
  lwPagesVisible = false;
  imagePage->hide();
  setViewModeActionsEnabled(true);
  if (formLayout == TFormLayout::flOderlinGrundschule) atnLWShowKiosk->setEnabled(false);
  materialienSelected = tag == searchResultsTag() && foundObjects ? foundObjects.get()
                                                                  : lehrwerkDetailsSelected->getMaterialien(tag);
  if (bookView) vdtMaterialien->show();
  startThumbThread();
  fillMaterialsGrid(true);
  updateLWInfoText();
  updateBookmarkSetItem();
}

// Hand cursor over a tab other than the active one that is enabled; arrow otherwise.
void TfrmMain::pgcMouseMove(platform::TabControl* tabs, int index) {
  if (index < 0) return;
  const bool clickable = index != tabs->activeIndex() && tabs->tab(index).enabled;
  tabs->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The properties entry is disabled first, then enabled for the book (tag -1 with isBook) or a
// valid list index, e.g. tag 5 with three lists stays disabled. The menu opens whenever the
// title's details exist.
void TfrmMain::pgcContextPopup(const QPoint& globalPos, int tag, bool isBook) {
  atnMatListProperties->setEnabled(false);
  atnMatListProperties->setTag(-1);
  if (!lehrwerkDetailsSelected) return;
  const bool listTag = tag >= 0 && tag < lehrwerkDetailsSelected->tabCount();
  if ((isBook && tag == -1) || (!isBook && listTag)) {
    atnMatListProperties->setTag(tag);
    atnMatListProperties->setEnabled(true);
  }
  pmMatrialienTab->popup(globalPos);
}

// Ignored while the form is hidden or for an index other than 0 or 1. The chosen item gets tag 1
// and height 64, the other tag 0 and height 35; the content tree shows only for index 0.
void TfrmMain::polyMnItemSelect(int index) {
  if (!isVisible() || index < 0 || index > 1) return;
  polyMnGrundschule->setSelectedIndex(index);
  polyMnGrundschule->item(index).tag = 1;
  polyMnGrundschule->item(1 - index).tag = 0;
  polyMnGrundschule->setItemHeight(index, 64);
  polyMnGrundschule->setItemHeight(1 - index, 35);
  setInhaltVisible(index == 0);
}

// ---- Closing a title's layout ---------------------------------------------------------

void TfrmMain::clearTitleMenus() {
  for (platform::SmoothButton* button : materialienBtns) delete button;
  materialienBtns.clear();
  for (platform::TabControl* tabs : {pgcLWMaubrechtOderlinRight, pgcLWTramwickRight})
    while (tabs->count() > 0) tabs->removeTab(tabs->count() - 1);
  materialienTabSheets.clear();
  atnMainMenuBearbLesezeichenSetzen->setEnabled(false);
  mmiBearbLesezeichenSetzen->setEnabled(false);
  mmiBearbLesezeichen->menuAction()->setEnabled(false);
  mmiHelp->setText(TResourceManager::GetString(1171));
  mmiStruktur->setVisible(false);
  mmiStruktur->setText(TResourceManager::GetString(1176));
  mmiImpressum->setVisible(false);
  mmiImpressum->setText(TResourceManager::GetString(1172));
  atnMainMenuFrageStruktur->setEnabled(false);
  atnMainMenuOpenImprint->setEnabled(false);
  mmiExtrasZusatz->menuAction()->setVisible(false);
  mmiExtrasZusatz->setTitle(TResourceManager::GetString(1184));
  mmiExtrasZusatzSep->setVisible(false);
  // The submenu is emptied before the extra-file commands are deleted; the list is then cleared,
  // so showLehrwerk sets up the submenu again for the next title's first extra file.
  mmiExtrasZusatz->clear();
  for (platform::Action* action : extraFileActions_) delete action;
  extraFileActions_.clear();
  atnMainMenuExtrasZusatz->setEnabled(false);
}

}  // namespace ui
