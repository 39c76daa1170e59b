/*
 * Reads an extra-materials catalog in two passes. loadFromFile walks the whole file as a flat node
 * list to set the list kind, version, release and install folder; loadTreeview then streams the
 * first treeview element into a TZTree and creates one TZusatzFeature per new feature GUID.
 * fillMatListFromTV turns tree nodes into TZusatzItem entries whose folders depend on the list
 * kind, and checkDataPaths approves items whose files it finds. loadTreeview reads fVersion, and
 * fillMatListFromTV reads fMatListType and fInstallPath, so loadFromFile is expected to run first.
 * Items point at features owned by fFeatures, and items of a Zusatzmaterialien list share their
 * path strings.
 */
#include "catalog/model/zusatz_materialien.h"

#include "catalog/base/catalog_error.h"
#include "catalog/model/fallback.h"
#include "catalog/model/treeview_reader.h"
#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"
#include "catalog/sys/xml_node.h"
#include "catalog/sys/xml_stream_parser.h"

namespace catalog {

namespace {

// Either name opens a materials list: "zusatzmaterialien" and "data" are the only accepted first
// elements.
bool isRootName(std::string_view name) { return name == "zusatzmaterialien" || name == "data"; }

// Field names other than the five listed are ignored, so elements inside release that are not
// release fields do nothing.
void setReleaseField(TRelease& release, std::string_view field, const std::string& value) {
  if (field == "version") {
    release.setVersion(value);
  } else if (field == "date") {
    release.setDate(value);
  } else if (field == "time") {
    release.setTime(value);
  } else if (field == "patchlevel") {
    const auto level = sys::parseWholeNumber(value);
    // Only a whole number passes, so "1.5" or "" throws instead of being truncated.
    if (!level) throw EConvertError("'" + value + "' ist kein gültiger ganzzahliger Wert");
    release.setPatchLevel(static_cast<uint16_t>(*level));
  } else if (field == "state") {
    release.setState(TRelease::strToReleaseState(value));
  }
}

}  // namespace

// An empty GUID becomes kZeroGUID, and any other GUID is kept lowercased so findFeature can
// compare without regard to letter case.
TZusatzFeature::TZusatzFeature(std::string_view GUID)
    : fGUID(GUID.empty() ? std::string(kZeroGUID) : sys::toLower(GUID)) {}

// An empty path stays empty instead of becoming a lone "/".
void TZusatzFeature::setDefaultInstallPath(std::string_view p) {
  fDefaultInstallPath = sys::PathToXMLPath(p);
  if (!fDefaultInstallPath.empty()) fDefaultInstallPath = sys::IncludeTrailingSlash(fDefaultInstallPath);
}

// Marks the feature as checked before anything can fail, so fillMatListFromTV looks for the
// fallback file <guid>.xml only once per feature even when it is missing. The outcome shows only
// in fInstallPath.
bool TZusatzFeature::loadInstallFallback(std::string_view dataBasePath) {
  fFallbackChecked = true;
  if (fGUID.empty()) return false;
  const std::string fileName = fGUID + ".xml";
  if (!sys::fileExists(sys::joinPath(sys::XMLPathToPath(dataBasePath), fileName))) return false;
  TZMaterialienFallback fallback;
  fallback.setDataBasePath(sys::IncludeTrailingSlash(dataBasePath));
  fallback.setDataBaseFile(fileName);
  // Only a fallback that loads and has entries replaces the install path; otherwise the path stays
  // as it was.
  if (fallback.loadFromFile() == 0 && !fallback.empty()) fInstallPath = fallback.fallbackPath32();
  return false;
}

namespace {

// Lets an item whose path was never set report an empty string through a const reference.
const std::string& orEmpty(const TSharedPath& p) {
  static const std::string kEmpty;
  return p ? *p : kEmpty;
}

TSharedPath storedPath(std::string_view p) { return std::make_shared<const std::string>(sys::PathToXMLPath(p)); }

// The folders a resource hands down to the file items below it, in stored
// form: the outermost resource's path and the joined default paths.
struct Inherited {
  TSharedPath path;
  TSharedPath defaultPath;
  int level = 0;
};

// The outermost resource starts the chain at level 0 with its own paths. Every deeper resource
// keeps that outermost path and only extends the default path.
Inherited inheritedFrom(const Inherited* parent, const TZTreeNodeData& node) {
  if (!parent) return {storedPath(node.path), storedPath(node.defaultPath), 0};
  Inherited own{parent->path, parent->defaultPath, parent->level + 1};
  // Joining stops once the depth reaches kMaxJoinedLevels or the parent's joined default path
  // exceeds kMaxJoinedDefaultPath. The node then hands down its parent's default path unchanged,
  // which keeps the string from growing without limit.
  if (!node.defaultPath.empty() && own.level < TZusatzMaterialien::kMaxJoinedLevels &&
      parent->defaultPath->size() <= TZusatzMaterialien::kMaxJoinedDefaultPath) {
    // Worked example: an outer default "a/" and an inner default "b/" give "a/" followed by the
    // stored form of "b/". A node without a default path shares its parent's string object instead
    // of copying it.
    own.defaultPath = std::make_shared<const std::string>(*parent->defaultPath + sys::PathToXMLPath(node.defaultPath));
  }
  return own;
}

}  // namespace

const std::string& TZusatzItem::pathName() const { return orEmpty(fPathName); }
const std::string& TZusatzItem::defaultPathName() const { return orEmpty(fPathNameDefault); }
void TZusatzItem::setPathName(std::string_view p) { fPathName = storedPath(p); }
void TZusatzItem::setDefaultPathName(std::string_view p) { fPathNameDefault = storedPath(p); }
// Takes the inherited pointers as they are, so sibling items share one string each instead of
// holding copies.
void TZusatzItem::sharePathNames(TSharedPath pathName, TSharedPath defaultPathName) {
  fPathName = std::move(pathName);
  fPathNameDefault = std::move(defaultPathName);
}

TZusatzMaterialien::TZusatzMaterialien() : fRelease(std::make_unique<TRelease>()) {}

void TZusatzMaterialien::setInstallDir(std::string_view p) { fInstallPath = sys::PathToXMLPath(p); }

// The trailing slash lets loadFromFile and loadTreeview simply append fDataBaseFile.
void TZusatzMaterialien::setDataBasePath(std::string_view p) {
  fDataBasePath = sys::IncludeTrailingSlash(sys::PathToXMLPath(p));
}

// Returns -1 for no file name, a missing file or no nodes, and -2 when the first element is not a
// root name, although the fields read during the walk are kept even then.
int TZusatzMaterialien::loadFromFile() {
  fDataLoaded = false;
  if (fDataBaseFile.empty()) return -1;
  const std::string fileName = sys::XMLPathToPath(fDataBasePath + fDataBaseFile);
  if (!sys::fileExists(fileName)) return -1;
  const auto nodes = LoadXMLNodeList(fileName);
  if (!nodes || nodes->empty()) return -1;
  // Decided from the first node only; a root name found later still sets the fields but does not
  // make the file a list.
  const bool isList = isRootName(nodes->front().Name);

  bool rootSeen = false, releaseOpen = false, treeSeen = false, kindOpen = false, firstResourcePending = true;
  for (const TXMLNode& node : *nodes) {
    const std::string& name = node.Name;
    if (isRootName(name)) {
      rootSeen = true;
      // A "zusatzmaterialien" root leaves the kind open until the first resource decides it. A
      // "data" root fixes it to NuetzlicheProgramme at once.
      if (name == "zusatzmaterialien") {
        fMatListType = TZMatListType::zmltOhne;
        kindOpen = true;
      } else {
        fMatListType = TZMatListType::zmltNuetzlicheProgramme;
      }
      for (int a = 0; a < node.attrCount(); ++a) {
        const std::string attr = node.getAttibuteName(a);
        if (attr == "version" || attr == "value") fVersion.strToVersion(node.getAttibuteValue(a));
      }
      continue;
    }
    // release opens only after the root, and installdir closes it, so value attributes of later
    // elements no longer reach the release.
    if (name == "release" && rootSeen) releaseOpen = true;
    if (name == "installdir") releaseOpen = false;
    if (name == "treeview") treeSeen = true;
    if (rootSeen) {
      for (int a = 0; a < node.attrCount(); ++a) {
        // The attribute name is compared after lowercasing, so "Value" or "VALUE" counts too.
        if (sys::toLower(node.getAttibuteName(a)) != "value") continue;
        if (releaseOpen) setReleaseField(*fRelease, name, node.getAttibuteValue(a));
        if (name == "installdir") setInstallDir(node.getAttibuteValue(a));
      }
    }
    // Only the first resource after a treeview element in a "zusatzmaterialien" file decides the
    // kind: any non-empty feature attribute makes it Zusatzmaterialien.
    if (treeSeen && kindOpen && firstResourcePending && fMatListType == TZMatListType::zmltOhne &&
        name == "resource") {
      for (int a = 0; a < node.attrCount(); ++a) {
        if (node.getAttibuteName(a) == "feature" && !node.getAttibuteValue(a).empty()) {
          fMatListType = TZMatListType::zmltZusatzmaterialien;
        }
      }
      // Without a feature attribute the list is treated as useful programs, and no later resource
      // can change the kind.
      if (fMatListType == TZMatListType::zmltOhne) fMatListType = TZMatListType::zmltNuetzlicheProgramme;
      firstResourcePending = false;
    }
  }
  if (!isList) return -2;
  fDataLoaded = true;
  return 0;
}

int TZusatzMaterialien::loadTreeview(TZTree& tv, bool resetTV, int listIndex) {
  TXmlStreamParser parser;
  // A failed load returns before the tree is cleared, so the caller's tree stays untouched.
  if (const int result = loadTreeviewFile(fDataBasePath, fDataBaseFile, parser)) return result;
  if (resetTV) tv.clear();
  // A file without a treeview still counts as loaded and leaves the tree empty, or as it was when
  // resetTV is false.
  if (!skipToTreeview(parser)) return 0;

  const bool infoIsCaption = fVersion.compare(TVersion(1, 1, 0, 0)) <= 0;
  // The parent of each open element; the first entry is the treeview level.
  std::vector<TZTree::NodeId> parents{TZTree::kNone};
  // The element whose text the next text part is: the start tag read last,
  // cleared by any other tag so that text after a child's end tag is ignored.
  std::string textOwner;
  while (parser.Scan()) {
    const TPartType type = parser.CurPartType();
    const TZTree::NodeId current = parents.back();
    switch (type) {
      case TPartType::ptStartTag:
      case TPartType::ptEmptyTag: {
        const std::string_view name = parser.CurName();
        TZTree::NodeId pushed = current;
        if (name == "resource") {
          TZTreeNodeData record;
          record.listIndex = listIndex;
          // New resources hang under the resource read last. At treeview level current is kNone,
          // which the tree takes as the root level.
          const TZTree::NodeId id = tv.addChild(current, std::move(record));
          TZTreeNodeData& data = tv.data(id);
          TZusatzFeature* newFeature = nullptr;
          for (const auto& attr : parser.CurAttr()) {
            const std::string_view n = attr.Name;
            const std::string value(attr.Value);
            if (n == "path") data.path = value;
            else if (n == "defaultpath") data.defaultPath = value;
            else if (n == "feature") {
              data.featureGUID = value;
              // A feature is created once per GUID. The lowercased compare in findFeature merges
              // GUIDs that differ only in letter case.
              if (!findFeature(value)) {
                fFeatures.push_back(std::make_unique<TZusatzFeature>(value));
                newFeature = fFeatures.back().get();
              }
            } else if (n == "fontstyle") data.fontStyle = value;
            else if (n == "fontcolor") data.fontColor = HtmlColorToColor(value);
            else if (n == "imageIndex" || n == "stateIndex") {
              if (const auto number = sys::parseWholeNumber(value)) {
                (n == "imageIndex" ? data.imageIndex : data.stateIndex) = *number;
              }
            } else if (n == "visible") {
              // Values other than "1" and "0" leave the record's default visibility. Only "0" also
              // hides the node in the tree.
              if (value == "1") data.isVisible = true;
              if (value == "0") {
                data.isVisible = false;
                tv.setVisible(id, false);
              }
            } else if (n == "directory") data.isDirectory = value == "1";
            else if (n == "expand") data.isExpanded = value == "1";
            else if (n == "blend") data.isBlended = value == "1";
            else if (n == "link") data.showAsLink = value == "1";
            else if (n == "stoppnode") data.isStoppNode = value == "1";
          }
          // Runs after the attribute loop, so a defaultpath attribute written after the feature
          // attribute still reaches the new feature.
          if (newFeature) newFeature->setDefaultInstallPath(data.defaultPath);
          // A resource whose feature is kZeroGUID takes its parent resource's feature, so features
          // pass down to nested resources.
          if (data.featureGUID == kZeroGUID && current != TZTree::kNone) {
            data.featureGUID = tv.data(current).featureGUID;
          }
          pushed = id;
        } else if (name == "installdir" && current != TZTree::kNone) {
          // An installdir element inside a resource overrides that resource's path with its value
          // attribute.
          tv.data(current).path = std::string(parser.attrValue("value"));
        }
        // Empty tags own no text, and clearing textOwner keeps text after them from landing in the
        // previous field.
        textOwner = type == TPartType::ptStartTag ? std::string(name) : std::string();
        // Non-resource start tags push current again, so elements nested inside them still attach
        // to the enclosing resource.
        if (type == TPartType::ptStartTag) parents.push_back(pushed);
        break;
      }
      case TPartType::ptEndTag:
        textOwner.clear();
        parents.pop_back();
        if (parents.empty()) return 0;
        break;
      case TPartType::ptContent:
      case TPartType::ptCData: {
        // Text at treeview level or outside a direct text element is ignored.
        if (current == TZTree::kNone || textOwner.empty()) break;
        TZTreeNodeData& data = tv.data(current);
        const std::string text(parser.CurContent());
        if (textOwner == "file") {
          data.fileName = text;
        } else if (textOwner == "info") {
          data.infoLine = text;
          if (infoIsCaption) data.caption = text;
        } else if (textOwner == "treecaption") {
          data.caption = text;
        } else if (textOwner == "hint") {
          data.hint = text;
        } else if (textOwner == "description") {
          data.description = text;
          // Removes the space after each literal backslash-n sequence: "a\n b" becomes "a\nb".
          sys::replaceAll(data.description, "\\n ", "\\n");
        }
        break;
      }
      default:
        break;
    }
  }
  return 0;
}

void TZusatzMaterialien::fillMatListFromTV(TZTree& tv) {
  fMatList.clear();
  // Per node, what it hands down; the walk visits parents first.
  std::vector<Inherited> inherited;
  // Inherited folders are computed only for Zusatzmaterialien lists, indexed by node id. The
  // pre-order walk fills a parent's entry before any child reads it.
  if (fMatListType == TZMatListType::zmltZusatzmaterialien) inherited.resize(tv.size());
  tv.forEachPreOrder([&](TZTree::NodeId id) {
    TZTreeNodeData& node = tv.data(id);
    const TZTree::NodeId parent = tv.parent(id);
    if (!inherited.empty()) inherited[id] = inheritedFrom(parent == TZTree::kNone ? nullptr : &inherited[parent], node);
    // Directory nodes and top-level resources become no items, but in a Zusatzmaterialien list
    // they still hand down their folders.
    if (node.isDirectory || parent == TZTree::kNone) return;
    auto item = std::make_unique<TZusatzItem>();
    switch (fMatListType) {
      case TZMatListType::zmltNuetzlicheProgramme: {
        const TZTreeNodeData& p = tv.data(parent);
        // Only nodes under a resource with kZeroGUID and whose itemIndex is still -1 become
        // program entries.
        if (p.featureGUID != kZeroGUID || node.itemIndex != -1) return;
        item->setPathName(p.path);
        // The default folder is the install folder joined with the parent's path, while the path
        // itself is the parent's path alone.
        item->setDefaultPathName(fInstallPath + p.path);
        break;
      }
      case TZMatListType::zmltZusatzmaterialien: {
        if (node.fileName.empty()) return;
        // Items take the folders of the enclosing resource, not their own, and share them with
        // their siblings.
        item->sharePathNames(inherited[parent].path, inherited[parent].defaultPath);
        break;
      }
      case TZMatListType::zmltOhne:
        return;
    }
    item->setFileName(node.fileName);
    item->setIsVisible(node.isVisible);
    item->setIsDirectory(node.isDirectory);
    item->setIsExpanded(node.isExpanded);
    item->setIsBlended(node.isBlended);
    item->setInformation(node.infoLine);
    item->setHintText(node.hint);
    item->setFontStyle(node.fontStyle);
    item->setFonstColor(node.fontColor);
    item->setImageIndex(node.imageIndex);
    item->setStateIndex(node.stateIndex);
    // The install fallback is looked up lazily, on the first item that uses the feature, against
    // the data base folder.
    if (TZusatzFeature* feature = findFeature(node.featureGUID)) {
      item->setFeature(feature);
      if (!feature->fallbackChecked()) feature->loadInstallFallback(fDataBasePath);
    }
    // Records the item's position in fMatList on the tree node, linking the node to its list
    // entry.
    node.itemIndex = static_cast<int32_t>(fMatList.size());
    fMatList.push_back(std::move(item));
  });
}

std::string TZusatzMaterialien::checkDataPaths(const std::vector<std::string>* directoryList) {
  // Without a loaded list or a folder list nothing is checked. The result is an empty string in
  // every case.
  if (!fDataLoaded || !directoryList) return {};
  for (const auto& entry : *directoryList) {
    const std::string folder = sys::IncludeTrailingSlash(entry);
    if (!sys::directoryExists(sys::XMLPathToPath(folder))) continue;
    for (const auto& item : fMatList) {
      if (item->isDirectory()) continue;
      // Once an item's path differs from its default, it is checked at that path for every folder,
      // independent of the folder.
      if (item->defaultPathName() != item->pathName()) {
        if (sys::fileExists(sys::XMLPathToPath(item->pathName() + item->fileName()))) item->setApproved(true);
      } else if (sys::directoryExists(sys::XMLPathToPath(folder + item->defaultPathName())) &&
                 sys::fileExists(sys::XMLPathToPath(folder + item->defaultPathName() + item->fileName()))) {
        // Rewrites the path, so the path no longer equals the default and later folders only check
        // this one. The first folder holding the file wins.
        item->setPathName(folder + item->defaultPathName());
        item->setApproved(true);
      }
    }
  }
  return {};
}

TZusatzFeature* TZusatzMaterialien::findFeature(std::string_view aFeatureGUID) const {
  // Lowercases the wanted GUID, matching the lowercased GUIDs the TZusatzFeature constructor
  // stores.
  const std::string wanted = sys::toLower(aFeatureGUID);
  for (const auto& f : fFeatures) {
    if (f->GUID() == wanted) return f.get();
  }
  return nullptr;
}

// Returns the first match in pre-order, or kNone. Unlike the list lookup, it compares GUIDs
// exactly, letter case included.
TZTree::NodeId TZusatzMaterialien::findFeature(std::string_view aFeatureGUID, const TZTree& aVTV) {
  TZTree::NodeId found = TZTree::kNone;
  aVTV.forEachPreOrder([&](TZTree::NodeId id) {
    if (found == TZTree::kNone && aVTV.data(id).featureGUID == aFeatureGUID) found = id;
  });
  return found;
}

TZusatzItem* TZusatzMaterialien::getZusatzItem(int index) const {
  // Out-of-range indexes, negative ones included, give null instead of failing.
  if (index < 0 || index >= itemCount()) return nullptr;
  return fMatList[static_cast<std::size_t>(index)].get();
}

void TZusatzMaterialien::setZusatzitem(int index, std::unique_ptr<TZusatzItem> zItem) {
  // A bad index or a null item leaves the list unchanged. Otherwise the old item is destroyed by
  // the replacement.
  if (index < 0 || index >= itemCount() || !zItem) return;
  fMatList[static_cast<std::size_t>(index)] = std::move(zItem);
}

TZusatzFeature* TZusatzMaterialien::getFeature(int index) const {
  if (index < 0 || index >= featureCount()) return nullptr;
  return fFeatures[static_cast<std::size_t>(index)].get();
}

}  // namespace catalog
