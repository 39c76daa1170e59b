// The release block that product, title and materials files carry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "catalog/base/catalog_types.h"
#include "catalog/sys/xml_node.h"

namespace catalog {

class TRelease {
 public:
  const std::string& version() const { return fReleaseVersion; }
  void setVersion(std::string_view v) { fReleaseVersion = v; }
  uint16_t patchLevel() const { return fReleasePatchLevel; }
  void setPatchLevel(uint16_t p) { fReleasePatchLevel = p; }
  // Stored as "yyyy-mm-dd".
  const std::string& date() const { return fReleaseDate; }
  // "" empties the date; "dd.mm.yyyy" is stored reordered as "yyyy-mm-dd";
  // a 10-character text with "-" as 5th and 8th character is stored as it
  // is; any other text leaves the date as it was.
  void setDate(std::string_view d);
  // "dd.mm.yyyy" from the stored date ("..", when it is empty).
  std::string dateLocal() const;
  const std::string& time() const { return fReleaseTime; }
  void setTime(std::string_view t) { fReleaseTime = t; }
  TReleaseState state() const { return fReleaseState; }
  void setState(TReleaseState s) { fReleaseState = s; }

  // Lower-cased: "final", "rc", "beta", "alpha", "testing"; anything else
  // rsUndefined.
  static TReleaseState strToReleaseState(std::string_view aStateString);
  static std::string releaseStateToStr(TReleaseState aState);

  // Reads the block that starts at nodeList[tagNum] when that node
  // (xmlReleaseNode) is named "release": the nodes after it named version,
  // date, time, patchlevel or state set their field from their "value"
  // attribute (name compared without regard to case). Returns null, tagNum
  // unchanged, for another node. Otherwise tagNum is left on the last node
  // taken (on the release node when none is taken; one past the end when the
  // release node is the last node). A patch level that is not a whole number
  // throws EConvertError.
  static std::unique_ptr<TRelease> parseTag(const TXMLNodeList& nodeList, const TXMLNode& xmlReleaseNode,
                                            int& tagNum);

  // The block as XML text, lines ended by CR LF, followed by one more CR LF.
  std::string AsXMLBlock() const;

 private:
  std::string fReleaseVersion;
  uint16_t fReleasePatchLevel = 0;
  std::string fReleaseDate;
  std::string fReleaseTime;
  TReleaseState fReleaseState = TReleaseState::rsUndefined;
};

}  // namespace catalog
