// The program's main window. It has four faces, told by `formLayout`: the
// title selection (the list of every title the folder scan found) and the
// three screen layouts of an open title.
//
// Everything the window shows comes from the data module catalog::dModule,
// which must exist for the window's whole life.
//
// This file holds the window's life cycle (creation, first show, closing,
// re-fitting after size changes, hidden keys); the title selection and the
// opening and closing of a title are in main_window_title_select.cpp.
#pragma once

#include <memory>

#include <QImage>
#include <QStringList>
#include <QTimer>
#include <unordered_map>

#include "catalog/base/catalog_types.h"
#include "catalog/user/list_view_mode.h"
#include "ui/main/title_grid_node_data.h"
#include "ui/platform/action.h"
#include "ui/platform/form.h"
#include "ui/platform/virtual_tree.h"

class QMenu;
class QMenuBar;

namespace catalog {
class TLehrwerk;
class TLehrwerkDetails;
class TMFTheme;
class TMatFilterSettings;
}  // namespace catalog

namespace ui::platform {
class HtmlText;
class ImageList;
class Panel;
class ToolBar;
class TrackBar;
}  // namespace ui::platform

namespace ui {

enum class TFormLayout { flTitleSelect, flMaubrechtOderlin, flTramwick, flOderlinGrundschule };

class TfrmMain : public platform::Form {
  Q_OBJECT

 public:
  using TitleList = platform::VirtualTree<TTitleGridNodeData>;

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
  // Shows the title selection when no title is selected, else the screen
  // layout of the selected title.
  void showLehrwerk();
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

  // ---- State ----------------------------------------------------------------
  TFormLayout formLayout = TFormLayout::flTitleSelect;
  catalog::TLehrwerk* lehrwerkSelected = nullptr;                // borrowed from the product list
  catalog::TLehrwerkDetails* lehrwerkDetailsSelected = nullptr;  // owned by the title
  catalog::TMFTheme* lehrwerkTheme = nullptr;                    // owned by the configuration
  std::unique_ptr<catalog::TMatFilterSettings> filterSettingsSelected;
  bool lwPagesVisible = false;
  bool lwInhaltVisible = true;
  QString grundschulFontName;

  // ---- Components, named as in the window description ------------------------
  QMenuBar* mainMenu = nullptr;
  QAction* mmiAlleTitel = nullptr;
  QAction* mmiN1 = nullptr;
  QMenu* mmiDatei = nullptr;
  // The title list's popup: "Öffnen" carries the position of the title it
  // was opened on in its tag, and is enabled only for an installed title.
  QMenu* pmTitleSelect = nullptr;

  platform::Action* atnCloseApplication = nullptr;
  platform::Action* atnSwitchToTitleSelect = nullptr;
  platform::Action* atnTAOpenLW = nullptr;
  platform::Action* atnViewModeSmall = nullptr;
  platform::Action* atnViewModeMedium = nullptr;
  platform::Action* atnViewModeBig = nullptr;
  platform::Action* atnViewModeDetails = nullptr;

  platform::Panel* panelTitleSelect = nullptr;
  platform::Panel* panelTitleSelectTop = nullptr;
  platform::Panel* panelTitleSelectCenter = nullptr;
  platform::Panel* panelTitleSelectBottom = nullptr;
  platform::ToolBar* toolbarTitleSelectViewMode = nullptr;
  TitleList* vdtTitelAuswahl = nullptr;
  platform::TrackBar* trackBarTitelAuswahl = nullptr;
  // The notice shown instead of the list when the scan found no title.
  platform::HtmlText* htTitleSelectNotice = nullptr;

  // The panels of the three screen layouts; what they hold is built by the
  // layout builders.
  platform::Panel* panelLWMaubrechtOderlin = nullptr;
  platform::Panel* panelLWTramwick = nullptr;
  platform::Panel* panelLWGrundschule = nullptr;

  // The cell geometry of the last fill of the title list.
  int titleColumns() const { return titleColumns_; }

  // Runs after a title was opened and its layout shown, and before a title
  // is closed: the chapter tree, extras tree, previews and materials of an
  // open title attach here.
  std::function<void(catalog::TLehrwerk& lehrwerk)> onLehrwerkOpened;
  std::function<void(catalog::TLehrwerk& lehrwerk)> onLehrwerkClosing;

 private:
  // Life cycle.
  void formCreate();
  void createMenus();
  void createTitleSelection();
  void createLayoutPanels();
  void formShow();
  void formClose();
  bool formKeyUp(QKeyEvent& event);
  void refit();
  void atnCloseApplicationExecute();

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

  bool shown_ = false;
  QTimer maximizeRestoreTimer_;
  std::unique_ptr<platform::ImageList> viewModeImages_;
  // Converted copies of the titles' thumbnails, by bitmap.
  std::unordered_map<const void*, QImage> thumbCache_;
  int titleColumns_ = 1;
  catalog::TViewMode filledMode_ = catalog::TViewMode::vmMediumThumbs;
};

}  // namespace ui
