// The user's settings: main-window position and state, view modes, column
// widths, search options and history, remembered dialog positions and the
// external programs registered for file extensions. Stored in
// "prefrences.xml" in the user's folder: read when the main window is
// created, written when it closes.
//
// What saveToFile writes and what reading a file keeps:
//
//   element        written                         read back
//   configuration  version "1.1"                   nothing
//   usersettings   nothing of its own              begins the settings
//   config         key "viewmodets", "viewmodelw"  a number 0..3, else ignored
//                  key "mainWindowX", "...Y",      a number each; the window
//                  "...R", "...B"                  only with all four
//                  key "mainWindowS": 0, 1, 2      0 and 2 (1 is not restored)
//                  key "soww", "socs": 0, 1        1 true, anything else false
//                  key "searchhist": the first 10  each unless held already
//                  words of the history            (case ignored)
//   program        name, windowmode                name (the mode is not read)
//   executable,    as TProgramConfiguration::asXMLText writes them
//   command-line, workdirectory, envvar, extension
//
// The keys "optWindowX", "optWindowY", "titleShowMode" and "showEmptyTabs"
// are read but never written. Reading notes as the file's loss whatever it
// holds that reading drops or replaces, or that saveToFile would not write
// back, so that such a file is kept like a damaged one (see
// TDamagedUserFile): an element or attribute not in the table, or given
// where the table has none (an element before usersettings), an attribute
// given twice, text, a root version other than "1.1", a setting without a
// key, a key not in the table (the four read but never written among them)
// or given twice, a value the table does not hold (no number, a view mode
// outside 0..3, a window state outside 0..2, a switch other than 0 and 1),
// a window position without all four edges, a search word after the tenth
// or given twice exactly (one that differs in case only is dropped as the
// file may hold it), and what TProgramConfiguration::parseTag notes. A file
// the preferences wrote themselves holds none of these.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/base/graphics_types.h"
#include "catalog/user/list_view_mode.h"
#include "catalog/base/logger.h"
#include "catalog/user/damaged_user_file.h"
#include "catalog/user/program_configuration.h"

namespace catalog {

enum class TKToolBarPosition { tbpTop, tbpRight, tbpBottom, tbpLeft };
enum class TTitelShowMode { tsmNotSelected, tsmShowAllAvail, tsmShowInstalledOnly };

class TUserPrefrences {
 public:
  // Only the first entries of the search history are written.
  static constexpr int kSavedSearchHistory = 10;

  TUserPrefrences() = default;

  // The folder of the file: kept in stored form with a trailing "/".
  const std::string& dataBasePath() const { return fDataBasePath; }
  void setDataBasePath(std::string_view folder);
  // The file name; a name with a folder part is refused (the old name stays).
  const std::string& dataBaseFile() const { return fDataBaseFile; }
  void setDataBaseFile(std::string_view name);
  // The file as a path, or empty without a file name.
  std::string fileName() const;

  // Reads the file. 0 when there is no file name or no file (nothing
  // changes); -1 after reading (the program does not use the value), also
  // when the file cannot be read, which leaves the defaults. A file that did
  // not read cleanly (damaged, unreadable, or with a root other than
  // "configuration") is kept beside itself before the next save replaces it
  // (see TDamagedUserFile).
  int loadFromFile();
  // Writes the file atomically: 0 written (or no file name), -3 the folder
  // cannot be created, -1 the file cannot be written, or it did not read
  // cleanly and could not be kept (the old file stays as it was).
  // lastError() tells why.
  int saveToFile();
  const std::string& lastError() const { return fLastError; }
  // Where the file read was kept because it did not read cleanly; empty
  // while it was not.
  const std::string& keptDamagedFile() const { return fFile.keptAs(); }

  const TRect& mainWin() const { return fMainWindowData; }
  void setMainWin(const TRect& r) { fMainWindowData = r; }
  // 0 normal, 1 minimized, 2 maximized.
  uint16_t mainState() const { return fMainState; }
  void setMainState(uint16_t s) { fMainState = s; }
  TKToolBarPosition kioskToolBarPosition() const { return fKioskToolBarPosition; }
  void setKioskToolBarPosition(TKToolBarPosition p) { fKioskToolBarPosition = p; }
  TViewMode viewModeBook() const { return fViewModeBook; }
  void setViewModeBook(TViewMode m) { fViewModeBook = m; }
  TViewMode viewModeTitleSelect() const { return fViewModeTitelSelect; }
  void setViewModeTitleSelect(TViewMode m) { fViewModeTitelSelect = m; }

  // Columns 0..4 of the title list and 0..3 of the materials list; a getter
  // gives 0 and a setter does nothing for another index.
  int getColWidthTitelSelect(int index) const;
  void setColWidthTitelSelect(int index, int width);
  int getColWidthMaterialien(int index) const;
  void setColWidthMaterialien(int index, int width);

  const std::string& searchWord() const { return fSearchWord; }
  void setSearchWord(std::string_view w) { fSearchWord = w; }
  std::vector<std::string>& searchHistory() { return fSearchHistory; }
  const std::vector<std::string>& searchHistory() const { return fSearchHistory; }
  bool searchOptGanzWort() const { return fSearchOptGanzWort; }
  void setSearchOptGanzWort(bool v) { fSearchOptGanzWort = v; }
  bool searchOptGrossKlein() const { return fSearchOptGrossKlein; }
  void setSearchOptGrossKlein(bool v) { fSearchOptGrossKlein = v; }
  bool searchTargetKeywords() const { return fSearchTargetKeywords; }
  void setSearchTargetKeywords(bool v) { fSearchTargetKeywords = v; }
  bool searchTargetTitel() const { return fSearchTargetTitel; }
  void setSearchTargetTitel(bool v) { fSearchTargetTitel = v; }

  // Remembered dialog positions; -1 means none.
  int dlgMatPropertiesLeft() const { return fDlgMatPropertiesLeft; }
  void setDlgMatPropertiesLeft(int v) { fDlgMatPropertiesLeft = v; }
  int dlgMatPropertiesTop() const { return fDlgMatPropertiesTop; }
  void setDlgMatPropertiesTop(int v) { fDlgMatPropertiesTop = v; }
  int dlgMatPropertiesTabIdx() const { return fDlgMatPropertiesTabIdx; }
  void setDlgMatPropertiesTabIdx(int v) { fDlgMatPropertiesTabIdx = v; }
  bool dlgMatPropertiesPrivate() const { return fDlgMatPropertiesPrivateVisible; }
  void setDlgMatPropertiesPrivate(bool v) { fDlgMatPropertiesPrivateVisible = v; }
  int dlgMatListPropertiesLeft() const { return fDlgMatListPropertiesLeft; }
  void setDlgMatListPropertiesLeft(int v) { fDlgMatListPropertiesLeft = v; }
  int dlgMatListPropertiesTop() const { return fDlgMatListPropertiesTop; }
  void setDlgMatListPropertiesTop(int v) { fDlgMatListPropertiesTop = v; }
  int dlgMatListPropertiesTabIdx() const { return fDlgMatListPropertiesTabIdx; }
  void setDlgMatListPropertiesTabIdx(int v) { fDlgMatListPropertiesTabIdx = v; }
  bool dlgMatListPropertiesPrivate() const { return fDlgMatListPropertiesPrivateVisible; }
  void setDlgMatListPropertiesPrivate(bool v) { fDlgMatListPropertiesPrivateVisible = v; }
  int dlgSearchOptionsLeft() const { return fDlgSearchOptionsLeft; }
  void setDlgSearchOptionsLeft(int v) { fDlgSearchOptionsLeft = v; }
  int dlgSearchOptionsTop() const { return fDlgSearchOptionsTop; }
  void setDlgSearchOptionsTop(int v) { fDlgSearchOptionsTop = v; }
  int dlgEinstellungenLeft() const { return fDlgEinstellungenLeft; }
  void setDlgEinstellungenLeft(int v) { fDlgEinstellungenLeft = v; }
  int dlgEinstellungenTop() const { return fDlgEinstellungenTop; }
  void setDlgEinstellungenTop(int v) { fDlgEinstellungenTop = v; }

  // External programs. addProgram stores a copy (nullptr is ignored);
  // deleteProgram ignores an index out of range; getExternProgram gives
  // nullptr out of range.
  void addProgram(const TProgramConfiguration* aProgram);
  void deleteProgram(int index);
  int programCount() const { return static_cast<int>(fProgramList.size()); }
  TProgramConfiguration* getExternProgram(int index) const;
  // The first entry registered for the extension (case ignored, one leading
  // "." optional); nullptr when none is.
  TProgramConfiguration* findProgram(std::string_view ext) const;
  // The extensions of all entries in list order, duplicates kept.
  std::vector<std::string> usedExtProgExtensions() const;

  TLogger* logger() const { return fLogger; }
  void setLogger(TLogger* logger) { fLogger = logger; }

  // Fields in declaration order.
  std::string fDataBasePath;
  std::string fDataBaseFile;
  TRect fMainWindowData{0, 0, 1024, 768};
  uint16_t fMainState = 0;
  TKToolBarPosition fKioskToolBarPosition = TKToolBarPosition::tbpTop;
  TViewMode fViewModeBook = TViewMode::vmMediumThumbs;
  TViewMode fViewModeTitelSelect = TViewMode::vmMediumThumbs;
  TTitelShowMode fTitelShowMode = TTitelShowMode::tsmNotSelected;
  bool fShowEmptyTabs = false;
  std::array<int, 5> fColumnWidthsTitleSelect{280, 140, 140, 80, 200};
  std::array<int, 4> fColumnWidthsMaterialien{40, 40, 250, 250};
  std::string fSearchWord;
  std::vector<std::string> fSearchHistory;
  bool fSearchOptGanzWort = false;
  bool fSearchOptGrossKlein = false;
  bool fSearchTargetKeywords = true;
  bool fSearchTargetTitel = true;
  int fDlgMatPropertiesLeft = -1;
  int fDlgMatPropertiesTop = -1;
  int fDlgMatPropertiesTabIdx = -1;
  bool fDlgMatPropertiesPrivateVisible = false;
  int fDlgMatListPropertiesLeft = -1;
  int fDlgMatListPropertiesTop = -1;
  int fDlgMatListPropertiesTabIdx = -1;
  bool fDlgMatListPropertiesPrivateVisible = false;
  int fDlgSearchOptionsLeft = -1;
  int fDlgSearchOptionsTop = -1;
  int fDlgEinstellungenLeft = -1;
  int fDlgEinstellungenTop = -1;
  std::vector<std::unique_ptr<TProgramConfiguration>> fProgramList;
  TLogger* fLogger = nullptr;

 private:
  // Applies the settings and programs of a file's nodes. With loss, notes
  // what the file holds that reading drops or replaces, or that saveToFile
  // would not write back.
  void readNodes(const TXMLNodeList& nodes, std::optional<TXmlDamage>* loss);

  std::string fLastError;
  TDamagedUserFile fFile;
};

}  // namespace catalog
