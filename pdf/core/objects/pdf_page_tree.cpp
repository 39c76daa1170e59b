#include "pdf/core/objects/pdf_page_tree.h"

#include <cmath>
#include <limits>
#include <unordered_set>

#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/objects/pdf_page_renderer_base.h"

namespace pdf {
namespace {

template <typename T>
T* As(TPDFObject* Obj) {
  return PDFObjAs<T>(Obj);
}

// A box item: a number, or a reference to one (written by some producers);
// anything else counts as 0.
double NumberOr0(TPDFObject* Obj) {
  auto* n = As<TPDFNumeric>(PDFResolve(Obj));
  return n ? n->AsDouble() : 0.0;
}

// /Count of a node as a count of pages: 0 when no number or negative.
int64_t CountOf(TPDFDictionary* Node) {
  auto* n = As<TPDFNumeric>(PDFResolve(Node->FindValueByKeyName("Count", false)));
  if (!n) return 0;
  const double v = n->AsDouble();
  if (!(v > 0)) return 0;
  return v >= 2147483647.0 ? 2147483647 : static_cast<int64_t>(n->AsInteger());
}

}  // namespace

TPDFPageTree::TPDFPageTree(TPDFPageTreeHost* Host, TPDFDictionary* APages)
    : FHost(Host), FPagesDict(Host ? APages : nullptr), FStructure(Host ? Host->Structure() : nullptr) {
  FRenderFontCol = CreateFontCollection();
  FRenderFontCol->SetInstallFonts(true);
  if (FPagesDict) SetPage(1);
}

TPDFPageTree::~TPDFPageTree() = default;

int32_t TPDFPageTree::PageCount() const {
  if (!FPagesDict) return 0;
  const int32_t count = static_cast<int32_t>(std::max<int64_t>(CountOf(FPagesDict), 0));
  if (count < FKnownCount) {
    for (auto it = FKnownPages.begin(); it != FKnownPages.end();) it = it->first >= count ? FKnownPages.erase(it) : std::next(it);
  }
  FKnownCount = count;
  return count;
}

TPDFDictionary* TPDFPageTree::GetPage(int32_t PageNum) {
  const int32_t count = PageCount();
  if (PageNum < 1 || PageNum > count) return nullptr;
  FParentNode = FPagesDict;
  auto* kids = As<TPDFArray>(PDFResolve(FPagesDict->FindValueByKeyName("Kids", false)));
  if (!kids) return nullptr;
  TPDFDictionary* result = nullptr;
  bool walk = true;
  if (kids->Count() == count) {
    walk = false;
    auto* ref = As<TPDFIndRef>(kids->GetItem(PageNum - 1));
    if (ref) {
      auto* page = As<TPDFDictionary>(ref->Obj());
      if (page) {
        if (page->DictType() == "Page" || page->FindValueByKeyName("Contents", false)) result = page;
        else walk = true;
      }
    }
  }
  if (walk) {
    int64_t counter = 0;
    result = Walk(kids, PageNum, counter, 0);
  }
  // Only pages found are kept: a /Count far beyond the pages must not make
  // the cache grow with every number looked up.
  if (result) FKnownPages[PageNum - 1] = result;
  return result;
}

TPDFDictionary* TPDFPageTree::Walk(TPDFArray* Kids, int32_t PageNum, int64_t& Counter, int Depth) {
  // A /Kids entry back to a node on the current path is a loop.
  auto& path = FWalkPath;
  if (Depth == 0) path.clear();
  if (Depth >= kMaxDepth) return nullptr;
  TPDFDictionary* result = nullptr;
  for (int32_t i = 0; i < Kids->Count(); ++i) {
    auto* ref = As<TPDFIndRef>(Kids->GetItem(i));
    if (!ref) continue;
    TPDFObject* item = ref->Obj();
    auto* dict = As<TPDFDictionary>(item);
    if (!dict) {
      result = Repair(Kids, i);
      continue;
    }
    std::string type = dict->DictType();
    if (type.empty() && dict->FindValueByKeyName("Kids", false)) type = "Pages";
    if (type == "Pages") {
      if (path.count(dict) || dict == FPagesDict) continue;
      const int64_t n = CountOf(dict);
      if (PageNum > Counter + n) {
        Counter += n;
        continue;
      }
      auto* kids = As<TPDFArray>(PDFResolve(dict->FindValueByKeyName("Kids", false)));
      if (!kids) continue;
      FParentNode = dict;
      path.insert(dict);
      TPDFDictionary* found = Walk(kids, PageNum, Counter, Depth + 1);
      path.erase(dict);
      return found;
    }
    if (type == "Page") {
      if (Counter + 1 == PageNum) return dict;
      ++Counter;
    }
  }
  return result;
}

bool TPDFPageTree::HoldsPage(int32_t PageNum) const { return PageNum >= 1 && CountHeld(PageNum) == PageNum; }

int64_t TPDFPageTree::HeldPageCount() const { return CountHeld(std::numeric_limits<int64_t>::max()); }

int64_t TPDFPageTree::CountHeld(int64_t Limit) const {
  if (!FPagesDict) return 0;
  auto* kids = As<TPDFArray>(PDFResolve(FPagesDict->FindValueByKeyName("Kids", false)));
  if (!kids) return 0;
  int64_t counter = 0;
  std::unordered_set<TPDFDictionary*> seen{FPagesDict};
  CountHeld(kids, Limit, counter, seen, 0);
  return counter;
}

void TPDFPageTree::CountHeld(TPDFArray* Kids, int64_t Limit, int64_t& Counter,
                             std::unordered_set<TPDFDictionary*>& Seen, int Depth) {
  if (Depth >= kMaxDepth) return;
  for (int32_t i = 0; i < Kids->Count() && Counter < Limit; ++i) {
    auto* ref = As<TPDFIndRef>(Kids->GetItem(i));
    if (!ref) continue;
    if (auto* dict = As<TPDFDictionary>(ref->Obj())) {
      std::string type = dict->DictType();
      if (type.empty() && dict->FindValueByKeyName("Kids", false)) type = "Pages";
      if (type == "Pages") {
        // Every node is passed once: a tree whose nodes share their kids
        // cannot multiply the work.
        if (!Seen.insert(dict).second) continue;
        if (auto* kids = As<TPDFArray>(PDFResolve(dict->FindValueByKeyName("Kids", false))))
          CountHeld(kids, Limit, Counter, Seen, Depth + 1);
        continue;
      }
      if (type != "Page" && !dict->FindValueByKeyName("Contents", false)) continue;
    }
    ++Counter;
  }
}

TPDFDictionary* TPDFPageTree::Repair(TPDFArray* Kids, int32_t Index) {
  TPDFStructure* store = FStructure;
  TPDFDictionary* page = store->NewDictionary();
  page->Add("Type", store->NewName("Page"));
  if (FParentNode && FParentNode->IsIndirect())
    page->Add("Parent", store->NewIndirectRef(FParentNode->IndObjNum(), FParentNode->IndGenNum()));
  page->Add("Resources", store->NewDictionary());
  auto box = [&] {
    TPDFArray* a = store->NewArray();
    for (double v : {0.0, 0.0, 612.0, 792.0}) a->Add(store->NewNumeric(v));
    return a;
  };
  page->Add("MediaBox", box());
  page->Add("CropBox", box());
  page->Add("Rotate", store->NewNumeric(0));
  int32_t num = 0, gen = 0;
  FHost->RegisterNewObject(page, num, gen);
  Kids->Replace(Index, store->NewIndirectRef(num, gen));
  return page;
}

void TPDFPageTree::SetPage(int32_t PageNum) {
  FGotSize = false;
  FPageWidth = FPageHeight = 0;
  const int32_t count = PageCount();
  if (PageNum < 1 || PageNum > count) PageNum = FPage;
  FPageDict = nullptr;
  if (PageNum >= 1 && PageNum < count) {
    auto found = FKnownPages.find(PageNum - 1);
    if (found != FKnownPages.end()) FPageDict = found->second;
  }
  if (!FPageDict) FPageDict = GetPage(PageNum);
  if (FPageDict) FPage = PageNum;
}

void TPDFPageTree::Measure() {
  if (FGotSize || !FPageDict) return;
  TPDFArray* box = nullptr;
  std::unordered_set<TPDFDictionary*> seen;
  for (TPDFDictionary* node = FPageDict; node && seen.insert(node).second && seen.size() <= kMaxParentChain;
       node = As<TPDFDictionary>(PDFResolve(node->FindValueByKeyName("Parent", false)))) {
    box = As<TPDFArray>(PDFResolve(node->FindValueByKeyName("MediaBox", false)));
    if (box) break;
  }
  if (box) {
    FPageWidth = std::fabs(NumberOr0(box->GetItem(2)) - NumberOr0(box->GetItem(0)));
    FPageHeight = std::fabs(NumberOr0(box->GetItem(3)) - NumberOr0(box->GetItem(1)));
  } else {
    double w = 612, h = 792;
    if (FPagesDict) {
      if (auto* root = As<TPDFArray>(FPagesDict->FindValueByKeyName("MediaBox", false))) {
        w = std::fabs(NumberOr0(root->GetItem(2)) - NumberOr0(root->GetItem(0)));
        h = std::fabs(NumberOr0(root->GetItem(3)) - NumberOr0(root->GetItem(1)));
      }
    }
    FPageDict->DeleteEntryByKeyName("MediaBox");
    TPDFArray* written = FStructure->NewArray();
    for (double v : {0.0, 0.0, w, h}) written->Add(FStructure->NewNumeric(v));
    FPageDict->Add("MediaBox", written);
    FPageWidth = w;
    FPageHeight = h;
  }
  FGotSize = true;
}

bool TPDFPageTree::RenderPageToStream(double DPI, int32_t Page, int32_t Options, int32_t JPEGQuality,
                                      const TGDIPlusSettings& GDIPlusSettings, TStream& Target,
                                      std::string& RenderError, int32_t RenderCropType,
                                      const TZJQOCGStateList& OCGStateList, const TZJQFloatRect& Clip) {
  const std::shared_ptr<TPDFPageRendererBase> renderer = GetPageRenderer();
  if (!renderer) {
    RenderError = kNoPageRendererError;
    return false;
  }
  TPDFPageRenderRequest request;
  request.DPI = DPI;
  request.Page = Page;
  request.Options = Options;
  request.JPEGQuality = JPEGQuality;
  request.Settings = &GDIPlusSettings;
  request.RenderCropType = RenderCropType;
  request.OCGStateList = &OCGStateList;
  request.Clip = Clip;
  request.ReleaseAsWritten = FPagesRendered++ == 0;
  return renderer->RenderPageToStream(*this, request, Target, RenderError);
}

double TPDFPageTree::PageWidth() {
  Measure();
  return FPageWidth;
}

double TPDFPageTree::PageHeight() {
  Measure();
  return FPageHeight;
}

}  // namespace pdf
