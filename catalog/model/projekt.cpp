/*
 * Reads product files, each listing one or more titles, and gathers the products found in a set of
 * folders. TFR2Projekt::loadFromFile parses the file into a flat node list and walk dispatches
 * each node: a region node starts a new title, later nodes go to that title through
 * handleTitleElement when it claims them, and the rest set product values in handleProductElement;
 * product and release nodes end the current title. After loading, markInstalledTitles checks the
 * disk for titles not yet marked installed. TFR2ProjektListe scans each folder once, loads every
 * product file it finds and collects all titles in one shared view.
 */
#include "catalog/model/projekt.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <set>

#include "catalog/base/catalog_error.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/base/logger.h"
#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"
#include "catalog/base/tools.h"

namespace catalog {

namespace {

std::string currentFolder() {
  char buf[PATH_MAX];
  // Empty when getcwd fails, such as when the path does not fit in PATH_MAX.
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// The value of the first attribute whose name, lower-cased, is `name`.
bool lowerAttribute(const TXMLNode& node, std::string_view name, std::string& value) {
  for (int a = 0; a < node.attrCount(); ++a) {
    if (sys::toLower(node.getAttibuteName(a)) == name) {
      value = node.getAttibuteValue(a);
      return true;
    }
  }
  return false;
}

// Like lowerAttribute, but the name must match with its case; used for the product, check and
// version attributes.
bool exactAttribute(const TXMLNode& node, std::string_view name, std::string& value) {
  for (int a = 0; a < node.attrCount(); ++a) {
    if (node.getAttibuteName(a) == name) {
      value = node.getAttibuteValue(a);
      return true;
    }
  }
  return false;
}

int32_t wholeNumberOrThrow(const std::string& value) {
  const auto n = sys::parseWholeNumber(value);
  // Thrown for a non-numeric vendor or sfotype value; it leaves walk and loadFromFile, so scanFile
  // skips the whole product.
  if (!n) throw EConvertError("'" + value + "' ist kein gültiger ganzzahliger Wert");
  return *n;
}

// Root elements of the other files of a catalog, which lie beside the
// product files and are passed over without a message.
bool isCompanionRoot(std::string_view root) {
  for (const char* name : {"book", "arbeitsblaetter", "loesungen", "abbildungen", "specials", "package",
                           "zusatzmaterialien", "data", "mfallback", "zfallback", "ppvfallback"}) {
    if (root == name) return true;
  }
  return false;
}

// Why a file is no product file, or empty when it is one. *companion is set
// when the file is another file of a catalog.
std::string productFileProblem(const std::string& file, bool* companion = nullptr) {
  if (file.empty()) return "kein Dateiname";
  if (!sys::fileExists(file)) return "Datei fehlt";
  std::string error;
  const auto nodes = LoadXMLNodeList(file, &error);
  if (!nodes) return "nicht lesbar: " + error;
  if (nodes->empty()) return "kein XML-Element";
  if (nodes->front().Name != "product") {
    // Only the wrong-root case sets *companion; any earlier return leaves it as the caller set it.
    if (companion) *companion = isCompanionRoot(nodes->front().Name);
    return "Wurzelelement '" + nodes->front().Name + "' statt 'product'";
  }
  return {};
}

}  // namespace

TFR2Projekt::TFR2Projekt(int listIndex) : fListIndex(listIndex) {}
TFR2Projekt::~TFR2Projekt() = default;

void TFR2Projekt::setDataBasePath(std::string_view p) {
  fDataBasePath = sys::IncludeTrailingSlash(sys::PathToXMLPath(p));
}
void TFR2Projekt::setVirtualDBPath(std::string_view p) { fVirtualDBPath = sys::PathToXMLPath(p); }
void TFR2Projekt::setVirtualDBPathRivo(std::string_view p) { fVirtualDBPathRivo = sys::PathToXMLPath(p); }

bool TFR2Projekt::isProjectXML(std::string_view fullPathFileName) {
  return productFileProblem(std::string(fullPathFileName)).empty();
}

bool TFR2Projekt::isProductFile(std::string_view fn) const { return isProjectXML(sys::XMLPathToPath(fn)); }

std::string TFR2Projekt::bestellnummer() const {
  // Drops the last two characters, then keeps what follows the last dash: 978-3-12-345670-3 gives
  // 345670. With no dash the shortened string is returned whole.
  std::string s = fISBN.substr(0, fISBN.size() >= 2 ? fISBN.size() - 2 : 0);
  const std::size_t dash = s.rfind('-');
  return dash == std::string::npos ? s : s.substr(dash + 1);
}

std::string TFR2Projekt::getJolietName(int idx) const {
  // Four volume slots, filled by volumeid elements with mediaid 1 to 4.
  return idx >= 0 && idx < 4 ? fJolietNames[static_cast<std::size_t>(idx)] : std::string();
}

std::string TFR2Projekt::getISOName(int idx) const {
  return idx >= 0 && idx < 4 ? fISONames[static_cast<std::size_t>(idx)] : std::string();
}

int TFR2Projekt::loadFromFile() {
  // Messages and release are reset, but titles already read stay, so a second load adds its titles
  // after the earlier ones.
  fMessages.clear();
  fRelease.reset();
  fDataLoaded = false;
  int result = 0;
  if (fDataBaseFile.empty()) {
    result = -1;
  } else {
    const std::string fileName = sys::XMLPathToPath(fDataBasePath + fDataBaseFile);
    if (!sys::fileExists(fileName)) {
      result = 2;
    } else {
      std::string error;
      const auto nodes = LoadXMLNodeList(fileName, &error);
      // A file that exists but does not parse throws instead of returning a code.
      if (!nodes) throw ECatalogError(error);
      if (nodes->empty()) {
        result = -1;
      } else if (nodes->front().Name != "product") {
        result = -2;
      } else {
        walk(*nodes);
        fDataLoaded = true;
      }
    }
  }
  // Runs on every path, the failure codes included.
  markInstalledTitles();
  return result;
}

void TFR2Projekt::walk(const TXMLNodeList& nodes) {
  // The title that the following nodes belong to; null before the first region and after a product
  // or release node.
  TLehrwerk* current = nullptr;
  const int count = static_cast<int>(nodes.size());
  for (int i = 0; i < count; ++i) {
    const TXMLNode& node = nodes[static_cast<std::size_t>(i)];
    const std::string& name = node.Name;
    if (name == "product") {
      std::string value;
      if (exactAttribute(node, "version", value)) fVersion = std::make_unique<TVersion>(value);
      if (exactAttribute(node, "datastructure", value)) fVerDataStructure = std::make_unique<TVersion>(value);
      current = nullptr;
      continue;
    }
    if (name == "release") {
      fRelease = TRelease::parseTag(nodes, node, i);
      current = nullptr;
      continue;
    }
    if (name == "region") {
      auto title = std::make_unique<TLehrwerk>(fListIndex);
      title->setVendor(fFirma);
      title->setVirtualDBPath(fVirtualDBPath);
      title->setVirtualDBPathRivo(fVirtualDBPathRivo);
      if (fBasicDirectories) {
        std::vector<std::string> dirs;
        // Each title gets the product's base folders with the product title as subfolder, so the
        // product title must be read before the region: base /data and title Bio give /data/Bio/.
        for (const auto& dir : *fBasicDirectories) dirs.push_back(sys::IncludeTrailingSlash(dir) + fTitel + "/");
        title->setBasicDirectories(&dirs);
      }
      std::string value;
      if (lowerAttribute(node, "type", value)) title->setTyp(value);
      if (lowerAttribute(node, "id", value)) title->bundeslaender().setKurzListe(value);
      current = title.get();
      fLehrwerkeView.add(current);
      fLehrwerke.push_back(std::move(title));
      continue;
    }
    // A node the title does not claim falls through to the product, so title, installed and isbn
    // set title or product values depending on whether a region came before them.
    if (current && handleTitleElement(nodes, i, *current)) continue;
    handleProductElement(node);
  }
}

bool TFR2Projekt::handleTitleElement(const TXMLNodeList& nodes, int& i, TLehrwerk& title) {
  const TXMLNode& node = nodes[static_cast<std::size_t>(i)];
  const std::string& name = node.Name;
  std::string value;
  if (name == "title") {
    title.setTitel(node.Content);
    return true;
  }
  if (name == "installed") {
    title.setInstalled(lowerAttribute(node, "state", value) && value == "1");
    return true;
  }
  if (name == "isbn") {
    std::string state;
    lowerAttribute(node, "state", state);
    // State 1 stores the value as the title's ISBN and state 0 claims the node without one; any
    // other state leaves the node to the product.
    if (state == "1") {
      lowerAttribute(node, "value", value);
      title.setISBN(value);
      return true;
    }
    return state == "0";
  }
  if (name == "database") {
    if (lowerAttribute(node, "file", value)) title.setDataBaseFile(value);
    title.setDataBasePath(fDataBasePath);
    return true;
  }
  if (name == "thumb") {
    std::string state, file;
    lowerAttribute(node, "state", state);
    lowerAttribute(node, "file", file);
    // A thumb with any other state is claimed but ignored.
    if (state != "0" && state != "1") return true;
    title.setThumbPath(fDataBasePath + fTitlePreviewsPath);
    int result;
    if (state == "0") {
      title.setThumbUFileName(file);
      result = title.loadUThumb();
    } else {
      title.setThumbIFileName(file);
      result = title.loadIThumb();
    }
    if (result != 0) {
      fMessages.push_back(std::string(state == "0" ? "Error loading U-Thumb " : "Error loading I-Thumb ") +
                          sys::XMLPathToPath(title.thumbPath()) + file + "[" + std::to_string(result) + "]");
    }
    return true;
  }
  if (name == "check") {
    installCheck(node, title);
    // An installed element right after a check is skipped, so it cannot undo what the check found.
    if (i + 1 < static_cast<int>(nodes.size()) && nodes[static_cast<std::size_t>(i) + 1].Name == "installed") ++i;
    return true;
  }
  return false;
}

void TFR2Projekt::installCheck(const TXMLNode& node, TLehrwerk& title) {
  std::string type, path, condition;
  exactAttribute(node, "type", type);
  exactAttribute(node, "path", path);
  exactAttribute(node, "condition", condition);
  if (condition != "exists" || path.empty()) return;
  const std::string target =
      sys::XMLPathToPath(fDataBasePath + (path.rfind("./", 0) == 0 ? path.substr(2) : path));
  if (type == "path" && sys::directoryExists(target)) title.setInstalled(true);
  if (type == "file" && sys::fileExists(target)) title.setInstalled(true);
}

void TFR2Projekt::handleProductElement(const TXMLNode& node) {
  const std::string& name = node.Name;
  std::string value;
  if (name == "title") {
    fTitel = node.Content;
  } else if (name == "installed") {
    if (lowerAttribute(node, "state", value)) fInstalled = value == "1";
  } else if (name == "isbn") {
    if (lowerAttribute(node, "value", value)) fISBN = value;
  } else if (name == "titlepreviews") {
    if (lowerAttribute(node, "path", value)) {
      fTitlePreviewsPath = sys::PathToXMLPath(value);
      fProjectThumbPath = fDataBasePath + fTitlePreviewsPath;
    }
  } else if (name == "vendor") {
    if (lowerAttribute(node, "value", value)) {
      fFirma = TVendorID::veUnDef;
      const int32_t n = wholeNumberOrThrow(value);
      // Values outside 0 to 5 leave veUnDef; values in range are cast to the enum directly.
      if (n >= 0 && n <= 5) fFirma = static_cast<TVendorID>(n);
    }
  } else if (name == "edition") {
    if (lowerAttribute(node, "value", value)) fEdition = value;
  } else if (name == "tor") {
    if (lowerAttribute(node, "value", value)) {
      // Each tor element replaces the set, so only the last one counts.
      fThemenGebiete = {};
      fThemenGebiete.include(TThemengebietMgr::strToThemenGebiet(value));
    }
  } else if (name == "sfotype") {
    if (lowerAttribute(node, "value", value)) {
      fSchulform = TSchulform::sfoUnDef;
      const int32_t n = wholeNumberOrThrow(value);
      if (n >= 0 && n <= 8) fSchulform = static_cast<TSchulform>(n);
    }
  } else if (name == "volumeid") {
    std::string volume, standard, media;
    lowerAttribute(node, "name", volume);
    const bool hasStandard = lowerAttribute(node, "standard", standard);
    const bool hasMedia = lowerAttribute(node, "mediaid", media);
    const auto id = hasMedia ? sys::parseWholeNumber(media) : std::nullopt;
    // A missing standard or a mediaid that is not a number from 1 to 4 drops the element; a
    // standard other than the two named stores nothing.
    if (!hasStandard || !id || *id < 1 || *id > 4) return;
    if (standard == "ISO9660") fISONames[static_cast<std::size_t>(*id - 1)] = volume;
    if (standard == "Joliet") fJolietNames[static_cast<std::size_t>(*id - 1)] = volume;
  } else if (name == "pathc") {
    if (lowerAttribute(node, "value", value)) fProductChunkPath = sys::IncludeTrailingSlash(sys::PathToXMLPath(value));
  }
}

bool TFR2Projekt::folderInDataOrVirtualStore(const TLehrwerk& title, const std::string& folder) const {
  // Looks in the title's data folder and both virtual stores, skipping empty ones.
  for (const std::string* base : {&title.dataBasePath(), &fVirtualDBPath, &fVirtualDBPathRivo}) {
    if (base->empty()) continue;
    if (sys::directoryExists(sys::XMLPathToPath(sys::IncludeTrailingSlash(*base) + folder))) return true;
  }
  return false;
}

void TFR2Projekt::markInstalledTitles() {
  // Only an installed product with at least two titles is checked.
  if (!fInstalled || fLehrwerke.size() < 2) return;
  for (const auto& title : fLehrwerke) {
    if (title->isInstalled() || title->dataBaseFile().empty()) continue;
    if (!sys::fileExists(sys::XMLPathToPath(title->dataBasePath() + title->dataBaseFile()))) continue;
    // A folder named after the ISBN in any store marks the title installed; otherwise its include
    // path is tried, unless it is the same ISBN folder.
    if (!title->ISBN().empty() && folderInDataOrVirtualStore(*title, title->ISBN())) {
      title->setInstalled(true);
      continue;
    }
    const std::string include = TLehrwerkDetails::preCheckInculdePath(title->dataBasePath(), title->dataBaseFile());
    if (!include.empty() && include != title->ISBN() + "/" && folderInDataOrVirtualStore(*title, include)) {
      title->setInstalled(true);
    }
  }
}

TFR2ProjektListe::TFR2ProjektListe() = default;
TFR2ProjektListe::~TFR2ProjektListe() = default;

void TFR2ProjektListe::setDataBasePathName(std::string_view p) {
  std::string v = sys::PathToXMLPath(p);
  // A path that neither has a drive marker (| as second character) nor starts with / is taken from
  // the working folder: data becomes <cwd>/data/.
  if (!(v.size() > 1 && v[1] == '|') && !(!v.empty() && v[0] == '/')) v = sys::joinPath(currentFolder(), v);
  fDataBasePathName = sys::IncludeTrailingSlash(v);
}

void TFR2ProjektListe::setVirtualDBPath(std::string_view p) { fVirtualDBPath = sys::PathToXMLPath(p); }
void TFR2ProjektListe::setVirtualDBPathRivo(std::string_view p) { fVirtualDBPathRivo = sys::PathToXMLPath(p); }

int TFR2ProjektListe::scanDirectories() {
  std::set<std::string> scanned;
  for (const auto& stored : fDirectoriesToScan) {
    const auto folder = sys::resolveCaseless(sys::XMLPathToPath(stored));
    if (!folder || !sys::directoryExists(*folder)) continue;
    char real[PATH_MAX];
    // Keyed by the real path when it resolves, so two entries that reach the same folder are
    // scanned once.
    const std::string key = ::realpath(folder->c_str(), real) ? std::string(real) : *folder;
    if (!scanned.insert(key).second) continue;
    for (const auto& file : sys::listFilesWithSuffix(*folder, ".xml")) {
      const std::size_t slash = file.rfind('/');
      // If a file had no slash, npos + 1 wraps to 0, giving an empty folder and the whole name.
      scanFile(file.substr(0, slash + 1), file.substr(slash + 1));
    }
  }
  return 0;
}

void TFR2ProjektListe::scanFile(const std::string& folder, const std::string& fileName) {
  const std::string full = folder + fileName;
  bool companion = false;
  if (const std::string problem = productFileProblem(full, &companion); !problem.empty()) {
    // Companion files are passed over quietly; any other non-product file gets a message.
    if (!companion) skipped("Keine Produkt-Datei: " + full + " (" + problem + ")");
    return;
  }
  // The index is the number of products accepted so far, so skipped files leave no gaps.
  auto product = std::make_unique<TFR2Projekt>(static_cast<int>(fTotalProjectCount));
  product->setDataBasePath(folder);
  product->setDataBaseFile(fileName);
  product->setVirtualDBPath(fVirtualDBPath);
  product->setVirtualDBPathRivo(fVirtualDBPathRivo);
  product->setBasicDirectories(&fBasicDirectories);
  int result;
  try {
    result = product->loadFromFile();
  } catch (const std::exception& e) {
    // One product that does not read is left out; the others still load.
    ++fNotFoundCount;
    skipped("Produkt-Datei übersprungen: " + full + " (" + e.what() + ")");
    return;
  }
  if (result != 0) {
    ++fNotFoundCount;
    skipped("Produkt-Datei übersprungen: " + full + " (Ergebnis " + std::to_string(result) + ")");
    return;
  }
  fProjektISBNs.push_back(product->ISBN());
  // Only successful loads are recorded, so each "0" here lines up with an entry of fProjektISBNs.
  fProjektLoadResults.emplace_back("0");
  ++fTotalProjectCount;
  fTotalLWCount += static_cast<uint32_t>(product->lehrwerkCount());
  for (TLehrwerk* title : product->lehrwerke().items()) fLehrwerke.add(title);
  fProjekte.push_back(std::move(product));
}

void TFR2ProjektListe::skipped(std::string message) {
  // The message goes to the logger when one is set and is kept in fScanMessages either way.
  if (fLogger) fLogger->AddLoggerEntry(TLoggerLevel::llWarningEntry, message);
  fScanMessages.push_back(std::move(message));
}

TFR2Projekt* TFR2ProjektListe::getProjectByIndex(int index) const {
  // Null outside 0 to projektCount - 1.
  if (index < 0 || index >= projektCount()) return nullptr;
  return fProjekte[static_cast<std::size_t>(index)].get();
}

void TFR2ProjektListe::setAllToInstalled() {
  for (TLehrwerk* title : fLehrwerke.items()) title->setInstalled(true);
}

}  // namespace catalog
