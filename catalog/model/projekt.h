// Products and the product scan. A product file is an XML file whose first
// element is product, lying at the top level of a scan folder; it names one
// or more titles (one per region element). TFR2ProjektListe scans its folders
// and keeps every product and, in one more list, every title.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/base/catalog_types.h"
#include "catalog/model/lehrwerk.h"
#include "catalog/base/release.h"
#include "catalog/base/version.h"
#include "catalog/sys/xml_node.h"

namespace catalog {

class TFR2Projekt {
 public:
  explicit TFR2Projekt(int listIndex);
  ~TFR2Projekt();
  TFR2Projekt(const TFR2Projekt&) = delete;
  TFR2Projekt& operator=(const TFR2Projekt&) = delete;

  // Reads dataBasePath + dataBaseFile and creates its titles. 0 loaded;
  // -1 no file name or no element; 2 the file does not exist; -2 the first
  // element is not product. Throws ECatalogError when the file cannot be
  // read, and what the value readers throw for a vendor, school form, patch
  // level or federal state that does not read.
  int loadFromFile();

  // True when the file exists and its first element is product.
  static bool isProjectXML(std::string_view fullPathFileName);
  // The same for a path in stored form.
  bool isProductFile(std::string_view fn) const;

  int listIndex() const { return fListIndex; }
  bool dataLoaded() const { return fDataLoaded; }
  const std::string& dataBasePath() const { return fDataBasePath; }
  void setDataBasePath(std::string_view p);
  const std::string& virtualDBPath() const { return fVirtualDBPath; }
  void setVirtualDBPath(std::string_view p);
  const std::string& virtualDBPathRivo() const { return fVirtualDBPathRivo; }
  void setVirtualDBPathRivo(std::string_view p);
  const std::string& dataBaseFile() const { return fDataBaseFile; }
  void setDataBaseFile(std::string_view f) { fDataBaseFile = f; }
  const std::string& projectThumbPath() const { return fProjectThumbPath; }
  const std::vector<std::string>* basicDirectories() const { return fBasicDirectories; }
  // The product list's base folders; not owned.
  void setBasicDirectories(const std::vector<std::string>* dirs) { fBasicDirectories = dirs; }

  bool isInstalled() const { return fInstalled; }
  const std::string& titel() const { return fTitel; }
  const std::string& ISBN() const { return fISBN; }
  // The ISBN without its last two characters, then the part after the last "-".
  std::string bestellnummer() const;
  const std::string& productChunkPath() const { return fProductChunkPath; }
  const TVersion* xmlVersion() const { return fVersion.get(); }
  const TVersion* dataStructVersion() const { return fVerDataStructure.get(); }
  const std::string& edition() const { return fEdition; }
  TVendorID vendor() const { return fFirma; }
  TSchulform schulform() const { return fSchulform; }
  const TThemenGebiete& themen() const { return fThemenGebiete; }
  const TRelease* release() const { return fRelease.get(); }
  const TLehrwerke& lehrwerke() const { return fLehrwerkeView; }
  int lehrwerkCount() const { return static_cast<int>(fLehrwerke.size()); }
  const std::vector<std::string>& debugMessages() const { return fMessages; }

  // Disc volume names in slots 0 to 3; empty for any other index.
  std::string getJolietName(int idx) const;
  std::string getISOName(int idx) const;

 private:
  void walk(const TXMLNodeList& nodes);
  // Handles an element in the scope of the current title; false when it is
  // not consumed there. May move i past a node it consumes as well.
  bool handleTitleElement(const TXMLNodeList& nodes, int& i, TLehrwerk& title);
  void handleProductElement(const TXMLNode& node);
  void installCheck(const TXMLNode& node, TLehrwerk& title);
  void markInstalledTitles();
  bool folderInDataOrVirtualStore(const TLehrwerk& title, const std::string& folder) const;

  int fListIndex;
  bool fDataLoaded = false;
  std::string fDataBasePath;
  std::string fVirtualDBPath;
  std::string fVirtualDBPathRivo;
  std::string fDataBaseFile;
  std::string fProjectThumbPath;
  std::string fTitlePreviewsPath;
  const std::vector<std::string>* fBasicDirectories = nullptr;
  bool fInstalled = false;
  std::string fTitel;
  std::string fISBN;
  std::array<std::string, 4> fJolietNames;
  std::array<std::string, 4> fISONames;
  std::string fProductChunkPath;
  std::unique_ptr<TVersion> fVerDataStructure;
  std::unique_ptr<TVersion> fVersion;
  std::string fEdition;
  TVendorID fFirma = TVendorID::veUnDef;
  TSchulform fSchulform = TSchulform::sfoUnDef;
  TThemenGebiete fThemenGebiete;
  std::unique_ptr<TRelease> fRelease;
  std::vector<std::unique_ptr<TLehrwerk>> fLehrwerke;
  TLehrwerke fLehrwerkeView;
  std::vector<std::string> fMessages;
};

class TLogger;

class TFR2ProjektListe {
 public:
  TFR2ProjektListe();
  ~TFR2ProjektListe();
  TFR2ProjektListe(const TFR2ProjektListe&) = delete;
  TFR2ProjektListe& operator=(const TFR2ProjektListe&) = delete;

  // Scans the top level of every existing scan folder, in list order, for
  // "*.xml" product files (in name order) and loads them. A file that is no
  // product file, or whose product does not load, is skipped with a line in
  // scanMessages() (the title, materials and other files of a catalog that
  // lie beside the product files are skipped silently) and the scan goes on. A folder listed twice (also under
  // another name) is scanned once. The result carries no information.
  int scanDirectories();

  // Null when the index is outside the list.
  TFR2Projekt* getProjectByIndex(int index) const;
  void setAllToInstalled();

  bool dataLoaded() const { return fDataLoaded; }
  int errorState() const { return fErrorState; }
  const std::string& productsLoadingPath() const { return fProductsLoadingPath; }
  std::vector<std::string>& basicDirectories() { return fBasicDirectories; }
  const std::vector<std::string>& basicDirectories() const { return fBasicDirectories; }
  std::vector<std::string>& directoriesToScan() { return fDirectoriesToScan; }
  const std::vector<std::string>& directoriesToScan() const { return fDirectoriesToScan; }
  const std::string& dataBasePathName() const { return fDataBasePathName; }
  // Stored form; a relative path is expanded against the current folder; a
  // trailing "/" is added.
  void setDataBasePathName(std::string_view p);
  const std::string& dataBaseFileName() const { return fDataBaseFileName; }
  void setDataBaseFileName(std::string_view f) { fDataBaseFileName = f; }
  const std::string& virtualDBPath() const { return fVirtualDBPath; }
  void setVirtualDBPath(std::string_view p);
  const std::string& virtualDBPathRivo() const { return fVirtualDBPathRivo; }
  void setVirtualDBPathRivo(std::string_view p);

  uint32_t totalLWCount() const { return fTotalLWCount; }
  uint32_t totalProjectCount() const { return fTotalProjectCount; }
  uint32_t refusedCount() const { return fRefusedCount; }
  uint32_t notFoundCount() const { return fNotFoundCount; }
  const TRelease& release() const { return fRelease; }
  int projektCount() const { return static_cast<int>(fProjekte.size()); }
  const std::vector<std::string>& projektISBNs() const { return fProjektISBNs; }
  const std::vector<std::string>& projektLoadResults() const { return fProjektLoadResults; }
  TLehrwerke& lehrwerke() { return fLehrwerke; }
  const TLehrwerke& lehrwerke() const { return fLehrwerke; }
  // Why files of the last scans were skipped, one line each.
  const std::vector<std::string>& scanMessages() const { return fScanMessages; }
  // Where each such line also goes, as a warning; null for nowhere. Not owned.
  void setLogger(TLogger* logger) { fLogger = logger; }

 private:
  void scanFile(const std::string& folder, const std::string& fileName);
  void skipped(std::string message);

  std::string fDataBasePathName;
  std::string fDataBaseFileName;
  std::string fVirtualDBPath;
  std::string fVirtualDBPathRivo;
  bool fDataLoaded = false;
  int fErrorState = -6;
  std::string fProductsLoadingPath;
  std::vector<std::string> fBasicDirectories;
  std::vector<std::string> fDirectoriesToScan;
  uint32_t fTotalLWCount = 0;
  uint32_t fTotalProjectCount = 0;
  uint32_t fRefusedCount = 0;
  uint32_t fNotFoundCount = 0;
  TRelease fRelease;
  std::vector<std::unique_ptr<TFR2Projekt>> fProjekte;
  std::vector<std::string> fProjektISBNs;
  std::vector<std::string> fProjektLoadResults;
  TLehrwerke fLehrwerke;
  TLogger* fLogger = nullptr;
  std::vector<std::string> fScanMessages;
};

}  // namespace catalog
