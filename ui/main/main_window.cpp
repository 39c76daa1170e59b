/*
 * Builds and runs the main window in its title-selection state. formCreate loads the user
 * preferences, then creates the message queue, pictures, actions and menus, the title-selection
 * panels and the rest in a fixed order, because later steps use what earlier ones made. It
 * restores the stored window rectangle, registers the presentation cursors and binds the show,
 * close, key, resize, window-state and wheel hooks. The first show scans the product directories
 * and fills the title list. Closing stops the thumbnail and search threads and stores the window
 * rectangle and state with the user data, and refit re-lays out the current layout after a resize
 * or a maximize or restore.
 */
#include "ui/main/main_window.h"

#include <algorithm>

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include <QLabel>

#include "catalog/user/data_module.h"
#include "catalog/model/mat_filter_settings.h"
#include "catalog/model/materialien.h"
#include "catalog/threads/search_thread.h"
#include "catalog/threads/thumb_thread.h"
#include "ui/kiosk/kiosk_open.h"
#include "ui/main/pictures.h"
#include "ui/platform/align.h"
#include "ui/platform/application.h"
#include "ui/platform/color.h"
#include "ui/platform/edit.h"
#include "ui/platform/html_text.h"
#include "ui/platform/image_list.h"
#include "ui/platform/image_view.h"
#include "ui/platform/main_thread.h"
#include "ui/platform/panel.h"
#include "ui/platform/poly_menu.h"
#include "ui/platform/smooth_button.h"
#include "ui/platform/tab_control.h"
#include "ui/platform/tool_bar.h"
#include "ui/platform/track_bar.h"
#include "ui/res/resource_manager.h"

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

// The stored window rectangle as bounds. A rectangle without area, or with an
// edge farther out than any screen reaches (a damaged file), gives the
// default one.
QRect storedBounds(const catalog::TRect& r) {
  // Bounding each edge by QWIDGETSIZE_MAX also keeps Right - Left and Bottom - Top inside int when
  // the QRect is built below.
  const auto inReach = [](int edge) { return edge >= -QWIDGETSIZE_MAX && edge <= QWIDGETSIZE_MAX; };
  if (!inReach(r.Left) || !inReach(r.Top) || !inReach(r.Right) || !inReach(r.Bottom)) return kDefaultBounds;
  // Example: Left 100 with Right 100 has no width and gives the default 1024 x 768 at the origin.
  if (r.Right <= r.Left || r.Bottom <= r.Top) return kDefaultBounds;
  // The stored rectangle holds right and bottom as edges, so width and height are differences;
  // formClose writes them the same way.
  return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

}  // namespace

QString TfrmMain::titleSelectCaption() { return QStringLiteral("Ferrolin (2.0) ... - Titelauswahl"); }

TfrmMain::TfrmMain(QWidget* owner) : Form(owner) {
  formCreate();
}

// The queue made in formCreate is destroyed with the window.
TfrmMain::~TfrmMain() { destroyMessageQueue(); }

void TfrmMain::formCreate() {
  // Preferences load first because the stored window rectangle is read from them further down.
  catalog::TdModule& dm = *catalog::dModule;
  dm.userPreferences().loadFromFile();

  setObjectName(QStringLiteral("frmMain"));
  // The font name falls back to the second family when the first is not installed.
  grundschulFontName = platform::Application::hasFontFamily(QStringLiteral("Calibri")) ? QStringLiteral("Calibri")
                                                                                        : QStringLiteral("Arial");
  setWindowTitle(titleSelectCaption());
  // The application's title follows the window caption when an application object exists.
  if (auto* app = platform::Application::instance()) app->setTitle(titleSelectCaption());

  createMessageQueue();
  // The order matters. createTitleSelection gives its tool bar the view-mode image list made by
  // createPictures, and it adds the view-mode actions made by createMenus. setTitleSelectMenus
  // runs last because it hides and disables menu items and actions made before it.
  createPictures();
  createMenus();
  createTitleSelection();
  createLayoutPanels();
  createSharedComponents();
  createSearchAndBookmarks();
  setTitleSelectMenus();

  if (auto* app = platform::Application::instance()) {
    // The cursors are registered under fixed numbers that the presentation view asks for.
    app->registerCursor(kGrabCursor, QCursor(Qt::OpenHandCursor));
    app->registerCursor(kGrabbingCursor, QCursor(Qt::ClosedHandCursor));
    app->registerCursor(kAnnotationCursor, QCursor(Qt::CrossCursor));
  }

  // The selected filter settings exist from the start, with their mode set to fmKapitel.
  filterSettingsSelected = std::make_unique<catalog::TMatFilterSettings>();
  filterSettingsSelected->setFilterMode(catalog::TMatFilterMode::fmKapitel);

  // The window opens at the stored rectangle, moved and shrunk into the
  // screen it opens on when it does not fit there (closed on a large screen,
  // opened on a classroom projector).
  setBoundsOnScreen(storedBounds(dm.userPreferences().mainWin()));

  // The hooks are set after every control they touch exists.
  onShow = [this] { formShow(); };
  onClose = [this] { formClose(); };
  onKeyUp = [this](QKeyEvent& event) { return formKeyUp(event); };
  // Both the end of a drag-resize and the delayed maximize or restore lead to the same refit.
  onSizeMoveEnded = [this] { refit(); };
  // The timer is single shot. Each window-state command restarts it, so a burst of commands within
  // 100 ms ends in a single refit after the last one.
  maximizeRestoreTimer_.setSingleShot(true);
  maximizeRestoreTimer_.setInterval(kMaximizeRestoreDelayMs);
  connect(&maximizeRestoreTimer_, &QTimer::timeout, this, [this] { refit(); });
  onWindowStateCommand = [this](int) { maximizeRestoreTimer_.start(); };
  // The wheel over a layout scrolls the extras description when it is taller
  // than its control.
  onMouseWheel = [this](const WheelInfo& wheel) {
    // The wheel is taken only when the text is taller than its control; returning false leaves the
    // wheel to normal handling.
    if (!htStaticNPInfoText->isVisible() || htStaticNPInfoText->contentHeight() <= htStaticNPInfoText->height())
      return false;
    const QWidget* child = wheel.childAtPointer;
    // The pointer must be over one of the three layout panels, as reported by the child under it.
    if (child != panelLWMaubrechtOderlin && child != panelLWTramwick && child != panelLWGrundschule) return false;
    const QRect area(htStaticNPInfoText->mapToGlobal(QPoint(0, 0)), htStaticNPInfoText->size());
    // The one-pixel inset keeps the control's edge out of the hit area.
    if (!area.adjusted(1, 1, -1, -1).contains(wheel.globalPos)) return false;
    const int offset = htStaticNPInfoText->scrollOffset();
    // A negative delta scrolls down 20 pixels while the offset is below contentHeight - height,
    // and a positive one scrolls up, never below 0. Example: with content 300 and control 200,
    // down steps give 20, 40, 60, 80, 100 and then stop.
    if (wheel.delta < 0) {
      if (offset < htStaticNPInfoText->contentHeight() - htStaticNPInfoText->height())
        htStaticNPInfoText->setScrollOffset(offset + 20);
    } else {
      htStaticNPInfoText->setScrollOffset(std::max(0, offset - 20));
    }
    return true;
  };
}

namespace {

platform::Action* newAction(QObject* parent, const char* name, const char* caption) {
  // Captions are read as UTF-8, so literals with umlauts such as "Öffnen" come out right.
  auto* action = new platform::Action(QString::fromUtf8(caption), parent);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

}  // namespace

void TfrmMain::createMenus() {
  atnCloseApplication = newAction(this, "atnCloseApplication", "&Beenden");
  atnCloseApplication->onExecute = [this](platform::Action&) { atnCloseApplicationExecute(); };

  atnSwitchToTitleSelect = newAction(this, "atnSwitchToTitleSelect", "Titel-Auswahl");
  atnSwitchToTitleSelect->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  atnSwitchToTitleSelect->setImageIndex(0);
  atnSwitchToTitleSelect->onExecute = [this](platform::Action&) { switchToTitleSelect(); };
  shortcuts().add(atnSwitchToTitleSelect);

  atnTAOpenLW = newAction(this, "atnTAOpenLW", "Öffnen");
  // openLehrwerk receives whatever tag the action holds when it runs; it starts at -1.
  atnTAOpenLW->setTag(-1);
  atnTAOpenLW->onExecute = [this](platform::Action& action) {
    // The action does nothing outside the title-selection layout.
    if (formLayout == TFormLayout::flTitleSelect) openLehrwerk(action.tag());
  };

  // Each row ties the action pointer to fill to its caption, hint, Ctrl key, image index and mode,
  // so one loop builds all four view-mode actions.
  struct ModeAction {
    platform::Action** action;
    const char* name;
    const char* caption;
    const char* hint;
    int key;
    int picture;
    catalog::TViewMode mode;
  };
  const ModeAction modes[] = {
      {&atnViewModeSmall, "atnViewModeSmall", "Vorschau &klein", "Vorschau klein", Qt::Key_K, 2,
       catalog::TViewMode::vmSmallThumbs},
      {&atnViewModeMedium, "atnViewModeMedium", "Vorschau &mittel", "Vorschau mittel", Qt::Key_M, 1,
       catalog::TViewMode::vmMediumThumbs},
      {&atnViewModeBig, "atnViewModeBig", "Vorschau &groß", "Vorschau groß", Qt::Key_G, 0,
       catalog::TViewMode::vmBigThumbs},
      {&atnViewModeDetails, "atnViewModeDetails", "&Details", "Detail-Ansicht", Qt::Key_D, 3,
       catalog::TViewMode::vmDetailedList},
  };
  auto* group = new QActionGroup(this);
  // The exclusive group keeps at most one view mode checked at a time.
  group->setExclusive(true);
  for (const ModeAction& m : modes) {
    platform::Action* action = newAction(this, m.name, m.caption);
    action->setHint(QString::fromUtf8(m.hint));
    action->setShortcut(QKeySequence(Qt::CTRL | m.key));
    action->setCheckable(true);
    action->setImageIndex(m.picture);
    // The mode is copied into the lambda, because m refers into an array local to createMenus that
    // is gone once it returns.
    const catalog::TViewMode mode = m.mode;
    action->onExecute = [this, mode](platform::Action&) { viewModeExecute(mode); };
    group->addAction(action);
    shortcuts().add(action);
    *m.action = action;
  }

  // "&Bearbeiten": bookmarks, page jump, search.
  atnMainMenuBearbLesezeichenSetzen = newAction(this, "atnMainMenuBearbLesezeichenSetzen", "Lesezeichen setzen");
  atnMainMenuBearbLesezeichenMgr = newAction(this, "atnMainMenuBearbLesezeichenMgr", "Lesezeichen-Manager");
  atnMainMenuBearbGoTopage = newAction(this, "atnMainMenuBearbGoTopage", "Gehe zu Seite");
  atnMainMenuBearbGoTopage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  atnMainMenuBearbGoTopage->onExecute = [this](platform::Action&) {
    // A selected title and theme are needed. The edit of the current layout is cleared and takes
    // focus, so a typed page number starts fresh.
    if (!lehrwerkSelected || !lehrwerkTheme) return;
    // The flTramwick layout has its own edit; every other layout uses edtJumpToPage.
    platform::Edit* edit = formLayout == TFormLayout::flTramwick ? edtCurvyJumpToPage : edtJumpToPage;
    if (!edit->isVisible()) return;
    edit->clear();
    edit->setFocus();
  };
  // "Gehe zu Seite" takes Ctrl+G before "Vorschau groß" when both are enabled.
  shortcuts().add(atnMainMenuBearbGoTopage, 1);
  atnMainMenuBearbFinder = newAction(this, "atnMainMenuBearbFinder", "Erweiterte Suche");
  atnMainMenuBearbFinder->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));

  // "&Extras".
  atnMainMenuExtrasEinstellungen = newAction(this, "atnMainMenuExtrasEinstellungen", "Einstellungen");
  atnMainMenuExtrasUpdates = newAction(this, "atnMainMenuExtrasUpdates", "Updates");
  atnMainMenuExtrasZusatz = newAction(this, "atnMainMenuExtrasZusatz", "Zusatz");
  atnMainMenuExtrasZusatz->onExecute = [this](platform::Action& action) { atnMainMenuExtrasZusatzExecute(action); };

  // "?".
  atnMainMenuOpenHelpFile = newAction(this, "atnMainMenuOpenHelpFile", "&Hilfe");
  atnMainMenuOpenHelpFile->setShortcut(QKeySequence(Qt::Key_F1));
  atnMainMenuOpenHelpFile->onExecute = [this](platform::Action&) { atnMainMenuOpenHelpFileExecute(); };
  shortcuts().add(atnMainMenuOpenHelpFile);
  atnMainMenuOpenURL = newAction(this, "atnMainMenuOpenURL", "H&omepage Verlag");
  // The caption from the resources replaces the literal given at creation.
  atnMainMenuOpenURL->setText(TResourceManager::GetString(1173));
  atnMainMenuOpenURL->onExecute = [this](platform::Action&) { atnMainMenuOpenURLExecute(); };
  atnMainMenuOpenImprint = newAction(this, "atnMainMenuOpenImprint", "&Impressum");
  atnMainMenuOpenImprint->onExecute = [this](platform::Action&) { atnMainMenuOpenImprintExecute(); };
  atnMainMenuFrageStruktur = newAction(this, "atnMainMenuFrageStruktur", "Zur Struktur der Materialien");
  atnMainMenuFrageStruktur->onExecute = [this](platform::Action&) { atnMainMenuFrageStrukturExecute(); };
  atnMainMenuShowAboutProgram = newAction(this, "atnMainMenuShowAboutProgram", "... ü&ber dieses Programm");
  atnMainMenuShowAboutProgram->onExecute = [this](platform::Action&) { atnMainMenuShowAboutProgramExecute(); };

  // Page navigation and the presentation view.
  atnLWNextPage = newAction(this, "atnLWNextPage", "Lehrwerk-Seite vor");
  // The tags give the direction, +1 forward and -1 back, which turnPage receives directly.
  atnLWNextPage->setTag(1);
  atnLWNextPage->setHint(atnLWNextPage->text());
  atnLWNextPage->setImageIndex(1);
  atnLWNextPage->onExecute = [this](platform::Action&) { turnPage(1); };
  atnLWPrevPage = newAction(this, "atnLWPrevPage", "Lehrwerk-Seite zurück");
  atnLWPrevPage->setTag(-1);
  atnLWPrevPage->setHint(atnLWPrevPage->text());
  atnLWPrevPage->setImageIndex(0);
  atnLWPrevPage->onExecute = [this](platform::Action&) { turnPage(-1); };
  atnLWShowKiosk = newAction(this, "atnLWShowKiosk", "Vollbild");
  atnLWShowKiosk->setShortcut(QKeySequence(Qt::Key_F11));
  atnLWShowKiosk->onExecute = [this](platform::Action&) {
    // F11 acts only while kioskAvailable allows it.
    if (kioskAvailable()) onShowKiosk();
  };
  shortcuts().add(atnLWShowKiosk);
  // The presentation view of the selected page.
  onShowKiosk = [this] {
    // The view opens only when title, details and page are all selected.
    if (lehrwerkSelected && lehrwerkDetailsSelected && seiteSelected)
      showKioskView(this, *lehrwerkSelected, *lehrwerkDetailsSelected, *seiteSelected);
  };
  atnVdtInhaltScrollUp = newAction(this, "atnVdtInhaltScrollUp", "");
  atnVdtInhaltScrollUp->setTag(1);
  atnVdtInhaltScrollUp->setImageIndex(1);
  // Both scroll actions share scrollTrees and are told apart by tag: 1 for up, -1 for down.
  atnVdtInhaltScrollUp->onExecute = [this](platform::Action& a) { scrollTrees(a.tag()); };
  atnVdtInhaltScrollDown = newAction(this, "atnVdtInhaltScrollDown", "");
  atnVdtInhaltScrollDown->setTag(-1);
  atnVdtInhaltScrollDown->setImageIndex(0);
  atnVdtInhaltScrollDown->onExecute = [this](platform::Action& a) { scrollTrees(a.tag()); };

  // Popups of the page image, the grid, the tabs and the extras text.
  atnViewPageProperties = newAction(this, "atnViewPageProperties", "Eigenschaften");
  atnViewPageProperties->onExecute = [this](platform::Action&) { atnViewPagePropertiesExecute(); };
  atnMatOpen = newAction(this, "atnMatOpen", "Öffnen");
  atnMatOpen->onExecute = [this](platform::Action& a) {
    // A negative tag is skipped; any other value goes to atnMatOpenExecute.
    if (a.tag() >= 0) atnMatOpenExecute(a.tag());
  };
  atnMatCopyToClip = newAction(this, "atnMatCopyToClip", "in Zwischenablage");
  atnMatCopyToClip->onExecute = [this](platform::Action& a) { atnMatCopyToClipExecute(a.tag()); };
  atnMatProperties = newAction(this, "atnMatProperties", "Eigenschaften");
  atnMatListProperties = newAction(this, "atnMatListProperties", "Eigenschaften");
  atnZusatzInfoEigenschaften = newAction(this, "atnZusatzInfoEigenschaften", "Eigenschaften");
  atnZusatzInfoEigenschaften->setTag(-1);
  atnZusatzInfoEigenschaften->onExecute = [this](platform::Action& a) { atnZusatzInfoEigenschaftenExecute(a.tag()); };
  // What these commands open is built with the subjects they belong to.
  for (platform::Action* a : {atnMainMenuBearbLesezeichenSetzen, atnMainMenuBearbLesezeichenMgr, atnMainMenuBearbFinder, atnMainMenuExtrasEinstellungen,
                              atnMatProperties, atnMatListProperties, atnZusatzInfoEigenschaften})
    a->setEnabled(false);

  // The menu bar is built from the actions above, so it must follow createMenus' action code.
  mainMenu = new QMenuBar(this);
  mainMenu->setObjectName(QStringLiteral("mainMenu"));
  mainMenu->addAction(atnSwitchToTitleSelect);
  // The last action on the bar is atnSwitchToTitleSelect itself, since addAction adds that same
  // object. Hiding mmiAlleTitel therefore hides the action everywhere it appears.
  mmiAlleTitel = mainMenu->actions().constLast();
  // A disabled " | " entry stands as a divider on the bar.
  mmiN1 = mainMenu->addAction(QStringLiteral(" | "));
  mmiN1->setEnabled(false);
  mmiDatei = mainMenu->addMenu(QStringLiteral("&Datei"));
  mmiDatei->addAction(atnCloseApplication);

  mmiBearbeiten = mainMenu->addMenu(QStringLiteral("&Bearbeiten"));
  // The item and the popup's item run the action but are enabled apart
  // from it, each by the rules of where it stands.
  mmiBearbLesezeichenSetzen = mmiBearbeiten->addAction(QStringLiteral("Lesezeichen setzen"));
  mmiBearbLesezeichenSetzen->setObjectName(QStringLiteral("mmiBearbLesezeichenSetzen"));
  mmiBearbLesezeichenSetzen->setEnabled(false);
  // The item acts only while atnMainMenuBearbLesezeichenSetzen is enabled. The argument is false
  // here and true in the materials popup, which tells the two places apart.
  connect(mmiBearbLesezeichenSetzen, &QAction::triggered, this, [this] {
    if (atnMainMenuBearbLesezeichenSetzen->isEnabled()) atnBookmarkSetExecute(false);
  });
  mmiBearbLesezeichen = mmiBearbeiten->addMenu(QStringLiteral("Lesezeichen..."));
  mmiBearbLesezeichen->menuAction()->setObjectName(QStringLiteral("mmiBearbLesezeichen"));
  mmiBearbeiten->addAction(atnMainMenuBearbLesezeichenMgr);
  mmiBearbeiten->addSeparator();
  mmiBearbeiten->addAction(atnMainMenuBearbGoTopage);
  mmiBearbeiten->addSeparator();
  mmiBearbeiten->addAction(atnMainMenuBearbFinder);

  mmiExtras = mainMenu->addMenu(QStringLiteral("&Extras"));
  mmiExtras->addAction(atnMainMenuExtrasEinstellungen);
  mmiExtras->addAction(atnMainMenuExtrasUpdates);
  mmiExtrasZusatzSep = mmiExtras->addSeparator();
  // The submenu's caption comes from the resource strings.
  mmiExtrasZusatz = mmiExtras->addMenu(TResourceManager::GetString(1184));
  mmiExtrasZusatz->menuAction()->setObjectName(QStringLiteral("mmiExtrasZusatz"));

  mmiFenster = mainMenu->addMenu(QStringLiteral("Fenster"));
  mmiHilfe = mainMenu->addMenu(QStringLiteral("?"));
  mmiHilfe->addAction(atnMainMenuOpenHelpFile);
  mmiHelp = mmiHilfe->actions().constLast();
  mmiHilfe->addSeparator();
  mmiHilfe->addAction(atnMainMenuOpenURL);
  mmiHilfe->addSeparator();
  mmiImpressum = mmiHilfe->addAction(TResourceManager::GetString(1172));
  mmiImpressum->setObjectName(QStringLiteral("mmiImpressum"));
  connect(mmiImpressum, &QAction::triggered, this, [this] { atnMainMenuOpenImprint->execute(); });
  mmiStruktur = mmiHilfe->addAction(TResourceManager::GetString(1176));
  mmiStruktur->setObjectName(QStringLiteral("mmiStruktur"));
  connect(mmiStruktur, &QAction::triggered, this, [this] { atnMainMenuFrageStruktur->execute(); });
  mmiHilfe->addSeparator();
  mmiHilfe->addAction(atnMainMenuShowAboutProgram);

  // The height comes from sizeHint so that the Top alignment reserves the bar's real height.
  mainMenu->resize(mainMenu->width(), mainMenu->sizeHint().height());
  platform::setAlign(mainMenu, platform::Align::Top);

  pmTitleSelect = new QMenu(this);
  pmTitleSelect->setObjectName(QStringLiteral("pmTitleSelect"));
  pmTitleSelect->addAction(atnTAOpenLW);

  pmPageImage = new QMenu(this);
  pmPageImage->setObjectName(QStringLiteral("pmPageImage"));
  pmPageImage->addAction(atnViewPageProperties);
  // pmPageImageProperties is atnViewPageProperties itself, so hiding it hides that action.
  pmPageImageProperties = pmPageImage->actions().constLast();

  pmMaterialien = new QMenu(this);
  pmMaterialien->setObjectName(QStringLiteral("pmMaterialien"));
  pmMaterialien->addAction(atnMatOpen);
  pmMaterialien->addAction(atnMatCopyToClip);
  miMatLesezeichenSetzen = pmMaterialien->addAction(QStringLiteral("Lesezeichen setzen"));
  miMatLesezeichenSetzen->setObjectName(QStringLiteral("miMatLesezeichenSetzen"));
  miMatLesezeichenSetzen->setEnabled(false);
  connect(miMatLesezeichenSetzen, &QAction::triggered, this, [this] {
    if (atnMainMenuBearbLesezeichenSetzen->isEnabled()) atnBookmarkSetExecute(true);
  });
  pmMaterialien->addSeparator();
  for (platform::Action* a : {atnViewModeSmall, atnViewModeMedium, atnViewModeBig, atnViewModeDetails})
    pmMaterialien->addAction(a);
  // These names alias the same four actions. Checking a mode therefore shows in both popups and on
  // the tool bar.
  miMatViewModeSmall = atnViewModeSmall;
  miMatViewModeMedium = atnViewModeMedium;
  miMatViewModeBig = atnViewModeBig;
  miMatViewModeDetails = atnViewModeDetails;
  pmMaterialien->addSeparator();
  pmMaterialien->addAction(atnMatProperties);

  pmZusatzInfo = new QMenu(this);
  pmZusatzInfo->setObjectName(QStringLiteral("pmZusatzInfo"));
  pmZusatzInfo->addAction(atnZusatzInfoEigenschaften);

  pmMatrialienTab = new QMenu(this);
  pmMatrialienTab->setObjectName(QStringLiteral("pmMatrialienTab"));
  pmMatrialienTab->addAction(atnMatListProperties);

  pmViewModes = new QMenu(this);
  pmViewModes->setObjectName(QStringLiteral("pmViewModes"));
  for (platform::Action* a : {atnViewModeSmall, atnViewModeMedium, atnViewModeBig, atnViewModeDetails})
    pmViewModes->addAction(a);
  QAction* liste = pmViewModes->addAction(QStringLiteral("&Liste"));
  liste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
}

void TfrmMain::setTitleSelectMenus() {
  // In this state, entries that need an opened title are hidden and the actions that act on a
  // title are disabled.
  applyMenuStyler(menStylerTitleSelect);
  mmiAlleTitel->setVisible(false);
  mmiN1->setVisible(false);
  mmiBearbeiten->menuAction()->setVisible(false);
  mmiFenster->menuAction()->setVisible(false);
  mmiExtrasZusatz->menuAction()->setVisible(false);
  mmiExtrasZusatzSep->setVisible(false);
  mmiStruktur->setVisible(false);
  mmiImpressum->setVisible(false);
  pmPageImageProperties->setVisible(false);
  mmiHilfe->setTitle(QStringLiteral("?"));
  // Disabling an action also disables every menu entry that is that action.
  for (platform::Action* a : {atnMainMenuBearbLesezeichenSetzen, atnMainMenuBearbLesezeichenMgr, atnMainMenuExtrasZusatz, atnMainMenuFrageStruktur,
                              atnMainMenuOpenImprint, atnMainMenuBearbGoTopage, atnLWNextPage, atnLWPrevPage,
                              atnLWShowKiosk})
    a->setEnabled(false);
  // These two are plain menu items rather than the listed actions, so they are disabled
  // separately.
  mmiBearbLesezeichenSetzen->setEnabled(false);
  mmiBearbLesezeichen->menuAction()->setEnabled(false);
}

void TfrmMain::createPictures() {
  viewModeImages_ = std::make_unique<platform::ImageList>(QSize(24, 24));
  // Sixteen view-mode pictures; actions and the tool bar refer to them by index.
  for (int i = 0; i < 16; ++i) viewModeImages_->add(pictures::viewMode(i));
  pageNavImages24_ = std::make_unique<platform::ImageList>(QSize(24, 24));
  pageNavImages24Disabled_ = std::make_unique<platform::ImageList>(QSize(24, 24));
  pageNavImages16_ = std::make_unique<platform::ImageList>(QSize(16, 16));
  // The first argument is false for index 0 and true for index 1; atnLWPrevPage uses index 0 and
  // atnLWNextPage uses index 1.
  for (int i = 0; i < 2; ++i) {
    pageNavImages24_->add(pictures::pageArrow(i == 1, 24, true));
    pageNavImages24Disabled_->add(pictures::pageArrow(i == 1, 24, false));
    pageNavImages16_->add(pictures::pageArrow(i == 1, 16, true));
  }
  scrollImages_ = std::make_unique<platform::ImageList>(QSize(16, 12));
  scrollImagesHot_ = std::make_unique<platform::ImageList>(QSize(16, 12));
  scrollImagesDisabled_ = std::make_unique<platform::ImageList>(QSize(16, 12));
  scrollImages_->add(pictures::scrollChevron(false));
  scrollImages_->add(pictures::scrollChevron(true));
  titleSelectImages_ = std::make_unique<platform::ImageList>(QSize(20, 20));
  titleSelectImages_->add(pictures::titleSelect());
  kioskImages_ = std::make_unique<platform::ImageList>(QSize(24, 24));
  kioskImages_->add(pictures::fullScreen());
  imgPageNaviPrev = pictures::pageTurnButton(false);
  imgPageNaviNext = pictures::pageTurnButton(true);
}

void TfrmMain::createTitleSelection() {
  const catalog::TProgConfiguration& config = catalog::dModule->programConfiguration();
  const QColor toolbarColor = platform::toQColor(config.SUToolbarBackgroundColor());

  panelTitleSelect = new platform::Panel(this);
  panelTitleSelect->setObjectName(QStringLiteral("panelTitleSelect"));
  platform::setAlign(panelTitleSelect, platform::Align::Client);

  panelTitleSelectTop = new platform::Panel(panelTitleSelect);
  panelTitleSelectTop->setObjectName(QStringLiteral("panelTitleSelectTop"));
  // An invalid configured colour falls back to white, here and for the tool bar below.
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

  toolbarTitleSelectViewMode = new platform::ToolBar(panelTitleSelectTop);
  toolbarTitleSelectViewMode->setObjectName(QStringLiteral("toolbarTitleSelectViewMode"));
  tbStylerTitleSelect.color = toolbarColor.isValid() ? toolbarColor : QColor(Qt::white);
  // Hover and pressed colours equal the background, so only the checked button stands out, shaded
  // from white to kChosenButtonTo.
  tbStylerTitleSelect.hotColor = tbStylerTitleSelect.hotColorTo = tbStylerTitleSelect.color;
  tbStylerTitleSelect.downColor = tbStylerTitleSelect.downColorTo = tbStylerTitleSelect.color;
  tbStylerTitleSelect.checkedColor = Qt::white;
  tbStylerTitleSelect.checkedColorTo = platform::toQColor(kChosenButtonTo);
  toolbarTitleSelectViewMode->setStyler(tbStylerTitleSelect);
  toolbarTitleSelectViewMode->setImages(viewModeImages_.get());
  toolbarTitleSelectViewMode->setShowCaptions(false);
  toolbarTitleSelectViewMode->setButtonSize(QSize(32, 32));
  toolbarTitleSelectViewMode->setAutoSize(true);
  // On the tool bar the order is big, medium, small, details; the menus list them small first.
  for (platform::Action* a : {atnViewModeBig, atnViewModeMedium, atnViewModeSmall, atnViewModeDetails})
    toolbarTitleSelectViewMode->addAction(a);
  // The left edge comes from viewModeToolbarLeft for a width of 1024. The top centres the bar in
  // the strip: (strip height - toolbar height) / 2.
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
  // The list's events are bound once the list exists.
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

void TfrmMain::formShow() {
  if (shown_) return;  // the scan runs at the first show only
  shown_ = true;

  // The scan fills the product list. With no titles a notice shows instead of the list; otherwise
  // the titles are sorted before the list is filled.
  catalog::TFR2ProjektListe& products = catalog::dModule->fr2Projekte();
  products.scanDirectories();

  if (products.lehrwerke().count() == 0) {
    showNoTitlesNotice();
  } else {
    products.lehrwerke().sortByTitle();
    fillTitleSelect();
  }
  // The view-mode check runs in both cases.
  checkViewModeAction();
}

void TfrmMain::formClose() {
  // Both threads stop before the preferences are written.
  stopThumbThread();
  stopSearch();
  catalog::TdModule& dm = *catalog::dModule;
  const QRect b = bounds();
  // Stored as edges, right = left + width, which storedBounds reads back unchanged. Example: a
  // window at 10, 20 of size 800 x 600 stores 10, 20, 810, 620.
  dm.userPreferences().setMainWin({b.left(), b.top(), b.left() + b.width(), b.top() + b.height()});
  dm.userPreferences().setMainState(static_cast<uint16_t>(windowStateValue()));
  saveUserData();
}

bool TfrmMain::formKeyUp(QKeyEvent& event) {
  // Only Ctrl, Shift and Alt count, so other modifier flags in the event do not prevent a match.
  const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  // Ctrl+Shift+D adds the logical DPI to the log and copies every log message, one per line, to
  // the clipboard.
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
  // In title selection the list is refilled when it has titles, or the no-titles notice is
  // re-placed; any other layout re-lays out the book and updates its scroll buttons.
  if (formLayout == TFormLayout::flTitleSelect) {
    if (titleCount() > 0) fillTitleSelect();
    else if (htTitleSelectNotice->isVisible()) placeNotice();
    return;
  }
  relayoutLehrwerk();
  updateScrollButtons();
}

void TfrmMain::atnCloseApplicationExecute() { close(); }

}  // namespace ui
