/*
 * Builds and runs the full-screen page view: a rendered PDF page in a panel, a dockable tool panel
 * with drawing tools, colours and zoom, and the element list of the shown page, which the
 * interaction object draws and edits. formShow() requires pageList, renders the active page and
 * starts a one-second autosave that hands snapshots of changed drawings to the background writer.
 * Page changes, zoom changes and closing go through writeElements(), which first waits for that
 * writer and then writes on this thread. A new page is rendered before the shown one is let go,
 * and a list becomes active only after its drawing file has been read.
 */
#include "ui/kiosk/kiosk_form.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "catalog/model/page_info.h"
#include "catalog/sys/paths.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/kiosk/kiosk_icons.h"
#include "ui/kiosk/kiosk_picture.h"
#include "ui/kiosk/note_panel.h"
#include "ui/kiosk/user_page_attached_elements.h"
#include "ui/platform/action.h"
#include "ui/platform/application.h"
#include "ui/platform/exception_guard.h"
#include "ui/platform/panel.h"
#include "ui/platform/std_text.h"
#include "ui/renderers/pdf_renderer.h"

namespace ui {

namespace {

using kiosk_icons::Icon;

constexpr int kIconSize = 28;
constexpr int kDockHintSize = 24;
// After a delete, the delete buttons change state 200 ms later, in delDelayTimer().
constexpr int kDelDelayMs = 200;
// The autosave timer fires each second while the view is shown: formShow() starts it and
// formClose() stops it.
constexpr int kAutoSaveMs = 1000;
const QColor kToolPanelColor(0xD6, 0xD6, 0xD6);
const QColor kPagePanelColor(0x80, 0x80, 0x80);
const QColor kDockHintColor(0xE1, 0x23, 0x23);  // the program's colour 0x2323E1
constexpr const char* kSelectorSilver = "#C0C0C0";
constexpr const char* kSelectorBlue = "#0000FF";

// The eight colours of the colour selector, red chosen at the start.
struct NamedColor {
  WinColor color;
  const char* name;
};
// The values are in WinColor order (0x00BBGGRR), so "Rot" is 0x0000FF and "Blau" is 0xFF0000.
constexpr NamedColor kColors[] = {
    {WinColor{0x000000}, "Schwarz"}, {WinColor{0x0000FF}, "Rot"},      {WinColor{0x008000}, "Grün"},
    {WinColor{0xFF0000}, "Blau"},    {WinColor{0x00FFFF}, "Gelb"},     {WinColor{0xFFFF00}, "Aqua"},
    {WinColor{0x00FF00}, "Hellgrün"}, {WinColor{0xC0DCC0}, "Mintgrün"},
};

// Runs a function for the events of one object (a filter that is not the
// form itself, which already filters the whole application's keys).
class EventHook : public QObject {
 public:
  // The hook is created as the target's child, so it is deleted together with the target.
  EventHook(QObject* target, std::function<bool(QEvent*)> fn) : QObject(target), fn_(std::move(fn)) {
    target->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Returning true keeps the event from the target, and false lets it through, as with any Qt
    // event filter.
    return platform::guardedOr(false, [&] { return fn_(event); });
  }

 private:
  std::function<bool(QEvent*)> fn_;
};

// Stops the autosave for the life of the object; it runs again afterwards
// when it ran before and the view is still shown.
class AutoSaveHold {
 public:
  // shown_ is held by reference, so the destructor sees whether the view was closed while the hold
  // lasted.
  AutoSaveHold(QTimer& timer, const bool& shown) : timer_(timer), shown_(shown), wasRunning_(timer.isActive()) {
    timer_.stop();
  }
  ~AutoSaveHold() {
    if (wasRunning_ && shown_) timer_.start();
  }
  AutoSaveHold(const AutoSaveHold&) = delete;
  AutoSaveHold& operator=(const AutoSaveHold&) = delete;

 private:
  QTimer& timer_;
  const bool& shown_;
  const bool wasRunning_;
};

// The wait cursor for the life of the object.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The last decimal digit of a tool tag picks the caption: 1, 2 and 3 are thin, medium and thick,
// and any other digit means filled. For example, 13 gives "dick" and 14 gives "gefüllt".
QString itemCaption(int tag) {
  switch (tag % 10) {
    case 1:
      return QStringLiteral("dünn");
    case 2:
      return QStringLiteral("mittel");
    case 3:
      return QStringLiteral("dick");
    default:
      return QStringLiteral("gefüllt");
  }
}

}  // namespace

const QStringList& TfrmKiosk::zoomItems() {
  // cmbZoom's indexes follow this order, including kZoomPageWidth, and the chosen text itself is
  // passed to the renderer as the zoom.
  static const QStringList items = {
      QStringLiteral("25%"),  QStringLiteral("50%"),  QStringLiteral("75%"),  QStringLiteral("100%"),
      QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("300%"), QStringLiteral("400%"),
      QStringLiteral("Seitenbreite"), QStringLiteral("Seitenhöhe")};
  return items;
}

// interaction_ gets the form as its host before formCreate() builds the widgets it calls back
// into.
TfrmKiosk::TfrmKiosk(QWidget* owner) : Form(owner), interaction_(*this) { formCreate(); }

TfrmKiosk::~TfrmKiosk() {
  // The controls call back into the view while they go: they go first,
  // while the view is still whole.
  delDelay.stop();
  // Cleared so that closeNoteEditor(), if a control reaches it while going away, finds no open
  // note and does nothing.
  fNotizPanel = nullptr;
  // Only direct children are deleted here; their own children go with them.
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  // The interaction lets go of the list before elemente_ is destroyed along with the form's
  // members.
  interaction_.setElements(nullptr);
}

// ---- Creation ---------------------------------------------------------------------

void TfrmKiosk::formCreate() {
  setObjectName(QStringLiteral("frmKiosk"));
  setFrameless(true);
  setWindowTitle(QStringLiteral("Quendral - Vollbild"));

  panelKiosk = new QWidget(this);
  panelKiosk->setObjectName(QStringLiteral("panelKiosk"));
  panelKiosk->setAutoFillBackground(true);
  QPalette pagePalette = panelKiosk->palette();
  pagePalette.setColor(QPalette::Window, kPagePanelColor);
  // This grey shows wherever the page picture does not cover the panel.
  panelKiosk->setPalette(pagePalette);

  imgKiosk = new KioskPicture(panelKiosk);
  imgKiosk->setObjectName(QStringLiteral("imgKiosk"));
  imgKiosk->move(0, 0);
  // The picture widget shows whatever the interaction holds at the moment, so the widget keeps no
  // copy of the picture.
  imgKiosk->image = [this]() -> const QImage& { return interaction_.shownPicture(); };
  imgKiosk->onPress = [this](QMouseEvent& e) {
    // Positions are in picture coordinates, truncated to whole pixels.
    interaction_.press(int(e.position().x()), int(e.position().y()), e.button(), e.modifiers());
  };
  imgKiosk->onMove = [this](QMouseEvent& e) {
    const QPoint p = e.position().toPoint();
    // Qt keeps the mouse while a button is held: a page drag ends where the
    // pointer leaves the picture.
    if (interaction_.dragMode() == TKDragMode::kdmPageDragging && !imgKiosk->rect().contains(p))
      interaction_.leave();
    else
      interaction_.move(p.x(), p.y(), e.buttons(), e.modifiers());
  };
  imgKiosk->onRelease = [this](QMouseEvent& e) {
    interaction_.release(int(e.position().x()), int(e.position().y()), e.button());
  };
  imgKiosk->onLeave = [this] { interaction_.leave(); };

  memoNotiz = new QPlainTextEdit(panelKiosk);
  memoNotiz->setObjectName(QStringLiteral("memoNotiz"));
  memoNotiz->hide();

  statusbar = new QWidget(panelKiosk);
  statusbar->setObjectName(QStringLiteral("statusbar"));
  statusbar->setAutoFillBackground(true);
  QPalette statusPalette = statusbar->palette();
  statusPalette.setColor(QPalette::Window, kToolPanelColor);
  statusbar->setPalette(statusPalette);
  auto* statusLayout = new QHBoxLayout(statusbar);
  statusLayout->setContentsMargins(2, 1, 2, 1);
  // The last panel holds the tool status (see updateStatus) and takes the remaining width.
  const int widths[4] = {100, 100, 100, 50};
  for (int i = 0; i < 4; ++i) {
    statusPanels[i] = new QLabel(statusbar);
    statusPanels[i]->setFrameShape(QFrame::StyledPanel);
    statusPanels[i]->setMinimumWidth(widths[i]);
    statusLayout->addWidget(statusPanels[i], i == 3 ? 1 : 0);
  }
  // The status bar stays hidden until Ctrl+F1 shows it.
  statusbar->hide();

  panelTop = new platform::Panel(this);
  panelTop->setObjectName(QStringLiteral("panelTop"));
  panelTop->setColor(kToolPanelColor);
  panelTop->setMouseTracking(true);
  // Mouse events on the tool panel drive docking in toolPanelMouse(). Mouse tracking lets the
  // cursor change shape without a button held.
  new EventHook(panelTop, [this](QEvent* e) { return toolPanelMouse(e); });

  shapeDockHint = new QFrame(this);
  shapeDockHint->setObjectName(QStringLiteral("shapeDockHint"));
  shapeDockHint->setStyleSheet(QStringLiteral("QFrame#shapeDockHint { border: 2px solid %1; background: transparent; }")
                                   .arg(kDockHintColor.name()));
  shapeDockHint->setGeometry(0, 0, 1, 1);
  // The hint lets mouse events through, so dragging the panel across it is not interrupted.
  shapeDockHint->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  shapeDockHint->hide();

  atnExport = new platform::Action(QStringLiteral("exportieren"), this);
  atnExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  atnExport->setHint(QStringLiteral("Seite mit Kommentaren speichern."));
  atnExport->onExecute = [this](platform::Action&) { exportPage(); };
  shortcuts().add(atnExport);
  atnImport = new platform::Action(QStringLiteral("importieren"), this);
  atnImport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  atnImport->setHint(QStringLiteral("Seite mit Kommentaren öffnen."));
  atnImport->onExecute = [this](platform::Action&) { importPage(); };
  shortcuts().add(atnImport);

  createToolBars();

  delDelay.setSingleShot(true);
  delDelay.setInterval(kDelDelayMs);
  // A single shot: each delete starts it, and it adjusts the buttons once.
  connect(&delDelay, &QTimer::timeout, this, [this] { platform::guarded([this] { delDelayTimer(); }); });
  autoSaveTimer.setInterval(kAutoSaveMs);
  connect(&autoSaveTimer, &QTimer::timeout, this, [this] { platform::guarded([this] { autoSave(); }); });

  gBtnDelete->setEnabled(false);
  gBtnDeleteAll->setEnabled(false);
  atnExport->setEnabled(false);
  // No page, no drawings: the tools come with the first page's list.
  toolBarPaintTools->setEnabled(false);
  setCancelButton(gBtnClose);

  onShow = [this] { formShow(); };
  onCloseQuery = [this] { return closeQuery(); };
  onClose = [this] { formClose(); };
  onKeyDown = [this](QKeyEvent& e) { return formKeyDown(e); };
  // The wheel scrolls nothing but the text of a note being edited.
  onMouseWheel = [this](const WheelInfo& wheel) {
    // The result is true unless the pointer is over a widget inside the open note panel.
    return !(fNotizPanel && wheel.widgetAtPointer && fNotizPanel->isAncestorOf(wheel.widgetAtPointer));
  };
  resize(1024, 768);
  layoutPanels();
}

// Builds one drop-down selector whose menu holds the tags firstTag to lastTag, each forwarding its
// tag to selectorItemChosen(). The button starts with the first tag's icon. It is appended to
// selectors_, whose order rememberToolLook() and restoreToolLook() depend on.
QToolButton* TfrmKiosk::addSelector(const QString& hint, int firstTag, int lastTag) {
  auto* selector = new QToolButton(toolBarPaintTools);
  selector->setToolTip(hint);
  selector->setIcon(kiosk_icons::itemIcon(firstTag, kIconSize));
  selector->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(selector);
  for (int tag = firstTag; tag <= lastTag; ++tag) {
    QAction* item = menu->addAction(kiosk_icons::itemIcon(tag, kIconSize), itemCaption(tag));
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, tag] { platform::guarded([&] { selectorItemChosen(tag); }); });
  }
  selector->setMenu(menu);
  watchSelector(selector);
  toolBarPaintTools->addWidget(selector);
  selectors_.push_back(selector);
  return selector;
}

void TfrmKiosk::createToolBars() {
  toolBarPaintTools = new QToolBar(QStringLiteral("Werkzeuge"), panelTop);
  toolBarPaintTools->setObjectName(QStringLiteral("toolBarPaintTools"));
  toolBarPaintTools->setIconSize(QSize(kIconSize, kIconSize));
  toolBarPaintTools->setMovable(false);
  toolBarPaintTools->setStyleSheet(QStringLiteral(
      "QToolBar { background: transparent; border: none; spacing: 2px; }"
      "QToolButton { border: 2px solid transparent; border-radius: 3px; padding: 1px; }"
      "QToolButton:hover { background: #EAF2FC; border-color: #9DBCE4; }"
      "QToolButton:checked { background: #C7DBF5; border-color: #5D8BC9; }"
      "QToolButton::menu-indicator { image: none; }"));

  auto button = [this](Icon icon, const QString& hint, bool checkable) {
    auto* b = new QToolButton(toolBarPaintTools);
    b->setIcon(kiosk_icons::icon(icon, kIconSize));
    b->setToolTip(hint);
    b->setCheckable(checkable);
    toolBarPaintTools->addWidget(b);
    return b;
  };
  gBtnMove = button(Icon::Move, QStringLiteral("Verschieben"), true);
  gBtnSelect = button(Icon::Select, QStringLiteral("Auswählen"), true);
  toolBarPaintTools->addSeparator();
  rectangleSelector = addSelector(QStringLiteral("Rechteck"), 1, 4);
  ellipseSelector = addSelector(QStringLiteral("Ellipse"), 11, 14);
  markerSelector = addSelector(QStringLiteral("Textmarker"), 21, 23);
  lineSelector = addSelector(QStringLiteral("Linie"), 41, 43);
  penSelector = addSelector(QStringLiteral("Stift"), 31, 33);

  colorSelector = new QToolButton(toolBarPaintTools);
  colorSelector->setToolTip(QStringLiteral("Farbauswahl"));
  // The colour icon starts red, matching the line colour that formShow() sets.
  colorSelector->setIcon(kiosk_icons::colorIcon(kRed, kIconSize));
  colorSelector->setPopupMode(QToolButton::InstantPopup);
  colorMenu_ = new QMenu(colorSelector);
  for (const NamedColor& c : kColors) {
    QAction* item = colorMenu_->addAction(kiosk_icons::colorIcon(c.color, kIconSize), QString::fromUtf8(c.name));
    const WinColor color = c.color;
    connect(item, &QAction::triggered, this, [this, color] { platform::guarded([&] { colorChosen(color); }); });
  }
  colorSelector->setMenu(colorMenu_);
  watchSelector(colorSelector);
  toolBarPaintTools->addWidget(colorSelector);
  selectors_.push_back(colorSelector);
  toolBarPaintTools->addSeparator();

  gBtnNotiz = button(Icon::Note, QStringLiteral("Notiz"), true);
  gBtnDelete = button(Icon::Delete, QStringLiteral("Auswahl löschen"), false);
  gBtnDeleteAll = button(Icon::DeleteAll, QStringLiteral("Alles löschen"), false);
  toolBarPaintTools->addSeparator();
  // The tooltips are the actions' hints, so the button and the shortcut describe the same command.
  btnExport = button(Icon::Export, atnExport->hint(), false);
  btnImport = button(Icon::Import, atnImport->hint(), false);
  // The buttons follow their actions' enabled state.
  const auto follow = [](QToolButton* b, platform::Action* a) {
    b->setEnabled(a->isEnabled());
    QObject::connect(a, &QAction::changed, b, [b, a] { b->setEnabled(a->isEnabled()); });
  };
  follow(btnExport, atnExport);
  follow(btnImport, atnImport);
  // The opacity slider and its separator are added but stay hidden and disabled. opacityPosition()
  // still reads the slider, which starts at 50 within 10..100.
  QAction* opacitySeparator = toolBarPaintTools->addSeparator();
  trackBarOpac = new QSlider(Qt::Horizontal, toolBarPaintTools);
  trackBarOpac->setToolTip(QStringLiteral("Deckkraft [%]"));
  trackBarOpac->setRange(10, 100);
  trackBarOpac->setValue(50);
  trackBarOpac->setEnabled(false);
  QAction* opacity = toolBarPaintTools->addWidget(trackBarOpac);
  opacity->setVisible(false);
  opacitySeparator->setVisible(false);

  // These three are checkable; groupButtonClicked() keeps at most one of them down.
  for (QToolButton* b : {gBtnMove, gBtnSelect, gBtnNotiz}) {
    connect(b, &QToolButton::clicked, this, [this, b] { platform::guarded([&] { groupButtonClicked(b); }); });
  }
  connect(gBtnDelete, &QToolButton::clicked, this, [this] {
    platform::guarded([this] {
      resetSelectorBorders();
      deleteSelected();
    });
  });
  connect(gBtnDeleteAll, &QToolButton::clicked, this, [this] { platform::guarded([this] { deleteAll(); }); });
  connect(btnExport, &QToolButton::clicked, this, [this] {
    // Pressing a button that is not a selector first clears the selectors' blue borders.
    resetSelectorBorders();
    atnExport->execute();
  });
  connect(btnImport, &QToolButton::clicked, this, [this] {
    resetSelectorBorders();
    atnImport->execute();
  });
  // Each selector starts with a silver border and a false "chosen" property.
  resetSelectorBorders();

  toolbarClose = new QToolBar(QStringLiteral("Seiten"), panelTop);
  toolbarClose->setObjectName(QStringLiteral("toolbarClose"));
  toolbarClose->setIconSize(QSize(kIconSize + 4, kIconSize + 4));
  toolbarClose->setMovable(false);
  // The page tool bar shares the drawing tool bar's look.
  toolbarClose->setStyleSheet(toolBarPaintTools->styleSheet());
  auto pageButton = [this](Icon icon, const QString& hint) {
    auto* b = new QToolButton(toolbarClose);
    b->setIcon(kiosk_icons::icon(icon, kIconSize + 4));
    b->setToolTip(hint);
    toolbarClose->addWidget(b);
    return b;
  };
  gBtnPrevPage = pageButton(Icon::PrevPage, QStringLiteral("vorherige Seite"));
  gBtnNextPage = pageButton(Icon::NextPage, QStringLiteral("nächste Seite"));
  gBtnClose = pageButton(Icon::Close, QStringLiteral("Schließen"));
  connect(gBtnPrevPage, &QToolButton::clicked, this, [this] { platform::guarded([this] { changePage(-1); }); });
  connect(gBtnNextPage, &QToolButton::clicked, this, [this] { platform::guarded([this] { changePage(1); }); });
  // The button closes the view as every other way does (closeQuery).
  connect(gBtnClose, &QToolButton::clicked, this, [this] { close(); });

  cmbZoom = new QComboBox(panelTop);
  cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
  cmbZoom->addItems(zoomItems());
  cmbZoom->setFixedWidth(kZoomListWidth);
  // Small enough that "Seitenbreite" fits the list's width.
  QFont zoomFont = cmbZoom->font();
  // The font is never larger than 8 points; a smaller one is kept as it is.
  zoomFont.setPointSizeF(std::min(zoomFont.pointSizeF(), 8.0));
  cmbZoom->setFont(zoomFont);
  // The index is set before the signal is connected, so this start value does not trigger
  // zoomChanged().
  cmbZoom->setCurrentIndex(kZoomPageWidth);
  connect(cmbZoom, &QComboBox::currentIndexChanged, this, [this] { platform::guarded([this] { zoomChanged(); }); });
}

// ---- Properties --------------------------------------------------------------------

void TfrmKiosk::setActivePage(catalog::TPageInfo* page) {
  fActivePage = page;
  // A page or GUID change recomputes the drawing file's name. Without a page, userFileNameOf gets
  // no number.
  const int number = page ? page->seitenNummer() : 0;
  fUserFileName = userFileNameOf(fLwGUID, page ? &number : nullptr);
}

void TfrmKiosk::setLwGUID(const std::string& guid) {
  fLwGUID = guid;
  // Setting the same page again makes fUserFileName use the new GUID.
  setActivePage(fActivePage);
}

void TfrmKiosk::setPersonalFilesFolder(const std::string& folder) {
  // A native path: nothing is converted.
  fPersonalFilesFolder = folder.empty() ? folder : catalog::sys::IncludeTrailingSlash(folder);
}

QSize TfrmKiosk::screenSize() const {
  // An explicitly set size wins; otherwise the window's screen is used, then the primary screen,
  // then 1024x768.
  if (screenSize_.isValid()) return screenSize_;
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return s ? s->size() : QSize(1024, 768);
}

// The page gets the screen minus the tool panel: minus its width when docked at a side, minus its
// height when docked at the top or bottom. For example, with the bar on top, a 1920x1080 screen
// gives 1920 x (1080 - kToolPanelHeight).
QSize TfrmKiosk::renderSize() const {
  QSize size = screenSize();
  if (fLastToolbarPos == TKToolBarPosition::tbpLeft || fLastToolbarPos == TKToolBarPosition::tbpRight)
    size.rwidth() -= kZoomListWidth;
  else
    size.rheight() -= kToolPanelHeight;
  return size;
}

// Only the extension of the hi-res file decides, ignoring case: .jpg and .jpeg are JPG, .pdf is
// PDF, and anything else is unknown.
TBildTyp TfrmKiosk::bildTypOf(const catalog::TPageInfo* page) {
  if (!page) return TBildTyp::btUnknown;
  const QString name = qs(page->fileNameHiRes()).toLower();
  if (name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".jpeg"))) return TBildTyp::btJPG;
  if (name.endsWith(QLatin1String(".pdf"))) return TBildTyp::btPDF;
  return TBildTyp::btUnknown;
}

// ---- Showing and closing -----------------------------------------------------------

void TfrmKiosk::formShow() {
  if (!pageList) {
    // The zero timer lets the exception leave formShow() first; the view then closes itself.
    QTimer::singleShot(0, this, [this] { close(); });
    throw EKioskException("Seiten-Liste ist nicht definiert!");
  }
  // shown_ gates zoomChanged(), the re-render in setToolbarPos(), inSight() and AutoSaveHold's
  // restart.
  shown_ = true;
  autoSaveTimer.start();
  resize(screenSize());
  // Docking again lays out the panels for the full-screen size.
  setToolbarPos(fLastToolbarPos);
  bildTyp = bildTypOf(fActivePage);
  renderActivePage();
  if (elemente_) {
    // An empty list disables Select and Export, while a list with drawings starts with the Select
    // tool.
    if (elemente_->totalCount() == 0) {
      gBtnSelect->setEnabled(false);
      atnExport->setEnabled(false);
    } else {
      gBtnDeleteAll->setEnabled(true);
      atnExport->setEnabled(true);
      setKioskTool(TWerkzeug::wzSelect);
    }
  }
  // The line colour matches the red colour icon, and shapes start without fill.
  interaction_.setLineColor(kRed);
  interaction_.setFillColor(WinColor::none());
  updateStatus();
  toolBarPaintTools->setFocus();
  // A box about the drawings of a page read while the view was not in
  // sight (the first page, read while the view is being shown) comes once
  // the view's window is exposed, after the exposure has been handled.
  if (QWindow* window = windowHandle(); window && !exposeHook_) {
    // Created only once per form; exposeHook_ keeps a second show from adding another hook.
    exposeHook_ = new EventHook(window, [this](QEvent* event) {
      if (event->type() == QEvent::Expose && unreadableDrawings_)
        QTimer::singleShot(0, this, [this] { showUnreadableDrawings(); });
      return false;
    });
  }
}

bool TfrmKiosk::closeQuery() {
  // An open note's text is taken into its element first. A failed write asks whether to leave, and
  // refusing keeps the view open.
  closeNoteEditor();
  return saveAndDropElements();
}

void TfrmKiosk::formClose() {
  // Stopped first so that no autosave runs while the list is written and dropped.
  autoSaveTimer.stop();
  closeNoteEditor();
  if (elemente_) {
    std::string error;
    // Unlike closeQuery(), a failure here only tells the user; the view closes anyway.
    if (!writeElements(&error)) reportSaveFailure(error, false);
    setElementList(nullptr);
  }
  // Untold when the view closed before it came in sight: it has no page
  // left to draw on.
  unreadableDrawings_.reset();
  shown_ = false;
}

bool TfrmKiosk::formKeyDown(QKeyEvent& event) {
  // Esc closes an open note first, the view only after that.
  if (event.key() == Qt::Key_Escape && fNotizPanel) {
    closeNoteEditor();
    return true;
  }
  // Only Ctrl combinations are handled here; the other keys go on.
  if (!(event.modifiers() & Qt::ControlModifier)) return false;
  switch (event.key()) {
    case Qt::Key_F1:
      // Ctrl+F1 toggles the status bar, and layoutPanels() places it along the page panel's
      // bottom.
      statusbar->setVisible(!statusbar->isVisible());
      layoutPanels();
      return true;
    // Ctrl+Down and Ctrl+Up dock the tool panel at the bottom or at the top.
    case Qt::Key_Down:
      setToolbarPos(TKToolBarPosition::tbpBottom);
      return true;
    case Qt::Key_Up:
      setToolbarPos(TKToolBarPosition::tbpTop);
      return true;
    default:
      return false;
  }
}

void TfrmKiosk::resizeEvent(QResizeEvent* event) {
  Form::resizeEvent(event);
  layoutPanels();
}

// ---- Rendering ---------------------------------------------------------------------

void TfrmKiosk::setElementList(std::unique_ptr<TUserPageAttachedElements> list) {
  // The interaction is detached first, so it never holds a pointer to the list that the move
  // destroys.
  interaction_.setElements(nullptr);
  elemente_ = std::move(list);
  interaction_.setElements(elemente_.get());
  // Tools that could only do nothing are shown as unavailable.
  toolBarPaintTools->setEnabled(elemente_ != nullptr);
}

void TfrmKiosk::keepPreviousPicture() {
  setElementList(nullptr);
  // The page shown before stays, without the drawings that belonged to it.
  interaction_.setPicture(QImage(interaction_.cleanPicture()));
  updateElementButtons();
}

// Loads and renders a page at renderSize() and the chosen zoom text. On failure, error gets a
// message and nothing is returned: the file is missing or unreadable, the renderer threw, or the
// picture came out null. The shown page and list are not touched.
std::optional<TfrmKiosk::RenderedPage> TfrmKiosk::renderPageFile(const catalog::TPageInfo& page, QString* error) {
  // rendererFactory, when set, supplies the renderer; otherwise a TPDFRenderer is made.
  std::unique_ptr<TPDFRenderer> renderer = rendererFactory ? rendererFactory() : std::make_unique<TPDFRenderer>();
  const QSize dest = renderSize();
  renderer->setDestWidth(dest.width());
  renderer->setDestHeight(dest.height());
  const std::string path = catalog::sys::joinPath(imageLoadingPath, page.fileNameHiRes());
  // resolveCaseless may find another spelling of the name; otherwise the path as built is used.
  const std::string file = catalog::sys::resolveCaseless(path).value_or(path);
  // Any result other than 1 counts as failure, and whether the file exists picks the message.
  if (renderer->loadFromFile(qs(file)) != 1) {
    *error = (catalog::sys::fileExists(file) ? QStringLiteral("Seitendatei nicht lesbar [%1]")
                                             : QStringLiteral("Seitendatei nicht gefunden [%1]"))
                 .arg(qs(file));
    return std::nullopt;
  }
  RenderedPage rendered;
  try {
    // The wait cursor lasts only for the rendering and is restored also when the renderer throws.
    WaitCursor wait;
    renderer->renderPage(&rendered.picture, cmbZoom->currentText());
    rendered.widthMm = renderer->docWidth();
    rendered.heightMm = renderer->docHeight();
  } catch (const std::exception& e) {
    *error = QString::fromUtf8(e.what());
    return std::nullopt;
  }
  if (rendered.picture.isNull()) {
    *error = QStringLiteral("Seitenbild nicht lesbar [%1]").arg(qs(file));
    return std::nullopt;
  }
  return rendered;
}

void TfrmKiosk::renderActivePage() {
  // A page that is not a PDF, or no page at all, is not rendered: the previous picture stays,
  // without drawings.
  if (!fActivePage || bildTyp != TBildTyp::btPDF) {
    keepPreviousPicture();
    return;
  }
  QString error;
  std::optional<RenderedPage> page = renderPageFile(*fActivePage, &error);
  if (!page) {
    // A page already shown keeps its picture and its drawings.
    if (!elemente_) keepPreviousPicture();
    platform::reportException(QStringLiteral("Die Seite kann nicht angezeigt werden: ") + error);
    return;
  }
  showRenderedPage(std::move(*page));
}

void TfrmKiosk::showRenderedPage(RenderedPage page) {
  imgKiosk->move(0, 0);
  // A list already exists when the same page is rendered again, after a zoom or docking change.
  if (elemente_) {
    // A new zoom or picture size: the drawings are read again at the new
    // scale, in memory.
    closeNoteEditor();
    elemente_->rescale(page.picture.width(), page.picture.height(), elemente_->changed());
    interaction_.setPicture(std::move(page.picture));
    interaction_.redraw();
    return;
  }
  // The list becomes active only once the page is shown and its drawings
  // read, so a failure never leaves a list that would overwrite the file.
  auto list = std::make_unique<TUserPageAttachedElements>(page.widthMm, page.heightMm, screenSize().width(),
                                                          screenSize().height());
  list->setDocumentPixelDimentions(page.picture.width(), page.picture.height());
  interaction_.setPicture(std::move(page.picture));
  try {
    loadDrawingFile(*list);
  } catch (const std::exception& e) {
    // The page is shown without a list: its tools are disabled, and the
    // file stays as it is.
    setElementList(nullptr);
    updateElementButtons();
    reportUnreadableDrawings(QString::fromUtf8(e.what()));
    return;
  }
  // Only now, with the file read, does the list replace the empty one, and the tools become
  // enabled.
  setElementList(std::move(list));
  interaction_.redraw();
  updateElementButtons();
}

bool TfrmKiosk::inSight() const {
  const QWindow* window = windowHandle();
  // All four must hold: shown since formShow(), visible, and a native window that exists and is
  // exposed.
  return shown_ && isVisible() && window && window->isExposed();
}

void TfrmKiosk::reportUnreadableDrawings(const QString& reason) {
  // A newer reason replaces one that has not been told yet.
  unreadableDrawings_ = reason;
  // The first page is read while the view is being shown: its box waits
  // until the view is in sight (see formShow), and then stands over it.
  if (inSight()) showUnreadableDrawings();
}

void TfrmKiosk::showUnreadableDrawings() {
  if (!unreadableDrawings_ || !inSight()) return;
  // The reason is taken out before the box shows, so it is told only once.
  const QString reason = *std::exchange(unreadableDrawings_, std::nullopt);
  // The statement stays in sight and whole; the reason (a path, the
  // system's words) lies behind the details link.
  TfrmMessageDlgLinux box(this);
  box.init(QStringLiteral("Lese-Fehler"));
  box.addLine(QStringLiteral("<b>Die Zeichnungen dieser Seite können nicht gelesen werden.</b>"), true);
  box.addLine(QStringLiteral("Auf dieser Seite kann deshalb nicht gezeichnet werden."), true);
  box.addLine(QStringLiteral("<a href=\"details\">Details</a> ..."), false);
  box.addMoreLine(QString(), true);
  box.addMoreLine(reason.toHtmlEscaped(), true);
  box.showModal();
}

void TfrmKiosk::loadDrawingFile(TUserPageAttachedElements& list) {
  // Without a file name, a folder or an existing folder, nothing is read and the list stays empty.
  // loadFromFile() may throw, and showRenderedPage() catches that.
  if (fUserFileName.empty() || fPersonalFilesFolder.empty() || !catalog::sys::directoryExists(fPersonalFilesFolder))
    return;
  // Once the name is set, pageFileSnapshot() does not set name and path again.
  list.setXmlFileName("qv2UserElement_" + fUserFileName);
  list.setXmlPath(fPersonalFilesFolder);
  list.loadFromFile();
}

void TfrmKiosk::updateElementButtons() {
  // Delete all and export need at least one element. Delete selected is only ever turned off here;
  // the interaction turns it on.
  const bool any = elemente_ && elemente_->totalCount() > 0;
  gBtnDeleteAll->setEnabled(any);
  atnExport->setEnabled(any);
  if (!elemente_ || !any) gBtnDelete->setEnabled(false);
}

void TfrmKiosk::redraw() { interaction_.redraw(); }

// ---- Saving ------------------------------------------------------------------------

bool TfrmKiosk::writeElements(std::string* error) {
  // The autosave's write comes first; one that failed leaves the list
  // changed, so it is written (and a failure reported) here.
  if (!writer_.flush().ok && elemente_) elemente_->markChanged();
  // With the writer idle, nothing older can overtake the snapshot written below.
  const std::optional<DrawingFileSnapshot> snapshot = pageFileSnapshot();
  // Nothing changed, or there is no file name or folder: this counts as success.
  if (!snapshot) return true;
  // The snapshot is written on this thread, so the caller knows the outcome before going on.
  const DrawingFileWriter::Result result = writer_.writeNow(*snapshot);
  if (!result.ok) *error = result.error;
  return result.ok;
}

// Builds the file's future contents for a changed list; there is none when nothing changed or a
// name or folder is missing. A list without elements gives a snapshot without text, and the writer
// then removes the file.
std::optional<DrawingFileSnapshot> TfrmKiosk::pageFileSnapshot() {
  if (!elemente_ || !elemente_->changed() || fUserFileName.empty() || fPersonalFilesFolder.empty())
    return std::nullopt;
  // A list whose file was never read (the folder was missing when the page was shown) gets its
  // name and path here.
  if (elemente_->xmlFileName().empty()) {
    elemente_->setXmlFileName("qv2UserElement_" + fUserFileName);
    elemente_->setXmlPath(fPersonalFilesFolder);
  }
  DrawingFileSnapshot snapshot;
  snapshot.folder = fPersonalFilesFolder;
  snapshot.path = elemente_->xmlPath() + elemente_->xmlFileName();
  if (elemente_->totalCount() > 0) snapshot.text = elemente_->fileText(false);
  return snapshot;
}

void TfrmKiosk::saveElements() {
  // Also a list that counts as unchanged: the autosave may have handed its
  // last change to the writer, which is waited for, and whose failure is
  // told here.
  if (!elemente_) return;
  std::string error;
  if (!writeElements(&error))
    reportSaveFailure(error, false);
  else if (!fUserFileName.empty() && !fPersonalFilesFolder.empty())
    elemente_->setUnchanged();
}

// Returns true only when askToLeave is set and the user confirms with OK; the plain message always
// gives false.
bool TfrmKiosk::reportSaveFailure(const std::string& error, bool askToLeave) {
  // Until the teacher has answered, the autosave waits: it would hand the
  // page to the writer and count it unchanged while the box still asks.
  const AutoSaveHold hold(autoSaveTimer, shown_);
  // What the teacher must read stays in sight; the reason (a path, the
  // system's words) lies behind the details link.
  const auto fill = [&](TfrmHtmlBoxLinux& box) {
    box.addLine(QStringLiteral("<b>Die Zeichnungen dieser Seite konnten nicht gespeichert werden.</b>"), true);
    if (askToLeave) box.addLine(QStringLiteral("Seite trotzdem verlassen? Die Zeichnungen gehen dann verloren."), true);
    box.addLine(QStringLiteral("<a href=\"details\">Details</a> ..."), false);
    box.addMoreLine(QString(), true);
    box.addMoreLine(qs(error).toHtmlEscaped(), true);
  };
  if (askToLeave) {
    TfrmConfirmDlgLinux box(this);
    box.init(QStringLiteral("Achtung"));
    fill(box);
    // OK means the page may be left and its drawings lost.
    return box.showModal() == platform::Form::mrOk;
  }
  TfrmMessageDlgLinux box(this);
  box.init(QStringLiteral("Speicher-Fehler"));
  fill(box);
  box.showModal();
  return false;
}

void TfrmKiosk::showMessage(const QString& title, const QStringList& lines) {
  TfrmMessageDlgLinux box(this);
  box.init(title);
  for (int i = 0; i < lines.size(); ++i) box.addLine(lines[i], i + 1 < lines.size());
  box.showModal();
}

// Runs on each autosave tick: takes the note edits into the list, then hands a snapshot of a
// changed list to the writer without waiting.
void TfrmKiosk::autoSave() {
  if (!elemente_) return;
  takeNoteEdits();
  // A write that failed is tried again with what the page holds now.
  if (writer_.takeFailure()) elemente_->markChanged();
  // A null result leaves the changed flag as it is, so nothing is lost for the next tick.
  std::optional<DrawingFileSnapshot> snapshot = pageFileSnapshot();
  if (!snapshot) return;
  // Changes from now on go into the next snapshot.
  elemente_->setUnchanged();
  writer_.submit(std::move(*snapshot));
}

bool TfrmKiosk::saveAndDropElements() {
  // Returns false only when writing failed and the user declined to leave; the list then stays
  // active.
  if (!elemente_) return true;
  std::string error;
  if (!writeElements(&error) && !reportSaveFailure(error, true)) return false;
  setElementList(nullptr);
  return true;
}

// ---- Pages and zoom ----------------------------------------------------------------

void TfrmKiosk::changePage(int direction) {
  closeNoteEditor();
  if (!pageList) return;
  // Without an active page the index is -1, so Next asks for index 0.
  const int index = fActivePage ? pageList->indexOf(fActivePage) : -1;
  catalog::TPageInfo* target = pageList->pageInfoFromIndex(index + direction);
  if (!target) {
    // Previous on the first page, next on the last: the drawings are saved
    // and the page stays as it is, drawable.
    saveElements();
    return;
  }
  std::string error;
  // The drawings are saved before the new page is even rendered, and a declined leave keeps
  // everything as it was.
  if (!writeElements(&error) && !reportSaveFailure(error, true)) return;
  const TBildTyp type = bildTypOf(target);
  std::optional<RenderedPage> page;
  if (type == TBildTyp::btPDF) {
    // The new page is rendered before the shown one is let go: a page that
    // cannot be shown leaves the view on this page, with its drawings.
    QString reason;
    page = renderPageFile(*target, &reason);
    if (!page) {
      platform::reportException((direction > 0 ? QStringLiteral("Die nächste Seite kann nicht angezeigt werden: ")
                                               : QStringLiteral("Die vorherige Seite kann nicht angezeigt werden: ")) +
                                reason);
      return;
    }
  }
  // Only now, after saving and rendering succeeded, is the old list dropped.
  setElementList(nullptr);
  setActivePage(target);
  bildTyp = type;
  if (page)
    showRenderedPage(std::move(*page));
  else
    keepPreviousPicture();
  updateStatus();
}

void TfrmKiosk::zoomChanged() {
  // Ignored before the view is shown (the index set in createToolBars()) and for pages without a
  // file.
  if (!shown_ || !fActivePage || fActivePage->fileNameHiRes().empty()) return;
  closeNoteEditor();
  // A changed list is saved first; when that fails it still counts as
  // changed after the new rendering.
  saveElements();
  renderActivePage();
}

// ---- Tool bar docking --------------------------------------------------------------

void TfrmKiosk::setToolbarPos(TKToolBarPosition position) {
  // The size before the change tells whether the page must be rendered again afterwards.
  const QSize before = renderSize();
  fLastToolbarPos = position;
  toolPanelIsHorizontal = position == TKToolBarPosition::tbpTop || position == TKToolBarPosition::tbpBottom;
  layoutPanels();
  // From a horizontal to a vertical tool bar (or back) the page gets
  // another size on the screen: it is rendered again for it, the drawings
  // follow in memory.
  if (shown_ && renderSize() != before && elemente_) renderActivePage();
}

// Places the tool panel (kToolPanelHeight high at the top or bottom, kZoomListWidth wide at a
// side) and gives the rest to the page panel, then arranges the tool bars and the zoom list inside
// the panel.
void TfrmKiosk::layoutPanels() {
  // Does nothing until panelTop and the tool bar exist.
  if (!panelTop || !toolBarPaintTools) return;
  const int W = width(), H = height();
  const bool horizontal = fLastToolbarPos == TKToolBarPosition::tbpTop || fLastToolbarPos == TKToolBarPosition::tbpBottom;
  const Qt::Orientation orientation = horizontal ? Qt::Horizontal : Qt::Vertical;
  toolBarPaintTools->setOrientation(orientation);
  toolbarClose->setOrientation(orientation);
  toolBarPaintTools->adjustSize();
  toolbarClose->adjustSize();
  const QSize tools = toolBarPaintTools->sizeHint(), pages = toolbarClose->sizeHint();
  toolBarPaintTools->resize(tools);
  toolbarClose->resize(pages);
  QRect panel, page;
  switch (fLastToolbarPos) {
    case TKToolBarPosition::tbpTop:
      panel = QRect(0, 0, W, kToolPanelHeight);
      page = QRect(0, kToolPanelHeight, W, H - kToolPanelHeight);
      break;
    case TKToolBarPosition::tbpBottom:
      panel = QRect(0, H - kToolPanelHeight, W, kToolPanelHeight);
      page = QRect(0, 0, W, H - kToolPanelHeight);
      break;
    case TKToolBarPosition::tbpLeft:
      panel = QRect(0, 0, kZoomListWidth, H);
      page = QRect(kZoomListWidth, 0, W - kZoomListWidth, H);
      break;
    case TKToolBarPosition::tbpRight:
      panel = QRect(W - kZoomListWidth, 0, kZoomListWidth, H);
      page = QRect(0, 0, W - kZoomListWidth, H);
      break;
  }
  panelTop->setGeometry(panel);
  panelKiosk->setGeometry(page);
  if (horizontal) {
    toolBarPaintTools->move(4, 2);
    // The page buttons sit near the right edge, 25 pixels in.
    toolbarClose->move(W - pages.width() - 25, 0);
    // The zoom list in the middle of the screen, or right of the drawing
    // tools when the three would not fit side by side.
    const int centred = (W - kZoomListWidth) / 2;
    // centred is (W - list width) / 2. It is used only when it starts right of the tools' end and
    // the three widths together are less than W; otherwise the list sits 8 pixels right of the
    // tools.
    const bool fits = tools.width() + kZoomListWidth + pages.width() < W &&
                      centred > toolBarPaintTools->x() + tools.width();
    cmbZoom->move(fits ? centred : toolBarPaintTools->x() + tools.width() + 8, 14);
  } else {
    // At a side, the two tool bars are centred in the panel's width, with the zoom list 10 pixels
    // and the page buttons 50 pixels below the tools.
    toolBarPaintTools->move(std::max(0, (kZoomListWidth - tools.width()) / 2), 2);
    cmbZoom->move(0, tools.height() + 10);
    toolbarClose->move(std::max(0, (kZoomListWidth - pages.width()) / 2), tools.height() + 50);
  }
  if (statusbar->isVisible()) {
    const int h = statusbar->sizeHint().height();
    // The status bar spans the bottom edge of the page panel.
    statusbar->setGeometry(0, page.height() - h, page.width(), h);
    statusbar->raise();
  }
  // The panel is raised last, above the page and the status bar.
  panelTop->raise();
}

// Returns true for the events it consumes. A left press starts a drag and shows the dock hint, and
// moves during the drag make the panel follow the pointer. The release docks at the hint's side
// after a move; after a plain click it docks at the nearer end along the panel's current
// orientation.
bool TfrmKiosk::toolPanelMouse(QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint global = mouse->globalPosition().toPoint();
  const QPoint local = mouse->position().toPoint();
  switch (type) {
    case QEvent::MouseMove:
      if (!toolPanelInReposition) {
        // Without a drag, the move cursor shows only on a horizontal panel, within toolbarClose's
        // width plus 28 pixels of the form's right edge.
        const int grabZone = width() - toolbarClose->width() - 28;
        panelTop->setCursor(toolPanelIsHorizontal && local.x() + panelTop->x() > grabZone ? Qt::SizeAllCursor
                                                                                         : Qt::ArrowCursor);
        return false;
      }
      panelTop->setCursor(Qt::SizeAllCursor);
      panelTop->move(panelTop->pos() + (global - toolPanelOldPos));
      toolPanelOldPos = global;
      // A dragged panel counts as horizontal because it can only dock at the top or the bottom.
      toolPanelIsHorizontal = true;
      toolPanelMoved_ = true;
      placeDockHint();
      return true;
    case QEvent::MouseButtonPress:
      if (mouse->button() != Qt::LeftButton) return false;
      toolPanelInReposition = true;
      toolPanelMoved_ = false;
      toolPanelOldPos = global;
      placeDockHint();
      shapeDockHint->show();
      shapeDockHint->raise();
      return true;
    case QEvent::MouseButtonRelease: {
      if (!toolPanelInReposition) return false;
      toolPanelInReposition = false;
      shapeDockHint->hide();
      panelTop->setCursor(Qt::ArrowCursor);
      TKToolBarPosition target = fLastToolbarPos;
      if (toolPanelMoved_) {
        target = dockTarget_;
      } else if (toolPanelIsHorizontal) {
        // After a click without a move, a horizontal panel docks at the top or bottom by which
        // half it is in, and a vertical one at the left or right.
        target = panelTop->y() < (height() - panelTop->height()) / 2 ? TKToolBarPosition::tbpTop
                                                                     : TKToolBarPosition::tbpBottom;
      } else {
        target = panelTop->x() < (width() - panelTop->width()) / 2 ? TKToolBarPosition::tbpLeft
                                                                   : TKToolBarPosition::tbpRight;
      }
      setToolbarPos(target);
      return true;
    }
    default:
      return false;
  }
}

void TfrmKiosk::placeDockHint() {
  const int W = width(), H = height();
  // A dragged tool bar docks at the top or the bottom, by where the
  // panel's top is; the sides come only from the stored position.
  if (panelTop->y() < (H - panelTop->height()) / 2) {
    dockTarget_ = TKToolBarPosition::tbpTop;
    // The hint is a strip kDockHintSize high across the whole width at the side the panel will
    // dock to.
    shapeDockHint->setGeometry(0, 0, W, kDockHintSize);
  } else {
    dockTarget_ = TKToolBarPosition::tbpBottom;
    shapeDockHint->setGeometry(0, H - kDockHintSize, W, kDockHintSize);
  }
}

// Null unless the tool panel is being dragged.
QWidget* TfrmKiosk::dockHint() const { return shapeDockHint->isVisible() ? shapeDockHint : nullptr; }

// ---- Tools -------------------------------------------------------------------------

void TfrmKiosk::setSelectorBorder(QToolButton* selector, bool chosen) {
  // Blue marks the chosen tool and silver the others. The "chosen" property is what
  // rememberToolLook() reads back.
  selector->setStyleSheet(QStringLiteral("QToolButton { border: 2px solid %1; }")
                              .arg(QLatin1String(chosen ? kSelectorBlue : kSelectorSilver)));
  selector->setProperty("chosen", chosen);
}

void TfrmKiosk::resetSelectorBorders() {
  for (QToolButton* s : selectors_) setSelectorBorder(s, false);
}

void TfrmKiosk::selectorPressed(QToolButton* selector) {
  for (QToolButton* b : {gBtnSelect, gBtnMove, gBtnNotiz}) b->setChecked(false);
  resetSelectorBorders();
  // The colour selector never gets the blue border, since choosing a colour does not change the
  // tool.
  if (selector != colorSelector) setSelectorBorder(selector, true);
}

void TfrmKiosk::watchSelector(QToolButton* selector) {
  // A press remembers the current look, then marks this selector. When the menu closes,
  // restoreToolLook() puts the look back, and a chosen item marks the selector again.
  new EventHook(selector, [this, selector](QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
      rememberToolLook();
      selectorPressed(selector);
    }
    return false;
  });
  // The menu hides before its chosen item acts, and the choice shows itself.
  connect(selector->menu(), &QMenu::aboutToHide, this, [this] { platform::guarded([this] { restoreToolLook(); }); });
}

void TfrmKiosk::rememberToolLook() {
  chosenBeforePress_.clear();
  for (QToolButton* s : selectors_) chosenBeforePress_ << s->property("chosen").toBool();
  checkedBeforePress_.clear();
  for (QToolButton* b : {gBtnSelect, gBtnMove, gBtnNotiz}) checkedBeforePress_ << b->isChecked();
}

void TfrmKiosk::restoreToolLook() {
  // The two lists are filled only by rememberToolLook(), so a size mismatch means no press came
  // first.
  if (chosenBeforePress_.size() != selectors_.size()) return;  // no press before
  for (qsizetype i = 0; i < selectors_.size(); ++i) setSelectorBorder(selectors_[i], chosenBeforePress_[i]);
  QToolButton* const group[] = {gBtnSelect, gBtnMove, gBtnNotiz};
  // checkedBeforePress_ holds the three buttons in the same order as group.
  for (qsizetype i = 0; i < checkedBeforePress_.size(); ++i)
    group[i]->setChecked(checkedBeforePress_[i]);
  chosenBeforePress_.clear();
  checkedBeforePress_.clear();
}

void TfrmKiosk::selectorItemChosen(int tag) {
  // The selector is picked by the tag's tens: below 10 rectangle, below 20 ellipse, below 30
  // marker, below 40 pen, and line otherwise. For example, tag 42 picks the line selector with the
  // caption "mittel".
  QToolButton* selector = tag < 10   ? rectangleSelector
                          : tag < 20 ? ellipseSelector
                          : tag < 30 ? markerSelector
                          : tag < 40 ? penSelector
                                     : lineSelector;
  selectorPressed(selector);
  // When the interaction refuses the tag, the selector's icon and the cursor stay as they were.
  if (!interaction_.selectItem(tag)) return;
  selector->setIcon(kiosk_icons::itemIcon(tag, kIconSize));
  setPictureCursor(interaction_.cursorType());
}

void TfrmKiosk::colorChosen(WinColor color) {
  selectorPressed(colorSelector);
  colorSelector->setIcon(kiosk_icons::colorIcon(color, kIconSize));
  interaction_.selectColor(color);
}

void TfrmKiosk::groupButtonClicked(QToolButton* button) {
  resetSelectorBorders();
  // At most one of the group is down, and a pressed one can be released.
  if (button->isChecked())
    for (QToolButton* other : {gBtnMove, gBtnSelect, gBtnNotiz})
      if (other != button) other->setChecked(false);
  if (button->isChecked()) {
    if (button == gBtnSelect) interaction_.setTool(TWerkzeug::wzSelect);
    if (button == gBtnNotiz) interaction_.setTool(TWerkzeug::wzAnnotation);
    if (button == gBtnMove) {
      interaction_.setTool(TWerkzeug::wzMove);
      interaction_.unMarkAll();
      redraw();
    }
  }
  // With none of the three down, no tool is active and the marks are cleared.
  if (!gBtnSelect->isChecked() && !gBtnMove->isChecked() && !gBtnNotiz->isChecked()) {
    interaction_.setTool(TWerkzeug::wzNone);
    interaction_.unMarkAll();
    redraw();
  }
  interaction_.setCursorType(KioskCursor::Arrow);
  // After a group click the cursor is always the arrow, whatever tool was chosen.
  setPictureCursor(KioskCursor::Arrow);
  updateStatus();
}

// Sets a tool from code (formShow(), importPage(), toolChosen()) and brings the buttons in line
// with it.
void TfrmKiosk::setKioskTool(TWerkzeug tool) {
  interaction_.setTool(tool);
  // The line selector's border is left as it is.
  for (QToolButton* s : {colorSelector, markerSelector, rectangleSelector, ellipseSelector, penSelector})
    setSelectorBorder(s, false);
  for (QToolButton* b : {gBtnMove, gBtnSelect, gBtnNotiz}) b->setChecked(false);
  switch (tool) {
    case TWerkzeug::wzMove:
      gBtnMove->setChecked(true);
      break;
    case TWerkzeug::wzSelect:
      // Select may have been disabled by a delete, so choosing it in code enables it again.
      gBtnSelect->setEnabled(true);
      gBtnSelect->setChecked(true);
      interaction_.setCursorType(KioskCursor::Arrow);
      break;
    case TWerkzeug::wzNone:
      interaction_.setCursorType(KioskCursor::Arrow);
      break;
    case TWerkzeug::wzDelete:
      gBtnDelete->setFocus();
      break;
    case TWerkzeug::wzAnnotation:
      gBtnNotiz->setChecked(true);
      gBtnNotiz->setFocus();
      break;
    default:
      break;
  }
  updateStatus();
  setPictureCursor(interaction_.cursorType());
}

// Panel 3 is the wide last panel of the status bar.
void TfrmKiosk::updateStatus() { setStatusText(3, interaction_.toolStatusText()); }

// ---- Deleting ----------------------------------------------------------------------

void TfrmKiosk::deleteSelected() {
  closeNoteEditor();
  if (!elemente_) return;
  elemente_->deleteMarkedElements();
  redraw();
  // Tag 1: after the delay only delete-selected goes off, and Select goes off too if nothing is
  // left.
  delDelayTag_ = 1;
  delDelay.start();
}

void TfrmKiosk::deleteAll() {
  closeNoteEditor();
  if (!elemente_) return;
  elemente_->clear();
  redraw();
  // Tag 2: after the delay delete-all, Select and Export go off.
  delDelayTag_ = 2;
  delDelay.start();
  gBtnDelete->setEnabled(false);
}

void TfrmKiosk::delDelayTimer() {
  delDelay.stop();
  if (delDelayTag_ == 1) {
    gBtnDelete->setEnabled(false);
    if (!elemente_ || elemente_->totalCount() == 0) gBtnSelect->setEnabled(false);
  } else if (delDelayTag_ == 2) {
    gBtnDeleteAll->setEnabled(false);
    gBtnSelect->setEnabled(false);
    atnExport->setEnabled(false);
  }
}

// ---- Export and import -------------------------------------------------------------

QString TfrmKiosk::suggestedExportName() const {
  // Spaces become underscores. For example, title "Mathe 5" on a page with min 12 and max 13 gives
  // "Mathe_5_Seite_12-13.upe".
  QString title = lehrwerkTitel;
  title.replace(QLatin1Char(' '), QLatin1Char('_'));
  if (!fActivePage) return title + QStringLiteral("_Seite.upe");
  return title + QStringLiteral("_Seite_") + QString::number(fActivePage->min()) + QLatin1Char('-') +
         QString::number(fActivePage->max()) + QStringLiteral(".upe");
}

void TfrmKiosk::exportPage() {
  if (!elemente_ || elemente_->totalCount() == 0) return;
  closeNoteEditor();
  // The page number and, further down, the GUID go with the list into the export. importPage()
  // sets its own values before importing, and a file of another title or page is refused.
  elemente_->setPageNo(fActivePage ? fActivePage->seitenNummer() : 0);
  QString file;
  // chooseExportFile, when set, replaces the file dialog.
  if (chooseExportFile) {
    file = chooseExportFile(suggestedExportName());
  } else {
    QFileDialog dialog(this, QStringLiteral("exportieren"), QDir::homePath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("upe"));
    dialog.setNameFilter(QStringLiteral("Quendral Seiten-Elemente (*.upe)"));
    dialog.selectFile(suggestedExportName());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) file = dialog.selectedFiles().first();
  }
  if (file.isEmpty()) return;
  elemente_->setLwGUID(fLwGUID);
  const auto result = elemente_->exportElements(file.toStdString(), false);
  if (!result.ok)
    showMessage(QStringLiteral("Export-Fehler"),
                {QString(), QStringLiteral("Die Kommentare konnten nicht gespeichert werden."),
                 qs(result.error).toHtmlEscaped()});
}

void TfrmKiosk::importPage() {
  if (!elemente_) return;
  closeNoteEditor();
  // Only a page that has drawings asks before they are replaced.
  if (elemente_->totalCount() > 0) {
    TfrmConfirmDlgLinux box(this);
    box.init(QStringLiteral("Achtung"));
    box.addLine(QStringLiteral("<b>Alle Kommentare der aktuellen Seite gehen verloren.</b>"), true);
    box.addLine(QStringLiteral("Möchten Sie fortfahren?"), false);
    if (box.showModal() != platform::Form::mrOk) return;
  }
  elemente_->setLwGUID(fLwGUID);
  elemente_->setPageNo(fActivePage ? fActivePage->seitenNummer() : 0);
  QString file;
  if (chooseImportFile) {
    file = chooseImportFile();
  } else {
    file = QFileDialog::getOpenFileName(this, QStringLiteral("importieren"), QDir::homePath(),
                                        QStringLiteral("Quendral Seiten-Elemente (*.upe)"));
  }
  // A cancelled dialog changes nothing.
  if (file.isEmpty()) return;
  int result = irRead;
  try {
    result = elemente_->importElements(file.toStdString(), false);
  } catch (const std::exception& e) {
    showMessage(QStringLiteral("Import-Fehler"), {QString(), qs(e.what()).toHtmlEscaped()});
    return;
  }
  static const char* const kTexts[] = {
      "",
      "Die von Ihnen gewählten Kommentare gehören zu einem anderen Titel und können deshalb hier nicht importiert "
      "werden. Bitte wählen Sie eine Datei mit passendem Titel und passender Seitenzahl.",
      "Die von Ihnen gewählten Kommentare gehören zu einer anderen Seite und können deshalb hier nicht importiert "
      "werden. Bitte wählen Sie eine Datei mit passendem Titel und passender Seitenzahl.",
      "Die Daten beschreiben keine Seiten-Elemente.",
      "Die angegebene Datei wurde nicht gefunden.",
  };
  if (result != irRead) {
    // Any result outside 1..4 is clamped into that range; for example, 7 shows the file-not-found
    // text.
    showMessage(QStringLiteral("Import-Fehler"), {QString(), QString::fromUtf8(kTexts[std::clamp(result, 1, 4)])});
    return;
  }
  // After the import, a page with drawings goes to the Select tool; an empty one only updates its
  // buttons.
  if (elemente_->totalCount() > 0) {
    gBtnDeleteAll->setEnabled(true);
    atnExport->setEnabled(true);
    setKioskTool(TWerkzeug::wzSelect);
  } else {
    updateElementButtons();
  }
  redraw();
}

// ---- Note editor -------------------------------------------------------------------

void TfrmKiosk::openNoteEditor(TNotiz& note) {
  // Any open note is closed, with its edits taken, before another opens.
  closeNoteEditor();
  fNotizEditing = &note;
  // NotePanel takes memoNotiz in, and closeNoteEditor() hands it back with releaseEditor().
  fNotizPanel = new NotePanel(memoNotiz, panelKiosk);
  const QPoint pic = imgKiosk->pos();
  const int tbW = note.textBoxWidth(), tbH = note.textBoxHeight();
  const int x0 = note.left() + pic.x(), y0 = note.top() + pic.y();
  const QSize area = panelKiosk->size();
  // The box goes 50 pixels right of the note when it fits there, otherwise to its left, and at the
  // note's top, otherwise above it. It is then clamped into the page panel. For example, x0 = 900,
  // a box 200 wide and a panel 1024 wide: 900 + 200 + 50 does not fit, so left = 650.
  int top = y0 + tbH < area.height() ? y0 : y0 - tbH;
  int left = x0 + tbW + 50 < area.width() ? x0 + 50 : x0 - tbW - 50;
  top = std::clamp(top, 0, std::max(0, area.height() - tbH));
  left = std::clamp(left, 0, std::max(0, area.width() - tbW));
  fNotizPanel->setGeometry(left, top, tbW, tbH);
  QStringList lines;
  for (const std::string& line : note.text()) lines << qs(line);
  memoNotiz->setPlainText(lines.join(QLatin1Char('\n')));
  fNotizMemoChanged = false;
  // closeNoteEditor() disconnects this again, so each opening adds only one connection.
  connect(memoNotiz, &QPlainTextEdit::textChanged, this, [this] { fNotizMemoChanged = true; });
  fNotizPanel->onClose = [this] { closeNoteEditor(); };
  fNotizPanel->show();
  fNotizPanel->raise();
  memoNotiz->setFocus();
}

// Copies the memo text and the panel size into the note. A width of 30 or less, or a height of 50
// or less, is ignored.
void TfrmKiosk::takeNoteEdits() {
  if (!fNotizPanel || !fNotizEditing) return;
  if (fNotizMemoChanged) {
    std::vector<std::string> lines;
    for (const QString& line : memoNotiz->toPlainText().split(QLatin1Char('\n'))) lines.push_back(line.toStdString());
    fNotizEditing->setText(std::move(lines));
    fNotizEditing->setChanged(true);
    fNotizMemoChanged = false;
  }
  const QSize size = fNotizPanel->size();
  if (size.width() != fNotizEditing->textBoxWidth() && size.width() > 30) {
    fNotizEditing->setTextBoxWidth(size.width());
    fNotizEditing->setChanged(true);
  }
  if (size.height() != fNotizEditing->textBoxHeight() && size.height() > 50) {
    fNotizEditing->setTextBoxHeight(size.height());
    fNotizEditing->setChanged(true);
  }
}

void TfrmKiosk::closeNoteEditor() {
  if (!fNotizPanel) return;
  takeNoteEdits();
  disconnect(memoNotiz, &QPlainTextEdit::textChanged, this, nullptr);
  NotePanel* panel = fNotizPanel;
  fNotizPanel = nullptr;
  fNotizEditing = nullptr;
  // The panel is deleted later, because this can run from the panel's own onClose.
  panel->releaseEditor(panelKiosk);
  panel->hide();
  panel->deleteLater();
  redraw();
}

// ---- Host of the interaction -------------------------------------------------------

void TfrmKiosk::pictureChanged(const QRect& area) { imgKiosk->pictureChanged(area); }

// Maps the interaction's cursor kinds to Qt shapes. Grab and Grabbing use the application's own
// cursors when there is an application instance, and Qt's open and closed hands otherwise.
void TfrmKiosk::setPictureCursor(KioskCursor cursor) {
  auto* app = platform::Application::instance();
  QCursor shape;
  switch (cursor) {
    case KioskCursor::Arrow:
      shape = Qt::ArrowCursor;
      break;
    case KioskCursor::Cross:
      shape = Qt::CrossCursor;
      break;
    case KioskCursor::IBeam:
      shape = Qt::IBeamCursor;
      break;
    case KioskCursor::SizeAll:
      shape = Qt::SizeAllCursor;
      break;
    case KioskCursor::SizeFDiag:
      shape = Qt::SizeFDiagCursor;
      break;
    case KioskCursor::SizeBDiag:
      shape = Qt::SizeBDiagCursor;
      break;
    case KioskCursor::SizeVer:
      shape = Qt::SizeVerCursor;
      break;
    case KioskCursor::SizeHor:
      shape = Qt::SizeHorCursor;
      break;
    case KioskCursor::Grab:
      shape = app ? app->cursor(10) : QCursor(Qt::OpenHandCursor);
      break;
    case KioskCursor::Grabbing:
      shape = app ? app->cursor(11) : QCursor(Qt::ClosedHandCursor);
      break;
  }
  imgKiosk->setCursor(shape);
}

void TfrmKiosk::setStatusText(int panel, const QString& text) {
  // Panel numbers outside 0..3 are ignored.
  if (panel >= 0 && panel < 4) statusPanels[panel]->setText(text);
}

QPoint TfrmKiosk::picturePos() const { return imgKiosk->pos(); }

void TfrmKiosk::setPicturePos(QPoint pos) { imgKiosk->move(pos); }

QSize TfrmKiosk::panelSize() const { return panelKiosk->size(); }

void TfrmKiosk::setDeleteEnabled(bool on) { gBtnDelete->setEnabled(on); }

// Drawing something enables delete-all, Select and Export at once.
void TfrmKiosk::elementsAdded() {
  gBtnDeleteAll->setEnabled(true);
  gBtnSelect->setEnabled(true);
  atnExport->setEnabled(true);
}

void TfrmKiosk::lookTaken(int tag, WinColor color) {
  if (!color.isNone()) colorSelector->setIcon(kiosk_icons::colorIcon(color, kIconSize));
  // Uses the same tens as selectorItemChosen(). A tag of 0 or less leaves the tool icons as they
  // are, and a no-colour value leaves the colour icon as it is.
  QToolButton* selector = tag <= 0    ? nullptr
                          : tag < 10  ? rectangleSelector
                          : tag < 20  ? ellipseSelector
                          : tag < 30  ? markerSelector
                          : tag < 40  ? penSelector
                                      : lineSelector;
  if (selector) selector->setIcon(kiosk_icons::itemIcon(tag, kIconSize));
}

void TfrmKiosk::toolChosen(TWerkzeug tool) { setKioskTool(tool); }

int TfrmKiosk::opacityPosition() const { return trackBarOpac->value(); }

}  // namespace ui
