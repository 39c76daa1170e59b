// A search hit as the main window keeps it: a copy of a material that also
// remembers the material's own type and where its list keeps the material
// files and thumbnails, so that the hit can be shown and opened from the
// list of hits.
#pragma once

#include <string>
#include <string_view>

#include "catalog/model/mat_item.h"

namespace catalog {

class TMatFoundItem : public TMatItem {
 public:
  // A material with item index 0. From aMatItem (when given): its type as
  // orgTyp; the install folder, default install folder and thumbnail folder
  // of its list (empty without a list); its chapters, pages, title, file
  // name (the icon is looked up again), thumbnail name, thumbFileAvail, key
  // words and list. The type becomes mtFoundSearchItem; not rendered.
  explicit TMatFoundItem(const TMatItem* aMatItem);

  const std::string& itemInstallPath() const { return fXMLInstPathValue; }
  void setItemInstallPath(std::string_view v) { fXMLInstPathValue = v; }
  const std::string& itemInstallPathDefault() const { return fXMLInstPathDefault; }
  // Stored form.
  const std::string& itemThumbPath() const { return fThumbPath; }
  void setItemThumbPath(std::string_view v) { fThumbPath = v; }
  TMatType orgTyp() const { return fOrgTyp; }
  void setOrgTyp(TMatType t) { fOrgTyp = t; }

 private:
  std::string fXMLInstPathValue;
  std::string fXMLInstPathDefault;
  std::string fThumbPath;
  TMatType fOrgTyp = TMatType::mtOhne;
};

}  // namespace catalog
