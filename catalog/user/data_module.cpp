/*
 * Builds and tears down the catalog's shared objects for one program run. The constructor settles
 * the folder source, the working folder and the virtual-store folder first, because every later
 * path depends on them. It then creates the logger, the program configuration, the preferences,
 * the product list with its scan and base folders, the drive sets, the bookmark list and the
 * information cache, in that order. Folder helpers add a trailing slash to each special folder and
 * append the relative pieces to it. The destructor frees the objects in a fixed order and saves
 * only the information cache, just before that cache is freed.
 */
#include "catalog/user/data_module.h"

#include <unistd.h>

#include <algorithm>

#include "catalog/sys/paths.h"

namespace catalog {

// Defined as null here; nothing in this file assigns it.
TdModule* dModule = nullptr;

namespace {

// Each relative piece ends in "/", so it can be appended directly to a folder that already has a
// trailing slash.
constexpr const char* kRivoProgramFolder = "Ostrivane/qv_default/";
constexpr const char* kOlderBookmarksFolder = "Ostrivane/Tarvello/";
constexpr const char* kProductsFolder = "products/";

// If getcwd fails, for example because the path is longer than the 4096-byte buffer, the root "/"
// is used. Otherwise the buffer is cut at the terminating NUL that getcwd writes.
std::string currentFolder() {
  std::string buf(4096, '\0');
  if (::getcwd(buf.data(), buf.size()) == nullptr) return "/";
  buf.resize(buf.find('\0'));
  return buf;
}

// The name of the folder itself with a trailing "/" ("/opt/x/" gives "x/").
std::string lastComponent(std::string_view folder) {
  while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
  // Trace: "/opt/x//" is stripped to "/opt/x", rfind finds the slash before "x", and the result is
  // "x/". A bare "x" has no slash and is kept whole. Both "/" and "" strip to empty and give "",
  // so the store path becomes the virtual-store folder itself.
  const std::size_t slash = folder.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? folder : folder.substr(slash + 1);
  return name.empty() ? std::string() : std::string(name) + "/";
}

// A null source gives the root "/". The constructor never leaves fSysInfo null, so folder() always
// asks a real source.
std::string specialFolder(const sys::SpecialFolders* folders, sys::SpecialFolder which) {
  return sys::IncludeTrailingSlash(folders ? folders->folder(which) : std::string("/"));
}

// The user's folder: the application-data folder, then the maker's and the
// program's folder.
std::string userFolderIn(const sys::SpecialFolders* folders) {
  // Example: an AppData of "/home/u/.local/share" gives "/home/u/.local/share/" + kMakerFolder +
  // kProgramFolder. Both constants end in "/", so the result does too.
  return specialFolder(folders, sys::SpecialFolder::AppData) + TdModule::kMakerFolder + TdModule::kProgramFolder;
}

}  // namespace

// When no source is given, fSysInfo falls back to the process's XDG folders. An empty working
// folder means the result of getcwd. An empty virtual-store folder is kept empty rather than given
// a slash, so checkVirtualStore can tell that none was given.
TdModule::TdModule(TdModuleEnvironment environment)
    : fSysInfo(environment.folders ? std::move(environment.folders)
                                   : std::make_shared<sys::XdgSpecialFolders>()),
      fWorkingFolder(sys::IncludeTrailingSlash(environment.workingFolder.empty() ? currentFolder()
                                                                                   : environment.workingFolder)),
      fVirtualStoreDir(environment.virtualStoreDir.empty() ? std::string()
                                                           : sys::IncludeTrailingSlash(environment.virtualStoreDir)) {
  // The logger is created first because later objects are handed its raw pointer.
  fLogger = std::make_unique<TLogger>();

  fProgramConfiguration = std::make_unique<TProgConfiguration>();
  // The configuration file is resolved against the working folder, not the executable's folder.
  fProgramConfiguration->loadFromFile(std::string_view(fWorkingFolder + TProgConfiguration::kDefaultConfigFile));
  fProgramConfiguration->setPathExeFile(folder(sys::SpecialFolder::ExeFolder));

  fUserPreferences = std::make_unique<TUserPrefrences>();
  // Only the path is set here; the preferences are never loaded in this constructor, so callers
  // must call loadFromFile before reading them.
  fUserPreferences->setDataBasePath(userFolder());
  fUserPreferences->setDataBaseFile("prefrences.xml");
  // Failures to create the user's folder, and where a damaged file is kept,
  // are noted in the log.
  fUserPreferences->setLogger(fLogger.get());

  // The product list must exist before the next two calls, because both of them dereference
  // fProjektListe.
  fProjektListe = std::make_unique<TFR2ProjektListe>();
  // Product files that are skipped in a scan are noted in the log.
  fProjektListe->setLogger(fLogger.get());
  addScanAndBaseFolders(environment.scanFolders);
  checkVirtualStore();

  // When a loop is given, each yield serves one message through YieldMessage. Otherwise an empty
  // function is passed, and TDriveSets checks for that before calling it.
  sys::MainLoop* loop = environment.mainLoop;
  fDriveSets = std::make_unique<TDriveSets>(environment.drives,
                                            loop ? std::function<void()>([loop] { sys::YieldMessage(*loop); })
                                                 : std::function<void()>());

  fBookmarkList = std::make_unique<Tqv2BookmarkList>();
  // A damaged file is kept aside before it is written back; the log says where.
  fBookmarkList->setLogger(fLogger.get());
  fBookmarkList->setDataBasePath(userFolder());
  fBookmarkList->setDataBaseFile("bookmarks.xml");
  const std::string olderFolder = personalAppDataDir() + kOlderBookmarksFolder;
  // The older path is handed over only when both the folder and its bookmarks.xml exist, and it is
  // set before loadFromFile so that the load includes it.
  if (sys::directoryExists(olderFolder) && sys::fileExists(olderFolder + "bookmarks.xml")) {
    fBookmarkList->setDataBasePathEinsNull(olderFolder);
  }
  fBookmarkList->loadFromFile();

  fProjectInfoCache = std::make_unique<TProjectInfoCache>(userFolder());
  fProjectInfoCache->setLogger(fLogger.get());
  fProjectInfoCache->loadFromFile();
}

// Preferences and bookmarks are not saved here. The cache is saved before it is freed. The logger
// and the folder source are released last, because other objects hold the logger's raw pointer.
TdModule::~TdModule() {
  fDriveSets.reset();
  fProjektListe.reset();
  fUserPreferences.reset();
  fProgramConfiguration.reset();
  if (fProjectInfoCache) fProjectInfoCache->saveToFile();
  fProjectInfoCache.reset();
  fBookmarkList.reset();
  fLogger.reset();
  fSysInfo.reset();
}

std::string TdModule::folder(sys::SpecialFolder which) const { return specialFolder(fSysInfo.get(), which); }

std::string TdModule::allUsersDir() const { return folder(sys::SpecialFolder::CommonDocuments); }
std::string TdModule::personalAppDataDir() const { return folder(sys::SpecialFolder::AppData); }
std::string TdModule::personalDocumentsDir() const { return folder(sys::SpecialFolder::Personal); }
std::string TdModule::programFilesDir() const { return folder(sys::SpecialFolder::ProgramFiles); }
// This is recomputed on each call from fSysInfo, so it follows the folder source.
std::string TdModule::userFolder() const { return userFolderIn(fSysInfo.get()); }

// The path is composed the same way as in the constructor, including its XDG fallback, so the
// result equals userFolder() of a module built on the same environment.
std::string TdModule::userFolderOf(const TdModuleEnvironment& environment) {
  if (environment.folders) return userFolderIn(environment.folders.get());
  const sys::XdgSpecialFolders system;
  return userFolderIn(&system);
}

// Appends to the product list's existing vectors rather than replacing them. The six fixed folders
// are added without a duplicate check. Each extra folder gets a trailing slash and is compared in
// stored form against everything already listed. Trace from the test: {cd/products,
// work/products/, "", cd/products/} adds only "cd/products/" as the seventh entry. The
// working-folder entry already covers work/products/, the empty string is skipped, and the last
// one repeats the first.
void TdModule::addScanAndBaseFolders(const std::vector<std::string>& extraScanFolders) {
  auto& scan = fProjektListe->directoriesToScan();
  for (const std::string& f : {personalDocumentsDir() + kMakerFolder + kProductFolder,
                               personalAppDataDir() + kMakerFolder + kProductFolder,
                               allUsersDir() + kMakerFolder + kProductFolder,
                               programFilesDir() + kProgramFolder + kProductsFolder,
                               programFilesDir() + kRivoProgramFolder + kProductsFolder,
                               fWorkingFolder + kProductsFolder}) {
    scan.push_back(sys::PathToXMLPath(f));
  }
  for (const std::string& f : extraScanFolders) {
    if (f.empty()) continue;
    const std::string stored = sys::PathToXMLPath(sys::IncludeTrailingSlash(f));
    if (std::find(scan.begin(), scan.end(), stored) == scan.end()) scan.push_back(stored);
  }

  // Base folders are the maker folders under the all-users and application-data folders, plus four
  // folders under the common-files folder.
  auto& base = fProjektListe->basicDirectories();
  const std::string commonFiles = folder(sys::SpecialFolder::CommonFiles);
  for (const std::string& f : {allUsersDir() + kMakerFolder, personalAppDataDir() + kMakerFolder,
                               commonFiles + "maubrecht/", commonFiles + "oderlin/", commonFiles + "halvestrup/",
                               commonFiles + "tramwick/"}) {
    base.push_back(sys::PathToXMLPath(f));
  }
}

// Copies of the program folders that a system keeps per user; only looked
// for when such a folder is given.
void TdModule::checkVirtualStore() {
  // With no store, or a store that does not exist, both flags stay false and both product paths
  // stay empty.
  if (fVirtualStoreDir.empty() || !sys::directoryExists(fVirtualStoreDir)) return;
  // Example: a program-files folder of ".../disk/nested/Programme/" gives "<store>/Programme/".
  const std::string store = fVirtualStoreDir + lastComponent(programFilesDir());
  // The flags only need the copied program folder; a products path is recorded and passed to the
  // product list only when its products subfolder exists too.
  fWarnVirtualRivoDir = sys::directoryExists(store + kRivoProgramFolder);
  fWarnVirtualQdFDir = sys::directoryExists(store + kProgramFolder);
  if (fWarnVirtualQdFDir && sys::directoryExists(store + kProgramFolder + kProductsFolder)) {
    fVirtualQdProductsDir = sys::PathToXMLPath(store + kProgramFolder + kProductsFolder);
    fProjektListe->setVirtualDBPath(fVirtualQdProductsDir);
  }
  if (fWarnVirtualRivoDir && sys::directoryExists(store + kRivoProgramFolder + kProductsFolder)) {
    fVirtualRivoProductsDir = sys::PathToXMLPath(store + kRivoProgramFolder + kProductsFolder);
    fProjektListe->setVirtualDBPathRivo(fVirtualRivoProductsDir);
  }
}

}  // namespace catalog
