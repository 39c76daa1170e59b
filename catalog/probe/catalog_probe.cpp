/*
 * Turns what the catalog model has loaded into JSON text, for the probe tool and its tests. A
 * small writer, Json, appends tokens to one string and places commas itself: for each open object
 * or array it tracks whether an element has been written yet. Each public function builds one
 * Json, writes keys in a fixed order and returns the text. probeScanLines writes one object per
 * title and releases each title's details right after reading its layout. probeOpenJson loads the
 * details and both trees, then hands the same writer to helpers for pages, covers, tabs, the
 * trees, extras and extra files.
 */
#include "catalog/probe/catalog_probe.h"

#include <cstdio>

#include "catalog/sys/text.h"

namespace catalog {

namespace {

// Builds JSON text; commas are placed by the writer.
class Json {
 public:
  Json& beginObject() { return open('{'); }
  Json& endObject() { return close('}'); }
  Json& beginArray() { return open('['); }
  Json& endArray() { return close(']'); }
  // Writes the quoted key and a colon, then sets fAfterKey so the value that follows gets no comma
  // of its own. Each key must be followed by exactly one value or container; otherwise the next
  // element would lose its comma.
  Json& key(std::string_view k) {
    separate();
    fOut += jsonString(k);
    fOut += ':';
    fAfterKey = true;
    return *this;
  }
  Json& value(std::string_view s) { return raw(jsonString(s)); }
  Json& value(const char* s) { return value(std::string_view(s)); }
  Json& value(const std::string& s) { return value(std::string_view(s)); }
  Json& value(bool b) { return raw(b ? "true" : "false"); }
  Json& value(int64_t n) { return raw(std::to_string(n)); }
  Json& value(int n) { return value(static_cast<int64_t>(n)); }
  Json& value(uint32_t n) { return value(static_cast<int64_t>(n)); }
  Json& null() { return raw("null"); }
  template <typename T>
  Json& field(std::string_view k, const T& v) {
    key(k);
    return value(v);
  }
  Json& strings(std::string_view k, const std::vector<std::string>& list) {
    key(k).beginArray();
    for (const auto& s : list) value(s);
    return endArray();
  }
  const std::string& str() const { return fOut; }

 private:
  // A value right after a key takes no comma and leaves the container's flag alone, because the
  // key already cleared it. Otherwise the innermost container's first element only clears the
  // flag, and later elements get a leading comma. For {"a":1,"b":2}, key a finds the flag true and
  // writes no comma; key b finds it false and writes one. With no container open, nothing is
  // written.
  void separate() {
    if (fAfterKey) {
      fAfterKey = false;
      return;
    }
    if (!fFirst.empty()) {
      if (!fFirst.back()) fOut += ',';
      fFirst.back() = false;
    }
  }
  Json& raw(std::string_view text) {
    separate();
    fOut += text;
    return *this;
  }
  // Separates like any value, then pushes a true flag for the new container.
  Json& open(char c) {
    separate();
    fOut += c;
    fFirst.push_back(true);
    return *this;
  }
  // A closing bracket needs no separator. Popping restores the outer container's flag, which was
  // already cleared when this container opened, so each close must pair with an open.
  Json& close(char c) {
    fOut += c;
    fFirst.pop_back();
    return *this;
  }
  std::string fOut;
  // One flag per open container, innermost last; it stays true until that container's first
  // element is written.
  std::vector<bool> fFirst;
  bool fAfterKey = false;
};

// Writes a tree as nested objects with a "children" array each, walking it
// without recursion.
template <typename R, typename Fields>
void writeTree(Json& j, const sys::TreeModel<R>& tree, Fields fields) {
  using Tree = sys::TreeModel<R>;
  j.beginArray();
  typename Tree::NodeId id = tree.firstTopLevel();
  // Preorder walk. Each node opens its object and its "children" array before descending. A leaf
  // closes itself; if it has no next sibling, the walk climbs through its parents, closing each
  // parent's array and object, until one has a sibling. Example: A with one child B gives
  // [{A…,"children":[{B…,"children":[]}]}].
  while (id != Tree::kNone) {
    j.beginObject();
    fields(j, id, tree.data(id));
    j.key("children").beginArray();
    if (tree.firstChild(id) != Tree::kNone) {
      id = tree.firstChild(id);
      continue;
    }
    for (;;) {
      j.endArray().endObject();
      if (tree.nextSibling(id) != Tree::kNone) {
        id = tree.nextSibling(id);
        break;
      }
      id = tree.parent(id);
      // Climbing past a top-level node that has no sibling leaves id at kNone, which also ends the
      // outer loop.
      if (id == Tree::kNone) break;
    }
  }
  j.endArray();
}

int layoutValue(TLehrwerkLayout l) { return static_cast<int>(l); }

// Short names in the order blListe returns them.
std::vector<std::string> regionNames(const TBundeslaender& b) {
  std::vector<std::string> names;
  for (const TBundesLand land : b.blListe()) names.push_back(TBundeslaender::getLandStrKurz(land));
  return names;
}

// One object per page; used for the page list and for both covers.
void writePage(Json& j, const TPageInfo& p) {
  j.beginObject()
      .field("number", p.seitenNummer())
      .field("double", p.doppelSeite())
      .field("lores", p.fileNameLoRes())
      .field("hires", p.fileNameHiRes())
      .field("keywords", p.keywords())
      .endObject();
}

void writeTabs(Json& j, const TLehrwerkDetails& d) {
  j.key("tabs").beginArray();
  for (int t = 0; t < d.tabCount(); ++t) {
    // getMaterialien(t) is dereferenced for every t from 0 to tabCount()-1; each tab is written
    // with its items nested inside.
    const TMaterialien& list = *d.getMaterialien(t);
    j.beginObject()
        .field("caption", list.tabCaption())
        .field("type", static_cast<int>(list.typ()))
        .field("file", list.dataBaseFile())
        .field("guid", list.GUID())
        .field("dataPath", list.dataPath())
        .field("installState", static_cast<int>(list.dataInstallState()))
        .field("thumbPath", list.thumbPathAbs());
    j.key("items").beginArray();
    for (int i = 0; i < list.totalCount(); ++i) {
      const TMatItem& item = *list.itemAt(i);
      j.beginObject()
          .field("title", item.title())
          .field("file", item.fileName())
          .field("type", static_cast<int>(item.typ()))
          .field("pages", item.pPageStr())
          .strings("chapters", item.chapters())
          .field("thumb", item.thumbnail())
          .field("thumbAvail", item.thumbFileAvail())
          .field("keywords", item.keyWords())
          .endObject();
    }
    j.endArray().endObject();
  }
  j.endArray();
}

void writeExtras(Json& j, const TLehrwerkDetails& d, const TZTree& tree) {
  j.key("extras").beginObject();
  j.key("lists").beginArray();
  // Only slots 0 and 1 are tried and a null list is skipped, so "lists" holds zero to two objects,
  // and "slot" tells which slot each came from.
  for (int slot = 0; slot < 2; ++slot) {
    const TZusatzMaterialien* list = d.getZMList(slot);
    if (!list) continue;
    j.beginObject()
        .field("slot", slot)
        .field("file", list->dataBaseFile())
        .field("kind", static_cast<int>(list->listType()))
        .field("installDir", list->installDir());
    j.key("items").beginArray();
    for (int i = 0; i < list->itemCount(); ++i) {
      const TZusatzItem& item = *list->getZusatzItem(i);
      j.beginObject()
          .field("file", item.fileName())
          .field("path", item.pathName())
          .field("defaultPath", item.defaultPathName())
          .field("approved", item.approved())
          .endObject();
    }
    j.endArray().endObject();
  }
  j.endArray();
  j.key("tree");
  // The node id is not used; only the node's data is written.
  writeTree(j, tree, [](Json& o, TZTree::NodeId id, const TZTreeNodeData& n) {
    o.field("caption", n.caption)
        .field("file", n.fileName)
        .field("feature", n.featureGUID)
        .field("visible", n.isVisible)
        .field("item", n.itemIndex);
  });
  j.endObject();
}

}  // namespace

std::string jsonString(std::string_view text) {
  const std::string valid = sys::toValidUtf8(text);
  std::string out = "\"";
  for (const char c : valid) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // The cast is needed because char may be signed: bytes of 0x80 and up would compare as
        // negative and be escaped.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
          out += buf;
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
  return out;
}

std::vector<std::string> probeScanLines(TFR2ProjektListe& list) {
  TLehrwerke sorted = list.lehrwerke();
  // Lines come out in the order sortByTitle leaves in sorted.
  sorted.sortByTitle();
  std::vector<std::string> lines;
  for (TLehrwerk* title : sorted.items()) {
    int layout = -1;
    // layout stays -1 when the title has no data file or loadDetails returns nonzero.
    if (!title->dataBaseFile().empty() && title->loadDetails() == 0) layout = layoutValue(title->details()->layout());
    // freeDetails runs for every title, so the loop keeps at most one title's details loaded at a
    // time.
    title->freeDetails();
    // product may be null; product and productFile are then written as empty strings.
    const TFR2Projekt* product = list.getProjectByIndex(title->projektIndex());
    Json j;
    j.beginObject()
        .field("isbn", title->ISBN())
        .field("title", title->titel())
        .field("installed", title->isInstalled())
        .field("layout", layout)
        .field("vendor", static_cast<int>(title->vendor()))
        .strings("region", regionNames(title->bundeslaender()))
        .field("laender", title->laendername())
        .field("product", product ? product->titel() : std::string())
        .field("productFile", product ? product->dataBasePath() + product->dataBaseFile() : std::string())
        .field("file", title->dataBasePath() + title->dataBaseFile())
        .field("bestellnummer", title->bestellnummer())
        .field("thumbI", title->thumbLoadResultI())
        .field("thumbU", title->thumbLoadResultU())
        .endObject();
    lines.push_back(j.str());
  }
  return lines;
}

// An exact match is searched over the whole list before any caseless match. With titles "x1" and,
// later, "X1", a search for "X1" returns the later, exact one.
TLehrwerk* findTitleByISBN(const TFR2ProjektListe& list, std::string_view isbn) {
  for (TLehrwerk* title : list.lehrwerke().items()) {
    if (title->ISBN() == isbn) return title;
  }
  for (TLehrwerk* title : list.lehrwerke().items()) {
    if (sys::equalsCaseless(title->ISBN(), isbn)) return title;
  }
  return nullptr;
}

std::string probeOpenJson(TLehrwerk& title) {
  // The results of loadDetails and loadTreeview are reported as "result" and "treeResult"; the
  // return value of loadZTreeview is not kept.
  const int result = title.loadDetails();
  TLehrwerkDetails& d = *title.details();
  // Both trees are filled from the details object and live only for this call.
  TChapterTree chapters;
  TZTree extras;
  const int treeResult = d.loadTreeview(chapters);
  d.loadZTreeview(extras);

  Json j;
  j.beginObject()
      .field("isbn", title.ISBN())
      .field("title", title.titel())
      .field("result", result)
      .field("treeResult", treeResult)
      .field("layout", layoutValue(d.layout()))
      .field("guid", d.GUID())
      .field("version", d.version())
      .field("subtitle", d.untertitel())
      .field("tabCaption", d.tabCaption())
      .field("titleButton", d.titleButtonPathName())
      .field("minPage", d.minPage())
      .field("maxPage", d.maxPage())
      .field("previewPath", d.pageInfos().previewPath())
      .field("previewFallback", d.pagePreviewFallback());
  j.key("pages").beginArray();
  // Pages are written in index order through pageInfoFromIndex.
  for (int i = 0; i < d.pageInfos().count(); ++i) writePage(j, *d.pageInfos().pageInfoFromIndex(i));
  j.endArray();
  // The covers U1 and U4 are written as two keys of one object.
  j.key("covers").beginObject();
  j.key("U1");
  writePage(j, *d.pageInfos().U1());
  j.key("U4");
  writePage(j, *d.pageInfos().U4());
  j.endObject();
  writeTabs(j, d);
  j.strings("includes", d.materialienIncludes());
  j.key("tree");
  writeTree(j, chapters, [](Json& o, TChapterTree::NodeId, const TTreeNodeData& n) {
    o.field("caption", n.caption)
        .field("chap", n.kapNumBuch)
        .field("ichap", n.itemChap)
        .field("pageMin", n.pageRangeMin)
        .field("pageMax", n.pageRangeMax);
  });
  writeExtras(j, d, extras);
  j.key("extraFiles").beginArray();
  for (int i = 0; i < d.extraFiles().count(); ++i) {
    const TExtraFile& f = *d.extraFiles().getExtraFile(i);
    j.beginObject()
        .field("type", f.typ())
        .field("path", f.path())
        .field("file", f.fileName())
        .field("caption", f.caption())
        .endObject();
  }
  j.endArray();
  j.strings("imprint", d.impressum());
  j.strings("debug", d.debugMessages());
  j.endObject();
  return j.str();
}

namespace {

// Names are indexed by the enum's integer value, so their order has to follow the TQVDriveType
// declaration; the test expects "fixed" and "cdrom".
const char* driveTypeName(TQVDriveType type) {
  static constexpr const char* kNames[] = {"unknown", "cdrom", "dvdrom", "removable", "fixed", "remote", "ramdisk"};
  return kNames[static_cast<int>(type)];
}

const char* driveStateName(TQVDriveState state) {
  static constexpr const char* kNames[] = {"unmounted", "mounted", "notready"};
  return kNames[static_cast<int>(state)];
}

const char* bookmarkTypeName(TBookmarkType type) {
  static constexpr const char* kNames[] = {"undef", "bookmark", "folder", "separator"};
  return kNames[static_cast<int>(type)];
}

}  // namespace

// Calls loadFromFile on the module's own preferences object, so the call changes that object's
// state. "exists" is checked on the same file name after loading.
std::string probePreferencesJson(TdModule& module) {
  TUserPrefrences& p = module.userPreferences();
  const int result = p.loadFromFile();
  Json j;
  j.beginObject().field("file", p.fileName()).field("exists", sys::fileExists(p.fileName())).field("result", result);
  const TRect& r = p.mainWin();
  // Written as a bare array of Left, Top, Right, Bottom; the test's defaults give [0,0,1024,768].
  j.key("mainWin").beginArray().value(r.Left).value(r.Top).value(r.Right).value(r.Bottom).endArray();
  j.field("mainState", static_cast<int>(p.mainState()))
      .field("viewModeTitleSelect", static_cast<int>(p.viewModeTitleSelect()))
      .field("viewModeBook", static_cast<int>(p.viewModeBook()))
      .field("searchOptGanzWort", p.searchOptGanzWort())
      .field("searchOptGrossKlein", p.searchOptGrossKlein())
      .field("titleShowMode", static_cast<int>(p.fTitelShowMode))
      .field("showEmptyTabs", p.fShowEmptyTabs)
      .field("dlgEinstellungenLeft", p.dlgEinstellungenLeft())
      .field("dlgEinstellungenTop", p.dlgEinstellungenTop())
      .strings("searchHistory", p.searchHistory());
  j.key("programs").beginArray();
  for (int i = 0; i < p.programCount(); ++i) {
    const TProgramConfiguration& e = *p.getExternProgram(i);
    j.beginObject()
        .field("name", e.name())
        .field("exeName", e.exeName())
        .field("exePath", e.exePath())
        .field("commandLine", e.befehlsZeile())
        .field("workDir", e.workDir())
        .field("pathEnvVar", e.pathEnvVar())
        .field("showMode", e.showMode())
        .strings("extensions", e.extensions())
        .endObject();
  }
  j.endArray().endObject();
  return j.str();
}

std::string probeBookmarksJson(TdModule& module) {
  Tqv2BookmarkList& list = module.bookmarkList();
  Json j;
  j.beginObject()
      .field("file", XMLPathToPath(list.dataBasePath() + list.dataBaseFile()))
      .field("olderFolder", XMLPathToPath(list.dataBasePathEinsNull()));
  j.key("bookmarks").beginArray();
  for (int i = 0; i < list.count(); ++i) {
    const Tqv2Bookmark& b = *list.getBookmark(i);
    j.beginObject()
        .field("type", bookmarkTypeName(b.typ()))
        .field("version10", b.version10())
        .field("lehrwerkGUID", b.lehrwerkGUID())
        .field("lehrwerkISBN", b.lehrwerkISBN())
        .field("matGUID", b.matGUID())
        .field("titel", b.titel())
        .field("bemerkung", b.bemerkung())
        .field("seite", b.seite())
        .field("kapitel", b.kapitel())
        .field("filterMode", static_cast<int>(b.filterMode()))
        .field("tabSheet", b.tabSheet())
        .field("matListType", static_cast<int>(b.matListType()))
        .field("docIndex", b.docIndex())
        .field("docName", b.docName())
        .field("docTitle", b.docTitle())
        .field("addDate", b.addDate())
        .field("modifyDate", b.modifyDate())
        .field("lastVisit", b.lastVisit())
        .endObject();
  }
  j.endArray().endObject();
  return j.str();
}

std::string probeDrivesJson(TdModule& module) {
  TDriveSets& drives = module.driveSets();
  Json j;
  j.beginObject().key("drives").beginArray();
  for (int i = 0; i < drives.count(); ++i) {
    const TDriveSet& d = *drives.getDrive(i);
    j.beginObject()
        .field("letter", d.driveLetter())
        .field("root", d.rootPath())
        .field("type", driveTypeName(d.driveType()))
        .field("state", driveStateName(d.driveState()))
        .field("name", d.driveName())
        .endObject();
  }
  j.endArray().endObject();
  return j.str();
}

}  // namespace catalog
