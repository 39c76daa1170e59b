/*
 * Builds a search hit by copying a material through setters; the folder texts come from the
 * material's list only when it has one.
 */
#include "catalog/model/mat_found_item.h"

#include "catalog/model/materialien.h"

namespace catalog {

TMatFoundItem::TMatFoundItem(const TMatItem* aMatItem) : TMatItem(0) {
  if (!aMatItem) return;
  fOrgTyp = aMatItem->typ();
  if (const TMaterialien* list = aMatItem->parentList()) {
    fXMLInstPathValue = list->debugInstDirValue();
    fXMLInstPathDefault = list->defaultInstallDir();
    fThumbPath = list->thumbPathAbs();
  }
  setChapters(aMatItem->chapters());
  setAssignedPages(aMatItem->assignedPages());
  // The hit starts without a bitmap, as setBmp is never called.
  setTyp(TMatType::mtFoundSearchItem);
  setTitle(aMatItem->title());
  setFileName(aMatItem->fileName());
  setThumbnail(aMatItem->thumbnail());
  setThumbFileAvail(aMatItem->thumbFileAvail());
  setKeyWords(aMatItem->keyWords());
  setThumbRendered(false);
  setParentList(aMatItem->parentList());
}

}  // namespace catalog
