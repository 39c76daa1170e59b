/*
 * Reads a title file with a book root into TLehrwerkDetails. loadFromFile resets the state, loads
 * the file as a flat list of XML nodes, reads the root's attributes, and walks the remaining nodes
 * once while tracking the current section. Page previews and release blocks go to their own
 * readers, and every node also passes through handleGeneral. Includes of material types become
 * TMaterialien tabs, and "zu" or "np" includes fill the two extra-material slots. finish then
 * checks the extra files and gives each tab its thumbnail fallback folder and number. loadTreeview
 * reads the chapter tree separately with a stream parser.
 */
#include "catalog/model/lehrwerk_details.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "catalog/base/catalog_types.h"
#include "catalog/model/fallback.h"
#include "catalog/model/treeview_reader.h"
#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"
#include "catalog/base/tools.h"
#include "catalog/sys/xml_node.h"
#include "catalog/sys/xml_stream_parser.h"

namespace catalog {

namespace {

// Pushed after the lines of each dialog nlist. A later program imprint section clears the imprint
// when it ends with this marker, and walk drops a trailing marker.
constexpr const char* kNlistMarker = "***nlist**";
// Page numbers are kept in 16 bits.
constexpr int kMaxPageNumber = 0xFFFF;

// The walk's current section starts at its element and lasts until another section element
// appears; pagepreviews and release set it back to none.
enum class Section { none, treeview, dialog, extrafiles, imprint };

// This gives only the default layout; a layout attribute on the root overrides it.
TLehrwerkLayout layoutOfVendor(TVendorID vendor) {
  switch (vendor) {
    case TVendorID::veMaubrecht: return TLehrwerkLayout::llMaubrecht;
    case TVendorID::veOderlin: return TLehrwerkLayout::llOderlin;
    case TVendorID::veHalvestrup: return TLehrwerkLayout::llHalvestrup;
    case TVendorID::veTramwick: return TLehrwerkLayout::llTramwick;
    case TVendorID::veEbbensol: return TLehrwerkLayout::llEbbensol;
    case TVendorID::veUnDef: break;
  }
  return TLehrwerkLayout::llDefault;
}

// Formats at least two digits: 3 gives "03" and 12 gives "12"; these name the numbered thumbnail
// fallback subfolders.
std::string twoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// The value of the first attribute with that name (exact case), and whether
// there is one.
bool attribute(const TXMLNode& node, std::string_view name, std::string& value) {
  for (int a = 0; a < node.attrCount(); ++a) {
    if (node.getAttibuteName(a) == name) {
      value = node.getAttibuteValue(a);
      return true;
    }
  }
  return false;
}

// A page value: a whole number, else the number its leading digits form (0
// without any), saturated at the 32-bit range.
int64_t pageNumber(std::string_view value) {
  // When the whole value is not a number, its leading digits count: "12a" gives 12, and "front"
  // gives 0. The min keeps the running number at INT32_MAX or below, so the next multiplication by
  // 10 stays far inside int64_t.
  if (const auto n = sys::parseWholeNumber(value)) return *n;
  int64_t number = 0;
  for (std::size_t i = 0; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    number = std::min<int64_t>(number * 10 + (value[i] - '0'), INT32_MAX);
  }
  return number;
}

bool isMaterialsType(std::string_view type) {
  // Includes of these types become material tabs: an empty type, the five names listed, or any
  // type of three or more characters that starts with "so" and ends in a digit, such as "so1".
  // "so" alone does not qualify.
  if (type.empty() || type == "cluster" || type == "datapool" || type == "ab" || type == "lo" || type == "im") {
    return true;
  }
  return type.size() >= 3 && type.substr(0, 2) == "so" && type.back() >= '0' && type.back() <= '9';
}

}  // namespace

TLehrwerkDetails::TLehrwerkDetails()
    : fPageInfos(std::make_unique<TPageList>()), fExtraFiles(std::make_unique<TExtraFiles>()) {}

TLehrwerkDetails::~TLehrwerkDetails() {
  // Tabs are removed from the last to the first, so each removal leaves the lower indices
  // unchanged, and deletedMat releases each list's filter before the list goes.
  for (int i = tabCount() - 1; i >= 0; --i) deletedMat(i);
}

void TLehrwerkDetails::setDataBasePath(std::string_view p) {
  fDataBasePath = sys::IncludeTrailingSlash(sys::PathToXMLPath(p));
}
void TLehrwerkDetails::setVirtualDBPath(std::string_view p) { fVirtualDBPath = sys::PathToXMLPath(p); }
void TLehrwerkDetails::setVirtualDBPathRivo(std::string_view p) { fVirtualDBPathRivo = sys::PathToXMLPath(p); }

// The page list, extra files, material tabs, include lines, imprint and debug messages are not
// cleared here, so they collect across repeated loads.
void TLehrwerkDetails::reset(TVendorID vendor) {
  fDataLoaded = false;
  fDataValid = false;
  fVersion.clear();
  fEdition = 1;
  fRelease.reset();
  fGUID.clear();
  fType.clear();
  fTitel.clear();
  fUntertitel.clear();
  fISBN.clear();
  fKlassenstufen.clear();
  fThemenGebiete = {};
  fRegion.clear();
  fLayout = layoutOfVendor(vendor);
  // Min and max both at 0 mean that no page range is known yet; readPagePreviews tests for exactly
  // this.
  fMinPage = fMaxPage = 0;
  fPreviewFallbackDir.clear();
  fPrevFallbackActive = false;
  fTitleButtonPath.clear();
  fTitleButtonFile.clear();
  fTabCaption = "Vozudived";
  fSearchOptionAvail = true;
  fPublChunkPath.clear();
  fLastExtraFilePath.clear();
}

// Results: -3 no file name, 2 the file is missing, -4 the XML did not load (the error goes to the
// debug messages), -1 no nodes, and otherwise 0. The 0 includes a root that is not book, which
// counts as loaded but not valid.
int TLehrwerkDetails::loadFromFile(TVendorID vendor) {
  reset(vendor);
  if (fDataBaseFile.empty()) return -3;
  const std::string fileName = sys::XMLPathToPath(fDataBasePath + fDataBaseFile);
  if (!sys::fileExists(fileName)) return 2;
  fDebugMessages.push_back("Lade LW-XML: " + fileName);
  std::string error;
  const auto nodes = LoadXMLNodeList(fileName, &error);
  if (!nodes) {
    fDebugMessages.push_back("Fehler: " + error);
    return -4;
  }
  if (nodes->empty()) return -1;
  if (nodes->front().Name == "book") {
    fDataValid = true;
    const TXMLNode& root = nodes->front();
    for (int a = 0; a < root.attrCount(); ++a) {
      const std::string name = root.getAttibuteName(a);
      const std::string value = root.getAttibuteValue(a);
      // Either "value" or "version" sets the version, and the later attribute wins.
      if (name == "value" || name == "version") fVersion = value;
      else if (name == "layout") fLayout = TLehrwerkLayoutMgr::strToLehrwerkLayout(value);
      else if (name == "search-option") fSearchOptionAvail = value == "1";
    }
    walk(*nodes);
  }
  fDataLoaded = true;
  if (fDataValid) finish();
  return 0;
}

void TLehrwerkDetails::walk(const TXMLNodeList& nodes) {
  Section section = Section::none;
  const int count = static_cast<int>(nodes.size());
  // Starts at 1 because the root node was already read in loadFromFile.
  for (int i = 1; i < count; ++i) {
    const TXMLNode& node = nodes[static_cast<std::size_t>(i)];
    const std::string& name = node.Name;
    if (name == "pagepreviews") {
      // readPagePreviews returns the index of the first node it did not use; subtracting 1 lets
      // the loop's ++i land on that node, so walk still visits it.
      i = readPagePreviews(nodes, i) - 1;
      section = Section::none;
      continue;
    }
    if (name == "release") {
      fRelease = TRelease::parseTag(nodes, node, i);
      section = Section::none;
      continue;
    }
    if (name == "treeview") {
      section = Section::treeview;
    } else if (name == "dialog") {
      section = Section::dialog;
    } else if (name == "extrafiles") {
      section = Section::extrafiles;
      attribute(node, "title", fExtraFilesTitel);
    } else if (name == "imprint") {
      section = Section::imprint;
    }

    if (section == Section::dialog && name == "nlist") {
      addImprintLines(node.Content);
      fImpressum.emplace_back(kNlistMarker);
    } else if (section == Section::extrafiles && name == "extrafile" && node.attrCount() > 0) {
      std::string file, path, title, type;
      const bool hasFile = attribute(node, "file", file);
      attribute(node, "path", path);
      attribute(node, "title", title);
      attribute(node, "type", type);
      fLastExtraFilePath = path;
      if (hasFile) {
        // A single digit from 0 to 3 is the type; anything else gives 1. So "2" gives 2, while
        // "12" and "" give 1.
        const int typ = type.size() == 1 && type[0] >= '0' && type[0] <= '3' ? type[0] - '0' : 1;
        fExtraFiles->add(std::make_unique<TExtraFile>(typ, fDataBasePath + path, file, title));
      }
    } else if (section == Section::imprint && name == "section") {
      std::string id;
      if (attribute(node, "id", id) && id == "program") {
        // The program imprint replaces the dialog lines only when the imprint still ends with an
        // nlist marker.
        if (!fImpressum.empty() && fImpressum.back() == kNlistMarker) fImpressum.clear();
        addImprintLines(node.Content);
      }
    }
    // Every node, whatever its section, also goes through handleGeneral, so title, isbn, include
    // and the like are read wherever they appear.
    handleGeneral(node);
  }
  if (!fImpressum.empty() && fImpressum.back() == kNlistMarker) fImpressum.pop_back();
}

// Splits at each literal backslash followed by n, and drops one space after it. "A\\n B\\nC" gives
// "A", "B", "C". Empty text gives one empty line, and text ending in the mark gives a trailing
// empty line.
void TLehrwerkDetails::addImprintLines(std::string_view text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t mark = text.find("\\n", start);
    fImpressum.emplace_back(text.substr(start, mark == std::string_view::npos ? std::string_view::npos : mark - start));
    if (mark == std::string_view::npos) break;
    start = mark + 2;
    if (start < text.size() && text[start] == ' ') ++start;
  }
}

int TLehrwerkDetails::readPagePreviews(const TXMLNodeList& nodes, int index) {
  const TXMLNode& block = nodes[static_cast<std::size_t>(index)];
  // Only when no range is known, the minimum starts at 10000 so that the first page lowers it. If
  // no page follows, the minimum stays at 10000.
  if (fMinPage == 0 && fMaxPage == 0) fMinPage = 10000;
  std::string fallbackFile;
  for (int a = 0; a < block.attrCount(); ++a) {
    const std::string name = block.getAttibuteName(a);
    // The attribute order does not matter, because the fallback is read only after the loop, once
    // the preview path is set.
    if (name == "path") fPageInfos->setPreviewPath(block.getAttibuteValue(a));
    else if (name == "fallback-option") fallbackFile = block.getAttibuteValue(a);
  }
  if (!fallbackFile.empty()) {
    TPagePreviewFallback fallback;
    fallback.setDataBasePath(fDataBasePath + fPageInfos->previewPath());
    fallback.setDataBaseFile(fallbackFile);
    const int result = fallback.loadFromFile();
    // A failed fallback load is only logged, and an empty fallback leaves the fallback folder as
    // it was; neither stops the pages from being read.
    if (result != 0) {
      fDebugMessages.push_back("Fallback: loadRes=" + std::to_string(result));
    } else if (!fallback.empty()) {
      fPreviewFallbackDir = fallback.fallbackPath32();
    }
  }

  TPageInfo* lastMade = nullptr;
  const int count = static_cast<int>(nodes.size());
  int i = index + 1;
  for (; i < count; ++i) {
    const TXMLNode& node = nodes[static_cast<std::size_t>(i)];
    if (node.Name == "keywords") {
      // Keywords belong to the page made last, a cover included; keywords before any page are
      // dropped.
      if (lastMade) lastMade->setKeywords(node.Content);
      continue;
    }
    if (node.Name == "text") continue;
    // The first node that is neither page, keywords nor text ends the block, and its index is
    // returned.
    if (node.Name != "page") break;

    std::string value, hires, file, path, spred;
    const bool hasValue = attribute(node, "value", value);
    const bool hasHires = attribute(node, "hires", hires);
    const bool hasFile = attribute(node, "file", file);
    attribute(node, "path", path);
    const bool hasSpred = attribute(node, "spred", spred);
    // A page needs a value and at least one of file or hires; otherwise it is skipped without
    // ending the block.
    if (!hasValue || (!hasFile && !hasHires)) continue;
    // "front" and "back" read as page 0 and name the covers; like every page
    // they are double pages unless spred says otherwise.
    const bool front = value == "front";
    const bool back = value == "back";
    const int64_t number = pageNumber(value);
    if (number < 0) continue;

    auto page = std::make_unique<TPageInfo>(static_cast<int32_t>(number));
    // A page is a double page unless spred is present and not "1": spred="0" makes it single, and
    // no spred leaves it double.
    page->setDoppelSeite(!(hasSpred && spred != "1"));
    page->setFileNameLoRes(path + file);
    // A page without a high-resolution file keeps that name empty, so that
    // nobody takes the folder for a file.
    if (hasHires) page->setFileNameHiRes(path + hires);
    lastMade = page.get();
    if (front) {
      fPageInfos->setU1(std::move(page));
    } else if (back) {
      fPageInfos->setU4(std::move(page));
    } else {
      // Only ordinary pages widen the range, clamped to 0..65535; a page 70000 counts as 65535.
      fMinPage = std::min(fMinPage, std::clamp<int>(page->min(), 0, kMaxPageNumber));
      fMaxPage = std::max(fMaxPage, std::clamp<int>(page->max(), 0, kMaxPageNumber));
      fPageInfos->add(std::move(page));
    }
  }
  return i;
}

void TLehrwerkDetails::handleGeneral(const TXMLNode& node) {
  const std::string& name = node.Name;
  // A node without attributes matters here only when it is a title, a subtitle or an altinfofile.
  if (node.attrCount() == 0 && name != "title" && name != "subtitle" && name != "altinfofile") return;
  if (name == "title") {
    fTitel = node.Content;
    return;
  }
  if (name == "subtitle") {
    fUntertitel = node.Content;
    return;
  }
  std::string file, path, type, title;
  bool hasFile = false;
  for (int a = 0; a < node.attrCount(); ++a) {
    // Attribute names are lowered here, unlike in attribute(), so "Value" on isbn is read too.
    const std::string attr = sys::toLower(node.getAttibuteName(a));
    const std::string value = node.getAttibuteValue(a);
    if (name == "isbn") {
      if (attr == "value") fISBN = value;
    } else if (name == "region") {
      if (attr == "value") {
        fBundeslaender.setKurzListe(value);
        // Keeps the first short name: "BY,BW" gives "BY", and a value without a comma is kept
        // whole.
        fRegion = value.substr(0, value.find(','));
      }
    } else if (name == "titleglyph") {
      if (attr == "file") fTitleButtonFile = value;
      if (attr == "path") fTitleButtonPath = value;
    } else if (name == "pathc") {
      if (attr == "value") {
        fPublChunkPath = sys::PathToXMLPath(value);
        if (!fPublChunkPath.empty()) fPublChunkPath = sys::IncludeTrailingSlash(fPublChunkPath);
      }
    } else if (name == "altinfofile") {
      if (attr == "value") file = value;
      if (attr == "title") title = value;
    } else if (name == "clevel") {
      if (attr == "value") fKlassenstufen = value;
    } else if (name == "tabcaption") {
      if (attr == "value") fTabCaption = value;
    } else if (name == "firstpage" || name == "lastpage") {
      const auto page = attr == "value" ? sys::parseWholeNumber(value) : std::nullopt;
      // Only whole numbers from 1 to 9999 are taken, and they override what the page previews set,
      // whatever order the two come in.
      if (page && *page >= 1 && *page <= 9999) (name == "firstpage" ? fMinPage : fMaxPage) = *page;
    } else if (name == "guid") {
      if (attr == "value") fGUID = value;
    } else if (name == "include") {
      if (attr == "file") {
        file = value;
        // An include with an empty file attribute is never handled; when the file attribute
        // repeats, the last one wins.
        hasFile = !value.empty();
      }
      if (attr == "path") path = value;
      if (attr == "type") type = value;
    }
  }
  // An altinfofile without a file name names no replacement.
  if (name == "altinfofile" && !file.empty()) {
    fExtraFiles->add(std::make_unique<TExtraFile>(3, fDataBasePath, file, title));
  }
  if (name == "include" && hasFile) handleInclude(file, path, type);
}

void TLehrwerkDetails::handleInclude(const std::string& file, const std::string& path, const std::string& type) {
  fDebugMessages.push_back(" - include: " + file);
  // Copies of the include in the two VirtualStore folders, and the install
  // folders they name.
  struct VirtualStoreCopy {
    bool found = false;
    std::string dir, aux;
  } copies[2];
  // Index 0 is the plain store and 1 is the Rivo store. A copy counts as found only when both its
  // folder and its file exist, and aux then gets the install path read from it.
  const std::string* stores[2] = {&fVirtualDBPath, &fVirtualDBPathRivo};
  for (int k = 0; k < 2; ++k) {
    if (stores[k]->empty()) continue;
    const std::string dir = *stores[k] + path;
    if (sys::directoryExists(sys::XMLPathToPath(dir)) && sys::fileExists(sys::XMLPathToPath(dir + file))) {
      copies[k].found = true;
      copies[k].dir = dir;
      TMaterialien::preCheckInstallPath(dir, file, copies[k].aux);
    }
  }

  if (isMaterialsType(type)) {
    readMaterialien(file, path, copies[0].found, copies[0].dir, copies[0].aux, copies[1].found, copies[1].dir,
                    copies[1].aux);
    return;
  }
  // "zu" and "np" take the first free one of the two slots; a third such include is dropped, and
  // so are includes of other types.
  if (type == "zu" || type == "np") {
    for (auto& slot : fZMaterialienSatz) {
      if (slot) continue;
      slot = std::make_unique<TZusatzMaterialien>();
      slot->setDataBasePath(fDataBasePath + path);
      slot->setDataBaseFile(file);
      // The load result is not checked, so the slot stays filled even when loading failed.
      slot->loadFromFile();
      return;
    }
  }
}

void TLehrwerkDetails::readMaterialien(const std::string& file, const std::string& path, bool inVS,
                                       const std::string& vsDir, const std::string& vsAux, bool inVSRivo,
                                       const std::string& vsRivoDir, const std::string& vsRivoAux) {
  auto list = std::make_unique<TMaterialien>();
  int result = 0;
  try {
    list->setParentDBPath(fDataBasePath);
    list->setDataBasePath(fDataBasePath + path);
    list->setDataBaseFile(file);
    if (!fPreviewFallbackDir.empty()) {
      // The subfolder is named by the tab this list will become, in two digits: with two tabs
      // loaded, the next one uses "03/". finish sets it again once all the indices are final.
      list->setThumbPathFallback(sys::IncludeTrailingSlash(fPreviewFallbackDir) + twoDigits(tabCount() + 1) + "/");
    }
    result = list->loadFromFile();
    if (result != 0) {
      fDebugMessages.push_back("Fehler: TMaterialien.loadFromFile = " + std::to_string(result));
      // A list that fails to load is dropped, but its include line is still recorded below with
      // its code.
      list.reset();
    } else {
      list->checkDataPaths(fBasicDirectories);
    }
  } catch (const std::exception& e) {
    fDebugMessages.push_back(std::string("Exception on TMaterialien.loadFromFile: ") + e.what());
    list.reset();
    // The include line of a list whose reading raised an error.
    result = -5;
  }
  if (list) {
    list->setXmlInVirtualStore(inVS);
    list->setXmlVirtualStoreDir(vsDir);
    list->setXmlInVirtualStoreRivo(inVSRivo);
    list->setXmlVirtualStoreRivoDir(vsRivoDir);
    // Auxiliary paths are tried only while no data path is known: the plain store's first, then
    // Rivo's.
    if (list->dataPath().empty() && !vsAux.empty()) list->checkAuxiliaryDataPath(vsAux);
    if (list->dataPath().empty() && !vsRivoAux.empty()) list->checkAuxiliaryDataPath(vsRivoAux);
    fMaterialienSatz.push_back(std::move(list));
  }
  // Each include is recorded as "file|result", with 0 for a list that loaded.
  fMaterialienIncludes.push_back(file + "|" + std::to_string(result));
}

void TLehrwerkDetails::finish() {
  if (!fLastExtraFilePath.empty()) {
    // The convention is that the last extra-file path equals the ISBN plus "/"; a mismatch is only
    // logged.
    if (fLastExtraFilePath != fISBN + "/") {
      fDebugMessages.emplace_back("Warnung: der Pfad für altHelpFile etc. entspricht nicht der Konvention!");
      fDebugMessages.push_back("IST-Wert: " + fDataBasePath + fLastExtraFilePath);
      fDebugMessages.push_back("Erwartet: " + fDataBasePath + fISBN + "/");
    }
    for (int i = 0; i < fExtraFiles->count(); ++i) {
      const TExtraFile* f = fExtraFiles->getExtraFile(i);
      const std::string full = sys::IncludeTrailingSlash(sys::XMLPathToPath(f->path())) + f->fileName();
      if (!sys::fileExists(full)) fDebugMessages.push_back(" - extraFile existiert nicht: " + full);
    }
  }
  if (!fPreviewFallbackDir.empty()) fPrevFallbackActive = true;
  // Tab numbers start at 0, while the fallback folders start at "01".
  for (int i = 0; i < tabCount(); ++i) {
    TMaterialien& list = *fMaterialienSatz[static_cast<std::size_t>(i)];
    if (fPrevFallbackActive) {
      list.setThumbPathFallback(sys::IncludeTrailingSlash(fPreviewFallbackDir) + twoDigits(i + 1) + "/");
    }
    list.checkThumbAvailability();
    list.setTabNumber(i);
  }
}

// Re-reads the title file with a stream parser. A nonzero code from loadTreeviewFile is returned
// with the tree untouched. A file without a treeview gives an empty tree and 0.
int TLehrwerkDetails::loadTreeview(TChapterTree& tv) const {
  TXmlStreamParser parser;
  if (const int result = loadTreeviewFile(fDataBasePath, fDataBaseFile, parser)) return result;
  tv.clear();
  if (!skipToTreeview(parser)) return 0;

  const bool oldFormat = fVersion == "1.0";
  // The parent of each level; an end tag, whatever its name, closes a level.
  std::vector<TChapterTree::NodeId> parents{TChapterTree::kNone};
  while (parser.Scan()) {
    const TPartType type = parser.CurPartType();
    if (type == TPartType::ptEndTag) {
      parents.pop_back();
      if (parents.empty()) break;
      continue;
    }
    if ((type != TPartType::ptStartTag && type != TPartType::ptEmptyTag) || parser.CurName() != "item") continue;

    const TChapterTree::NodeId parent = parents.back();
    const TChapterTree::NodeId id = tv.addChild(parent);
    if (parent != TChapterTree::kNone) tv.data(parent).hasChilds = true;
    TTreeNodeData& d = tv.data(id);
    // The level is the depth: top items get 0.
    d.level = static_cast<int32_t>(parents.size() - 1);
    const auto& attrs = parser.CurAttr();
    // With no attributes the image index defaults to 1, otherwise to 0, and an imageIndex
    // attribute overrides either.
    d.imageIndex = attrs.empty() ? 1 : 0;
    for (const auto& attr : attrs) {
      const std::string_view n = attr.Name;
      const std::string value(attr.Value);
      if (n == "color") {
        const TColor c = HtmlColorToColor(value);
        // Black and colors that do not convert keep the node's default font color.
        if (value != "#000000" && c != clNone) d.fontColor = c;
      } else if (n == "text") {
        d.caption = value;
        // Each " & " becomes " && ", so "A & B" gives "A && B"; an ampersand without spaces around
        // it stays as it is.
        if (value.find('&') != std::string::npos) sys::replaceAll(d.caption, " & ", " && ");
      } else if (n == "page") {
        d.pageNumStr = value;
        // page sets both ends of the range and pagelast raises the maximum, so page="12"
        // pagelast="15" gives 12..15. A pagelast written before page is overwritten.
        if (const auto page = sys::parseWholeNumber(value)) d.pageRangeMin = d.pageRangeMax = *page;
      } else if (n == "pagelast") {
        if (const auto page = sys::parseWholeNumber(value)) d.pageRangeMax = *page;
      } else if (n == "chap") {
        d.kapNumBuch = value;
      } else if (n == "ichap") {
        d.itemChap = value;
      } else if (n == "font-weight" && !oldFormat) {
        if (value == "bold" || value == "normal") d.fontWeight = value;
      } else if (n == "font-style" && !oldFormat) {
        if (value == "italic" || value == "oblique" || value == "normal") d.fontStyle = value;
      } else if (n == "fontstyle" && oldFormat) {
        // In the 1.0 format, fontstyle carries the weight and resets the style to normal.
        if (value == "bold" || value == "normal") {
          d.fontWeight = value;
          d.fontStyle = "normal";
        }
      } else if (n == "imageIndex" || n == "stateIndex") {
        // A value that is not a whole number is ignored rather than failing
        // the whole tree.
        if (const auto number = sys::parseWholeNumber(value)) (n == "imageIndex" ? d.imageIndex : d.stateIndex) = *number;
      }
    }
    // Only start tags open a level; empty tags stay leaves.
    if (type == TPartType::ptStartTag) parents.push_back(id);
  }
  return 0;
}

int TLehrwerkDetails::loadZTreeview(TZTree& tv) {
  int extras = -1, programs = -1;
  // When both slots have the same type, the later slot is the one used.
  for (int slot = 0; slot < 2; ++slot) {
    const TZMatListType kind = getZMListType(slot);
    if (kind == TZMatListType::zmltZusatzmaterialien) extras = slot;
    if (kind == TZMatListType::zmltNuetzlicheProgramme) programs = slot;
  }
  if (extras >= 0) {
    TZusatzMaterialien& list = *fZMaterialienSatz[static_cast<std::size_t>(extras)];
    list.loadTreeview(tv, true, extras);
    list.fillMatListFromTV(tv);
    list.checkDataPaths(fBasicDirectories);
  }
  if (programs >= 0) {
    TZusatzMaterialien& list = *fZMaterialienSatz[static_cast<std::size_t>(programs)];
    // The flag is true for whichever of the two lists is read into the tree first.
    list.loadTreeview(tv, extras < 0, programs);
    list.fillMatListFromTV(tv);
    list.checkDataPaths(fBasicDirectories);
  }
  return 0;
}

// Returns the first include path that is not empty, or an empty string when the file is missing,
// does not load, or has no book root.
std::string TLehrwerkDetails::preCheckInculdePath(std::string_view dbPath, std::string_view xmlFileName) {
  const std::string file = sys::IncludeTrailingSlash(sys::XMLPathToPath(dbPath)) + std::string(xmlFileName);
  if (!sys::fileExists(file)) return {};
  const auto nodes = LoadXMLNodeList(file);
  if (!nodes || nodes->empty() || nodes->front().Name != "book") return {};
  for (std::size_t i = 1; i < nodes->size(); ++i) {
    const TXMLNode& node = (*nodes)[i];
    if (node.Name != "include") continue;
    std::string path;
    if (attribute(node, "path", path) && !path.empty()) return path;
  }
  return {};
}

std::string TLehrwerkDetails::titleButtonPathName() const {
  return sys::IncludeTrailingSlash(sys::PathToXMLPath(fTitleButtonPath)) + fTitleButtonFile;
}

TMaterialien* TLehrwerkDetails::getMaterialien(int index) const {
  if (index < 0 || index >= tabCount()) return nullptr;
  return fMaterialienSatz[static_cast<std::size_t>(index)].get();
}

TMaterialien* TLehrwerkDetails::materialienByGUID(std::string_view matGUID) const {
  for (const auto& list : fMaterialienSatz) {
    if (list->GUID() == matGUID) return list.get();
  }
  return nullptr;
}

std::string TLehrwerkDetails::getMissingMaterialienXML(int index) const {
  // The index counts only includes whose result is not 0, so for "a|0", "b|2", "c|-5", index 0
  // gives "b|2" and index 1 gives "c|-5". A line without a bar counts as failed.
  if (index < 0 || index >= tabCountExpected()) return {};
  int seen = 0;
  for (const auto& line : fMaterialienIncludes) {
    const std::size_t bar = line.find('|');
    const std::string_view result = bar == std::string::npos ? std::string_view{} : std::string_view(line).substr(bar + 1);
    if (result == "0") continue;
    if (seen++ == index) return line;
  }
  return {};
}

void TLehrwerkDetails::deletedMat(int index) {
  if (index < 0 || index >= tabCount()) return;
  fMaterialienSatz[static_cast<std::size_t>(index)]->releaseFilter();
  // Later tabs move down one index; their tab numbers from finish are not renumbered here.
  fMaterialienSatz.erase(fMaterialienSatz.begin() + index);
}

TZusatzMaterialien* TLehrwerkDetails::getZMList(int index) const {
  // There are only two slots; an empty slot gives null, and getZMListType reports it as zmltOhne.
  if (index < 0 || index > 1) return nullptr;
  return fZMaterialienSatz[static_cast<std::size_t>(index)].get();
}

TZMatListType TLehrwerkDetails::getZMListType(int index) const {
  const TZusatzMaterialien* list = getZMList(index);
  return list ? list->listType() : TZMatListType::zmltOhne;
}

TZusatzItem* TLehrwerkDetails::getZusatzItem(int lIndex, int zIndex) const {
  const TZusatzMaterialien* list = getZMList(lIndex);
  return list ? list->getZusatzItem(zIndex) : nullptr;
}

std::string TLehrwerkDetails::releaseDateTimeAsStr() const {
  return fRelease ? fRelease->dateLocal() + " " + fRelease->time() : std::string();
}

std::string TLehrwerkDetails::realeseVersionStr() const { return fRelease ? fRelease->version() : std::string(); }

}  // namespace catalog
