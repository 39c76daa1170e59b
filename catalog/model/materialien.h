// One tab of a title's teaching materials: the items of one materials XML
// file (root arbeitsblaetter, loesungen, abbildungen, specials or package)
// with the file's header, the folder where the material files are installed,
// the thumbnail folder and the current filter.
//
// Paths are kept in stored form ("|" for ":", "/" for "\") and turned into
// file-system paths only to test or open files; every test resolves names
// without regard to case.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/base/catalog_error.h"
#include "catalog/model/mat_filter_settings.h"
#include "catalog/model/mat_item.h"
#include "catalog/base/release.h"

namespace catalog {

enum class TMatListType : uint8_t {
  mltOhne, mltArbeitsblaetter, mltLoesungen, mltAbbildungen, mltAudios, mltVideos, mltFolien,
  mltSondermaterialien, mltNeutralTyp, mltSuchErgebnisse
};

// How the folder of the material files was found.
enum class TMatListInstState : uint8_t {
  mlisUndefined, mlisDefault, mlisFromXMLNotVerified, mlisFromXMLVerified, mlisFromList, mlisFromFallback, mlisAux
};

class EMaterialException : public ECatalogError {
 public:
  using ECatalogError::ECatalogError;
};

class TMaterialien {
 public:
  TMaterialien();
  ~TMaterialien();
  TMaterialien(const TMaterialien&) = delete;
  TMaterialien& operator=(const TMaterialien&) = delete;

  // Reads dataBasePath + dataBaseFile and appends its items to the list.
  // 0 loaded; 2 the file does not exist; -1 no file name, or no element in
  // the file; -2 the first element is not a materials root (nothing is taken
  // over). A file that exists but cannot be read throws EMaterialException.
  int loadFromFile();

  bool dataLoaded() const { return fDataLoaded; }
  bool changed() const { return fChanged; }
  const std::string& GUID() const { return fGUID; }
  TMatListType typ() const { return fTyp; }
  void setTyp(TMatListType t) { fTyp = t; }
  const TRelease* release() const { return fRelease.get(); }

  const std::string& dataBasePath() const { return fDataBasePath; }
  // Stored form with a trailing "/".
  void setDataBasePath(std::string_view path);
  const std::string& dataBaseFile() const { return fDataBaseFile; }
  // A value with a folder part stores the bare file name and throws
  // EMaterialException "Dateiname darf keinen Pfad-Anteil besitzen [...]".
  void setDataBaseFile(std::string_view file);
  const std::string& parentDBPath() const { return fParentDBPath; }
  void setParentDBPath(std::string_view path);

  const std::string& debugInstDirValue() const { return fXMLInstPathValue; }
  const std::string& debugInstDirDefault() const { return fXMLInstPathDefault; }
  const std::string& defaultInstallDir() const { return fXMLInstPathDefault; }
  // The folder in which the material files were found; empty until settled.
  const std::string& dataPath() const { return fDataPath; }
  TMatListInstState dataInstallState() const { return fDataInstallState; }
  bool auxDataPathUsed() const { return fAuxDataPathUsed; }

  // The thumbnail folder: the verified fallback folder when there is one,
  // else the folder named by the file.
  const std::string& thumbPathAbs() const;
  // Stored form; empty gives parentDBPath; a relative path is put below
  // parentDBPath; a trailing "/" is added.
  void setThumbPathAbs(std::string_view value);
  // Takes an existing fallback folder for the thumbnails; false (nothing
  // changes) when the value is empty or no such folder exists.
  bool setThumbPathFallback(std::string_view parentFallBackPath);

  const std::string& ISBN() const { return fISBN; }
  void setISBN(std::string_view v) { fISBN = v; }
  const std::string& tabCaption() const { return fTabCaption; }
  void setTabCaption(std::string_view v) { fTabCaption = v; }
  int32_t tabNumber() const { return fTabNumber; }
  void setTabNumber(int32_t n) { fTabNumber = n; }
  int32_t lastSelected() const { return fLastSelected; }
  void setLastSelected(int32_t n) { fLastSelected = n; }
  TMatFilterSettings& filterSettings() { return *fFilterSettings; }
  const TMatFilterSettings& filterSettings() const { return *fFilterSettings; }
  void setFilterSettings(const TMatFilterSettings& settings) { fFilterSettings->assign(&settings); }
  bool doSearchInThis() const { return fDoSearchInThis; }
  void setDoSearchInThis(bool v) { fDoSearchInThis = v; }
  // When set, the reader checks item data and writes messages to errorList.
  bool warning() const { return fWarnings; }
  void setWarning(bool v) { fWarnings = v; }
  const std::vector<std::string>& errorList() const { return fErrorList; }

  bool xmlInVirtualStore() const { return fXMLInVirtualStore; }
  void setXmlInVirtualStore(bool v) { fXMLInVirtualStore = v; }
  bool xmlInVirtualStoreRivo() const { return fXMLInVirtualStoreRivo; }
  void setXmlInVirtualStoreRivo(bool v) { fXMLInVirtualStoreRivo = v; }
  const std::string& xmlVirtualStoreDir() const { return fXMLVirtualStoreDir; }
  void setXmlVirtualStoreDir(std::string_view v) { fXMLVirtualStoreDir = v; }
  const std::string& xmlVirtualStoreRivoDir() const { return fXMLVirtualStoreRivoDir; }
  void setXmlVirtualStoreRivoDir(std::string_view v) { fXMLVirtualStoreRivoDir = v; }

  // The items matching the active filter, or all items without one.
  int count() const;
  int totalCount() const { return static_cast<int>(fItems.size()); }
  // Without an active filter the item at absolute index idx; with one the
  // (idx + 1)-th matching item. Null out of range.
  TMatItem* getMatItem(int idx) const;
  // The item at absolute index idx; null out of range.
  TMatItem* itemAt(int absIndex) const;
  // Replaces the item at absolute index idx (out of range: ignored). Throws
  // EMaterialException while a filter is active.
  void setMatItem(int idx, std::unique_ptr<TMatItem> anItem);
  // Appends an item (the list of search hits is filled this way).
  void addItem(std::unique_ptr<TMatItem> anItem);

  // Marks the items that match the filter and records their indices.
  void applyFilter();
  void releaseFilter() { fFilteredIndices.clear(); }
  bool isFilterActive() const { return fFilterSettings->isActive(); }

  bool thumbRenderingDone() const;
  void resetThumbPics();
  void setBookmark(int absIndex);
  void unsetBookmark(int absIndex);

  // Settles the folder of the material files: the one found already, else
  // the file's install folder when it differs from the default and exists,
  // else the first base folder (stored form) holding the default install
  // folder. Empty when none is found or the list is not loaded.
  std::string checkDataPaths(const std::vector<std::string>* directoryList);
  bool checkAuxiliaryDataPath(std::string_view auxPathName);
  // Marks which items' thumbnail files exist; the number of items without
  // one (all items when the thumbnail folder is missing).
  int checkThumbAvailability();

  // Looks into a copy of a materials file (dbPath + xmlFileName) for its
  // install folder: true, with installDir set to the value as written, when
  // the first installdir element names an existing folder that differs from
  // its default.
  static bool preCheckInstallPath(std::string_view dbPath, std::string_view xmlFileName, std::string& installDir);

 private:
  void walk(const TXMLNodeList& nodes);
  void checkItemAttributes(std::string_view ichap, bool hasIchap, std::string_view page, bool hasPage);
  void warn(std::string line) { fErrorList.push_back(std::move(line)); }

  std::vector<std::unique_ptr<TMatItem>> fItems;
  bool fDataLoaded = false;
  bool fChanged = false;
  std::string fVersion = "1.0.1";
  std::string fEdition;
  std::string fGUID;
  TMatListType fTyp = TMatListType::mltOhne;
  std::unique_ptr<TRelease> fRelease;
  std::string fDataBasePath;
  std::string fDataBaseFile;
  std::string fParentDBPath;
  std::string fXMLInstPathValue;
  std::string fXMLInstPathDefault;
  std::string fDataPath;
  TMatListInstState fDataInstallState = TMatListInstState::mlisUndefined;
  std::string fThumbPathClassic;
  std::string fThumbPathValidated;
  std::string fISBN;
  std::string fTabCaption = "Materialien";
  int32_t fTabNumber = -1;
  int32_t fLastSelected = -1;
  std::unique_ptr<TMatFilterSettings> fFilterSettings;
  std::vector<int32_t> fFilteredIndices;
  bool fDoSearchInThis = true;
  bool fWarnings = false;
  std::vector<std::string> fErrorList;
  bool fXMLInVirtualStore = false;
  bool fXMLInVirtualStoreRivo = false;
  std::string fXMLVirtualStoreDir;
  std::string fXMLVirtualStoreRivoDir;
  bool fAuxDataPathUsed = false;
};

// Splits a list of chapter keys as the materials files write them: entries
// are separated by "," and by blanks or control characters, a text in double
// quotes is one entry ("" inside it stands for one quote), and an empty text
// between two commas or after a final comma is an entry of its own.
std::vector<std::string> splitDelimitedText(std::string_view text);

}  // namespace catalog
