/*
 * Reads the program configuration file and keeps the folder paths and the main-window theme. The
 * reader first turns the whole document into a flat node list. It then walks that list and sends
 * each "key"/"value" pair of a "config" element through a fixed key table, which writes the
 * matching field. Folder setters keep paths in stored form and getters turn them back into
 * file-system paths. The theme getter rebuilds the one theme for the current layout on every call.
 */
#include "catalog/user/prog_configuration.h"

#include "catalog/sys/paths.h"
#include "catalog/sys/text.h"
#include "catalog/base/tools.h"

namespace catalog {

namespace {

// Every "//" replaced by "/" in one pass from left to right.
std::string collapseDoubleSlashes(std::string_view text) {
  // One pass: at each '/' that is followed by another '/', the second one is skipped. A run of
  // three slashes therefore keeps two. For example, "///" pushes the first '/', skips the second,
  // then pushes the third.
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') ++i;
  }
  return out;
}

// A key is matched by exact, case-sensitive comparison. The colour entry goes through
// HtmlColorToColor, which swaps the byte order ("#FF0000" gives 0x0000FF) and gives clNone for a
// colour name. The track-bar entry is true only for the exact text "1".
struct ConfigKey {
  std::string_view key;
  void (*apply)(TProgConfiguration& config, const std::string& value);
};

// The keys of the "config" elements; other keys are ignored.
const ConfigKey kConfigKeys[] = {
    {"splashVersion",
     [](TProgConfiguration& c, const std::string& v) {
       // Each value must match one of the three strings exactly. "[2, 3, 4]" with blanks, or any
       // other value, changes neither the layout nor the icon.
       if (v == "[2,3,4]") {
         c.fScreenLayout = TScreenLayout::slMaubOderHalv;
         c.fIconFile = "qd2.ico";
       } else if (v == "[5]") {
         c.fScreenLayout = TScreenLayout::slTramwick;
         c.fIconFile = "Kelvanor.ico";
       } else if (v == "[6]") {
         c.fScreenLayout = TScreenLayout::slEbbensol;
         c.fIconFile = "qd2.ico";
       }
     }},
    {"helpfile", [](TProgConfiguration& c, const std::string& v) { c.fHelpFile = v; }},
    {"su.toolbar.background-color",
     [](TProgConfiguration& c, const std::string& v) { c.fSUToolbarBackgroundColor = HtmlColorToColor(v); }},
    {"su.toolbar.height",
     [](TProgConfiguration& c, const std::string& v) {
       // Text that is not a whole number, such as "60px", gives no value. A number outside 43 to
       // 119 inclusive leaves the old height in place. Both bounds fit in uint16_t, so the cast
       // keeps the number.
       const auto height = sys::parseWholeNumber(v);
       if (height && *height >= 43 && *height <= 119) c.fSUToolbarHeight = static_cast<uint16_t>(*height);
     }},
    {"su.trackbar.buttons", [](TProgConfiguration& c, const std::string& v) { c.fSUTrackBarButtons = v == "1"; }},
};

}  // namespace

// Each attribute is flattened to "name=value". loadFromFile later splits the line at its first
// '=', so an '=' inside the value stays part of the value.
TApplicationConfigurationNode::TApplicationConfigurationNode(std::string_view TheName, std::string_view TheContent,
                                                             const std::vector<TXmlAttr>& TheAttr)
    : Name(TheName), Content(TheContent) {
  Attr.reserve(TheAttr.size());
  for (const TXmlAttr& a : TheAttr) Attr.push_back(std::string(a.Name) + "=" + std::string(a.Value));
}

// An explicit stack of node indices is used instead of recursion, so nesting depth does not grow
// the call stack.
std::vector<TApplicationConfigurationNode> buildConfigurationNodeList(TXmlStreamParser& parser) {
  std::vector<TApplicationConfigurationNode> nodes;
  std::vector<std::size_t> open;  // indices of the open elements, innermost last
  parser.StartScan();
  while (parser.Scan()) {
    switch (parser.CurPartType()) {
      case TPartType::ptStartTag:
      case TPartType::ptEmptyTag:
        nodes.emplace_back(parser.CurName(), std::string_view{}, parser.CurAttr());
        // An empty tag gets a node but is never opened, because it has no end tag to close it.
        if (parser.CurPartType() == TPartType::ptStartTag) open.push_back(nodes.size() - 1);
        break;
      case TPartType::ptEndTag:
        // The end tag's name is not compared: any end tag closes the innermost open element. With
        // nothing open, it is skipped.
        if (!open.empty()) open.pop_back();
        break;
      case TPartType::ptContent:
      case TPartType::ptCData: {
        if (open.empty()) break;
        std::string& content = nodes[open.back()].Content;
        // CR LF goes only between parts. "eins", "zwei" and " drei " become "eins\r\nzwei\r\n drei
        // ".
        if (!content.empty()) content += "\r\n";
        content += parser.CurContent();
        break;
      }
      default:
        break;
    }
  }
  return nodes;
}

// Each styler's preset is chosen by the styler's own name. The theme starts with the undefined
// vendor.
TProgConfiguration::TProgConfiguration()
    : fTheme(std::make_unique<TMFTheme>(TVendorID::veUnDef)),
      fMaubrechtTreeViewStyler(std::make_unique<TTreeViewStyler>("Maubrecht")),
      fOderlinTreeViewStyler(std::make_unique<TTreeViewStyler>("Oderlin")),
      fTramwickTreeViewStyler(std::make_unique<TTreeViewStyler>("Tramwick")),
      fGrundschulTreeViewStyler(std::make_unique<TTreeViewStyler>("Grundschule")) {
  for (TTreeViewStyler* styler : {fMaubrechtTreeViewStyler.get(), fOderlinTreeViewStyler.get(),
                                  fTramwickTreeViewStyler.get(), fGrundschulTreeViewStyler.get()}) {
    styler->applyPreset(styler->name());
  }
}

int TProgConfiguration::loadFromFile() { return loadFromFile(std::string_view(kDefaultConfigFile)); }

int TProgConfiguration::loadFromFile(std::string_view fn) {
  if (fn.empty()) return -1;
  // The name may be in stored form; it is converted before the existence check.
  const std::string path = XMLPathToPath(fn);
  if (!sys::fileExists(path)) return 2;
  TXmlStreamParser parser;
  if (!parser.loadFromFile(path)) return -1;
  const auto nodes = buildConfigurationNodeList(parser);
  // A document with no elements at all, such as an empty file or only a comment and text, is
  // refused. A document with elements but no usable entries still returns 0.
  if (nodes.empty()) return -1;
  bool inSettings = false;
  for (const TApplicationConfigurationNode& node : nodes) {
    // The flag is never reset. Every "config" node after the first "appsettings", nested inside it
    // or not, applies.
    if (node.Name == "appsettings") inSettings = true;
    if (!inSettings || node.Name != "config") continue;
    // Key and value are reset for each node, so a pair never mixes attributes of two elements.
    std::string key, value;
    for (const std::string& line : node.Attr) {
      const std::size_t eq = line.find('=');
      // Only the attribute name is lower-cased, so "KEY" and "Key" work. The key's value is still
      // matched exactly in the table.
      const std::string name = sys::toLower(line.substr(0, eq));
      const std::string attrValue = eq == std::string::npos ? std::string() : line.substr(eq + 1);
      if (name == "key") key = attrValue;
      if (name == "value") value = attrValue;
      // The entry is applied as soon as both are non-empty, whichever attribute comes second. An
      // empty value never applies.
      if (!key.empty() && !value.empty()) applyConfigEntry(key, value);
    }
  }
  return 0;
}

// Every table entry with the key runs; an unknown key does nothing.
void TProgConfiguration::applyConfigEntry(const std::string& key, const std::string& value) {
  for (const ConfigKey& entry : kConfigKeys) {
    if (entry.key == key) entry.apply(*this, value);
  }
}

std::string TProgConfiguration::pathExeFile() const { return XMLPathToPath(fPathExeFile); }

// An empty folder clears the stored path. Otherwise the path is converted to stored form, a
// trailing '/' is added and doubled slashes are collapsed. For example, "C:\Programs\App" becomes
// "C|/Programs/App/".
void TProgConfiguration::setPathExeFile(std::string_view folder) {
  if (folder.empty()) {
    fPathExeFile.clear();
    return;
  }
  std::string stored = PathToXMLPath(folder);
  if (stored.back() != '/') stored += '/';
  fPathExeFile = collapseDoubleSlashes(stored);
}

std::string TProgConfiguration::productsPath() const { return collapseDoubleSlashes(XMLPathToPath(fPathProducts)); }

// Setting the products folder also sets the database folder to the same path. productsDBPathState
// stays false until setProductsDataBasePath stores a different path.
void TProgConfiguration::setProductsPath(std::string_view folder) {
  fPathProducts = PathToXMLPath(IncludeTrailingSlash(PathToXMLPath(folder)));
  fProductsDataBasePath = fPathProducts;
}

std::string TProgConfiguration::productsDataBasePath() const {
  return collapseDoubleSlashes(XMLPathToPath(fProductsDataBasePath));
}

void TProgConfiguration::setProductsDataBasePath(std::string_view folder) {
  fProductsDataBasePath = PathToXMLPath(IncludeTrailingSlash(PathToXMLPath(folder)));
}

TMFTheme& TProgConfiguration::theme() {
  // Each layout's values go onto the values the theme was created with, so
  // a look is the same whichever title was shown before.
  *fTheme = TMFTheme(fTheme->fVendor);
  switch (fLehrwerkLayout) {
    case TLehrwerkLayout::llMaubrecht:
      fTheme->applyLayout(TMFTheme::TThemeColumn::tcLayout1);
      break;
    case TLehrwerkLayout::llOderlin:
    case TLehrwerkLayout::llHalvestrup:
      fTheme->applyLayout(TMFTheme::TThemeColumn::tcLayout2And3);
      break;
    case TLehrwerkLayout::llTramwick:
      fTheme->applyLayout(TMFTheme::TThemeColumn::tcLayout5);
      // The icon name is not restored by later calls for other layouts.
      fIconFile = "Kelvanor.ico";
      break;
    case TLehrwerkLayout::llOderlinGrundschule:
      fTheme->applyLayout(TMFTheme::TThemeColumn::tcLayout10);
      break;
    // Layouts with no column, such as the default one, return the theme exactly as created.
    default:
      break;
  }
  return *fTheme;
}

}  // namespace catalog
