/*
 * Keeps a user's preferences and stores them in an XML configuration file: the database folder and
 * file, column widths, external program entries, the main window geometry, view modes, search
 * options and search history. loadFromFile builds the path with fileName(), parses the file, and
 * hands the nodes to readNodes. readNodes applies each "config" key/value pair, parses each
 * "program" element, and, when a loss record is asked for, uses checkSetting to note what the file
 * holds that reading drops or saving would not write back. saveToFile writes a fixed set of keys
 * in a fixed order and has fFile keep the file that was read before it is replaced.
 */
#include "catalog/user/user_preferences.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_set>

#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"
#include "catalog/base/tools.h"
#include "catalog/user/user_xml.h"

namespace catalog {

namespace {

// A main window rectangle narrower or lower than these minimums is widened on reading.
// kMaxDialogPosition bounds both optWindowX and optWindowY.
constexpr int kMinMainWidth = 700;
constexpr int kMinMainHeight = 400;
constexpr int kMaxDialogPosition = 4999;

// The order here sets the slots of ReadState::window and the bits of LossCheck::edges: X is 0, Y
// is 1, R is 2 and B is 3.
constexpr std::string_view kWindowKeys[] = {"mainWindowX", "mainWindowY", "mainWindowR", "mainWindowB"};

// The state of one reading pass: the window keys are applied together once
// all four have been read.
struct ReadState {
  std::array<std::optional<int>, 4> window;  // left, top, right, bottom
  // The dialog position is applied only once both values have been read.
  std::optional<int> optX, optY;
  std::unordered_set<std::string> history;  // lower-cased entries already held
};

// What a reading pass has met of the settings that the file must hold as
// the preferences write them.
struct LossCheck {
  // checkSetting runs only when this is non-null.
  std::optional<TXmlDamage>* loss = nullptr;
  std::unordered_set<std::string> keys;         // keys met, but "searchhist"
  std::unordered_set<std::string> searchWords;  // exactly as held
  // Counts every "searchhist" setting, including empty ones and repeats, so the count matches the
  // position a word has in the file.
  int searchSettings = 0;
  const TXMLNode* firstEdge = nullptr;  // the first window edge that is a number
  // 15 means all four edges were seen as numbers.
  unsigned edges = 0;                   // bit k: kWindowKeys[k] is a number
};

// Notes what a "config" node with this key and value holds that reading
// drops or replaces, or that the preferences would not write back.
void checkSetting(LossCheck& check, const TXMLNode& node, const std::string& key, const std::string& value) {
  std::optional<TXmlDamage>* loss = check.loss;
  noteUnreadAttributes(loss, node, {"key", "value"}, true);
  noteUnreadText(loss, node);
  // A setting that has neither a key nor a value is noted only for its extra attributes and text.
  if (key.empty()) {
    if (!value.empty()) noteXmlLoss(loss, node, "setting " + quotedValue(value) + " without a key");
    return;
  }
  const std::string setting = "setting " + quotedValue(key);
  auto noteValue = [&] {
    noteXmlLoss(loss, node, setting + " with the value " + quotedValue(value) + " that is not read");
  };
  if (key == "searchhist") {
    // saveToFile writes no more than kSavedSearchHistory words, so every word past that count is
    // reported.
    if (++check.searchSettings > TUserPrefrences::kSavedSearchHistory) {
      noteXmlLoss(loss, node,
                  "search word " + quotedValue(value) + " after the first " +
                      std::to_string(TUserPrefrences::kSavedSearchHistory) + ", which are not written back");
    }
    // A word that differs only in case from one held is dropped as the
    // preferences may write it; one written twice they never write.
    if (!value.empty() && !check.searchWords.insert(value).second)
      noteXmlLoss(loss, node, "search word " + quotedValue(value) + " given twice");
    return;
  }
  // Reading applies every occurrence of a key, so the later one replaces the earlier.
  if (!check.keys.insert(key).second) noteXmlLoss(loss, node, "second " + setting);
  // Reading applies a pair only when both parts are non-empty, so an empty value needs no further
  // check.
  if (value.empty()) return;
  const auto number = sys::parseWholeNumber(value);
  if (const auto* edge = std::find(std::begin(kWindowKeys), std::end(kWindowKeys), key);
      edge != std::end(kWindowKeys)) {
    if (!number) return noteValue();
    if (!check.firstEdge) check.firstEdge = &node;
    // mainWindowR, for example, is index 2 and sets bit 4.
    check.edges |= 1u << (edge - std::begin(kWindowKeys));
  } else if (key == "mainWindowS") {
    if (value != "0" && value != "1" && value != "2") noteValue();
  } else if (key == "viewmodelw" || key == "viewmodets") {
    if (!number || *number < 0 || *number > 3) noteValue();
  } else if (key == "soww" || key == "socs") {
    // Reading treats any value other than "1" as false, and saving writes only "0" or "1", so any
    // other value would not be written back.
    if (value != "0" && value != "1") noteValue();
  } else if (key == "optWindowX" || key == "optWindowY" || key == "titleShowMode" || key == "showEmptyTabs") {
    // These keys are read but saveToFile never writes them.
    noteXmlLoss(loss, node, setting + " that is not written back");
  } else {
    noteXmlLoss(loss, node, setting + " that is not read");
  }
}

}  // namespace

void TUserPrefrences::setDataBasePath(std::string_view folder) {
  // The folder is kept in XML path form with a trailing slash, so fileName() can append the file
  // name directly.
  fDataBasePath = IncludeTrailingSlash(PathToXMLPath(folder));
}

void TUserPrefrences::setDataBaseFile(std::string_view name) {
  // A name that contains a path separator after conversion is refused, so the file always sits
  // directly in the folder.
  if (XMLPathToPath(name).find('/') != std::string::npos) return;
  fDataBaseFile = name;
}

std::string TUserPrefrences::fileName() const {
  if (fDataBaseFile.empty()) return {};
  return XMLPathToPath(fDataBasePath + fDataBaseFile);
}

// An index out of range reads 0, and writes to it are ignored. The title-select table has 5
// columns and the material table has 4.
int TUserPrefrences::getColWidthTitelSelect(int index) const {
  return index >= 0 && index < 5 ? fColumnWidthsTitleSelect[static_cast<std::size_t>(index)] : 0;
}
void TUserPrefrences::setColWidthTitelSelect(int index, int width) {
  if (index >= 0 && index < 5) fColumnWidthsTitleSelect[static_cast<std::size_t>(index)] = width;
}
int TUserPrefrences::getColWidthMaterialien(int index) const {
  return index >= 0 && index < 4 ? fColumnWidthsMaterialien[static_cast<std::size_t>(index)] : 0;
}
void TUserPrefrences::setColWidthMaterialien(int index, int width) {
  if (index >= 0 && index < 4) fColumnWidthsMaterialien[static_cast<std::size_t>(index)] = width;
}

void TUserPrefrences::addProgram(const TProgramConfiguration* aProgram) {
  // A null entry is ignored.
  if (aProgram) fProgramList.push_back(aProgram->clone());
}

void TUserPrefrences::deleteProgram(int index) {
  if (index >= 0 && index < programCount()) fProgramList.erase(fProgramList.begin() + index);
}

TProgramConfiguration* TUserPrefrences::getExternProgram(int index) const {
  return index >= 0 && index < programCount() ? fProgramList[static_cast<std::size_t>(index)].get() : nullptr;
}

// The extension is lower-cased and one leading dot is stripped, so ".PDF" is looked up as "pdf".
// The first entry in list order that accepts it wins.
TProgramConfiguration* TUserPrefrences::findProgram(std::string_view ext) const {
  if (fProgramList.empty()) return nullptr;
  std::string lower = sys::toLower(ext);
  if (!lower.empty() && lower.front() == '.') lower.erase(0, 1);
  for (const auto& entry : fProgramList) {
    if (entry->registredForExt(lower)) return entry.get();
  }
  return nullptr;
}

std::vector<std::string> TUserPrefrences::usedExtProgExtensions() const {
  std::vector<std::string> all;
  // Extensions of all entries are joined in list order, and duplicates are kept.
  for (const auto& entry : fProgramList) all.insert(all.end(), entry->extensions().begin(), entry->extensions().end());
  return all;
}

int TUserPrefrences::loadFromFile() {
  const std::string path = fileName();
  // 0 is returned only when there is no file name or no file to read.
  if (path.empty() || !sys::fileExists(path)) return 0;
  std::string error;
  std::optional<TXmlDamage> damage, loss;
  const auto nodes = LoadXMLNodeList(path, &error, &damage);
  // Parse damage and the loss noted while reading are combined by earlierXmlDamage and recorded
  // together with any parse error.
  if (nodes) readNodes(*nodes, &loss);
  fFile.noteRead(path, userFileReadProblem(nodes, error, earlierXmlDamage(damage, loss), "configuration"));
  if (!nodes) {
    fLastError = error;
    if (fLogger) fLogger->AddHint("TUserPrefrences.loadFromFile " + error);
  }
  return -1;
}

void TUserPrefrences::readNodes(const TXMLNodeList& nodes, std::optional<TXmlDamage>* loss) {
  ReadState state;
  // Reading adds to the history that is already held. The lower-cased copies stop a word from
  // being added again in another case.
  for (const std::string& entry : fSearchHistory) state.history.insert(sys::toLower(entry));
  auto apply = [&](const std::string& key, const std::string& value) {
    for (std::size_t k = 0; k < 4; ++k) {
      if (key != kWindowKeys[k]) continue;
      // A value that is not a whole number is ignored; the rest of the file
      // is still read.
      const auto number = sys::parseWholeNumber(value);
      if (!number) return;
      state.window[k] = *number;
      // The rectangle is built only once all four edges hold numbers. A later edge replaces the
      // earlier one and builds the rectangle again.
      if (!state.window[0] || !state.window[1] || !state.window[2] || !state.window[3]) return;
      TRect r{*state.window[0], *state.window[1], *state.window[2], *state.window[3]};
      // An empty or inverted rectangle is ignored.
      if (r.Left >= r.Right || r.Top >= r.Bottom) return;
      // Widening a window whose edge lies at the end of the number range
      // cannot be done; such a rectangle is not kept.
      if (static_cast<int64_t>(r.Left) + kMinMainWidth > std::numeric_limits<int>::max() ||
          static_cast<int64_t>(r.Top) + kMinMainHeight > std::numeric_limits<int>::max())
        return;
      // For example, left 100 and right 500 give a width of 400, which is below 700, so right
      // becomes 800.
      if (static_cast<int64_t>(r.Right) - r.Left < kMinMainWidth) r.Right = r.Left + kMinMainWidth;
      if (static_cast<int64_t>(r.Bottom) - r.Top < kMinMainHeight) r.Bottom = r.Top + kMinMainHeight;
      fMainWindowData = r;
      return;
    }
    if (key == "mainWindowS") {
      // "1" and every other value leave fMainState unchanged.
      if (value == "0" || value == "2") fMainState = static_cast<uint16_t>(value[0] - '0');
    } else if (key == "optWindowX" || key == "optWindowY") {
      const auto number = sys::parseWholeNumber(value);
      if (!number || *number < 0 || *number > kMaxDialogPosition) return;
      (key == "optWindowX" ? state.optX : state.optY) = *number;
      if (state.optX && state.optY) {
        fDlgEinstellungenLeft = *state.optX;
        fDlgEinstellungenTop = *state.optY;
      }
    } else if (key == "titleShowMode") {
      const auto number = sys::parseWholeNumber(value);
      if (number && *number >= 0 && *number <= 2) fTitelShowMode = static_cast<TTitelShowMode>(*number);
    } else if (key == "viewmodelw" || key == "viewmodets") {
      const auto number = sys::parseWholeNumber(value);
      if (!number || *number < 0 || *number > 3) return;
      (key == "viewmodelw" ? fViewModeBook : fViewModeTitelSelect) = static_cast<TViewMode>(*number);
    } else if (key == "showEmptyTabs") {
      // Any value other than "1" turns this off.
      fShowEmptyTabs = value == "1";
    } else if (key == "soww") {
      fSearchOptGanzWort = value == "1";
    } else if (key == "socs") {
      fSearchOptGrossKlein = value == "1";
    } else if (key == "searchhist") {
      // Case is ignored when comparing, and the first spelling met is kept.
      if (state.history.insert(sys::toLower(value)).second) fSearchHistory.push_back(value);
    }
  };

  LossCheck check;
  check.loss = loss;
  if (loss) {
    for (const std::string& entry : fSearchHistory) check.searchWords.insert(entry);
    // The version check applies only when the first node is "configuration". saveToFile always
    // writes version "1.1".
    if (!nodes.empty() && nodes.front().Name == "configuration") {
      const TXMLNode& root = nodes.front();
      for (int a = 0; a < root.attrCount(); ++a) {
        if (root.getAttibuteName(a) == "version" && root.getAttibuteValue(a) != "1.1") {
          noteXmlLoss(loss, root,
                      "configuration version " + quotedValue(root.getAttibuteValue(a)) + " that is not written back");
        }
      }
      noteUnreadAttributes(loss, root, {"version"});
      noteUnreadText(loss, root);
    }
  }

  // Nodes before "usersettings" are not read. They are all reported except the first one, which is
  // the root.
  bool inSettings = false;
  const int count = static_cast<int>(nodes.size());
  for (int i = 0; i < count; ++i) {
    const TXMLNode& node = nodes[static_cast<std::size_t>(i)];
    if (node.Name == "usersettings") {
      inSettings = true;
      noteUnreadAttributes(loss, node, {});
      noteUnreadText(loss, node);
      continue;
    }
    if (!inSettings) {
      if (i > 0) noteUnreadElement(loss, node);
      continue;
    }
    if (node.Name == "config") {
      std::string key, value;
      for (int a = 0; a < node.attrCount(); ++a) {
        const std::string name = sys::toLower(node.getAttibuteName(a));
        if (name == "key") key = node.getAttibuteValue(a);
        if (name == "value") value = node.getAttibuteValue(a);
        // apply runs after each attribute once both key and value are non-empty, so attributes
        // that follow the pair apply it again. Each branch of apply gives the same result when it
        // is repeated.
        if (!key.empty() && !value.empty()) apply(key, value);
      }
      // The check sees the key and value as they stand after all attributes have been read.
      if (loss) checkSetting(check, node, key, value);
    } else if (node.Name == "program") {
      if (auto entry = TProgramConfiguration::parseTag(nodes, i, loss)) fProgramList.push_back(std::move(entry));
    } else {
      noteUnreadElement(loss, node);
    }
  }
  // The window is taken only with all four edges.
  if (check.firstEdge && check.edges != 15)
    noteXmlLoss(loss, *check.firstEdge, "window position without all four edges");
}

int TUserPrefrences::saveToFile() {
  fLastError.clear();
  // With no file name nothing is written and 0 is returned.
  if (fDataBaseFile.empty()) return 0;
  if (!fDataBasePath.empty()) {
    const std::string folder = XMLPathToPath(fDataBasePath);
    // A failure to create the folder is logged, but -3 is returned only if the folder still does
    // not exist afterwards.
    if (!sys::directoryExists(folder) && !sys::forceDirectories(folder)) {
      fLastError = "cannot create folder " + folder;
      if (fLogger) {
        fLogger->AddHint("TUserPrefrences.saveToFile \"forceDirectories\" Exception EInOutError \"" + fLastError +
                         "\"");
      }
      if (!sys::directoryExists(folder)) return -3;
    }
  }

  TUserXmlWriter w;
  w.declaration();
  w.doNotEditComment();
  w.line("<configuration " + userXmlAttr("version", "1.1") + ">");
  w.line("<usersettings>", 2);
  auto setting = [&](std::string_view key, const std::string& value) {
    w.line("<config " + userXmlAttr("key", key) + " " + userXmlAttr("value", value) + " />", 4);
  };
  // Only these keys and the program entries are written. optWindowX/Y, titleShowMode and
  // showEmptyTabs are not, which is why checkSetting reports them.
  setting("viewmodets", std::to_string(static_cast<int>(fViewModeTitelSelect)));
  setting("mainWindowX", std::to_string(fMainWindowData.Left));
  setting("mainWindowY", std::to_string(fMainWindowData.Top));
  setting("mainWindowR", std::to_string(fMainWindowData.Right));
  setting("mainWindowB", std::to_string(fMainWindowData.Bottom));
  setting("mainWindowS", std::to_string(fMainState));
  setting("viewmodelw", std::to_string(static_cast<int>(fViewModeBook)));
  setting("soww", fSearchOptGanzWort ? "1" : "0");
  setting("socs", fSearchOptGrossKlein ? "1" : "0");
  // At most kSavedSearchHistory words are written, taken from the front of the history.
  for (std::size_t i = 0; i < fSearchHistory.size() && i < kSavedSearchHistory; ++i) {
    setting("searchhist", fSearchHistory[i]);
  }
  for (const auto& entry : fProgramList) {
    for (const std::string& line : entry->asXMLText()) w.line(line, 4);
  }
  w.line("</usersettings>", 2);
  w.line("</configuration>");

  std::string error;
  // The file as it was read stays on disk when the settings hold only part
  // of it.
  if (!fFile.keepBeforeReplacing(fLogger, &error) || !saveUserFile(fileName(), w.data(), &error)) {
    fLastError = error;
    if (fLogger) fLogger->AddHint("TUserPrefrences.saveToFile " + error);
    return -1;
  }
  return 0;
}

}  // namespace catalog
