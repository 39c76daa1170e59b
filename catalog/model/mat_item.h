// One teaching material of a materials tab: a worksheet, solution, figure,
// video, web link and so on, with its type, title, files, key words, pages
// and chapters, and the rendered thumbnail.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/model/mat_item_pages_set.h"
#include "catalog/sys/bitmap24.h"

namespace catalog {

class TMaterialien;

enum class TMatType : uint8_t {
  mtOhne, mtVorlage, mtInformation, mtArbeitsblatt, mtSpiel, mtPraktikum, mtProjekt, mtRaetsel, mtLoesung,
  mtAbbildungSB, mtAbbildungLM, mtPinwand, mtMethode, mtZusatz, mtVideo, mtAudio, mtFolie, mtInetLink,
  mtAbbildungLSG, mtKopierVorlage, mtFolieKV, mtZoomify, mtHTML5, mtFoundSearchItem
};
constexpr int kMatTypeCount = 24;

class TMatItem {
 public:
  explicit TMatItem(int32_t itemIndex);
  // Search hits (TMatFoundItem) derive from it and live in the same lists.
  virtual ~TMatItem() = default;
  TMatItem(const TMatItem&) = default;
  TMatItem& operator=(const TMatItem&) = default;

  int32_t itemIndex() const { return fItemIndex; }
  TMaterialien* parentList() const { return fParentList; }
  void setParentList(TMaterialien* list) { fParentList = list; }

  // Chapter numbers such as "3.2" the material belongs to.
  const std::vector<std::string>& chapters() const { return fAssignedChapters; }
  std::vector<std::string>& chapters() { return fAssignedChapters; }
  void setChapters(std::vector<std::string> chapters) { fAssignedChapters = std::move(chapters); }

  const TMatItemPagesSet& assignedPages() const { return fAssignedPages; }
  TMatItemPagesSet& assignedPages() { return fAssignedPages; }
  void setAssignedPages(const TMatItemPagesSet& pages) { fAssignedPages = pages; }
  std::string pPageStr() const { return fAssignedPages.asString(); }
  // Merges the pages the text names into those already held.
  void setPPageStr(std::string_view text) { fAssignedPages.add(text); }

  TMatType typ() const { return fTyp; }
  void setTyp(TMatType t) { fTyp = t; }
  const std::string& title() const { return fTitle; }
  void setTitle(std::string_view t) { fTitle = t; }
  // File name of the thumbnail (JPEG), relative to the list's thumbnail folder.
  const std::string& thumbnail() const { return fThumbName; }
  void setThumbnail(std::string_view t) { fThumbName = t; }
  // The material's file relative to the list's data folder, or a web address.
  const std::string& fileName() const { return fFileName; }
  // Stores the name and looks up the icon of its extension (".html" for a
  // web address); -1 when the extension is not known.
  void setFileName(std::string_view name);
  const std::string& keyWords() const { return fSuchText; }
  void setKeyWords(std::string_view k) { fSuchText = k; }

  const sys::Bitmap24& bmp() const { return fThumbBMP; }
  // Copies the picture in (nothing for null); a copy that is not empty marks
  // the thumbnail rendered.
  void setBmp(const sys::Bitmap24* B);

  bool thumbFileAvail() const { return fThumbFileAvail; }
  void setThumbFileAvail(bool v) { fThumbFileAvail = v; }
  bool thumbRendered() const { return fThumbRendered; }
  void setThumbRendered(bool v) { fThumbRendered = v; }
  const std::string& source() const { return fSource; }
  void setSource(std::string_view s) { fSource = s; }
  bool bookmarked() const { return fBookmarked; }
  void setBookmarked(bool v) { fBookmarked = v; }
  bool matchedFilter() const { return fMatchedFilter; }
  void setMatchedFilter(bool v) { fMatchedFilter = v; }
  int32_t flags() const { return fFlags; }
  void setFlags(int32_t f) { fFlags = f; }
  int32_t iconIndex() const { return fIconIndex; }
  const std::string& debugMessage() const { return fDebugMessage; }

  // The caption of a material type as the user sees it.
  static std::string matTypeToStr(TMatType t);
  // All 24 captions in value order, each in double quotes, joined by ",".
  static std::string allMatTypes();

  // A new item copied from source: index = the number of items of source's
  // list (0 without one), list, chapters, pages, type, title, thumbnail name,
  // thumbFileAvail, a copy of the bitmap, file name, key words and icon.
  // Not copied: source note, bookmark, flags, filter match, rendered state.
  static std::unique_ptr<TMatItem> clone(const TMatItem& source);

 private:
  int32_t fItemIndex;
  TMaterialien* fParentList = nullptr;
  std::vector<std::string> fAssignedChapters;
  TMatItemPagesSet fAssignedPages;
  TMatType fTyp = TMatType::mtOhne;
  std::string fTitle;
  std::string fThumbName;
  std::string fFileName;
  std::string fSuchText;
  sys::Bitmap24 fThumbBMP;
  bool fThumbFileAvail = false;
  bool fThumbRendered = false;
  std::string fSource;
  bool fBookmarked = false;
  bool fMatchedFilter = false;
  int32_t fFlags = 0;
  int32_t fIconIndex = -1;
  std::string fDebugMessage = "item created";
};

}  // namespace catalog
