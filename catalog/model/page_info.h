// A title's book pages: one entry per page or double page with its preview
// picture, high-resolution file, full text and key words; the list keeps
// them in page-number order and holds the four cover pages apart.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace catalog {

class TPageInfo {
 public:
  explicit TPageInfo(int32_t sn) : fSeitenNummer(sn) {}

  int32_t seitenNummer() const { return fSeitenNummer; }
  void setSeitenNummer(int32_t sn) { fSeitenNummer = sn; }
  // Preview picture (JPEG), relative to the list's preview folder.
  const std::string& fileNameLoRes() const { return fFileNameLoRes; }
  void setFileNameLoRes(std::string_view f) { fFileNameLoRes = f; }
  // High-resolution file, usually a one-page PDF; empty when there is none.
  const std::string& fileNameHiRes() const { return fFileNameHiRes; }
  void setFileNameHiRes(std::string_view f) { fFileNameHiRes = f; }
  // A double page: the even page and the odd page after it.
  bool doppelSeite() const { return fIsSpreadPage; }
  void setDoppelSeite(bool d) { fIsSpreadPage = d; }
  const std::string& volltext() const { return fVolltext; }
  void setVolltext(std::string_view t) { fVolltext = t; }
  const std::string& keywords() const { return fKeywords; }
  void setKeywords(std::string_view k) { fKeywords = k; }
  // The page's chapter-tree node, set and read by the user interface.
  void* node() const { return fNode; }
  void setNode(void* n) { fNode = n; }

  // For a single page its number; for a double page the even page of the
  // pair (min) and the odd page (max).
  int32_t min() const;
  int32_t max() const;
  // True when sn is the page number, or the odd page of a double page listed
  // under the even number before it.
  bool equals(int32_t sn) const;
  // A single page inside [firstValue, lastValue]; a double page with both
  // of its pages inside. False when lastValue < firstValue.
  bool isInInterval(int32_t firstValue, int32_t lastValue) const;

  // Pages keep no chapter text.
  std::string strKapitel() const { return {}; }
  void addKapitelStr(int32_t, int32_t, std::string_view) {}

 private:
  int32_t fSeitenNummer;
  std::string fFileNameLoRes;
  std::string fFileNameHiRes;
  bool fIsSpreadPage = true;
  std::string fVolltext;
  std::string fKeywords;
  void* fNode = nullptr;
};

class TPageList {
 public:
  // An empty list and the covers U1 to U4 (page numbers -1 to -4, single).
  TPageList();

  int count() const { return static_cast<int>(fPages.size()); }
  // Inserts before the first entry whose number is greater than or equal to
  // its own, so among equal numbers the newest comes first.
  void add(std::unique_ptr<TPageInfo> pageInfo);
  // Null outside 0 to count - 1.
  TPageInfo* pageInfoFromIndex(int idx) const;
  // The index of the entry, -1 when it is not in the list.
  int indexOf(const TPageInfo* pageInfo) const;
  // The first entry for which equals(seitenNummer) holds; null when none.
  // The covers are not searched.
  TPageInfo* getSeiteExact(int32_t seitenNummer) const;
  TPageInfo* getPageInfoForPage(int32_t pageNumber) const { return getSeiteExact(pageNumber); }

  const std::string& previewPath() const { return fPreviewPath; }
  void setPreviewPath(std::string_view p) { fPreviewPath = p; }

  TPageInfo* U1() const { return fU1.get(); }
  TPageInfo* U2() const { return fU2.get(); }
  TPageInfo* U3() const { return fU3.get(); }
  TPageInfo* U4() const { return fU4.get(); }
  void setU1(std::unique_ptr<TPageInfo> p) { fU1 = std::move(p); }
  void setU2(std::unique_ptr<TPageInfo> p) { fU2 = std::move(p); }
  void setU3(std::unique_ptr<TPageInfo> p) { fU3 = std::move(p); }
  void setU4(std::unique_ptr<TPageInfo> p) { fU4 = std::move(p); }

 private:
  std::vector<std::unique_ptr<TPageInfo>> fPages;
  std::string fPreviewPath;
  std::unique_ptr<TPageInfo> fU1, fU2, fU3, fU4;
};

}  // namespace catalog
