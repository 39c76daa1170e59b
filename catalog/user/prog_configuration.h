// The program-wide settings: built-in defaults for file and folder names, the
// tool bar and grids of the title selection, default column widths and a few
// switches of the main window, overridden at start by the read-only file
// "defaults/mainconfig.xml". It owns the main-window theme, which it fills
// for the layout of the open title, and the four tree stylers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/base/catalog_types.h"
#include "catalog/base/graphics_types.h"
#include "catalog/user/main_form_theme.h"
#include "catalog/user/tree_view_styler.h"
#include "catalog/sys/xml_stream_parser.h"

namespace catalog {

enum class TTreeSelectMethod { tsmChildCount, tsmLevel2 };
enum class TGridDblClickAction { dcaOpenTool, dcaOpenBigThumb };
enum class THugeThumbNavigation { htnArrows, htnTrackBar };

// One element of the configuration file as the configuration reader builds
// it: its name, its text parts joined by CR LF, and one line
// "name=value" per attribute in document order.
class TApplicationConfigurationNode {
 public:
  TApplicationConfigurationNode(std::string_view TheName, std::string_view TheContent,
                                const std::vector<TXmlAttr>& TheAttr);
  std::string Name;
  std::string Content;
  std::vector<std::string> Attr;
};

// The configuration reader's own node list of a document: every start and
// empty tag gives a node, text and CDATA go to the innermost open element
// (text outside every element is dropped), an end tag closes the innermost
// open element and is ignored when none is open; the walk always runs to the
// end of the document.
std::vector<TApplicationConfigurationNode> buildConfigurationNodeList(TXmlStreamParser& parser);

class TProgConfiguration {
 public:
  // The relative name read by the parameterless loadFromFile.
  static constexpr const char* kDefaultConfigFile = "defaults/mainconfig.xml";

  TProgConfiguration();

  // Reads a configuration file (stored form accepted): 0 read (also when no
  // element applied), -1 empty name, unreadable file or no element, 2 no such
  // file. Only "config" elements after the first "appsettings" element apply.
  int loadFromFile(std::string_view fn);
  // The same with "defaults/mainconfig.xml", relative to the process's
  // working folder.
  int loadFromFile();

  // The folder of the program: stored with a trailing "/" and without
  // doubled separators; read back as a file-system path.
  std::string pathExeFile() const;
  void setPathExeFile(std::string_view folder);
  std::string productsPath() const;
  void setProductsPath(std::string_view folder);
  std::string productsDataBasePath() const;
  void setProductsDataBasePath(std::string_view folder);
  bool productsDBPathState() const { return fPathProducts != fProductsDataBasePath; }

  TLehrwerkLayout lehrwerkLayout() const { return fLehrwerkLayout; }
  void setLehrwerkLayout(TLehrwerkLayout layout) { fLehrwerkLayout = layout; }

  // Sets the one theme to the values it was created with, writes the theme
  // values of the current layout over them and returns it: layout 1,
  // layouts 2 and 3, layout 5 (which also switches the icon file to
  // "Kelvanor.ico") and layout 10 carry values; any other layout shows the
  // created values. No layout takes a value from the layout before it.
  TMFTheme& theme();

  int progInfoTextDefaultHeight() const { return 60; }

  const std::string& Version() const { return fVersion; }
  TTreeSelectMethod treeSelectMethod() const { return fTSMethod; }
  TScreenLayout screenLayout() const { return fScreenLayout; }
  const std::string& pathDefaults() const { return fPathDefaults; }
  void setPathDefaults(std::string_view value) { fPathDefaults = value; }
  const std::string& programmDefaultConfigFile() const { return fProgrammDefaultConfigFile; }
  const std::string& productsDataBaseFile() const { return fProductsDataBaseFile; }
  const std::string& bookmarksDataBaseFile() const { return fBookmarksDataBaseFile; }
  const std::string& iconFileName() const { return fIconFile; }
  const std::string& helpFile() const { return fHelpFile; }
  const std::string& productsUpdateURL1() const { return fProductsUpdateURL1; }
  const std::string& productsUpdateURL2() const { return fProductsUpdateURL2; }
  const std::string& productsUpdateURL3() const { return fProductsUpdateURL3; }
  bool SUTrackBarButtons() const { return fSUTrackBarButtons; }
  TColor SUToolbarBackgroundColor() const { return fSUToolbarBackgroundColor; }
  uint16_t titleSelectToolbarHeight() const { return fSUToolbarHeight; }
  bool SUGridShowHint() const { return fSUGridShowHint; }
  bool SUShowGraphicSelection() const { return fSUShowGraphicSelection; }
  bool SUGraphicGridBorder() const { return fSUGraphicGridBorder; }
  bool SUTextGridBorder() const { return fSUTextGridBorder; }
  bool SUShowInstalledOnly() const { return fSUShowInstalledOnly; }
  bool SUShowShortISBN() const { return fSUShowShortISBN; }
  uint16_t SUColTitelDefaultWidth() const { return fSUColTitelDefaultWidth; }
  uint16_t SUColBundeslandDefaultWidth() const { return fSUColBundeslandDefaultWidth; }
  uint16_t SUColISBNSBDefaultWidth() const { return fSUColISBNSBDefaultWidth; }
  uint16_t SUColKlassenStDefaultWidth() const { return fSUColKlassenStDefaultWidth; }
  uint16_t SUColISBNAbDefaultWidth() const { return fSUColISBNAbDefaultWidth; }
  uint16_t SUColISBNLoeDefaultWidth() const { return fSUColISBNLoeDefaultWidth; }
  uint16_t vlColFixedNrDefaultWidth() const { return fVlColFixedNrDefaultWidth; }
  uint16_t vlColUserNrDefaultWidth() const { return fVlColUserNrDefaultWidth; }
  uint16_t vlColKapitelDefaultWidth() const { return fVlColKapitelDefaultWidth; }
  uint16_t vlColTypDefaultWidth() const { return fVlColTypDefaultWidth; }
  uint16_t vlColDateiNameDefaultWidth() const { return fVlColDateiNameDefaultWidth; }
  uint16_t vlColTitelDefaultWidth() const { return fVlColTitelDefaultWidth; }
  uint16_t vdlColFixedNrDefaultWidth() const { return fVdlColFixedNrDefaultWidth; }
  uint16_t vdlColUserLfdNrDefaultWidth() const { return fVdlColUserLfdNrDefaultWidth; }
  uint16_t vdlColTypDefaultWidth() const { return fVdlColTypDefaultWidth; }
  uint16_t vdlColTitelDefaultWidth() const { return fVdlColTitelDefaultWidth; }
  uint16_t vdlColFileDefaultWidth() const { return fVdlColFileDefaultWidth; }
  uint16_t vdlColKapitelDefaultWidth() const { return fVdlColKapitelDefaultWidth; }
  uint16_t vdlColMatSeiteDefaultWidth() const { return fVdlColMatSeiteDefaultWidth; }
  const std::string& defaultCDCommonPath() const { return fDefaultCDCommonPath; }
  bool toolNameEditable() const { return fToolNameEditable; }
  TGridDblClickAction matDblClickAction() const { return fGridDblClickAction; }
  THugeThumbNavigation hugeThumbNavigation() const { return fHugeThumbNavigation; }
  TAlignment titleAdjustNormal() const { return fTitleAdjustNormal; }
  TAlignment titleAdjustLong() const { return fTitleAdjustLong; }
  bool panelAdjustOnClick() const { return fPanelAdjustOnClick; }
  bool showToolButtonsIfAddOnsShowing() const { return fShowToolButtonsIfAddOnsShowing; }
  bool showProgressThumbCreating() const { return fShowProgressThumbCreating; }
  bool useThumbCreatorThread() const { return fUseThumbCreatorThread; }
  TTreeViewStyler& maubrechtTreeViewStyler() { return *fMaubrechtTreeViewStyler; }
  TTreeViewStyler& oderlinTreeViewStyler() { return *fOderlinTreeViewStyler; }
  TTreeViewStyler& tramwickTreeViewStyler() { return *fTramwickTreeViewStyler; }
  TTreeViewStyler& grundschulTreeViewStyler() { return *fGrundschulTreeViewStyler; }

  // Fields in declaration order. The user interface reads some of them
  // directly (help file, tool-bar height and colour, the stylers).
  std::string fVersion = "0.0.1";
  TTreeSelectMethod fTSMethod = TTreeSelectMethod::tsmLevel2;
  TScreenLayout fScreenLayout = TScreenLayout::slMaubOderHalv;
  TLehrwerkLayout fLehrwerkLayout = TLehrwerkLayout::llDefault;
  std::string fPathExeFile;
  std::string fPathDefaults = "defaults/";
  std::string fProgrammDefaultConfigFile = "mainconfig.xml";
  std::string fPathProducts = "products/";
  std::string fProductsDataBasePath = "products/";
  std::string fProductsDataBaseFile = "products.xml";
  std::string fBookmarksDataBaseFile = "bookmarks.xml";
  std::string fIconFile = "qd2.ico";
  std::string fHelpFile = "hilfe/Hilfe_Ferrolin_2_0.pdf";
  std::string fProductsUpdateURL1;
  std::string fProductsUpdateURL2;
  std::string fProductsUpdateURL3;
  bool fSUTrackBarButtons = true;
  TColor fSUToolbarBackgroundColor = 0xFFFFFF;
  uint16_t fSUToolbarHeight = 78;
  bool fSUGridShowHint = false;
  bool fSUShowGraphicSelection = false;
  bool fSUGraphicGridBorder = false;
  bool fSUTextGridBorder = true;
  bool fSUShowInstalledOnly = true;
  bool fSUShowShortISBN = false;
  uint16_t fSUColTitelDefaultWidth = 220;
  uint16_t fSUColBundeslandDefaultWidth = 150;
  uint16_t fSUColISBNSBDefaultWidth = 130;
  uint16_t fSUColKlassenStDefaultWidth = 50;
  uint16_t fSUColISBNAbDefaultWidth = 0;
  uint16_t fSUColISBNLoeDefaultWidth = 0;
  uint16_t fVlColFixedNrDefaultWidth = 0;
  uint16_t fVlColUserNrDefaultWidth = 0;
  uint16_t fVlColKapitelDefaultWidth = 0;
  uint16_t fVlColTypDefaultWidth = 50;
  uint16_t fVlColDateiNameDefaultWidth = 0;
  uint16_t fVlColTitelDefaultWidth = 0;
  uint16_t fVdlColFixedNrDefaultWidth = 0;
  uint16_t fVdlColUserLfdNrDefaultWidth = 80;
  uint16_t fVdlColTypDefaultWidth = 50;
  uint16_t fVdlColTitelDefaultWidth = 200;
  uint16_t fVdlColFileDefaultWidth = 200;
  uint16_t fVdlColKapitelDefaultWidth = 0;
  uint16_t fVdlColMatSeiteDefaultWidth = 50;
  std::string fDefaultCDCommonPath = "/Common/";
  bool fToolNameEditable = false;
  TGridDblClickAction fGridDblClickAction = TGridDblClickAction::dcaOpenTool;
  THugeThumbNavigation fHugeThumbNavigation = THugeThumbNavigation::htnTrackBar;
  TAlignment fTitleAdjustNormal = TAlignment::taCenter;
  TAlignment fTitleAdjustLong = TAlignment::taLeftJustify;
  bool fPanelAdjustOnClick = false;
  bool fShowToolButtonsIfAddOnsShowing = false;
  bool fShowProgressThumbCreating = false;
  bool fUseThumbCreatorThread = false;
  std::unique_ptr<TMFTheme> fTheme;
  std::unique_ptr<TTreeViewStyler> fMaubrechtTreeViewStyler;
  std::unique_ptr<TTreeViewStyler> fOderlinTreeViewStyler;
  std::unique_ptr<TTreeViewStyler> fTramwickTreeViewStyler;
  std::unique_ptr<TTreeViewStyler> fGrundschulTreeViewStyler;

 private:
  void applyConfigEntry(const std::string& key, const std::string& value);
};

}  // namespace catalog
