// A title's extra materials: files grouped in a tree, often belonging to
// separately installed features, and useful programs. One extra-materials
// XML file (root zusatzmaterialien or data) gives one TZusatzMaterialien: its
// header, the tree of its resources (built on a TreeModel the user interface
// draws) and the flat list of file items derived from that tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/base/release.h"
#include "catalog/sys/tree_model.h"
#include "catalog/base/tools.h"
#include "catalog/base/version.h"

namespace catalog {

enum class TZMatListType : uint8_t { zmltOhne, zmltZusatzmaterialien, zmltNuetzlicheProgramme };

inline constexpr const char* kZeroGUID = "{00000000-0000-0000-0000-000000000000}";

// The record of one node of the extra-materials tree.
struct TZTreeNodeData {
  int32_t itemIndex = -1;  // index of the node's item in matList, -1 while none
  int32_t listIndex = 0;   // which of the title's two lists the node came from
  std::string path;         // folder as written (attribute path, or an installdir child)
  std::string defaultPath;  // default folder, relative
  std::string fileName;
  std::string featureGUID = kZeroGUID;
  std::string caption;
  std::string infoLine;
  std::string hint;
  std::string fontStyle;
  TColor fontColor = 0xFFFFFF;
  bool isVisible = true;
  bool isDirectory = false;
  bool isExpanded = false;
  bool isBlended = false;
  bool isStoppNode = false;
  bool showAsLink = false;
  int32_t imageIndex = 0;
  int32_t stateIndex = 0;
  std::string description;
};

using TZTree = sys::TreeModel<TZTreeNodeData>;

// One separately installed feature, named by a GUID.
class TZusatzFeature {
 public:
  // The GUID is kept in lower case; an empty one becomes the zero GUID.
  explicit TZusatzFeature(std::string_view GUID);

  const std::string& GUID() const { return fGUID; }
  void setGUID(std::string_view g) { fGUID = g; }
  // The feature's folder from its fallback file; empty when none.
  const std::string& installPath() const { return fInstallPath; }
  const std::string& defaultInstallPath() const { return fDefaultInstallPath; }
  // Stored form with a trailing "/" when not empty.
  void setDefaultInstallPath(std::string_view p);
  const std::string& infoText() const { return fInfoText; }
  void setInfoText(std::string_view t) { fInfoText = t; }
  const std::string& hintText() const { return fHintText; }
  void setHintText(std::string_view t) { fHintText = t; }
  bool fallbackChecked() const { return fFallbackChecked; }

  // Reads "<GUID>.xml" in dataBasePath, when it exists, as the feature's
  // fallback file and takes its folder as installPath. Always false.
  bool loadInstallFallback(std::string_view dataBasePath);

 private:
  std::string fGUID;
  std::string fInstallPath;
  std::string fDefaultInstallPath;
  std::string fInfoText;
  std::string fHintText;
  bool fFallbackChecked = false;
};

// A folder in stored form that several items may share.
using TSharedPath = std::shared_ptr<const std::string>;

// One file entry of the tree.
class TZusatzItem {
 public:
  const std::string& fileName() const { return fFileName; }
  void setFileName(std::string_view f) { fFileName = f; }
  const std::string& pathName() const;
  void setPathName(std::string_view p);
  const std::string& defaultPathName() const;
  void setDefaultPathName(std::string_view p);
  // Takes both folders as they are (already in stored form), shared with
  // the other items below the same resource.
  void sharePathNames(TSharedPath pathName, TSharedPath defaultPathName);
  std::string fullFileName() const { return pathName() + fFileName; }

  bool approved() const { return fApproved; }
  void setApproved(bool v) { fApproved = v; }
  bool isVisible() const { return fIsVisible; }
  void setIsVisible(bool v) { fIsVisible = v; }
  bool isDirectory() const { return fIsDirectory; }
  void setIsDirectory(bool v) { fIsDirectory = v; }
  bool isExpanded() const { return fIsExpanded; }
  void setIsExpanded(bool v) { fIsExpanded = v; }
  bool isBlended() const { return fIsBlended; }
  void setIsBlended(bool v) { fIsBlended = v; }
  const std::string& information() const { return fInformation; }
  void setInformation(std::string_view t) { fInformation = t; }
  const std::string& hintText() const { return fHintText; }
  void setHintText(std::string_view t) { fHintText = t; }
  const std::string& fontStyle() const { return fFontStyle; }
  void setFontStyle(std::string_view s) { fFontStyle = s; }
  TColor fonstColor() const { return fFonstColor; }
  void setFonstColor(TColor c) { fFonstColor = c; }
  int32_t imageIndex() const { return fImageIndex; }
  void setImageIndex(int32_t i) { fImageIndex = i; }
  int32_t stateIndex() const { return fStateIndex; }
  void setStateIndex(int32_t i) { fStateIndex = i; }
  TZusatzFeature* feature() const { return fFeature; }
  void setFeature(TZusatzFeature* f) { fFeature = f; }

 private:
  std::string fFileName;
  TSharedPath fPathName;         // null: empty
  TSharedPath fPathNameDefault;  // null: empty
  bool fApproved = false;
  bool fIsVisible = true;
  bool fIsDirectory = false;
  bool fIsExpanded = false;
  bool fIsBlended = false;
  std::string fInformation;
  std::string fHintText;
  std::string fFontStyle;
  TColor fFonstColor = 0xFFFFFF;
  int32_t fImageIndex = 0;
  int32_t fStateIndex = 0;
  TZusatzFeature* fFeature = nullptr;
};

class TZusatzMaterialien {
 public:
  // A file item of a list of extra materials takes the folders of the
  // resources above it: the outermost one's path, and the default paths of
  // all of them joined from the outermost down. The join follows at most
  // this many levels from the top of the tree, and a level adds its default
  // path only while the join is at most kMaxJoinedDefaultPath bytes long;
  // deeper or further levels add nothing. Real trees stay far below both
  // bounds; they keep a hostile file's cost linear in its size.
  static constexpr int kMaxJoinedLevels = 64;
  static constexpr std::size_t kMaxJoinedDefaultPath = 4096;

  TZusatzMaterialien();

  // Reads the header of dataBasePath + dataBaseFile. 0 read; -1 no file
  // name, no such file, the file cannot be read or holds no element; -2 the
  // first element is neither zusatzmaterialien nor data. A release block with
  // a patch level that is not a whole number throws EConvertError.
  int loadFromFile();

  // Adds the file's resources as nodes of tv (emptied first when resetTV).
  // 0 done; 2 the file does not exist or cannot be read; -3 no file name.
  int loadTreeview(TZTree& tv, bool resetTV, int listIndex);
  // Rebuilds matList from the tree's nodes (see the list kinds). Items
  // below the same resource share its folders; each resource's folders are
  // joined once, from its parent's.
  void fillMatListFromTV(TZTree& tv);
  // Marks the items whose files exist below the given base folders (stored
  // form). The text result is always empty.
  std::string checkDataPaths(const std::vector<std::string>* directoryList);

  // The first feature whose GUID equals the given one in lower case.
  TZusatzFeature* findFeature(std::string_view aFeatureGUID) const;
  // The first node of the tree, in pre-order, whose featureGUID equals the
  // text exactly; TZTree::kNone when none.
  static TZTree::NodeId findFeature(std::string_view aFeatureGUID, const TZTree& aVTV);

  bool dataLoaded() const { return fDataLoaded; }
  const TVersion& version() const { return fVersion; }
  const TRelease& release() const { return *fRelease; }
  const std::string& installDir() const { return fInstallPath; }
  void setInstallDir(std::string_view p);
  const std::string& tabCaption() const { return fTabCaption; }
  const std::string& dataBasePath() const { return fDataBasePath; }
  // Stored form with a trailing "/".
  void setDataBasePath(std::string_view p);
  const std::string& dataBaseFile() const { return fDataBaseFile; }
  void setDataBaseFile(std::string_view f) { fDataBaseFile = f; }
  TZMatListType listType() const { return fMatListType; }

  int itemCount() const { return static_cast<int>(fMatList.size()); }
  TZusatzItem* getZusatzItem(int index) const;
  void setZusatzitem(int index, std::unique_ptr<TZusatzItem> zItem);
  int featureCount() const { return static_cast<int>(fFeatures.size()); }
  TZusatzFeature* getFeature(int index) const;

 private:
  bool fDataLoaded = false;
  TVersion fVersion{1, 0, 0, 0};
  std::unique_ptr<TRelease> fRelease;
  std::string fInstallPath;
  std::string fTabCaption = "Zusatzmaterialien";
  std::string fDataBasePath;
  std::string fDataBaseFile;
  TZMatListType fMatListType = TZMatListType::zmltOhne;
  std::vector<std::unique_ptr<TZusatzItem>> fMatList;
  std::vector<std::unique_ptr<TZusatzFeature>> fFeatures;
};

}  // namespace catalog
