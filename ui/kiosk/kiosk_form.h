// The presentation view: one book page of the open title full-screen,
// rendered from the page's PDF at a zoom chosen from a list, with the
// teacher's drawings over it.
//
// The view pages through the title's pages, docks its tool bar at any screen
// edge and draws with the tools of the drawing tool bar. The drawings of the
// shown page live in an element list that the view creates once the page is
// rendered and its drawing file read, and writes back when it has changed:
// on page change, on closing, after a resize, when there is no page in the
// chosen direction (the list stays), and (in memory only) across zoom
// changes; besides, every second while it is shown, by a writer thread
// (autoSave). A drawing file that cannot be written is reported, and the
// page is left only when the user agrees to lose its drawings.
//
// The page stays drawable wherever the view stays on it: a page that cannot
// be shown is reported and the view keeps the page it had, with its
// drawings. While the shown page has no list (a page that is not a PDF, a
// drawing file that cannot be read) the drawing tool bar is disabled; a
// drawing file that cannot be read is told in a box over the view, the
// first page's once the view is in sight.
//
// Opened modally by the main window (see kiosk_open.h) for a page with a
// high-resolution file; the tool-bar position is handed in and read back.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <QImage>
#include <QPointer>
#include <QTimer>

#include "catalog/user/user_preferences.h"
#include "ui/kiosk/drawing_file_writer.h"
#include "ui/kiosk/kiosk_interaction.h"
#include "ui/platform/form.h"

class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSlider;
class QToolBar;
class QToolButton;

namespace catalog {
class TPageInfo;
class TPageList;
}  // namespace catalog

namespace ui {

namespace platform {
class Action;
class Panel;
}  // namespace platform

class KioskPicture;
class NotePanel;
class TPDFRenderer;
class TUserPageAttachedElements;

// The view was shown without a page list.
class EKioskException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TBildTyp { btUnknown, btJPG, btPDF };
using catalog::TKToolBarPosition;

class TfrmKiosk : public platform::Form, private KioskInteractionHost {
  Q_OBJECT

 public:
  // The tool-bar panel: 48 pixels high along the top or bottom edge, as
  // wide as the zoom list along the left or right edge.
  static constexpr int kToolPanelHeight = 48;
  static constexpr int kZoomListWidth = 97;
  // The zoom list's items; the view starts at "Seitenbreite".
  static const QStringList& zoomItems();
  static constexpr int kZoomPageWidth = 8;

  explicit TfrmKiosk(QWidget* owner = nullptr);
  ~TfrmKiosk() override;

  // ---- Properties -------------------------------------------------------------
  catalog::TPageList* pageList = nullptr;  // not owned
  catalog::TPageInfo* activePage() const { return fActivePage; }
  // Also recomputes the drawing file's name.
  void setActivePage(catalog::TPageInfo* page);
  const std::string& lwGUID() const { return fLwGUID; }
  void setLwGUID(const std::string& guid);
  QString lehrwerkTitel;
  // The user's folder of the drawing files (a trailing "/" is added).
  const std::string& personalFilesFolder() const { return fPersonalFilesFolder; }
  void setPersonalFilesFolder(const std::string& folder);
  // The page's drawing file name without "qv2UserElement_": the GUID, "_"
  // and the page number with at least three digits, ".xml".
  const std::string& userFileName() const { return fUserFileName; }
  // The folder of the page files (with a trailing "/").
  std::string imageLoadingPath;
  TKToolBarPosition toolbarPos() const { return fLastToolbarPos; }
  void setToolbarPos(TKToolBarPosition position);
  TBildTyp bildTyp = TBildTyp::btUnknown;
  // The drawings of the shown page; null while the page has none.
  TUserPageAttachedElements* elemente() const { return elemente_.get(); }
  KioskInteraction& interaction() { return interaction_; }

  // ---- Seams for the opener and for tests ---------------------------------------
  // The screen the view fills (default: the screen it is shown on).
  void setScreenSize(QSize size) { screenSize_ = size; }
  QSize screenSize() const;
  // Makes the page renderer (default: the program's PDF engine).
  std::function<std::unique_ptr<TPDFRenderer>()> rendererFactory;
  // The save dialog of an export (default: a file dialog); returns the
  // chosen file or an empty text.
  std::function<QString(const QString& suggestedName)> chooseExportFile;
  // The open dialog of an import; returns the chosen file or an empty text.
  std::function<QString()> chooseImportFile;
  // Writes the page's drawing file (a slow or failing disk can be put in).
  DrawingFileWriter& drawingFileWriter() { return writer_; }

  // ---- What the controls do (public for the opener and tests) -------------------
  // The size the page is rendered into: the screen minus the tool-bar panel.
  QSize renderSize() const;
  // Renders the active page at the zoom list's current text (the element
  // list is created, or rescaled, only when this succeeds; a failure is
  // reported).
  void renderActivePage();
  // Previous (-1) or next (1) page. Without a page in that direction the
  // drawings are saved and the page stays as it is; a page that cannot be
  // shown is reported and the view stays where it was.
  void changePage(int direction);
  // The zoom list's text changed.
  void zoomChanged();
  // Saves a changed element list and drops it; false when the save failed
  // and the user chose to stay on the page.
  bool saveAndDropElements();
  // While the view is shown, a changed element list (an open note's text
  // included) is written every second, so that drawings survive a killed
  // program or a power cut. The window takes the file's text and the writer
  // thread writes it, so drawing goes on meanwhile. A failure says nothing
  // here: the list counts as changed again, and turning the page (also
  // towards no page), a zoom or closing waits for the writer and reports it
  // as before. The autosave rests while a failed write is being reported.
  void autoSave();
  void redraw();
  void deleteSelected();
  void deleteAll();
  // The delete-delay timer fired (tag 1 after delete, 2 after delete all).
  void delDelayTimer();
  void exportPage();
  void importPage();
  // The tool set by program: presses the matching button.
  void setKioskTool(TWerkzeug tool);
  // The move, select and note buttons.
  void groupButtonClicked(QToolButton* button);
  void openNoteEditor(TNotiz& note) override;
  void closeNoteEditor();
  // Puts the open note editor's text and size into its note.
  void takeNoteEdits();
  // The dock hint shown while the tool bar is dragged (null when hidden).
  QWidget* dockHint() const;
  int delDelayTag() const { return delDelayTag_; }

  // ---- Components ---------------------------------------------------------------
  QWidget* panelKiosk = nullptr;
  KioskPicture* imgKiosk = nullptr;
  QWidget* shapeDockHint = nullptr;
  QPlainTextEdit* memoNotiz = nullptr;
  QWidget* statusbar = nullptr;
  QLabel* statusPanels[4] = {};
  platform::Panel* panelTop = nullptr;
  QToolBar* toolBarPaintTools = nullptr;
  QToolBar* toolbarClose = nullptr;
  QComboBox* cmbZoom = nullptr;
  QToolButton* gBtnMove = nullptr;
  QToolButton* gBtnSelect = nullptr;
  QToolButton* rectangleSelector = nullptr;
  QToolButton* ellipseSelector = nullptr;
  QToolButton* markerSelector = nullptr;
  QToolButton* lineSelector = nullptr;
  QToolButton* penSelector = nullptr;
  QToolButton* colorSelector = nullptr;
  QToolButton* gBtnNotiz = nullptr;
  QToolButton* gBtnDelete = nullptr;
  QToolButton* gBtnDeleteAll = nullptr;
  QToolButton* btnExport = nullptr;
  QToolButton* btnImport = nullptr;
  QSlider* trackBarOpac = nullptr;
  QToolButton* gBtnPrevPage = nullptr;
  QToolButton* gBtnNextPage = nullptr;
  QToolButton* gBtnClose = nullptr;
  platform::Action* atnExport = nullptr;
  platform::Action* atnImport = nullptr;
  QTimer delDelay;
  QTimer autoSaveTimer;
  NotePanel* fNotizPanel = nullptr;
  TNotiz* fNotizEditing = nullptr;
  bool fNotizMemoChanged = false;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // KioskInteractionHost
  void pictureChanged(const QRect& area) override;
  void setPictureCursor(KioskCursor cursor) override;
  void setStatusText(int panel, const QString& text) override;
  QPoint picturePos() const override;
  void setPicturePos(QPoint pos) override;
  QSize panelSize() const override;
  void setDeleteEnabled(bool on) override;
  void elementsAdded() override;
  void lookTaken(int tag, WinColor color) override;
  void toolChosen(TWerkzeug tool) override;
  // Waits for the autosave's write, then saves a changed list and keeps it:
  // written, it counts as unchanged; a failure (the autosave's too) is
  // reported and the list stays changed.
  void saveElements() override;
  int opacityPosition() const override;

  // A page rendered for the screen, with its size on paper.
  struct RenderedPage {
    QImage picture;
    double widthMm = 0;
    double heightMm = 0;
  };

  void formCreate();
  void createToolBars();
  QToolButton* addSelector(const QString& hint, int firstTag, int lastTag);
  void formShow();
  // Every way of closing the view (its button, Esc, the window manager)
  // first writes the page's drawings; when they cannot be written, the
  // view closes only when the teacher agrees to lose them.
  bool closeQuery();
  void formClose();
  bool formKeyDown(QKeyEvent& event);
  void layoutPanels();
  // A selector's press marks it and its menu closing without a choice puts
  // the tool bar's look back.
  void watchSelector(QToolButton* selector);
  void selectorPressed(QToolButton* selector);
  // A press on a selector shows it chosen while its menu is open; a menu
  // closed without a choice puts back the borders and buttons of before,
  // which show the tool still in effect.
  void rememberToolLook();
  void restoreToolLook();
  void resetSelectorBorders();
  void setSelectorBorder(QToolButton* selector, bool chosen);
  void selectorItemChosen(int tag);
  void colorChosen(WinColor color);
  void updateStatus();
  // Renders a page's PDF for the screen at the zoom list's current text;
  // nothing, with the reason in *error, when it cannot be read or rendered.
  std::optional<RenderedPage> renderPageFile(const catalog::TPageInfo& page, QString* error);
  // Shows a rendered page of the active page: an existing list takes the
  // new picture size, else a list is made and the drawing file read.
  void showRenderedPage(RenderedPage page);
  void loadDrawingFile(TUserPageAttachedElements& list);
  // The view is shown and its window exposed.
  bool inSight() const;
  // Tells that the shown page's drawing file cannot be read (or, damaged,
  // cannot be kept), so the page cannot be drawn on; the reason lies behind
  // the box's details link. The box stands over the view: until the view
  // is in sight it waits.
  void reportUnreadableDrawings(const QString& reason);
  // Shows the waiting box, once, when the view is in sight.
  void showUnreadableDrawings();
  // The element list of the shown page (null: none, and the drawing tool
  // bar is disabled).
  void setElementList(std::unique_ptr<TUserPageAttachedElements> list);
  void keepPreviousPicture();
  bool ensureFolder();
  // Reports a failed write, the reason behind the box's details link; with
  // `askToLeave` asks whether to go on anyway. The autosave rests meanwhile.
  bool reportSaveFailure(const std::string& error, bool askToLeave);
  // Writes a changed list into the per-page file (creating the folder),
  // after the writes the autosave handed over; false with a reason when
  // that failed. Nothing to write is success.
  bool writeElements(std::string* error);
  // What a changed list's per-page file is to become; none when there is
  // nothing to write.
  std::optional<DrawingFileSnapshot> pageFileSnapshot();
  void updateElementButtons();
  void showMessage(const QString& title, const QStringList& lines);
  bool toolPanelMouse(QEvent* event);
  void placeDockHint();
  QString suggestedExportName() const;
  static TBildTyp bildTypOf(const catalog::TPageInfo* page);

  catalog::TPageInfo* fActivePage = nullptr;
  std::string fLwGUID;
  std::string fPersonalFilesFolder;
  std::string fUserFileName;
  TKToolBarPosition fLastToolbarPos = TKToolBarPosition::tbpTop;
  bool toolPanelInReposition = false;
  QPoint toolPanelOldPos;
  bool toolPanelIsHorizontal = true;
  bool toolPanelMoved_ = false;
  // Where a drag of the tool bar would dock it.
  TKToolBarPosition dockTarget_ = TKToolBarPosition::tbpTop;

  std::unique_ptr<TUserPageAttachedElements> elemente_;
  // Writes the autosave's snapshots of the per-page file. Every write of
  // the window waits for it first, and every change of the element list
  // goes through such a write, so no snapshot lands after a newer write and
  // a failed one is always the shown list's.
  DrawingFileWriter writer_;
  KioskInteraction interaction_;
  QSize screenSize_;
  bool shown_ = false;
  // The reason of a drawing file that could not be read, until it is told.
  std::optional<QString> unreadableDrawings_;
  // Watches the view's window for being exposed (a child of that window).
  QPointer<QObject> exposeHook_;
  int delDelayTag_ = 0;
  QList<QToolButton*> selectors_;
  QMenu* colorMenu_ = nullptr;
  // The selectors' borders and the group buttons before a selector's press.
  QList<bool> chosenBeforePress_;
  QList<bool> checkedBeforePress_;
};

}  // namespace ui
