/*
 * Converts a release block between a flat XML node list and a TRelease, and converts state names
 * to and from TReleaseState. parseTag walks forward from the release node, taking known child
 * elements until the first other name, and sets fields from their "value" attributes. setDate
 * keeps dates as yyyy-mm-dd, which dateLocal reorders for display. AsXMLBlock writes the same five
 * elements back in a form parseTag accepts.
 */
#include "catalog/base/release.h"

#include "catalog/base/catalog_error.h"
#include "catalog/sys/text.h"
#include "catalog/base/tools.h"

namespace catalog {

void TRelease::setDate(std::string_view d) {
  if (d.empty()) {
    fReleaseDate.clear();
    return;
  }
  // Any length other than 10 is ignored and keeps the old date.
  if (d.size() != 10) return;
  if (d[2] == '.' && d[5] == '.') {
    // Slices year (6..9), month (3..4) and day (0..1) of dd.mm.yyyy into yyyy-mm-dd.
    fReleaseDate = std::string(d.substr(6, 4)) + "-" + std::string(d.substr(3, 2)) + "-" + std::string(d.substr(0, 2));
  } else if (d[4] == '-' && d[7] == '-') {
    fReleaseDate = d;
  }
}

std::string TRelease::dateLocal() const {
  // Characters 9-10, ".", 6-7, ".", 1-4 of the stored date.
  auto part = [this](std::size_t pos, std::size_t len) {
    // A position past the end gives an empty part, so an empty date yields "..".
    return pos < fReleaseDate.size() ? fReleaseDate.substr(pos, len) : std::string();
  };
  return part(8, 2) + "." + part(5, 2) + "." + part(0, 4);
}

TReleaseState TRelease::strToReleaseState(std::string_view aStateString) {
  // Lower-casing first makes the match ignore case, so "RC" gives rsReleaseCandidate.
  const std::string s = sys::toLower(aStateString);
  if (s == "final") return TReleaseState::rsFinal;
  if (s == "rc") return TReleaseState::rsReleaseCandidate;
  if (s == "beta") return TReleaseState::rsBeta;
  if (s == "alpha") return TReleaseState::rsAlpha;
  if (s == "testing") return TReleaseState::rsTesting;
  return TReleaseState::rsUndefined;
}

std::string TRelease::releaseStateToStr(TReleaseState aState) {
  switch (aState) {
    case TReleaseState::rsUndefined: return "undefined";
    case TReleaseState::rsTesting: return "testing";
    case TReleaseState::rsAlpha: return "alpha";
    case TReleaseState::rsBeta: return "beta";
    case TReleaseState::rsReleaseCandidate: return "rc";
    case TReleaseState::rsFinal: return "final";
  }
  // Reached only for a value outside the listed enumerators.
  return "undefined";
}

std::unique_ptr<TRelease> TRelease::parseTag(const TXMLNodeList& nodeList, const TXMLNode& xmlReleaseNode,
                                             int& tagNum) {
  // For any other node, tagNum is left untouched.
  if (xmlReleaseNode.Name != "release") return nullptr;
  auto release = std::make_unique<TRelease>();
  // Steps past the release node to its first possible child.
  ++tagNum;
  const int count = static_cast<int>(nodeList.size());
  // Returns early without the final decrement below.
  if (tagNum >= count) return release;
  for (; tagNum < count; ++tagNum) {
    const TXMLNode& node = nodeList[static_cast<std::size_t>(tagNum)];
    const std::string& n = node.Name;
    // The first node with another name ends the block and is not consumed.
    if (n != "version" && n != "date" && n != "time" && n != "patchlevel" && n != "state") break;
    for (int i = 0; i < node.attrCount(); ++i) {
      // Only a "value" attribute counts; when a node has several, the last one wins.
      if (sys::toLower(node.getAttibuteName(i)) != "value") continue;
      const std::string value = node.getAttibuteValue(i);
      if (n == "version") {
        release->fReleaseVersion = value;
      } else if (n == "date") {
        release->setDate(value);
      } else if (n == "time") {
        release->fReleaseTime = value;
      } else if (n == "patchlevel") {
        // A failed parse throws. The cast keeps only the low 16 bits, so 65537 becomes 1.
        const auto level = sys::parseWholeNumber(value);
        if (!level) throw EConvertError("'" + value + "' ist kein gültiger ganzzahliger Wert");
        release->fReleasePatchLevel = static_cast<uint16_t>(*level);
      } else {
        release->fReleaseState = strToReleaseState(value);
      }
    }
  }
  // The loop ends one past the last taken node, so a caller that then advances by one reaches the
  // node that ended the block.
  --tagNum;  // back onto the last node taken
  return release;
}

std::string TRelease::AsXMLBlock() const {
  // Values are escaped so that any text reads back as written.
  auto element = [](const char* name, const std::string& value) {
    // Each element sits on its own line, indented four blanks inside a release element indented
    // two.
    return std::string("    <") + name + " value=\"" + XMLEscapeAttribute(value) + "\"/>\r\n";
  };
  // The date goes out in stored yyyy-mm-dd form, which setDate accepts, and the state goes out by
  // name, which strToReleaseState reads back.
  return "  <release>\r\n" + element("version", fReleaseVersion) + element("date", fReleaseDate) +
         element("time", fReleaseTime) + element("patchlevel", std::to_string(fReleasePatchLevel)) +
         element("state", releaseStateToStr(fReleaseState)) + "  </release>\r\n\r\n";
}

}  // namespace catalog
