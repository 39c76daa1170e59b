#include "pdf/core/objects/pdf_document.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/base/pdf_huge_pages.h"
#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/objects/pdf_object_security.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/objects/pdf_page_tree.h"
#include "pdf/core/objects/pdf_raw_analyser.h"
#include "pdf/core/base/pdf_string_list.h"
#include "pdf/core/base/pdf_text_helpers.h"
#include "pdf/core/objects/pdf_xref_reader.h"

namespace pdf {
namespace {

// A valid version text: digits and at most one point (empty is valid).
bool TakeVersion(std::string_view After, std::string& Version) {
  After = After.substr(0, 10);
  if (After.empty()) return false;
  size_t n = 0;
  while (n < After.size() && ((After[n] >= '0' && After[n] <= '9') || After[n] == '.')) ++n;
  const std::string_view text = After.substr(0, n);
  if (std::count(text.begin(), text.end(), '.') > 1) return false;
  Version.assign(text);
  return true;
}

std::string OffsetKey(int64_t Value) {
  if (Value < 0) return std::string(10, '0');
  std::string digits = std::to_string(Value);
  if (digits.size() < 10) digits.insert(0, 10 - digits.size(), '0');
  return digits;
}

template <typename T>
T* As(TPDFObject* Obj) {
  return PDFObjAs<T>(Obj);
}

}  // namespace

TPDFDocument::TPDFDocument() { Reset(); }

TPDFDocument::~TPDFDocument() {
  // The page tree holds objects of the store: free it first.
  FPageTree.reset();
  FIndObjList.clear();
  FObjectStreams.clear();
}

void TPDFDocument::Reset() {
  FPageTree.reset();
  FIndObjList.clear();
  FIndObjIndex.clear();
  FIndObjKey.clear();
  FObjectStreams.clear();
  FStructure = std::make_unique<TPDFStructure>();
  FStructure->SetOnIndObjLookup([this](TPDFObject*, int32_t ObjNum, int32_t GenNum, TPDFObject*& Obj) {
    Obj = LookupObject(ObjNum, GenNum);
  });
  FTrailer = FStructure->NewDictionary();
  FSource.clear();
  FVersion.clear();
  FXRefTable.clear();
  FXRefPosList.clear();
  FXRefObjLoaded.Clear();
  FPageTree = std::make_unique<TPDFPageTree>(nullptr);
  FSecurity.Reset();
  FFileEncrypted = false;
  FRepaired = false;
  FLinearized = false;
  FLookupDepth = 0;
  FScanned = false;
  FScannedLocations.clear();
}

TZJQLoadResult TPDFDocument::LoadFromStream(TStream& InStream, std::u16string_view Password) {
  std::string bytes;
  try {
    const int64_t size = InStream.GetSize();
    if (size < 0 || size > kMaxFileSize) {
      Reset();
      return TZJQLoadResult::lrError;
    }
    // The file is read whole once: in huge pages where the system gives them.
    bytes.reserve(static_cast<size_t>(size));
    AdviseHugePages(bytes.data(), bytes.capacity());
    bytes.resize(static_cast<size_t>(size));
    InStream.SetPosition(0);
    const int64_t got = InStream.Read(bytes.data(), size);
    bytes.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
  } catch (...) {
    Reset();
    return TZJQLoadResult::lrError;
  }
  return LoadFromBytes(std::move(bytes), Password);
}

TZJQLoadResult TPDFDocument::LoadFromBytes(std::string Bytes, std::u16string_view Password) {
  try {
    Reset();
    if (static_cast<int64_t>(Bytes.size()) > kMaxFileSize) return TZJQLoadResult::lrError;
    SourceFileSize = static_cast<uint32_t>(Bytes.size());
    FSource = std::move(Bytes);
    TZJQLoadResult result = OpenSequence(Password);
    if (result == TZJQLoadResult::lrError) {
      const size_t p = FSource.find("%PDF-");
      if (p != std::string::npos && p > 0) {
        // Offsets of the file then count from the header.
        std::string rest = FSource.substr(p);
        Reset();
        FSource = std::move(rest);
        result = OpenSequence(Password);
      }
    }
    if (result != TZJQLoadResult::lrOkay) Reset();
    return result;
  } catch (...) {
    Reset();
    return TZJQLoadResult::lrError;
  }
}

TZJQLoadResult TPDFDocument::OpenSequence(std::u16string_view Password) {
  if (!HeaderTest()) return TZJQLoadResult::lrError;
  if (!LoadXRef()) return TZJQLoadResult::lrError;
  // The file is encrypted when its /Encrypt entry is a dictionary or refers
  // to one. Any other value (a number, a null, a reference to a missing
  // object or to one of another kind: a damaged or hand-edited trailer)
  // holds no encryption that could be applied, and no password could ever
  // match it: the file opens as a plain one.
  if (As<TPDFDictionary>(FTrailer->FindValueByKeyName("Encrypt", true))) {
    if (!PasswordStep(Password)) {
      FNoPagesDict = true;
      return TZJQLoadResult::lrWrongPassword;
    }
  }
  FNoPagesDict = false;
  // Cross-reference data that reads cleanly but points beside the objects
  // (wrong offsets): the catalog or page tree cannot be reached, so the
  // object list comes from the scan instead.
  if (!HasPagesQuietly()) {
    if (!FRepaired) Rebuild();
    if (!HasPagesQuietly()) FindCatalog();
    if (!HasPagesQuietly()) GatherScannedPages();
  }
  TPDFDictionary* pages = PagesDict();
  if (!pages) {
    FNoPagesDict = true;
    return TZJQLoadResult::lrError;
  }
  FPageTree = std::make_unique<TPDFPageTree>(this, pages);
  FPageTree->SetPage(1);
  LinearizationTest();
  return TZJQLoadResult::lrOkay;
}

bool TPDFDocument::HeaderTest() {
  const std::string_view window = std::string_view(FSource).substr(0, 1024);
  bool ok = false;
  const size_t a = window.find("%PDF-");
  if (a != std::string_view::npos) ok = TakeVersion(window.substr(a + 5), FVersion);
  const size_t b = window.find("%!PS-Adobe-");
  if (!ok && b != std::string_view::npos) {
    const std::string_view after = window.substr(b + 11, 20);
    const size_t pdf = after.find("PDF-");
    if (pdf != std::string_view::npos) ok = TakeVersion(window.substr(b + 11 + pdf + 4), FVersion);
  }
  return ok;
}

bool TPDFDocument::LoadXRef() {
  TPDFXRefReader reader(FSource, FStructure.get());
  reader.OnXRefItem = [this](int32_t O, int64_t N, int32_t G, char T) { XRefItem(O, N, G, T); };
  reader.OnXRefTrailer = [this](TPDFDictionary* Trailer) { XRefTrailer(Trailer); };
  reader.OnXRefRead = [this](int64_t Pos) { XRefRead(Pos); };
  FTrailer = nullptr;
  FXRefTable.clear();
  FXRefTable.reserve(1000);
  bool ok = false;
  try {
    ok = reader.ReadXRef(reader.FindXRefPos());
  } catch (...) {
    ok = false;
  }

  // Numbering repair: a table that starts one number late.
  if (!FXRefTable.empty() && FXRefTable[0].ObjNum == 2 && FTrailer) {
    auto* size = As<TPDFNumeric>(FTrailer->FindValueByKeyName("Size", false));
    if (size && size->AsDouble() == static_cast<double>(FXRefTable.size() + 1) && FXRefTable[0].ObjPos >= 0 &&
        CopyA(FSource, FXRefTable[0].ObjPos + 1, 7) == "1 0 obj") {
      for (auto& entry : FXRefTable) --entry.ObjNum;
    }
  }
  BuildObjectList();

  const auto zeros = std::count_if(FXRefTable.begin(), FXRefTable.end(), [](const TPDFXRefEntry& e) { return e.ObjPos == 0; });
  if (zeros > 5 && zeros == static_cast<std::ptrdiff_t>(FXRefTable.size())) ok = false;

  if (!ok) ok = Rebuild();
  if (!FTrailer) FTrailer = FStructure->NewDictionary();
  return ok;
}

bool TPDFDocument::Rebuild() {
  TZJQRawAnalyser scan;
  scan.LoadFromBytes(FSource);
  // Objects in object streams are not found by the scan; their entries from
  // the cross-reference data are kept for the numbers the scan did not find
  // and where they were written after the plain copy it found (below).
  std::vector<TPDFXRefEntry> compact;
  for (const auto& entry : FXRefTable)
    if (entry.Compact) compact.push_back(entry);
  FXRefTable.clear();
  FXRefTable.reserve(static_cast<size_t>(scan.ObjectCount()) + compact.size());
  // An object number found more than once (an updated file): the last copy
  // in the file wins unless an earlier one has a higher generation.
  std::unordered_map<int32_t, int32_t> newest;  // object number -> header index
  for (int32_t i = 0; i < scan.ObjectCount(); ++i) {
    const auto [at, fresh] = newest.emplace(scan.GetObjNum(i), i);
    if (!fresh && scan.GetGenNum(i) >= scan.GetGenNum(at->second)) at->second = i;
  }
  // An object of an object stream that lies after the plain copy the scan
  // found was written later: its entry stays and the plain copy goes.
  std::unordered_set<int32_t> compactWins;
  for (const auto& entry : compact) {
    const auto plain = newest.find(entry.ObjNum), stream = newest.find(entry.ObjStrNum);
    if (plain != newest.end() && stream != newest.end() &&
        scan.GetLocation(stream->second) > scan.GetLocation(plain->second))
      compactWins.insert(entry.ObjNum);
  }
  TZJQSortedUniqueIntegerList found;
  for (int32_t i = 0; i < scan.ObjectCount(); ++i) {
    if (newest[scan.GetObjNum(i)] != i || compactWins.count(scan.GetObjNum(i))) continue;
    TPDFXRefEntry entry;
    entry.ObjNum = scan.GetObjNum(i);
    entry.GenNum = scan.GetGenNum(i);
    entry.ObjPos = scan.GetLocation(i);
    entry.InUse = true;
    found.AddUnique(entry.ObjNum);
    FXRefTable.push_back(entry);
  }
  for (const auto& entry : compact)
    if (!found.Contains(entry.ObjNum)) FXRefTable.push_back(entry);
  if (!scan.Trailer().empty()) {
    if (auto* dict = As<TPDFDictionary>(FStructure->Decode(scan.Trailer()))) FTrailer = dict;
  }
  FObjectStreams.clear();
  FRepaired = true;
  BuildObjectList();
  // A scan without any trailer still goes on: the catalog may be found
  // among the objects once the password step is done.
  if (!FTrailer) FTrailer = FStructure->NewDictionary();
  return true;
}

// A trailer without a usable /Root (an update's trailer that names only
// /Size, or none at all): the last catalog with a page tree among the
// objects takes its place.
void TPDFDocument::FindCatalog() {
  for (auto it = FIndObjList.rbegin(); it != FIndObjList.rend(); ++it) {
    auto* dict = As<TPDFDictionary>((*it)->Obj());
    if (!dict || dict->DictType() != "Catalog") continue;
    if (!As<TPDFDictionary>(PDFResolve(dict->FindValueByKeyName("Pages", false)))) continue;
    FTrailer->Add("Root", FStructure->NewIndirectRef((*it)->ObjNum(), (*it)->GenNum()));
    return;
  }
}

// No page tree to be found (its root overwritten or cut off): the page
// objects the scan found, in the order of the object list, become the
// pages of a page tree made for them, so that what is left can be shown.
void TPDFDocument::GatherScannedPages() {
  TPDFArray* kids = FStructure->NewArray();
  int count = 0;
  for (const auto& ind : FIndObjList) {
    auto* dict = As<TPDFDictionary>(ind->Obj());
    if (!dict || dict->DictType() != "Page") continue;
    kids->Add(FStructure->NewIndirectRef(ind->ObjNum(), ind->GenNum()));
    ++count;
  }
  if (count == 0) return;
  TPDFDictionary* pages = FStructure->NewDictionary();
  pages->Add("Type", FStructure->NewName("Pages"));
  pages->Add("Kids", kids);
  pages->Add("Count", FStructure->NewNumeric(count));
  int32_t num = 0, gen = 0;
  RegisterNewObject(pages, num, gen);
  RootDict()->Add("Pages", FStructure->NewIndirectRef(num, gen));
}

bool TPDFDocument::HasPagesQuietly() {
  auto* root = As<TPDFDictionary>(PDFResolve(FTrailer->FindValueByKeyName("Root", false)));
  return root && As<TPDFDictionary>(PDFResolve(root->FindValueByKeyName("Pages", false)));
}

void TPDFDocument::XRefItem(int32_t O, int64_t N, int32_t G, char T) {
  if (T != 'n' && T != 'c') return;
  if (!FXRefObjLoaded.AddUnique(O)) return;
  TPDFXRefEntry entry;
  entry.ObjNum = O;
  entry.InUse = true;
  if (T == 'n') {
    entry.GenNum = G;
    entry.ObjPos = N;
  } else {
    entry.Compact = true;
    entry.ObjStrNum = static_cast<int32_t>(static_cast<uint32_t>(N));
    entry.ObjStrIndex = G;
  }
  FXRefTable.push_back(entry);
}

void TPDFDocument::XRefTrailer(TPDFDictionary* Trailer) {
  if (FTrailer || !Trailer) return;
  for (const char* key : {"Prev", "Type", "W", "Index", "Length", "Filter"}) Trailer->DeleteEntryByKeyName(key);
  FTrailer = Trailer;
}

void TPDFDocument::XRefRead(int64_t Pos) {
  if (Pos >= 0) {
    FXRefPosList.push_back(Pos);
  } else {
    for (auto& p : FXRefPosList)
      if (p == -Pos) p = 0;
  }
}

void TPDFDocument::BuildObjectList() {
  // Keys: every section start and every entry's offset as ten digits,
  // sorted; an entry's length runs to the next key.
  TZerpaPDFStringList keys;
  std::vector<int64_t> tags;  // -1: a section start; otherwise the entry's index
  tags.reserve(FXRefPosList.size() + FXRefTable.size());
  keys.SetCapacity(static_cast<int>(tags.capacity()));
  for (int64_t pos : FXRefPosList) {
    tags.push_back(-1);
    keys.AddObject(OffsetKey(pos), &tags.back());
  }
  for (size_t i = 0; i < FXRefTable.size(); ++i) {
    if (!FXRefTable[i].InUse) continue;
    tags.push_back(static_cast<int64_t>(i));
    keys.AddObject(OffsetKey(FXRefTable[i].ObjPos), &tags.back());
  }
  keys.Sort();
  auto tagAt = [&](int i) { return *static_cast<int64_t*>(keys.GetObject(i)); };
  for (int i = 0; i + 1 < keys.Count(); ++i) {
    const int64_t a = tagAt(i), b = tagAt(i + 1);
    if (a >= 0 && b >= 0 && keys.Get(i) == keys.Get(i + 1) && FXRefTable[b].ObjNum < FXRefTable[a].ObjNum)
      std::swap(FXRefTable[a], FXRefTable[b]);
  }
  FIndObjList.clear();
  FIndObjList.reserve(FXRefTable.size());
  const int64_t size = static_cast<int64_t>(FSource.size());
  for (int i = 0; i < keys.Count(); ++i) {
    const int64_t tag = tagAt(i);
    if (tag < 0) continue;
    const TPDFXRefEntry& entry = FXRefTable[static_cast<size_t>(tag)];
    const int64_t offset = StrToInt64DefA(keys.Get(i), 0);
    int64_t next = i + 1 < keys.Count() ? StrToInt64DefA(keys.Get(i + 1), 0) : size;
    if (next == offset && i + 2 < keys.Count()) next = StrToInt64DefA(keys.Get(i + 2), 0);
    if (!entry.InUse || entry.GenNum < 0) continue;
    auto obj = std::make_unique<TPDFIndObj>(this);
    const int64_t length = std::clamp<int64_t>(next - offset, INT32_MIN, INT32_MAX);
    obj->Setup(entry.ObjNum, entry.GenNum, static_cast<int32_t>(static_cast<uint32_t>(entry.ObjPos)),
               static_cast<int32_t>(length), entry.Compact, entry.ObjStrNum, entry.ObjStrIndex, FDecodeMode);
    FIndObjList.push_back(std::move(obj));
  }
  BuildObjectIndex();
}

void TPDFDocument::BuildObjectIndex() {
  const size_t n = FIndObjList.size();
  FIndObjIndex.resize(n);
  FIndObjKey.resize(n);
  for (size_t i = 0; i < n; ++i) {
    FIndObjIndex[i] = FIndObjList[i]->ObjNum();
    FIndObjKey[i] = static_cast<int32_t>(i);
  }
  // Shell sort with gaps round(g / 2.2): which of two equal numbers is found
  // depends on this exact order.
  size_t gap = n / 2;
  while (gap > 0) {
    if (gap <= n - 1) {
      for (size_t i = gap; i < n; ++i) {
        const int32_t value = FIndObjIndex[i], key = FIndObjKey[i];
        size_t j = i;
        while (j >= gap && FIndObjIndex[j - gap] > value) {
          FIndObjIndex[j] = FIndObjIndex[j - gap];
          FIndObjKey[j] = FIndObjKey[j - gap];
          j -= gap;
        }
        FIndObjIndex[j] = value;
        FIndObjKey[j] = key;
      }
    }
    gap = static_cast<size_t>(std::nearbyint(static_cast<double>(gap) / 2.2));
  }
}

TPDFIndObj* TPDFDocument::FindObj(int32_t ObjNum, int32_t /*GenNum*/) const {
  size_t low = 0, high = FIndObjIndex.size();
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (FIndObjIndex[mid] < ObjNum) low = mid + 1;
    else high = mid;
  }
  if (low < FIndObjIndex.size() && FIndObjIndex[low] == ObjNum) return FIndObjList[static_cast<size_t>(FIndObjKey[low])].get();
  return nullptr;
}

TPDFObject* TPDFDocument::LookupObject(int32_t ObjNum, int32_t GenNum) {
  TPDFIndObj* obj = FindObj(ObjNum, GenNum);
  return obj ? obj->Obj() : nullptr;
}

int64_t TPDFDocument::ScannedLocation(int32_t ObjNum, int32_t GenNum) {
  if (!FScanned) {
    FScanned = true;
    TZJQRawAnalyser scan;
    scan.LoadFromBytes(FSource);
    for (int32_t i = 0; i < scan.ObjectCount(); ++i) {
      const int64_t key = (static_cast<int64_t>(scan.GetObjNum(i)) << 32) | static_cast<uint32_t>(scan.GetGenNum(i));
      FScannedLocations[key] = scan.GetLocation(i);
    }
  }
  const auto found = FScannedLocations.find((static_cast<int64_t>(ObjNum) << 32) | static_cast<uint32_t>(GenNum));
  return found == FScannedLocations.end() ? -1 : found->second;
}

bool TPDFDocument::EnterLookup() {
  if (FLookupDepth >= kMaxLookupDepth) return false;
  ++FLookupDepth;
  return true;
}

void TPDFDocument::RegisterNewObject(TPDFObject* Obj, int32_t& ObjNum, int32_t& GenNum) {
  auto* size = As<TPDFNumeric>(FTrailer->FindValueByKeyName("Size", false));
  const double oldSize = size ? size->AsDouble() : 1;
  // The index holds every object's number, sorted: one past the highest,
  // or, when the highest is the largest number there is, the lowest free one.
  ObjNum = FIndObjIndex.empty() ? 1 : std::max(FIndObjIndex.back(), 0);
  if (ObjNum < INT32_MAX) {
    ++ObjNum;
  } else {
    ObjNum = 1;
    for (int32_t n : FIndObjIndex) {
      if (n > ObjNum) break;
      if (n == ObjNum) ++ObjNum;
    }
  }
  GenNum = 0;
  auto ind = std::make_unique<TPDFIndObj>(this);
  ind->Setup(ObjNum, 0, 0, 0, false, 0, 0, FDecodeMode);
  Obj->Own(ObjNum, 0);
  ind->SetParsed(Obj);
  FIndObjList.push_back(std::move(ind));
  const auto at = std::upper_bound(FIndObjIndex.begin(), FIndObjIndex.end(), ObjNum);
  FIndObjKey.insert(FIndObjKey.begin() + (at - FIndObjIndex.begin()), static_cast<int32_t>(FIndObjList.size() - 1));
  FIndObjIndex.insert(at, ObjNum);
  FTrailer->Add("Size", FStructure->NewNumeric(std::max(oldSize, static_cast<double>(ObjNum) + 1)));
}

TPDFDictionary* TPDFDocument::RootDict() {
  TPDFObject* root = PDFResolve(FTrailer->FindValueByKeyName("Root", false));
  if (auto* dict = As<TPDFDictionary>(root)) return dict;
  TPDFDictionary* dict = FStructure->NewDictionary();
  int32_t num = 0, gen = 0;
  RegisterNewObject(dict, num, gen);
  FTrailer->Add("Root", FStructure->NewIndirectRef(num, gen));
  return dict;
}

TPDFDictionary* TPDFDocument::PagesDict() {
  TPDFDictionary* root = RootDict();
  auto* pages = As<TPDFDictionary>(PDFResolve(root->FindValueByKeyName("Pages", false)));
  if (!pages) return nullptr;
  const std::string type = pages->DictType();
  auto* typeName = As<TPDFName>(pages->FindValueByKeyName("Type", false));
  if (typeName && type != "Pages") {
    // A wrong /Type: the last /Pages dictionary of the file takes its place.
    TPDFDictionary* found = nullptr;
    for (const auto& ind : FIndObjList) {
      if (auto* dict = As<TPDFDictionary>(ind->Obj()); dict && dict->DictType() == "Pages") found = dict;
    }
    if (found) pages = found;
  }
  return pages;
}

int32_t TPDFDocument::PageCount() const { return FPageTree ? FPageTree->PageCount() : 0; }

const uint8_t* TPDFDocument::SourcePointer() const {
  return FSource.empty() ? nullptr : reinterpret_cast<const uint8_t*>(FSource.data());
}

void TPDFDocument::LinearizationTest() {
  FLinearized = false;
  const std::string_view window = std::string_view(FSource).substr(0, 1024);
  if (window.find("/Linearized") == std::string_view::npos) return;
  const size_t obj = window.find(" obj");
  if (obj == std::string_view::npos) return;
  // The two digit runs before " obj"; the search stops at the window's start.
  size_t i = obj;
  auto skipNonDigits = [&] { while (i > 0 && !(window[i - 1] >= '0' && window[i - 1] <= '9')) --i; };
  auto digitRun = [&]() -> std::string {
    size_t end = i;
    while (i > 0 && window[i - 1] >= '0' && window[i - 1] <= '9') --i;
    return std::string(window.substr(i, end - i));
  };
  skipNonDigits();
  const std::string gen = digitRun();
  skipNonDigits();
  const std::string num = digitRun();
  if (gen.empty() || num.empty()) return;
  auto* dict = As<TPDFDictionary>(LookupObject(StrToIntDefA(num, -1), StrToIntDefA(gen, 0)));
  if (dict && dict->FindValueByKeyName("Linearized", false)) FLinearized = true;
}

TPDFObjectStream* TPDFDocument::DecodedObjectStream(TPDFStream* Stream, int32_t StreamObjNum) {
  auto found = FObjectStreams.find(StreamObjNum);
  if (found != FObjectStreams.end()) return found->second.get();
  auto decoded = std::make_unique<TPDFObjectStream>();
  TPDFDictionary* dict = Stream->Dictionary();
  auto intOf = [&](const char* key) {
    auto* n = As<TPDFNumeric>(dict->FindValueByKeyName(key, false));
    return n ? n->AsInteger() : 0;
  };
  decoded->First = intOf("First");
  decoded->N = intOf("N");
  decoded->DecodedStream = Stream->GetDecodedStream();
  const std::string head = "[ " + CopyA(decoded->DecodedStream, 1, decoded->First) + " ]";
  // The pairs are read into a scratch store and kept as a table; their
  // objects go with the scratch store.
  TPDFStructure scratch;
  if (auto* pairs = As<TPDFArray>(scratch.Decode(head))) {
    decoded->IndexParsed = true;
    decoded->Index.reserve(static_cast<size_t>(pairs->Count()));
    for (int32_t i = 0; i < pairs->Count(); ++i) {
      auto* number = As<TPDFNumeric>(pairs->GetItem(i));
      decoded->Index.push_back(number ? TPDFObjectStream::TIndexItem{number->AsDouble(), true}
                                      : TPDFObjectStream::TIndexItem{});
    }
  }
  TPDFObjectStream* result = decoded.get();
  FObjectStreams.emplace(StreamObjNum, std::move(decoded));
  return result;
}

// ---- Optional content ----

int32_t TPDFDocument::OCGCount() {
  auto* props = As<TPDFDictionary>(PDFResolve(RootDict()->FindValueByKeyName("OCProperties", false)));
  if (!props) return 0;
  auto* ocgs = As<TPDFArray>(PDFResolve(props->FindValueByKeyName("OCGs", false)));
  return ocgs ? ocgs->Count() : 0;
}

TPDFIndRef* TPDFDocument::OCGRef(int32_t Index) {
  auto* props = As<TPDFDictionary>(PDFResolve(RootDict()->FindValueByKeyName("OCProperties", false)));
  if (!props) return nullptr;
  auto* ocgs = As<TPDFArray>(PDFResolve(props->FindValueByKeyName("OCGs", false)));
  if (!ocgs) return nullptr;
  return As<TPDFIndRef>(ocgs->GetItem(Index - 1));
}

bool TPDFDocument::IsOCGInList(TPDFObject* List, const std::string& RefText) {
  auto* array = As<TPDFArray>(PDFResolve(List));
  return array && array->HasMatchingChild(RefText);
}

bool TPDFDocument::GetOCGVisible(TPDFIndRef* OCGRef) {
  bool visible = true;
  auto* props = As<TPDFDictionary>(PDFResolve(RootDict()->FindValueByKeyName("OCProperties", false)));
  if (!props) return visible;
  auto* d = As<TPDFDictionary>(PDFResolve(props->FindValueByKeyName("D", false)));
  const std::string refText = OCGRef ? OCGRef->Output() : std::string();
  if (d) {
    auto* base = As<TPDFName>(d->FindValueByKeyName("BaseState", false));
    const bool baseOn = !(base && base->Name() == "OFF");
    if (baseOn) visible = !(OCGRef && IsOCGInList(d->FindValueByKeyName("OFF", false), refText));
    else visible = OCGRef && IsOCGInList(d->FindValueByKeyName("ON", false), refText);
  }
  std::string name;
  if (OCGRef) {
    if (auto* group = As<TPDFDictionary>(OCGRef->Obj())) name = group->StringValue("Name");
  }
  if (d) {
    if (auto* as = As<TPDFArray>(d->FindValueByKeyName("AS", false))) {
      for (int32_t i = 0; i < as->Count(); ++i) {
        auto* usage = As<TPDFDictionary>(as->GetItem(i));
        if (!usage || usage->StringValue("Event") != "View") continue;
        auto* groups = As<TPDFArray>(usage->FindValueByKeyName("OCGs", false));
        if (!groups) continue;
        for (int32_t j = 0; j < groups->Count(); ++j) {
          auto* group = As<TPDFDictionary>(PDFResolve(groups->GetItem(j)));
          if (group && group->StringValue("Name") == name) visible = true;
        }
      }
    }
  }
  return visible;
}

TZJQOCGStateList TPDFDocument::GetViewOCGList() {
  TZJQOCGStateList list;
  const int32_t count = OCGCount();
  list.reserve(static_cast<size_t>(count));
  for (int32_t i = 1; i <= count; ++i) {
    TZJQOCGState state;
    state.OCGIndRef = OCGRef(i);
    state.Show = GetOCGVisible(state.OCGIndRef);
    list.push_back(state);
  }
  return list;
}

// ---- Security ----

bool TPDFDocument::CanDecrypt() const { return FSecurity.CanDecrypt(); }

void TPDFDocument::DecryptObject(TPDFObject* Obj, int32_t ObjNum, int32_t GenNum) {
  const std::string key = FSecurity.ObjectKey(ObjNum, GenNum);
  if (!key.empty()) DecryptPDFObject(FSecurity, key, Obj);
}

bool TPDFDocument::PasswordStep(std::u16string_view Password) {
  FFileEncrypted = true;
  ExtractEncryption(FSecurity, FTrailer);
  FSecurity.SetPassword(u"");
  FSecurity.SetPassword(Password);
  if (!FSecurity.IsUserPassword() && !FSecurity.IsOwnerPassword()) return false;
  if (!FTrailer->FindValueByKeyName("ID", false)) {
    // Without a file identifier the whole document is decrypted at once and
    // its encryption removed.
    TPDFDecryptionHost host;
    host.Trailer = FTrailer;
    host.DecryptAllObjects = [this] {
      for (const auto& ind : FIndObjList) {
        if (ind->Compact()) continue;
        try {
          ind->Obj();
        } catch (...) {
        }
      }
      for (const auto& ind : FIndObjList) ind->ClearDecrypted();
    };
    host.RemoveIndirectObject = [this](int32_t ObjNum) {
      FIndObjList.erase(std::remove_if(FIndObjList.begin(), FIndObjList.end(),
                                       [&](const std::unique_ptr<TPDFIndObj>& o) { return o->ObjNum() == ObjNum; }),
                        FIndObjList.end());
      BuildObjectIndex();
    };
    if (DecryptDocument(FSecurity, host)) GetID(FTrailer);
  }
  return true;
}

}  // namespace pdf
