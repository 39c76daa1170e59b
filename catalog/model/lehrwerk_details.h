// The details of one title, read from its title XML (root book): texts,
// layout, page range, page previews, release block, imprint, extra files,
// and the materials and extra-materials files it includes. The chapter tree
// and the extra-materials tree of the open title are built from it too.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/base/bundeslaender.h"
#include "catalog/base/catalog_types.h"
#include "catalog/model/extra_file.h"
#include "catalog/model/materialien.h"
#include "catalog/model/page_info.h"
#include "catalog/base/release.h"
#include "catalog/model/tree_node_data.h"
#include "catalog/model/zusatz_materialien.h"

namespace catalog {

class TLehrwerkDetails {
 public:
  TLehrwerkDetails();
  ~TLehrwerkDetails();
  TLehrwerkDetails(const TLehrwerkDetails&) = delete;
  TLehrwerkDetails& operator=(const TLehrwerkDetails&) = delete;

  // Reads the title file dataBasePath + dataBaseFile, with the layout preset
  // from the vendor. 0 read (also when the first element is not book: then
  // nothing is taken over and dataValid() stays false); -3 no file name;
  // 2 the file does not exist; -1 it holds no element; -4 it cannot be read.
  // Called once per object. Throws what the readers of federal states and
  // release blocks throw for values they do not know.
  int loadFromFile(TVendorID vendor);

  // The chapter tree from the title file. -3 no file name; 2 no such file;
  // 0 otherwise (also without a treeview).
  int loadTreeview(TChapterTree& tv) const;
  // The extra-materials tree from the two extra-materials slots.
  int loadZTreeview(TZTree& tv);

  // The path attribute of the first include of a title file (dbPath +
  // xmlFileName) that names one; empty when none, or the file is missing or
  // is no title file.
  static std::string preCheckInculdePath(std::string_view dbPath, std::string_view xmlFileName);

  bool dataLoaded() const { return fDataLoaded; }
  bool dataValid() const { return fDataValid; }
  const std::string& version() const { return fVersion; }
  const TRelease* release() const { return fRelease.get(); }
  const std::string& GUID() const { return fGUID; }
  const std::string& titel() const { return fTitel; }
  const std::string& untertitel() const { return fUntertitel; }
  const std::string& ISBN() const { return fISBN; }
  const std::string& klassenstufen() const { return fKlassenstufen; }
  const TBundeslaender& bundeslaender() const { return fBundeslaender; }
  const std::string& region() const { return fRegion; }
  TLehrwerkLayout layout() const { return fLayout; }
  int minPage() const { return fMinPage; }
  int maxPage() const { return fMaxPage; }
  const std::string& pagePreviewFallback() const { return fPreviewFallbackDir; }
  bool previewFallbackActive() const { return fPrevFallbackActive; }
  std::string titleButtonPathName() const;
  const std::string& tabCaption() const { return fTabCaption; }
  bool searchOptionAvail() const { return fSearchOptionAvail; }
  const std::string& publChunkPath() const { return fPublChunkPath; }

  const std::vector<std::string>* basicDirectories() const { return fBasicDirectories; }
  // The title's base folders (stored form); not owned.
  void setBasicDirectories(const std::vector<std::string>* dirs) { fBasicDirectories = dirs; }
  const std::string& dataBasePath() const { return fDataBasePath; }
  void setDataBasePath(std::string_view p);
  const std::string& dataBaseFile() const { return fDataBaseFile; }
  void setDataBaseFile(std::string_view f) { fDataBaseFile = f; }
  const std::string& virtualDBPath() const { return fVirtualDBPath; }
  void setVirtualDBPath(std::string_view p);
  const std::string& virtualDBPathRivo() const { return fVirtualDBPathRivo; }
  void setVirtualDBPathRivo(std::string_view p);

  const TPageList& pageInfos() const { return *fPageInfos; }
  TPageList& pageInfos() { return *fPageInfos; }
  const std::vector<std::string>& impressum() const { return fImpressum; }
  const std::string& extraFilesTitle() const { return fExtraFilesTitel; }
  const TExtraFiles& extraFiles() const { return *fExtraFiles; }
  TExtraFile* altInfoFile() const { return fExtraFiles->altInfoFile(); }
  TExtraFile* altHelpFile() const { return fExtraFiles->altHelpFile(); }

  int tabCount() const { return static_cast<int>(fMaterialienSatz.size()); }
  int tabCountExpected() const { return static_cast<int>(fMaterialienIncludes.size()); }
  TMaterialien* getMaterialien(int index) const;
  TMaterialien* materialienByGUID(std::string_view matGUID) const;
  // Counting over the include lines whose result is not "0": the index-th
  // such line ("file|result"); empty when none.
  std::string getMissingMaterialienXML(int index) const;
  const std::vector<std::string>& materialienIncludes() const { return fMaterialienIncludes; }
  void deletedMat(int index);

  TZusatzMaterialien* getZMList(int index) const;
  TZMatListType getZMListType(int index) const;
  TZusatzItem* getZusatzItem(int lIndex, int zIndex) const;

  // "dd.mm.yyyy time" and the version of the release block; empty without one.
  std::string releaseDateTimeAsStr() const;
  std::string realeseVersionStr() const;

  const std::vector<std::string>& debugMessages() const { return fDebugMessages; }
  void addDebugMessage(std::string message) { fDebugMessages.push_back(std::move(message)); }

 private:
  void reset(TVendorID vendor);
  void walk(const TXMLNodeList& nodes);
  int readPagePreviews(const TXMLNodeList& nodes, int index);
  void handleGeneral(const TXMLNode& node);
  void handleInclude(const std::string& file, const std::string& path, const std::string& type);
  void readMaterialien(const std::string& file, const std::string& path, bool inVS, const std::string& vsDir,
                       const std::string& vsAux, bool inVSRivo, const std::string& vsRivoDir,
                       const std::string& vsRivoAux);
  void addImprintLines(std::string_view text);
  void finish();

  bool fDataLoaded = false;
  bool fDataValid = false;
  std::string fVersion;
  int fEdition = 1;
  std::unique_ptr<TRelease> fRelease;
  std::string fGUID;
  std::string fType, fTitel, fUntertitel, fISBN, fKlassenstufen;
  TThemenGebiete fThemenGebiete;
  TBundeslaender fBundeslaender;
  std::string fRegion;
  TLehrwerkLayout fLayout = TLehrwerkLayout::llDefault;
  int fMinPage = 0;
  int fMaxPage = 0;
  std::string fPreviewFallbackDir;
  bool fPrevFallbackActive = false;
  std::string fTitleButtonPath, fTitleButtonFile;
  std::string fTabCaption = "Vozudived";
  bool fSearchOptionAvail = true;
  std::string fPublChunkPath;
  const std::vector<std::string>* fBasicDirectories = nullptr;
  std::string fDataBasePath;
  std::string fDataBaseFile;
  std::string fVirtualDBPath, fVirtualDBPathRivo;
  std::unique_ptr<TPageList> fPageInfos;
  std::vector<std::string> fImpressum;
  std::string fExtraFilesTitel;
  std::unique_ptr<TExtraFiles> fExtraFiles;
  std::vector<std::unique_ptr<TMaterialien>> fMaterialienSatz;
  std::vector<std::string> fMaterialienIncludes;
  std::array<std::unique_ptr<TZusatzMaterialien>, 2> fZMaterialienSatz;
  std::vector<std::string> fDebugMessages;
  // The path of the last extrafile read, for the check of its convention.
  std::string fLastExtraFilePath;
};

}  // namespace catalog
