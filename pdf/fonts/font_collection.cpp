#include "pdf/fonts/font_collection.h"

#include <algorithm>
#include <exception>

#include "pdf/fonts/tounicode_ranges.h"
#include "pdf/fonts/truetype_rasterizer.h"

namespace pdf {

TPDFFontCollection::TPDFFontCollection() = default;
TPDFFontCollection::~TPDFFontCollection() = default;

// ---- Records and the object-number map

TPDFFontCollectionData* TPDFFontCollection::AddRecord() {
  FFontData.push_back(std::make_unique<TPDFFontCollectionData>());
  return FFontData.back().get();
}

TPDFFontCollectionData* TPDFFontCollection::Record(int32_t Index) const {
  if (Index < 0 || Index >= RecordCount()) return nullptr;
  return FFontData[size_t(Index)].get();
}

void TPDFFontCollection::RebuildMap() {
  for (; FMappedRecords < FFontData.size(); ++FMappedRecords) {
    const int32_t objNum = FFontData[FMappedRecords]->ObjNum;
    // Fonts given as direct dictionaries are found through their dictionary.
    if (objNum == 0) continue;
    FMapObjNum.push_back(objNum);
    FMapIndex.push_back(static_cast<int32_t>(FMappedRecords));
  }
  std::vector<size_t> order(FMapObjNum.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return FMapObjNum[a] < FMapObjNum[b]; });
  std::vector<int32_t> numbers, indexes;
  numbers.reserve(order.size());
  indexes.reserve(order.size());
  for (size_t i : order) {
    numbers.push_back(FMapObjNum[i]);
    indexes.push_back(FMapIndex[i]);
  }
  FMapObjNum.swap(numbers);
  FMapIndex.swap(indexes);
}

int32_t TPDFFontCollection::LookupMap(int32_t ObjNum) const {
  auto it = std::lower_bound(FMapObjNum.begin(), FMapObjNum.end(), ObjNum);
  if (it == FMapObjNum.end() || *it != ObjNum) return -1;
  return FMapIndex[size_t(it - FMapObjNum.begin())];
}

void TPDFFontCollection::GetFontData(TPDFIndRef* Ref) {
  if (!Ref) return;
  const int32_t index = LookupMap(Ref->ObjNum);
  if (index >= 0) {
    FFoundFontData = FFontData[size_t(index)].get();
    return;
  }
  const size_t before = FFontData.size();
  AnalyseFont(Ref, nullptr);
  if (FFontData.size() == before) AddRecord();
  FFontData.back()->ObjNum = Ref->ObjNum;
  RebuildMap();
  FFoundFontData = FFontData.back().get();
}

void TPDFFontCollection::GetFontDataFromDict(TPDFDictionary* Dict) {
  if (!Dict) return;
  auto found = FDirectFonts.find(Dict);
  if (found != FDirectFonts.end()) {
    FFoundFontData = found->second;
    return;
  }
  const size_t before = FFontData.size();
  AnalyseFont(Dict, nullptr);
  if (FFontData.size() == before) AddRecord();
  FFontData.back()->ObjNum = 0;
  FFoundFontData = FFontData.back().get();
  FDirectFonts.emplace(Dict, FFoundFontData);
  RebuildMap();
}

void TPDFFontCollection::FastGetFontData(int32_t ObjNum) {
  const int32_t index = LookupMap(ObjNum);
  if (index >= 0) FFoundFontData = FFontData[size_t(index)].get();
}

// ---- CMaps

TVelcaniPDFLibraryCMap* TPDFFontCollection::CMap(int32_t Index) const {
  if (Index < 0 || Index >= CMapCount()) return nullptr;
  return FCMapList[size_t(Index)].get();
}

int32_t TPDFFontCollection::GetCMAP(std::string_view Encoding) {
  for (size_t i = 0; i < FCMapList.size(); ++i) {
    if (FCMapList[i]->CMapName() == Encoding) return static_cast<int32_t>(i);
  }
  const int position = PredefinedCMapIndex(Encoding);
  if (position <= 0) return -1;
  std::string program;
  try {
    program = PredefinedCMapProgram(position);
  } catch (const std::exception&) {
    program.clear();  // a damaged resource gives an empty CMap under its name
  }
  return ResourcesAddCMapFromString(Encoding, program);
}

int32_t TPDFFontCollection::ResourcesAddCMapFromString(std::string_view Encoding, const std::string& CMapAsString) {
  if (!Encoding.empty()) {
    for (size_t i = 0; i < FCMapList.size(); ++i) {
      if (FCMapList[i]->CMapName() == Encoding) return static_cast<int32_t>(i);
    }
  }
  std::unique_ptr<TVelcaniPDFLibraryCMap> cmap;
  try {
    cmap = ParseCMapString(CMapAsString);
  } catch (const std::exception&) {
    cmap.reset();
  }
  if (!cmap) cmap = std::make_unique<TVelcaniPDFLibraryCMap>();
  cmap->SetCMapName(std::string(Encoding));
  FCMapList.push_back(std::move(cmap));
  const int32_t index = CMapCount() - 1;
  LinkUseCMap(index);
  return index;
}

void TPDFFontCollection::LinkUseCMap(int32_t Index) {
  TVelcaniPDFLibraryCMap* cmap = CMap(Index);
  if (!cmap || cmap->UseCMapName().empty() || cmap->UseCMap() >= 0) return;
  // Predefined chains are a few links long; an embedded CMap naming an
  // unknown or embedded-only CMap links to what is loaded.
  if (FLinkDepth >= kMaxUseCMapDepth) return;
  ++FLinkDepth;
  const std::string useName = cmap->UseCMapName();
  const int32_t use = GetCMAP(useName);
  --FLinkDepth;
  // GetCMAP may have grown the list; look the CMap up again.
  CMap(Index)->SetUseCMap(use);
}

int32_t TPDFFontCollection::ResourceCMapGetValue(int32_t CMapId, int32_t Code, int CodeLength) {
  const TVelcaniPDFLibraryCMap* cmap = CMap(CMapId);
  std::array<uint16_t, 4> values{};
  for (int depth = 0; cmap && depth <= kMaxUseCMapDepth; ++depth) {
    if (cmap->GetValue(static_cast<uint32_t>(Code), CodeLength, values) > 0) return values[0];
    cmap = CMap(cmap->UseCMap());
  }
  return -1;
}

// ---- Code splitting

namespace {

void SplitTwoBytes(std::string_view Text, TZerpaPDFCodeList& CodeList, std::vector<uint8_t>* Lengths) {
  for (size_t i = 0; i + 1 < Text.size(); i += 2) {
    CodeList.push_back(static_cast<uint16_t>((uint8_t(Text[i]) << 8) | uint8_t(Text[i + 1])));
    if (Lengths) Lengths->push_back(2);
  }
}

// Whether every codespace range of known length is one or two bytes long
// (the code list holds 16-bit codes) and there is at least one.
bool ShortCodespaces(const std::vector<TVelcaniPDFLibraryCMapRange>& Ranges) {
  bool any = false;
  for (const auto& r : Ranges) {
    if (r.CodeLength > 2) return false;
    any = any || r.CodeLength != 0;
  }
  return any;
}

}  // namespace

void TPDFFontCollection::GetCodeList(std::string_view Text, TZerpaPDFCodeList& CodeList,
                                     std::vector<uint8_t>* Lengths) {
  CodeList.clear();
  if (Lengths) Lengths->clear();
  if (Text.empty()) return;
  if (FFoundFontData && !FFoundFontData->CIDSystemInfo.empty()) {
    ResourceCMapCodeSplit(FFoundFontData->GIDToCIDMap, Text, CodeList, Lengths);
    return;
  }
  SplitTwoBytes(Text, CodeList, Lengths);
}

bool TPDFFontCollection::ResourceCMapCodeSplit(int32_t GIDToCIDMap, std::string_view Text,
                                               TZerpaPDFCodeList& CodeList, std::vector<uint8_t>* Lengths) {
  const TVelcaniPDFLibraryCMap* cmap = CMap(GIDToCIDMap);
  if (!cmap) return false;
  // The codespace ranges of the CMap and of the CMaps it uses.
  std::vector<TVelcaniPDFLibraryCMapRange> spaces;
  const TVelcaniPDFLibraryCMap* link = cmap;
  for (int depth = 0; link && depth <= kMaxUseCMapDepth; ++depth) {
    spaces.insert(spaces.end(), link->CodespaceRanges().begin(), link->CodespaceRanges().end());
    link = CMap(link->UseCMap());
  }
  if (!cmap->IdentityMapping() && ShortCodespaces(spaces)) {
    const size_t before = CodeList.size();
    for (size_t pos = 0; pos < Text.size();) {
      const size_t n = size_t(TVelcaniPDFLibraryCMap::CodespaceCodeLength(spaces, Text.substr(pos)));
      if (n == 0 || pos + n > Text.size()) break;
      uint16_t code = uint8_t(Text[pos]);
      if (n == 2) code = static_cast<uint16_t>((code << 8) | uint8_t(Text[pos + 1]));
      CodeList.push_back(code);
      if (Lengths) Lengths->push_back(uint8_t(n));
      pos += n;
    }
    return CodeList.size() > before;
  }
  if (cmap->SingleByteCMap()) {
    const size_t before = CodeList.size();
    size_t pos = 0;
    int width = 1;
    while (pos < Text.size()) {
      uint16_t candidate = uint8_t(Text[pos]);
      if (width == 2 && pos + 1 < Text.size()) candidate = static_cast<uint16_t>((candidate << 8) | uint8_t(Text[pos + 1]));
      if (width == 2 || ResourceCMapGetValue(GIDToCIDMap, candidate) != -1) {
        CodeList.push_back(candidate);
        if (Lengths) Lengths->push_back(uint8_t(width));
        pos += size_t(width);
        width = 1;
      } else {
        width = 2;
      }
    }
    if (CodeList.size() > before) return true;
  }
  SplitTwoBytes(Text, CodeList, Lengths);
  return true;
}

// ---- Display text

std::u16string TPDFFontCollection::GetWideMap(int32_t CharCode) {
  const TPDFFontCollectionData* font = FFoundFontData;
  if (!font) return {};
  if (font->IsComposite) {
    bool found = false;
    std::u16string text = RangeText(font->DisplayCS2, static_cast<uint32_t>(CharCode), found);
    if (found) return text;
    if (!font->CIDSystemInfo.empty()) return std::u16string(1, static_cast<char16_t>(CharCode));
    return {};
  }
  if (CharCode < 0 || CharCode > 255) return {};
  const std::u16string& text = font->DisplayCSW[size_t(CharCode)];
  if (text.size() == 1 && text[0] == 0) return std::u16string(1, static_cast<char16_t>(CharCode));
  return text;
}

// ---- Installed fonts

std::shared_ptr<const TPDFTrueTypeParser> TPDFFontCollection::InstalledFontParser(const std::string& File, int Index,
                                                                                  std::string* Error) {
  const auto key = std::make_pair(File, Index);
  auto found = FInstalledFonts.find(key);
  if (found != FInstalledFonts.end()) return found->second;
  auto parser = ReadInstalledFont(File, Index, Error);
  if (parser) FInstalledFonts.emplace(key, parser);
  return parser;
}

void RegisterFontCollectionFactory() {
  SetFontCollectionFactory([] { return std::make_unique<TPDFFontCollection>(); });
}

}  // namespace pdf
