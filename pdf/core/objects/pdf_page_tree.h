#pragma once
// Page access of a loaded document: the page count, the dictionary of page n,
// the current page and its size from the inherited /MediaBox. A /Kids entry
// that does not lead to a dictionary is repaired with a new empty page. The
// page tree owns the font collection the renderer draws the document's glyphs
// with, so that font data decoded for one page serves the next.
//
// Hostile trees stay bounded: /Count never drives an allocation (the page
// cache is sparse and keeps only pages that were found), the walk stops at kMaxDepth levels and at a node already
// on its path, and the /Parent chain of the /MediaBox search stops at a node
// seen before.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "pdf/core/objects/pdf_font_collection_base.h"
#include "pdf/core/objects/pdf_view_state.h"

namespace pdf {

class TPDFArray;
class TPDFDictionary;
class TPDFIndRef;
class TPDFObject;
class TPDFStructure;
class TStream;
struct TGDIPlusSettings;

// What the page tree asks of the document that holds it; the document
// (TPDFDocument) is its implementation.
class TPDFPageTreeHost {
 public:
  // The store new objects are made in.
  virtual TPDFStructure* Structure() const = 0;
  // Registers Obj as a new indirect object; returns its number and generation.
  virtual void RegisterNewObject(TPDFObject* Obj, int32_t& ObjNum, int32_t& GenNum) = 0;

 protected:
  virtual ~TPDFPageTreeHost() = default;
};

class TPDFPageTree {
 public:
  static constexpr int kMaxDepth = 256;
  static constexpr int kMaxParentChain = 256;

  // A page tree over the root page node APages of the document Host, with
  // page 1 selected; without a host or node an empty page tree.
  explicit TPDFPageTree(TPDFPageTreeHost* Host, TPDFDictionary* APages = nullptr);
  ~TPDFPageTree();
  TPDFPageTree(const TPDFPageTree&) = delete;
  TPDFPageTree& operator=(const TPDFPageTree&) = delete;

  // The root node's /Count (resolved); 0 when it is no number or negative.
  int32_t PageCount() const;
  // The dictionary of page PageNum (1-based), or null.
  TPDFDictionary* GetPage(int32_t PageNum);
  int32_t Page() const { return FPage; }
  // Selects page PageNum; out of range keeps the current page.
  void SetPage(int32_t PageNum);
  // True when the /Kids of the tree hold a PageNum-th page (1-based), counted
  // in tree order whatever the /Count entries say: a page dictionary (/Type
  // /Page, or any dictionary with /Contents), or an entry that does not lead
  // to a dictionary (an object that cannot be read, a missing one), which a
  // lookup repairs or finds no page for. GetPage may find no page there: a
  // /Count that is no number counts 0 pages, and such an entry in a root
  // that lists every page gives none. A node reached a second time (a loop
  // or a shared subtree) holds no further pages; the walk stops at kMaxDepth
  // levels. Changes nothing. Walks the tree up to that page at each call: a
  // caller that asks about many pages asks HeldPageCount once instead.
  bool HoldsPage(int32_t PageNum) const;
  // How many pages the /Kids of the tree hold, counted as HoldsPage counts
  // them: HoldsPage(n) is true exactly for 1 <= n <= HeldPageCount(). One
  // walk over the whole tree (each node once, kMaxDepth levels). Lookups do
  // not change it (a repaired entry was held before as it is after), so the
  // count of a loaded document holds for all its pages. Changes nothing.
  int64_t HeldPageCount() const;
  TPDFDictionary* ThisPage() const { return FPageDict; }
  // The current page's /MediaBox width and height in points.
  double PageWidth();
  double PageHeight();
  TPDFFontCollectionBase* RRenderFontCol() const { return FRenderFontCol.get(); }
  TPDFDictionary* PagesDict() const { return FPagesDict; }
  // How many pages the lookup cache holds.
  size_t CachedPageCount() const { return FKnownPages.size(); }

  // Renders page Page through the registered page renderer
  // (pdf_page_renderer_base.h) into Target; RenderError receives the
  // renderer's error text. True when the output was written; false without
  // a registered renderer or when writing failed. Failures outside the page
  // content raise.
  bool RenderPageToStream(double DPI, int32_t Page, int32_t Options, int32_t JPEGQuality,
                          const TGDIPlusSettings& GDIPlusSettings, TStream& Target, std::string& RenderError,
                          int32_t RenderCropType, const TZJQOCGStateList& OCGStateList, const TZJQFloatRect& Clip);

 private:
  TPDFDictionary* Walk(TPDFArray* Kids, int32_t PageNum, int64_t& Counter, int Depth);
  // The pages held under the root, counted up to Limit (the walk stops
  // there); the second form adds those under Kids to Counter.
  int64_t CountHeld(int64_t Limit) const;
  static void CountHeld(TPDFArray* Kids, int64_t Limit, int64_t& Counter, std::unordered_set<TPDFDictionary*>& Seen,
                        int Depth);
  TPDFDictionary* Repair(TPDFArray* Kids, int32_t Index);
  void Measure();

  TPDFPageTreeHost* FHost;
  TPDFDictionary* FPagesDict;
  TPDFStructure* FStructure;
  int32_t FPage = 0;
  TPDFDictionary* FPageDict = nullptr;
  // Page dictionaries found so far by page number - 1; holds only the pages
  // looked up and found, whatever /Count says.
  mutable std::unordered_map<int32_t, TPDFDictionary*> FKnownPages;
  mutable int32_t FKnownCount = 0;
  TPDFDictionary* FParentNode = nullptr;
  std::unordered_set<TPDFDictionary*> FWalkPath;  // nodes on the walk's current path
  double FPageWidth = 0;
  double FPageHeight = 0;
  bool FGotSize = false;
  int64_t FPagesRendered = 0;
  std::unique_ptr<TPDFFontCollectionBase> FRenderFontCol;
};

}  // namespace pdf
