// The start-up data module: created before the main window, it builds every
// shared object of the catalog in a fixed order, composes the folders the
// program works with and loads the bookmarks and the information cache; the
// user interface reaches everything through it. Destroying it frees the
// objects again in a fixed order and saves the information cache.
//
// Folders come from the special folders of the system (XDG on Linux, see
// catalog/sys/special_folders.h); the user's folder for preferences,
// bookmarks and the information cache is the application-data folder
// followed by "Brakenhold Dadarovevereraza/Quendral 2.0/".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "catalog/user/bookmark_list.h"
#include "catalog/user/drive_sets.h"
#include "catalog/base/logger.h"
#include "catalog/user/prog_configuration.h"
#include "catalog/user/project_info_cache.h"
#include "catalog/model/projekt.h"
#include "catalog/sys/main_loop.h"
#include "catalog/sys/special_folders.h"
#include "catalog/user/user_preferences.h"

namespace catalog {

// What the data module takes from its surroundings; every member has the
// system's value when left empty.
struct TdModuleEnvironment {
  // The special folders (XDG folders of the process environment).
  std::shared_ptr<const sys::SpecialFolders> folders;
  // The drives (mount table and /sys of the system).
  std::shared_ptr<const TDriveProvider> drives;
  // The folder that relative names ("defaults/mainconfig.xml", "products/")
  // are resolved against (the process's working folder).
  std::string workingFolder;
  // Copies of program folders that a system keeps per user; Linux has none,
  // so it is empty unless given.
  std::string virtualStoreDir;
  // The main thread's message loop, served while slow drives answer; none
  // when null.
  sys::MainLoop* mainLoop = nullptr;
  // Further folders to scan for product files (those named on the command
  // line), appended after the usual ones in the order given; a folder that
  // is listed already is not added again.
  std::vector<std::string> scanFolders;
};

class TdModule {
 public:
  static constexpr const char* kMakerFolder = "Brakenhold Dadarovevereraza/";
  static constexpr const char* kProgramFolder = "Quendral 2.0/";
  static constexpr const char* kProductFolder = "Ferrolin 2.0/";

  // DataModuleCreate.
  explicit TdModule(TdModuleEnvironment environment = {});
  // DataModuleDestroy.
  ~TdModule();
  TdModule(const TdModule&) = delete;
  TdModule& operator=(const TdModule&) = delete;

  TFR2ProjektListe& fr2Projekte() { return *fProjektListe; }
  TUserPrefrences& userPreferences() { return *fUserPreferences; }
  Tqv2BookmarkList& bookmarkList() { return *fBookmarkList; }
  TProgConfiguration& programConfiguration() { return *fProgramConfiguration; }
  TProjectInfoCache& projectInfoCache() { return *fProjectInfoCache; }
  TDriveSets& driveSets() { return *fDriveSets; }
  TLogger& logger() { return *fLogger; }

  // Folders with a trailing "/".
  std::string allUsersDir() const;
  std::string personalAppDataDir() const;
  std::string personalDocumentsDir() const;
  std::string programFilesDir() const;
  std::string virtualStoreDir() const { return fVirtualStoreDir; }
  // The folder of the preferences, bookmarks and information cache.
  std::string userFolder() const;
  // The folder userFolder() gives for a data module made on `environment`,
  // known before the module is made (the program claims it first).
  static std::string userFolderOf(const TdModuleEnvironment& environment);
  bool virtualRivoDirExists() const { return fWarnVirtualRivoDir; }
  bool virtualQdFDirExists() const { return fWarnVirtualQdFDir; }
  const std::string& virtualRivoProductsDir() const { return fVirtualRivoProductsDir; }
  const std::string& virtualQdProductsDir() const { return fVirtualQdProductsDir; }

  // The objects, read and changed directly by the user interface.
  std::unique_ptr<TFR2ProjektListe> fProjektListe;
  std::unique_ptr<TUserPrefrences> fUserPreferences;
  std::unique_ptr<Tqv2BookmarkList> fBookmarkList;
  std::unique_ptr<TProgConfiguration> fProgramConfiguration;
  std::unique_ptr<TProjectInfoCache> fProjectInfoCache;
  std::unique_ptr<TDriveSets> fDriveSets;
  std::shared_ptr<const sys::SpecialFolders> fSysInfo;
  std::unique_ptr<TLogger> fLogger;
  bool fWarnVirtualRivoDir = false;
  bool fWarnVirtualQdFDir = false;
  std::string fVirtualRivoProductsDir;
  std::string fVirtualQdProductsDir;

 private:
  std::string folder(sys::SpecialFolder which) const;
  void addScanAndBaseFolders(const std::vector<std::string>& extraScanFolders);
  void checkVirtualStore();

  std::string fWorkingFolder;
  std::string fVirtualStoreDir;
};

// The one data module of the program; the program entry creates it before
// the main window and sets this pointer, and destroys it after the window.
extern TdModule* dModule;

}  // namespace catalog
