#include "ui/main/main_window.h"

#include <algorithm>

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include "catalog/user/data_module.h"
#include "catalog/model/mat_filter_settings.h"
#include "ui/platform/align.h"
#include "ui/platform/application.h"
#include "ui/platform/color.h"
#include "ui/platform/html_text.h"
#include "ui/platform/image_list.h"
#include "ui/platform/panel.h"
#include "ui/platform/tool_bar.h"
#include "ui/platform/track_bar.h"

namespace ui {
namespace {

// The bottom strip of the title selection.
constexpr int kTitleSelectBottomHeight = 15;
// The window before any preferences exist.
const QRect kDefaultBounds(0, 0, 1024, 768);
// Space around the program's picture in the top strip.
constexpr int kLogoMargin = 8;
// Delay between a maximize or restore and the re-fit of the content.
constexpr int kMaximizeRestoreDelayMs = 100;
// The cursors of the presentation view, registered by number.
constexpr int kGrabCursor = 10;
constexpr int kGrabbingCursor = 11;
constexpr int kAnnotationCursor = 12;
// The chosen button of the title selection's tool bars: white to this colour.
constexpr platform::TColor kChosenButtonTo = 16640730;
// Background of the title list's header.
const QColor kTitleHeaderColor(0xDD, 0xE6, 0xEF);

// The four view-mode pictures (0 big, 1 medium, 2 small, 3 details), drawn
// as grids of boxes of three sizes and as a list of lines.
QPixmap viewModePicture(int index) {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  const QColor ink(0x40, 0x58, 0x78);
  if (index == 3) {
    for (int y = 4; y <= 19; y += 5) {
      p.fillRect(3, y, 3, 3, ink);
      p.fillRect(8, y, 13, 3, ink);
    }
    return pixmap;
  }
  const int boxes = index == 0 ? 1 : index == 1 ? 2 : 3;
  const int cell = 18 / boxes;
  for (int row = 0; row < boxes; ++row)
    for (int col = 0; col < boxes; ++col) p.fillRect(3 + col * cell, 3 + row * cell, cell - 2, cell - 2, ink);
  return pixmap;
}

}  // namespace

QString TfrmMain::titleSelectCaption() { return QStringLiteral("Ferrolin (2.0) ... - Titelauswahl"); }

TfrmMain::TfrmMain(QWidget* owner) : Form(owner) {
  formCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::formCreate() {
  catalog::TdModule& dm = *catalog::dModule;
  dm.userPreferences().loadFromFile();

  setObjectName(QStringLiteral("frmMain"));
  grundschulFontName = platform::Application::hasFontFamily(QStringLiteral("Calibri")) ? QStringLiteral("Calibri")
                                                                                        : QStringLiteral("Arial");
  setWindowTitle(titleSelectCaption());
  if (auto* app = platform::Application::instance()) app->setTitle(titleSelectCaption());

  createMenus();
  createTitleSelection();
  createLayoutPanels();

  if (auto* app = platform::Application::instance()) {
    app->registerCursor(kGrabCursor, QCursor(Qt::OpenHandCursor));
    app->registerCursor(kGrabbingCursor, QCursor(Qt::ClosedHandCursor));
    app->registerCursor(kAnnotationCursor, QCursor(Qt::CrossCursor));
  }

  filterSettingsSelected = std::make_unique<catalog::TMatFilterSettings>();
  filterSettingsSelected->setFilterMode(catalog::TMatFilterMode::fmKapitel);

  // A stored rectangle without area (a damaged file) gives the default one.
  const catalog::TRect& r = dm.userPreferences().mainWin();
  const QRect stored(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  setBounds(stored.width() > 0 && stored.height() > 0 ? stored : kDefaultBounds);

  onShow = [this] { formShow(); };
  onClose = [this] { formClose(); };
  onKeyUp = [this](QKeyEvent& event) { return formKeyUp(event); };
  onSizeMoveEnded = [this] { refit(); };
  maximizeRestoreTimer_.setSingleShot(true);
  maximizeRestoreTimer_.setInterval(kMaximizeRestoreDelayMs);
  connect(&maximizeRestoreTimer_, &QTimer::timeout, this, [this] { refit(); });
  onWindowStateCommand = [this](int) { maximizeRestoreTimer_.start(); };
}

void TfrmMain::createMenus() {
  atnCloseApplication = new platform::Action(QStringLiteral("&Beenden"), this);
  atnCloseApplication->setObjectName(QStringLiteral("atnCloseApplication"));
  atnCloseApplication->onExecute = [this](platform::Action&) { atnCloseApplicationExecute(); };

  atnSwitchToTitleSelect = new platform::Action(QStringLiteral("Titel-Auswahl"), this);
  atnSwitchToTitleSelect->setObjectName(QStringLiteral("atnSwitchToTitleSelect"));
  atnSwitchToTitleSelect->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  atnSwitchToTitleSelect->onExecute = [this](platform::Action&) { switchToTitleSelect(); };
  shortcuts().add(atnSwitchToTitleSelect);

  atnTAOpenLW = new platform::Action(QStringLiteral("Öffnen"), this);
  atnTAOpenLW->setObjectName(QStringLiteral("atnTAOpenLW"));
  atnTAOpenLW->setTag(-1);
  atnTAOpenLW->onExecute = [this](platform::Action& action) {
    if (formLayout == TFormLayout::flTitleSelect) openLehrwerk(action.tag());
  };

  struct ModeAction {
    platform::Action** action;
    const char* name;
    const char* caption;
    int key;
    int picture;
    catalog::TViewMode mode;
  };
  const ModeAction modes[] = {
      {&atnViewModeSmall, "atnViewModeSmall", "Vorschau &klein", Qt::Key_K, 2, catalog::TViewMode::vmSmallThumbs},
      {&atnViewModeMedium, "atnViewModeMedium", "Vorschau &mittel", Qt::Key_M, 1, catalog::TViewMode::vmMediumThumbs},
      {&atnViewModeBig, "atnViewModeBig", "Vorschau &groß", Qt::Key_G, 0, catalog::TViewMode::vmBigThumbs},
      {&atnViewModeDetails, "atnViewModeDetails", "&Details", Qt::Key_D, 3, catalog::TViewMode::vmDetailedList},
  };
  auto* group = new QActionGroup(this);
  group->setExclusive(true);
  for (const ModeAction& m : modes) {
    auto* action = new platform::Action(QString::fromUtf8(m.caption), this);
    action->setObjectName(QString::fromLatin1(m.name));
    action->setShortcut(QKeySequence(Qt::CTRL | m.key));
    action->setCheckable(true);
    action->setImageIndex(m.picture);
    const catalog::TViewMode mode = m.mode;
    action->onExecute = [this, mode](platform::Action&) { viewModeExecute(mode); };
    group->addAction(action);
    shortcuts().add(action);
    *m.action = action;
  }

  mainMenu = new QMenuBar(this);
  mainMenu->setObjectName(QStringLiteral("mainMenu"));
  mainMenu->addAction(atnSwitchToTitleSelect);
  mmiAlleTitel = mainMenu->actions().constLast();
  mmiN1 = mainMenu->addAction(QStringLiteral(" | "));
  mmiN1->setEnabled(false);
  mmiDatei = mainMenu->addMenu(QStringLiteral("&Datei"));
  mmiDatei->addAction(atnCloseApplication);
  mmiAlleTitel->setVisible(false);
  mmiN1->setVisible(false);
  mainMenu->resize(mainMenu->width(), mainMenu->sizeHint().height());
  platform::setAlign(mainMenu, platform::Align::Top);

  pmTitleSelect = new QMenu(this);
  pmTitleSelect->setObjectName(QStringLiteral("pmTitleSelect"));
  pmTitleSelect->addAction(atnTAOpenLW);
}

void TfrmMain::createTitleSelection() {
  const catalog::TProgConfiguration& config = catalog::dModule->programConfiguration();
  const QColor toolbarColor = platform::toQColor(config.SUToolbarBackgroundColor());

  panelTitleSelect = new platform::Panel(this);
  panelTitleSelect->setObjectName(QStringLiteral("panelTitleSelect"));
  platform::setAlign(panelTitleSelect, platform::Align::Client);

  panelTitleSelectTop = new platform::Panel(panelTitleSelect);
  panelTitleSelectTop->setObjectName(QStringLiteral("panelTitleSelectTop"));
  panelTitleSelectTop->setColor(toolbarColor.isValid() ? toolbarColor : QColor(Qt::white));
  panelTitleSelectTop->resize(panelTitleSelectTop->width(), config.titleSelectToolbarHeight());
  // The program's picture at the right edge of the top strip.
  const int logoSize = std::max(0, int(config.titleSelectToolbarHeight()) - 2 * kLogoMargin);
  const QPixmap logo(QStringLiteral(":/quendral/pictures/quendral.png"));
  if (!logo.isNull() && logoSize > 0)
    panelTitleSelectTop->setPicture(logo.scaled(logoSize, logoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                                    Qt::AlignRight | Qt::AlignVCenter);
  platform::setAlign(panelTitleSelectTop, platform::Align::Top);

  panelTitleSelectBottom = new platform::Panel(panelTitleSelect);
  panelTitleSelectBottom->setObjectName(QStringLiteral("panelTitleSelectBottom"));
  panelTitleSelectBottom->setColor(Qt::white);
  panelTitleSelectBottom->resize(panelTitleSelectBottom->width(), kTitleSelectBottomHeight);
  platform::setAlign(panelTitleSelectBottom, platform::Align::Bottom);

  panelTitleSelectCenter = new platform::Panel(panelTitleSelect);
  panelTitleSelectCenter->setObjectName(QStringLiteral("panelTitleSelectCenter"));
  panelTitleSelectCenter->setColor(Qt::white);
  platform::setAlign(panelTitleSelectCenter, platform::Align::Client);

  viewModeImages_ = std::make_unique<platform::ImageList>(QSize(24, 24));
  for (int i = 0; i < 4; ++i) viewModeImages_->add(viewModePicture(i));
  toolbarTitleSelectViewMode = new platform::ToolBar(panelTitleSelectTop);
  toolbarTitleSelectViewMode->setObjectName(QStringLiteral("toolbarTitleSelectViewMode"));
  platform::ToolBarStyler styler;
  styler.color = toolbarColor.isValid() ? toolbarColor : QColor(Qt::white);
  styler.hotColor = styler.hotColorTo = styler.downColor = styler.downColorTo = styler.color;
  styler.checkedColor = Qt::white;
  styler.checkedColorTo = platform::toQColor(kChosenButtonTo);
  toolbarTitleSelectViewMode->setStyler(styler);
  toolbarTitleSelectViewMode->setImages(viewModeImages_.get());
  toolbarTitleSelectViewMode->setShowCaptions(false);
  toolbarTitleSelectViewMode->setButtonSize(QSize(32, 32));
  toolbarTitleSelectViewMode->setAutoSize(true);
  for (platform::Action* a : {atnViewModeBig, atnViewModeMedium, atnViewModeSmall, atnViewModeDetails})
    toolbarTitleSelectViewMode->addAction(a);
  toolbarTitleSelectViewMode->move(viewModeToolbarLeft(1024),
                                   (panelTitleSelectTop->height() - toolbarTitleSelectViewMode->height()) / 2);

  vdtTitelAuswahl = new TitleList(panelTitleSelectCenter);
  vdtTitelAuswahl->setObjectName(QStringLiteral("vdtTitelAuswahl"));
  vdtTitelAuswahl->setHeaderHeight(25);
  QFont headerFont(QStringLiteral("Arial"));
  headerFont.setPointSize(9);
  headerFont.setBold(true);
  vdtTitelAuswahl->setHeaderFont(headerFont);
  vdtTitelAuswahl->setHeaderColor(kTitleHeaderColor);
  vdtTitelAuswahl->setColor(Qt::white);
  bindTitleListEvents();

  trackBarTitelAuswahl = new platform::TrackBar(panelTitleSelectCenter);
  trackBarTitelAuswahl->setObjectName(QStringLiteral("trackBarTitelAuswahl"));
  trackBarTitelAuswahl->setTickPosition(QSlider::NoTicks);
  trackBarTitelAuswahl->hide();
  trackBarTitelAuswahl->onChange = [this](int position) { trackBarTitelAuswahlChange(position); };

  htTitleSelectNotice = new platform::HtmlText(panelTitleSelectCenter);
  htTitleSelectNotice->setObjectName(QStringLiteral("htTitleSelectNotice"));
  htTitleSelectNotice->onAnchorClick = [this](const QString& href) { noticeAnchorClick(href); };
  htTitleSelectNotice->hide();
}

void TfrmMain::createLayoutPanels() {
  for (auto [panel, name] : {std::pair{&panelLWMaubrechtOderlin, "panelLWMaubrechtOderlin"},
                             std::pair{&panelLWTramwick, "panelLWTramwick"},
                             std::pair{&panelLWGrundschule, "panelLWGrundschule"}}) {
    *panel = new platform::Panel(this);
    (*panel)->setObjectName(QString::fromLatin1(name));
    (*panel)->setColor(Qt::white);
    platform::setAlign(*panel, platform::Align::Client);
    (*panel)->hide();
  }
}

void TfrmMain::formShow() {
  if (shown_) return;  // the scan runs at the first show only
  shown_ = true;

  catalog::TFR2ProjektListe& products = catalog::dModule->fr2Projekte();
  products.scanDirectories();

  if (products.lehrwerke().count() == 0) {
    showNoTitlesNotice();
  } else {
    products.lehrwerke().sortByTitle();
    fillTitleSelect();
  }
  checkViewModeAction();
}

void TfrmMain::formClose() {
  catalog::TdModule& dm = *catalog::dModule;
  const QRect b = bounds();
  dm.userPreferences().setMainWin({b.left(), b.top(), b.left() + b.width(), b.top() + b.height()});
  dm.userPreferences().setMainState(static_cast<uint16_t>(windowStateValue()));
  if (dm.userPreferences().saveToFile() != 0)
    dm.logger().AddHint("prefrences.xml not saved: " + dm.userPreferences().lastError());
  dm.bookmarkList().saveToFile();
}

bool TfrmMain::formKeyUp(QKeyEvent& event) {
  const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  if (event.key() == Qt::Key_D && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
    catalog::TLogger& logger = catalog::dModule->logger();
    logger.AddHint("DPIScaleX=" + std::to_string(logicalDpiX()));
    logger.AddHint("DPIScaleY=" + std::to_string(logicalDpiY()));
    QStringList lines;
    for (const std::string& line : logger.logMessages()) lines << QString::fromStdString(line);
    if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(lines.join(QLatin1Char('\n')));
    return true;
  }
  if (event.key() == Qt::Key_I && mods == (Qt::ControlModifier | Qt::AltModifier)) {
    if (formLayout != TFormLayout::flTitleSelect) return false;
    catalog::dModule->fr2Projekte().setAllToInstalled();
    if (vdtTitelAuswahl->isVisible()) fillTitleSelect();
    return true;
  }
  return false;
}

void TfrmMain::refit() {
  if (formLayout == TFormLayout::flTitleSelect) {
    if (titleCount() > 0) fillTitleSelect();
    else if (htTitleSelectNotice->isVisible()) placeNotice();
  }
  // The layouts of an open title re-fit through their builders.
}

void TfrmMain::atnCloseApplicationExecute() { close(); }

}  // namespace ui
