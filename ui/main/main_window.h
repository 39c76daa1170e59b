// The program's main window. It has four faces, told by `formLayout`: the
// title selection (the list of every title the folder scan found) and the
// three screen layouts of an open title.
//
// Everything the window shows comes from the data module catalog::dModule,
// which must exist for the window's whole life.
//
// The window's code is split by subject:
//   main_window.cpp               life cycle, menus, re-fitting, hidden keys
//   main_window_title_select.cpp  the title list, opening and closing a title
//   main_window_layouts.cpp       the three screen layouts of an open title
//   main_window_chapters.cpp      chapter tree, extras tree, page navigation
//   main_window_preview.cpp       page preview and information texts
//   main_window_materials.cpp     materials grid and view modes
//   main_window_commands.cpp      help, imprint, about, web page, extra files
//   main_window_thumbs.cpp        the thumbnail thread and the worker messages
//   main_window_open.cpp          opening materials, external programs, disc search
//   main_window_search.cpp        quick finder, search dialog, search results
//   main_window_bookmarks.cpp     bookmarks, their menu and the bookmark manager
//   main_window_properties.cpp    preferences and properties dialogs
#pragma once

#include <memory>

#include <functional>

#include <QImage>
#include <QStringList>
#include <QUrl>
#include <QTimer>
#include <unordered_map>

#include "catalog/base/catalog_types.h"
#include "catalog/model/tree_node_data.h"
#include "catalog/model/zusatz_materialien.h"
#include "catalog/sys/main_loop.h"
#include "catalog/user/list_view_mode.h"
#include "ui/main/mat_grid_painter.h"
#include "ui/main/title_grid_node_data.h"
#include "ui/main/tree_painter.h"
#include "ui/platform/action.h"
#include "ui/platform/form.h"
#include "ui/platform/menu_styler.h"
#include "ui/platform/tool_bar.h"
#include "ui/platform/virtual_tree.h"

class QLabel;
class QMenu;
class QMenuBar;
class QToolButton;

namespace catalog {
class TProgramConfiguration;
class TSearchThread;
class Tqv2Bookmark;
class TZusatzItem;
class TThumbThread;
class TLehrwerk;
class TLehrwerkDetails;
class TMFTheme;
class TMatFilterSettings;
class TMatItem;
class TMaterialien;
class TPageInfo;
class TTreeViewStyler;
}  // namespace catalog

namespace ui::platform {
class Edit;
class HtmlText;
class ImageList;
class ImageView;
class Panel;
class PolyMenu;
class QueuePump;
class SmoothButton;
class TabControl;
class ToolBar;
class TrackBar;
}  // namespace ui::platform

namespace ui {

enum class TFormLayout { flTitleSelect, flMaubrechtOderlin, flTramwick, flOderlinGrundschule };

// What getPreviewFile found for the selected page.
struct TPreviewFile {
  QString folder;      // the folder searched last, as a path with a trailing "/"
  QString loResPath;   // the preview file found (names matched without regard to case)
  QString hiResPath;   // the high-resolution file found
  QChar type;          // 'J' JPEG, 'P' PDF, '?' other; null when no file is named
  bool hiResExists = false;
  bool loResExists = false;
};

class TfrmMain : public platform::Form {
  Q_OBJECT

 public:
  using TitleList = platform::VirtualTree<TTitleGridNodeData>;
  using ChapterTree = platform::VirtualTree<catalog::TTreeNodeData>;
  using ExtrasTree = platform::VirtualTree<catalog::TZTreeNodeData>;
  using MaterialsGrid = platform::VirtualTree<TMatGridNodeData>;

  // The folders to scan for products come from the data module, which also
  // holds those given on the command line.
  explicit TfrmMain(QWidget* owner = nullptr);
  ~TfrmMain() override;

  // Window caption and application title of the title selection.
  static QString titleSelectCaption();

  // ---- Title selection ----------------------------------------------------
  // Builds the title list for the current view mode and window width.
  void fillTitleSelect();
  // Opens the title at a position of the sorted title list; nothing happens
  // for a position outside the list or a title that is not installed.
  void openLehrwerk(int index);
  // Closes the open title (the window stays in its layout; see
  // switchToTitleSelect).
  void closeLehrwerk();
  // "Zur Titelauswahl": closes the open title and shows the title list.
  void switchToTitleSelect();

  // Left edge of the title selection's view-mode tool bar for a window width.
  static int viewModeToolbarLeft(int windowWidth);
  // The screen layout of a title: by its layout value, and for the value 0
  // (and values without a layout of their own) by its vendor.
  static TFormLayout formLayoutFor(catalog::TLehrwerkLayout layout, catalog::TVendorID vendor);
  // Columns of the title grid for a usable width (1 to 20).
  static int gridColumns(int usableWidth, catalog::TViewMode mode);

  // The title list's view mode, stored in the preferences.
  catalog::TViewMode titleViewMode() const;
  void setTitleViewMode(catalog::TViewMode mode);

  // ---- Screen layouts of an open title --------------------------------------
  // Shows the title selection when no title is selected, else builds the
  // screen layout of the selected title.
  void showLehrwerk();
  // Re-fits the open layout after a size change.
  void relayoutLehrwerk();
  // Re-flows the materials buttons of the primary-school layout.
  void relayoutGrundschulButtons();
  // Shows the book page (tag -1) or the materials list of a tab or button tag.
  void showRightContent(int tag);
  // The book view (chapter tree) or the extras view.
  void setInhaltVisible(bool inhalt);

  // ---- Chapter tree and page navigation -------------------------------------
  // Selects a book page; the front cover returns the tree to its start.
  void gotoSeite(catalog::TPageInfo* page);
  void resetVdtInhalt();
  // Focuses a chapter node as a click does (null: none).
  void selectChapter(platform::VirtualNode* node);
  // A click on the title label or title button: back to the front cover.
  void gotoRootVdtInhalt();
  void switchInhaltZusatz();
  void updateScrollButtons();
  void updateTitleShape();
  void updatePageNaviActions();
  // "Lehrwerk-Seite vor" (+1) and "zurück" (-1).
  void turnPage(int direction);
  // Enter in a jump-to-page edit.
  void jumpToPage();
  // The chapter node of a chapter id; null when none.
  platform::VirtualNode* findChapterNode(const QString& chapterId) const;

  // ---- Page preview and information texts -----------------------------------
  bool getPreviewFile(TPreviewFile& file) const;
  static QChar previewFileType(const QString& extension);
  void showPagePreview();
  void updateLWInfoText();
  void showZusatzInfo(platform::VirtualNode* node);
  // The A4 outline drawn when there is no preview: position and size in a
  // control of the given size.
  static QRect previewOutlineRect(int width, int height);

  // ---- Materials grid -------------------------------------------------------
  void fillMaterialsGrid(bool resetScroll);
  int getSelectedMatCell() const;
  void markMatCell(int index);
  void focusMatCell(int index);
  void clearMatSelection(int except);
  // Columns of the grid in the last fill.
  int matColumns() const { return matColumns_; }

  // ---- Thumbnails of the grid -------------------------------------------------
  // Starts the thumbnail thread for the list shown (when it lacks pictures
  // and the grid shows cards); stops a running one first.
  void startThumbThread();
  // Stops and frees the thread; with `messageRounds` the messages already
  // waiting are handled before returning.
  void stopThumbThread(bool messageRounds = true);
  void resetAllThumbPics();
  std::unique_ptr<catalog::TThumbThread> thumbThread;
  int debugSkipCount = 0;
  int debugProgressCount = 0;

  // ---- State ----------------------------------------------------------------
  TFormLayout formLayout = TFormLayout::flTitleSelect;
  catalog::TLehrwerk* lehrwerkSelected = nullptr;                // borrowed from the product list
  catalog::TLehrwerkDetails* lehrwerkDetailsSelected = nullptr;  // owned by the title
  catalog::TMFTheme* lehrwerkTheme = nullptr;                    // owned by the configuration
  catalog::TTreeViewStyler* lehrwerkTreeViewStyler = nullptr;    // owned by the configuration
  catalog::TMaterialien* materialienSelected = nullptr;          // the list the grid shows (borrowed)
  std::unique_ptr<catalog::TMatFilterSettings> filterSettingsSelected;
  catalog::TPageInfo* seiteSelected = nullptr;                   // borrowed from the page list
  catalog::TTreeNodeData* nodeDataSelected = nullptr;            // record of the chapter node of the selection
  bool lwPagesVisible = false;
  bool lwInhaltVisible = true;
  QString grundschulFontName;
  // Page-turn zones on the preview; null rectangles mean none.
  QRect imgRangePrevBtn;
  QRect imgRangeNextBtn;
  // The materials buttons of the primary-school layout, in list order.
  std::vector<platform::SmoothButton*> materialienBtns;
  // The materials tabs of layouts 1 and 2, in list order: the index of each
  // list's tab in the layout's right tab strip (the hit tab not counted).
  std::vector<int> materialienTabSheets;

  // The looks of the menus and tool bars: one styler per look, made from the
  // configuration and the open title's theme.
  platform::MenuStyler menStylerTitleSelect, menStylerMaubrecht, menStylerOderlin, menStylerTramwick,
      menStylerGrundschule;
  platform::ToolBarStyler tbStylerTitleSelect, tbStylerLWMaubrecht, tbStylerLWOderlin, tbStylerLWTramwick,
      tbStylerLWGrundschule;

  // ---- Components, named as in the window description ------------------------
  QMenuBar* mainMenu = nullptr;
  QAction* mmiAlleTitel = nullptr;
  QAction* mmiN1 = nullptr;
  QMenu* mmiDatei = nullptr;
  QMenu* mmiBearbeiten = nullptr;
  QMenu* mmiExtras = nullptr;
  QMenu* mmiFenster = nullptr;
  QMenu* mmiHilfe = nullptr;  // "?" ("&Infos" in the primary-school layout)
  QAction* mmiBearbLesezeichenSetzen = nullptr;   // "Lesezeichen setzen" in "&Bearbeiten"
  QMenu* mmiBearbLesezeichen = nullptr;        // "Lesezeichen..."
  QMenu* mmiExtrasZusatz = nullptr;     // the extra files of the title
  QAction* mmiExtrasZusatzSep = nullptr;
  QAction* mmiHelp = nullptr;
  QAction* mmiImpressum = nullptr;
  QAction* mmiStruktur = nullptr;
  // The title list's popup: "Öffnen" carries the position of the title it
  // was opened on in its tag, and is enabled only for an installed title.
  QMenu* pmTitleSelect = nullptr;
  QMenu* pmPageImage = nullptr;
  QAction* pmPageImageProperties = nullptr;
  QAction* miMatLesezeichenSetzen = nullptr;      // "Lesezeichen setzen" of the materials popup
  // The view-mode items of the materials popup (the view-mode actions).
  QAction* miMatViewModeSmall = nullptr;
  QAction* miMatViewModeMedium = nullptr;
  QAction* miMatViewModeBig = nullptr;
  QAction* miMatViewModeDetails = nullptr;
  QMenu* pmMaterialien = nullptr;
  QMenu* pmMatrialienTab = nullptr;
  QMenu* pmZusatzInfo = nullptr;  // the extras text's popup
  QMenu* pmViewModes = nullptr;

  platform::Action* atnCloseApplication = nullptr;
  platform::Action* atnSwitchToTitleSelect = nullptr;
  platform::Action* atnTAOpenLW = nullptr;
  platform::Action* atnViewModeSmall = nullptr;
  platform::Action* atnViewModeMedium = nullptr;
  platform::Action* atnViewModeBig = nullptr;
  platform::Action* atnViewModeDetails = nullptr;
  platform::Action* atnMainMenuBearbLesezeichenSetzen = nullptr;       // "Lesezeichen setzen"
  platform::Action* atnMainMenuBearbLesezeichenMgr = nullptr;   // "Lesezeichen-Manager"
  platform::Action* atnMainMenuBearbGoTopage = nullptr;
  platform::Action* atnMainMenuBearbFinder = nullptr;    // "Erweiterte Suche"
  platform::Action* atnMainMenuExtrasEinstellungen = nullptr;
  platform::Action* atnMainMenuExtrasUpdates = nullptr;
  platform::Action* atnMainMenuExtrasZusatz = nullptr;
  platform::Action* atnMainMenuOpenHelpFile = nullptr;
  platform::Action* atnMainMenuOpenURL = nullptr;
  platform::Action* atnMainMenuOpenImprint = nullptr;
  platform::Action* atnMainMenuFrageStruktur = nullptr;
  platform::Action* atnMainMenuShowAboutProgram = nullptr;
  platform::Action* atnLWNextPage = nullptr;
  platform::Action* atnLWPrevPage = nullptr;
  platform::Action* atnLWShowKiosk = nullptr;
  platform::Action* atnVdtInhaltScrollUp = nullptr;
  platform::Action* atnVdtInhaltScrollDown = nullptr;
  platform::Action* atnViewPageProperties = nullptr;
  platform::Action* atnMatOpen = nullptr;
  platform::Action* atnMatCopyToClip = nullptr;
  platform::Action* atnMatProperties = nullptr;
  platform::Action* atnMatListProperties = nullptr;
  platform::Action* atnZusatzInfoEigenschaften = nullptr;

  platform::Panel* panelTitleSelect = nullptr;
  platform::Panel* panelTitleSelectTop = nullptr;
  platform::Panel* panelTitleSelectCenter = nullptr;
  platform::Panel* panelTitleSelectBottom = nullptr;
  platform::ToolBar* toolbarTitleSelectViewMode = nullptr;
  TitleList* vdtTitelAuswahl = nullptr;
  platform::TrackBar* trackBarTitelAuswahl = nullptr;
  // The notice shown instead of the list when the scan found no title.
  platform::HtmlText* htTitleSelectNotice = nullptr;

  // The panels of the three screen layouts and their parts.
  platform::Panel* panelLWMaubrechtOderlin = nullptr;
  platform::Panel* panelLWMaubrechtOderlinTop = nullptr;
  platform::Panel* panelLWMaubrechtOderlinLeft = nullptr;
  platform::Panel* panelLWMaubrechtOderlinRight = nullptr;
  platform::TabControl* pgcLWMaubrechtOderlinLeft = nullptr;
  platform::TabControl* pgcLWMaubrechtOderlinRight = nullptr;
  platform::Panel* shapeLWTitle = nullptr;
  platform::Panel* shapeLWRight = nullptr;
  platform::Panel* shaderLWMaubrechtOderlin = nullptr;
  platform::ToolBar* toolBtnLWMauberchtOderlinOver = nullptr;
  platform::ToolBar* toolBtnLWMauberchtOderlinUnder = nullptr;

  platform::Panel* panelLWTramwick = nullptr;
  platform::Panel* panelLWTramwickTop = nullptr;
  platform::Panel* panelLWTramwickLeft = nullptr;
  platform::Panel* panelLWTramwickRight = nullptr;
  platform::TabControl* pgcLWTramwickRight = nullptr;
  platform::Panel* shaderLWTramwick = nullptr;
  platform::TrackBar* trackbarTramwickVdtInhalt = nullptr;
  platform::ImageView* imgLogoTramwick = nullptr;

  platform::Panel* panelLWGrundschule = nullptr;
  platform::Panel* panelLWGrundschuleLeft = nullptr;
  platform::Panel* panelLWGrundschuleRight = nullptr;
  platform::Panel* panelGrunschuleInhalt = nullptr;
  platform::Panel* panelGrundschuleToolbar = nullptr;
  platform::Panel* panelLWGrundschuleNuetzTop = nullptr;
  platform::PolyMenu* polyMnGrundschule = nullptr;
  platform::SmoothButton* btnGrundschuleLehrwerk = nullptr;
  platform::SmoothButton* btnMusterLWGrundschule = nullptr;  // the look of the materials buttons
  platform::ToolBar* gBtnGrundschuleOver = nullptr;
  platform::ToolBar* gBtnGrundschuleUnder = nullptr;
  platform::ImageView* imgLogoGrundschuleM = nullptr;
  platform::ImageView* imgLogoGrundschuleO = nullptr;
  platform::ImageView* imgLogoGrundschuleH = nullptr;

  // The working components the layouts share.
  ChapterTree* vdtInhalt = nullptr;
  ExtrasTree* vdtZusatz = nullptr;
  QLabel* lblLWTitle = nullptr;
  platform::ImageView* imgTitleBtn = nullptr;
  platform::Panel* panelLWInfoText = nullptr;
  platform::HtmlText* htStaticLWInfoText = nullptr;
  platform::ImageView* imagePage = nullptr;
  MaterialsGrid* vdtMaterialien = nullptr;
  platform::TrackBar* trackBarMaterialien = nullptr;
  platform::Panel* smPanelZusatz = nullptr;
  platform::HtmlText* htStaticZusatzInfo = nullptr;
  platform::HtmlText* htStaticNPInfoText = nullptr;
  platform::ToolBar* toolbarTitleSelect = nullptr;   // "Zur Titelauswahl" in the layouts
  platform::ToolBar* toolbarViewMode = nullptr;
  // The full-screen button of the primary-school layout ("Vollbild").
  platform::ToolBar* toolbarKiosk = nullptr;
  platform::Panel* toolbarGoToPage = nullptr;
  platform::ToolBar* toolbarGoToPrev = nullptr;
  platform::ToolBar* toolbarGoToNext = nullptr;
  platform::Edit* edtJumpToPage = nullptr;
  platform::Edit* edtCurvyJumpToPage = nullptr;

  // The cell geometry of the last fill of the title list.
  int titleColumns() const { return titleColumns_; }

  // The presentation view attaches to onShowKiosk; without it the view is
  // not offered.
  std::function<void()> onShowKiosk;

  // Hands files and web addresses to the desktop at once: 0, or the code of
  // the failure (with its text). Tests put a recorder here. Null: a
  // platform::DesktopOpening, whose failure is reported when it comes.
  static std::function<int(const QUrl& url, QString* errorText)> desktopOpener;

  // ---- Opening materials (main_window_open.cpp) --------------------------------
  // "Öffnen" and "in Zwischenablage" of the material at an index of the list
  // shown.
  void atnMatOpenExecute(int itemIndex);
  void atnMatCopyToClipExecute(int itemIndex);
  // Starts a file with the program registered for its extension, else with
  // the desktop's handler; false (after a message) when it did not start.
  // The desktop's failure to open it may also be reported later.
  bool startMaterialFile(const QString& folder, const QString& file, const QString& caller);
  // Opens an http, https or ftp address in the browser; anything else is
  // ignored.
  void openWebAddress(const QString& address, const QString& caller);
  // Looks for the open title's disc in the optical drives; true with the
  // folder of the file when found.
  bool findFileOnDisc(const QString& file, const QString& titleFolder, QStringList* details, QString& foundFolder);
  void openExtraFile(const catalog::TZusatzItem& item);
  // The arguments a registered program is started with for a file.
  static QStringList programArguments(const catalog::TProgramConfiguration& program, const QString& filePath);

  // ---- Search (main_window_search.cpp) -------------------------------------------
  platform::Panel* toolBarQuickFinder = nullptr;
  platform::Edit* edtQuickFinder = nullptr;
  platform::Panel* edtCurvyQuickFinder = nullptr;  // layout 2: search button, edit, mode picture
  platform::Edit* edtCurvyQuickFinderEdit = nullptr;
  QToolButton* btnCurvyQuickFinderSearch = nullptr;
  QToolButton* btnCurvyQuickFinderMode = nullptr;
  platform::Action* atnSearchText = nullptr;      // "Suche starten"; odd tag: quick search
  platform::Action* atnLWSucheNormal = nullptr;   // "Suche im Lehrerband"
  platform::Action* atnLwSuchePlus = nullptr;     // "Suche in Lehrer- und Schülerband"
  QMenu* pmSuchOptionen = nullptr;
  QAction* piSucheNormal = nullptr;  // the items of pmSuchOptionen
  QAction* piSucheLwPlus = nullptr;
  std::unique_ptr<catalog::TSearchThread> textSearcher;
  std::unique_ptr<catalog::TMaterialien> foundObjects;
  // The hits of the running search. They take the place of foundObjects
  // when the search ends with hits; a search without hits leaves the hits
  // shown before, their tab or button and its count as they were.
  std::unique_ptr<catalog::TMaterialien> searchHits_;
  // The word each of the two was searched for: the hits shown keep theirs,
  // whatever the quick finder shows or a later search without hits looked
  // for.
  QString foundObjectsWord_;
  QString searchHitsWord_;
  // Enter in a quick-finder field (or the layout-2 search button).
  void quickSearch(platform::Edit* edit, bool fromButton);
  void atnSearchTextExecute(int tag);
  void atnMainMenuBearbFinderExecute();
  // Filters the hits like the view and updates the hit tab's or button's count.
  void refreshResultsTab();
  // Stops a running search and drops its hits still queued.
  void stopSearch();
  // Esc while searching: stops and shows what was found so far.
  void cancelSearch();
  // The tag of the hit tab or button (the list after the title's lists).
  int searchResultsTag() const;

  // ---- Bookmarks (main_window_bookmarks.cpp) --------------------------------------
  platform::Action* atnMainMenuBearbLesezeichenGoTo = nullptr;
  void atnBookmarkSetExecute(bool fromPopup);
  // "Lesezeichen setzen" in "&Bearbeiten" for what the window shows: the
  // book page offers a page other than the front cover, a materials list
  // its focused material unless it is a hit or bookmarked already.
  void updateBookmarkSetItem();
  void refreshBookmarkMenu();
  void markBookmarkedMaterials();
  void openBookmark(const catalog::Tqv2Bookmark& bookmark);
  void atnBookmarkManagerExecute();
  // Index of the open title's first entry in the bookmark list; -1 when none.
  int titleBookmarkIndex() const;

  // ---- Preferences and properties (main_window_properties.cpp) ---------------------
  platform::Action* atnTAProjectProperties = nullptr;
  void atnMainMenuExtrasEinstellungenExecute();
  void atnTAProjectPropertiesExecute(int titleIndex);
  void atnMatPropertiesExecute(int itemIndex);
  void atnMatListPropertiesExecute(int tag);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Life cycle.
  void formCreate();
  void createMenus();
  void createTitleSelection();
  void createLayoutPanels();
  void createSharedComponents();
  void createPictures();
  void formShow();
  void formClose();
  bool formKeyUp(QKeyEvent& event);
  void refit();
  void atnCloseApplicationExecute();
  void setTitleSelectMenus();

  // Title selection.
  void showNoTitlesNotice();
  void placeNotice();
  void noticeAnchorClick(const QString& href);
  void fillDetailList(int usableWidth, int listTop, int listHeight);
  void fillGrid(int usableWidth, int listTop, int listHeight);
  void placeTrackBar(int listTop, int listHeight);
  int titleCount() const;
  catalog::TLehrwerk* titleAt(int index) const;
  QImage thumbnailOf(const catalog::TLehrwerk& lehrwerk);
  int titleIndexAt(platform::VirtualNode* node, int column) const;
  bool isDetailList() const;
  void bindTitleListEvents();
  bool titleFocusChanging(platform::VirtualNode* node, int column);
  void titleFocusChanged(platform::VirtualNode* node, int column);
  void markHotCell(platform::VirtualNode* node, int column);
  void selectDetailRow(platform::VirtualNode* node);
  void clearHot();
  void titleMouseMove(const platform::VirtualHit& hit);
  void titleMouseUp(QMouseEvent& event, const platform::VirtualHit& hit);
  bool titleMouseWheel(QWheelEvent& event);
  void titleContextPopup(const QPoint& globalPos, const platform::VirtualHit& hit);
  void titleKeyUp(QKeyEvent& event);
  void titlePaintNode(const platform::VirtualPaintInfo& info);
  void titleAfterErase(const platform::VirtualPaintInfo& info);
  void titleHeaderPaint(const platform::VirtualHeaderPaintInfo& info);
  void trackBarTitelAuswahlChange(int position);
  void viewModeExecute(catalog::TViewMode mode);
  void checkViewModeAction();
  void showLoadError(const catalog::TLehrwerk& lehrwerk, int result);

  // Layouts.
  void commonBuildSteps();
  void buildLayoutMaubrechtOderlin();
  void buildLayoutTramwick();
  void buildLayoutGrundschule();
  void buildMaterialTabs(platform::TabControl* tabs);
  void buildMaterialButtons();
  void placeInfoPanel(platform::Panel* right, int top, int height);
  void placePageImage();
  void styleTabs(platform::TabControl* tabs, bool left);
  platform::TabControl* rightTabs() const;
  QWidget* rightPanel() const;
  void refreshListCaptions();
  void pgcRightChange();
  void pgcMouseMove(platform::TabControl* tabs, int index);
  void pgcContextPopup(const QPoint& globalPos, int tag, bool isBook);
  void btnGrundschuleClick(int tag);
  void polyMnItemSelect(int index);
  void setViewModeActionsEnabled(bool enabled);
  void loadTitleButtonPicture();
  void fillTitleTrees();
  void clearTitleMenus();
  void applyViewModePictures(int first);
  void setMenuCaptions(bool grundschule);
  // Makes the look's stylers from the theme and applies them; pictures by
  // number are the theme's offset plus their base numbers.
  void applyLook();
  void applyMenuStyler(const platform::MenuStyler& styler);
  QImage lookPicture(int base) const;

  // Chapter tree.
  void bindTreeEvents();
  void chapterFocusChanged(platform::VirtualNode* node);
  void selectChapterNode(platform::VirtualNode* node);
  void markHierarchy(platform::VirtualNode* node);
  void markSubtree(platform::VirtualNode* first);
  void clearMarks();
  void applyFilterToLists();
  void chapterSelected();
  void revealNode(platform::VirtualNode* node);
  void chapterMouseUp(QMouseEvent& event, const platform::VirtualHit& hit);
  bool chapterMouseWheel(QWheelEvent& event);
  void trackbarTramwickChange(int position);
  void scrollTrees(int tag);
  void paintChapterRow(const platform::VirtualPaintInfo& info);
  void paintChapterCell(const platform::VirtualPaintInfo& info);
  tree_painter::RowContext chapterRowContext(platform::VirtualNode* node) const;
  void paintExtrasRow(const platform::VirtualPaintInfo& info);
  void paintExtrasCell(const platform::VirtualPaintInfo& info);
  void measureChapterTree();
  tree_painter::TreeStyle treeStyle() const;
  int chapterMainColumnWidth() const;

  // Preview and texts.
  void imagePageMouseMove(QMouseEvent& event);
  void imagePageMouseUp(QMouseEvent& event);
  void atnViewPagePropertiesExecute();
  // The presentation view is offered only while the primary-school layout
  // shows the title's pages (neither the extras nor a materials list) with
  // a page selected that names a high-resolution file.
  bool kioskAvailable() const;
  // Enables the full-screen action (and with it the page preview's double
  // click) when the view is available; disables it otherwise.
  void enableKioskAction();
  void disableKioskAction();
  void zusatzAnchorClick(const QString& href);
  void zusatzAnchorRightClick(const QString& href);
  void atnZusatzInfoEigenschaftenExecute(int tag);
  void placeZusatzTexts();
  QString listInfoHeading() const;
  // The word the hits shown were searched for.
  QString searchInfoWord() const;

  // Materials grid.
  void bindGridEvents();
  bool gridFocusChanging(platform::VirtualNode* node, int column);
  void gridFocusChanged(platform::VirtualNode* node, int column);
  void gridMouseMove(const platform::VirtualHit& hit);
  void gridMouseUp(QMouseEvent& event, const platform::VirtualHit& hit);
  void gridDoubleClick(const platform::VirtualHit& hit);
  bool gridMouseWheel(QWheelEvent& event);
  void gridContextPopup(const QPoint& globalPos, const platform::VirtualHit& hit);
  void gridPaintNode(const platform::VirtualPaintInfo& info);
  void gridAfterErase(const platform::VirtualPaintInfo& info);
  void gridHeaderPaint(const platform::VirtualHeaderPaintInfo& info);
  void setInfoSubLine(const QString& line);
  int gridCellIndex(platform::VirtualNode* node, int column) const;
  int gridColumnAt(int x) const;
  void fillMatGridCells(int count);
  mat_grid::GridStyle gridStyle() const;
  void placeGridTrackBar(int gridTop, int gridHeight);
  // Moves the track bar (without its change handler) to the grid's offset.
  void syncGridTrackBar();

  // Worker messages.
  void createMessageQueue();
  void destroyMessageQueue();
  void threadMessage(catalog::sys::PostedMessage& message);

  // Commands.
  void atnMainMenuOpenHelpFileExecute();
  void atnMainMenuOpenImprintExecute();
  void atnMainMenuShowAboutProgramExecute();
  void atnMainMenuOpenURLExecute();
  void atnMainMenuFrageStrukturExecute();
  void atnMainMenuExtrasZusatzExecute(platform::Action& action);

  // Search, bookmarks, programs and properties.
  void createSearchAndBookmarks();
  void placeQuickFinder();
  void placeCurvyQuickFinderMode();
  void titleServicesOpened();
  void searchThreadMessage(catalog::sys::PostedMessage& message);
  void searchDone();
  // The hits of the search just ended replace the hits shown before.
  void takeSearchHits();
  void showSearchResults();
  void bookmarkDeleted(const catalog::Tqv2Bookmark& bookmark);
  // Writes the preferences and the bookmarks; says so when one fails.
  void saveUserData();
  // Writes the bookmark list after a change. A failure is told once, until
  // a later write succeeds; the file on disk then stays as it was.
  void saveBookmarks();
  // Writes the bookmark list; false (logged) when the file could not be
  // written or removed.
  bool writeBookmarkFile();
  // The box telling which user files could not be written, and why.
  void showSaveFailure(const QStringList& failed, const QStringList& reasons);

  bool shown_ = false;
  std::unique_ptr<catalog::sys::MainLoop> mainLoop_;
  std::unique_ptr<platform::QueuePump> queuePump_;
  catalog::sys::MessageTarget messageTarget_ = 0;
  QTimer maximizeRestoreTimer_;
  std::unique_ptr<platform::ImageList> viewModeImages_;
  std::unique_ptr<platform::ImageList> pageNavImages24_;
  std::unique_ptr<platform::ImageList> pageNavImages24Disabled_;
  std::unique_ptr<platform::ImageList> pageNavImages16_;
  std::unique_ptr<platform::ImageList> scrollImages_;
  // The look's pictures of the scroll buttons under the pointer and disabled.
  std::unique_ptr<platform::ImageList> scrollImagesHot_;
  std::unique_ptr<platform::ImageList> scrollImagesDisabled_;
  std::unique_ptr<platform::ImageList> titleSelectImages_;
  std::unique_ptr<platform::ImageList> kioskImages_;
  QImage imgPageNaviPrev;
  QImage imgPageNaviNext;
  // Converted copies of the titles' thumbnails, by bitmap.
  std::unordered_map<const void*, QImage> thumbCache_;
  int titleColumns_ = 1;
  catalog::TViewMode filledMode_ = catalog::TViewMode::vmMediumThumbs;
  // The materials grid.
  int matColumns_ = 1;
  catalog::TViewMode matFilledMode_ = catalog::TViewMode::vmMediumThumbs;
  // The extras panel's height before the growth on entering the extras view.
  int zusatzPanelBaseHeight_ = 60;
  // The extra-file sub-items of the extras menu and their actions.
  std::vector<platform::Action*> extraFileActions_;
  // The last write of the bookmark list failed and the user was told.
  bool bookmarkWriteFailed_ = false;
};

}  // namespace ui
