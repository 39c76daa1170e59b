#include "pdf/core/base/pdf_string_list.h"

#include <algorithm>
#include <array>
#include <bit>

#include "pdf/core/base/pdf_byte_stream.h"

namespace pdf {
namespace {

// Lower-case folding of ASCII and of the Windows-1252 Latin letters.
constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> table{};
  for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<size_t>(c)] = static_cast<unsigned char>(c + 32);
  for (int c = 0xC0; c <= 0xDE; ++c) {
    if (c != 0xD7) table[static_cast<size_t>(c)] = static_cast<unsigned char>(c + 32);
  }
  table[0x8A] = 0x9A;  // S caron
  table[0x8C] = 0x9C;  // OE
  table[0x8E] = 0x9E;  // Z caron
  table[0x9F] = 0xFF;  // Y diaeresis
  return table;
}

constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

const std::string kEmpty;

}  // namespace

int PDFCompareText(std::string_view S1, std::string_view S2) {
  const size_t n = std::min(S1.size(), S2.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char a = kFold[static_cast<unsigned char>(S1[i])];
    const unsigned char b = kFold[static_cast<unsigned char>(S2[i])];
    if (a != b) return a < b ? -1 : 1;
  }
  return S1.size() == S2.size() ? 0 : (S1.size() < S2.size() ? -1 : 1);
}

int PDFCompareStr(std::string_view S1, std::string_view S2) {
  const int c = S1.compare(S2);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

TZerpaPDFStringList::TZerpaPDFStringList() : TZerpaPDFStringList(false) {}

TZerpaPDFStringList::TZerpaPDFStringList(bool CaseSensitive) : FCaseSensitive(CaseSensitive) {}

int TZerpaPDFStringList::CompareStrings(std::string_view S1, std::string_view S2) const {
  return FCaseSensitive ? PDFCompareStr(S1, S2) : PDFCompareText(S1, S2);
}

void TZerpaPDFStringList::SetCapacity(int NewCapacity) {
  NewCapacity = std::max(NewCapacity, Count());
  if (NewCapacity < static_cast<int>(FList.capacity())) {
    FList.shrink_to_fit();
  }
  FList.reserve(static_cast<size_t>(NewCapacity));
  FCapacity = NewCapacity;
}

void TZerpaPDFStringList::Grow() {
  const int delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
  SetCapacity(FCapacity + delta);
}

void TZerpaPDFStringList::SetSorted(bool Value) {
  if (Value == FSorted) return;
  if (Value) Sort();
  FSorted = Value;
}

void TZerpaPDFStringList::InsertItem(int Index, std::string_view S, void* AObject) {
  if (Count() == FCapacity) Grow();
  FList.insert(FList.begin() + Index, TZerpaPDFStringItem{std::string(S), AObject});
}

int TZerpaPDFStringList::AddObject(std::string_view S, void* AObject) {
  int index = Count();
  if (FSorted) {
    if (Find(S, index) && FDuplicates == TDuplicates::dupIgnore) return index;
  }
  InsertItem(index, S, AObject);
  return index;
}

void TZerpaPDFStringList::AddStrings(const TZerpaPDFStringList& Strings) {
  if (&Strings == this) {
    const std::vector<TZerpaPDFStringItem> copy = FList;
    for (const auto& item : copy) AddObject(item.FString, item.FObject);
    return;
  }
  for (const auto& item : Strings.FList) AddObject(item.FString, item.FObject);
}

void TZerpaPDFStringList::InsertObject(int Index, std::string_view S, void* AObject) {
  if (Index < 0 || Index > Count()) return;
  InsertItem(Index, S, AObject);
}

void TZerpaPDFStringList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  FList.erase(FList.begin() + Index);
}

void TZerpaPDFStringList::Clear() {
  if (FList.empty() && FCapacity == 0) return;
  FList.clear();
  FList.shrink_to_fit();
  FCapacity = 0;
}

const std::string& TZerpaPDFStringList::Get(int Index) const {
  if (Index < 0 || Index >= Count()) return kEmpty;
  return FList[static_cast<size_t>(Index)].FString;
}

void TZerpaPDFStringList::Put(int Index, std::string_view S) {
  if (Index < 0 || Index >= Count()) return;
  FList[static_cast<size_t>(Index)].FString.assign(S);
}

void* TZerpaPDFStringList::GetObject(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FList[static_cast<size_t>(Index)].FObject;
}

void TZerpaPDFStringList::PutObject(int Index, void* AObject) {
  if (Index < 0 || Index >= Count()) return;
  FList[static_cast<size_t>(Index)].FObject = AObject;
}

int TZerpaPDFStringList::IndexOf(std::string_view S) const {
  if (FSorted) {
    int index = 0;
    return Find(S, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i) {
    if (CompareStrings(FList[static_cast<size_t>(i)].FString, S) == 0) return i;
  }
  return -1;
}

int TZerpaPDFStringList::IndexOfObject(const void* AObject) const {
  for (int i = 0; i < Count(); ++i) {
    if (FList[static_cast<size_t>(i)].FObject == AObject) return i;
  }
  return -1;
}

int TZerpaPDFStringList::IndexOfName(std::string_view Name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& entry = FList[static_cast<size_t>(i)].FString;
    const size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    if (CompareStrings(std::string_view(entry).substr(0, eq), Name) == 0) return i;
  }
  return -1;
}

std::string TZerpaPDFStringList::GetValue(std::string_view Name) const {
  const int index = IndexOfName(Name);
  if (index < 0) return {};
  const std::string& entry = FList[static_cast<size_t>(index)].FString;
  return Name.size() + 1 < entry.size() ? entry.substr(Name.size() + 1) : std::string();
}

bool TZerpaPDFStringList::Find(std::string_view S, int& Index) const {
  bool found = false;
  int low = 0;
  int high = Count() - 1;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    const int c = CompareStrings(FList[static_cast<size_t>(mid)].FString, S);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) {
        found = true;
        if (FDuplicates != TDuplicates::dupAccept) low = mid;
      }
    }
  }
  Index = low;
  return found;
}

void TZerpaPDFStringList::Sort() {
  if (Count() > 1) QuickSort(0, Count() - 1);
}

// The quicksort of the list: middle pivot that follows its entry through
// exchanges, recursion into the left part and iteration over the right part.
// The recursion is kept on an explicit stack in the same order, so the
// sequence of comparisons and exchanges (and thus the order of equal
// entries) is that of the recursive form. A range whose partition depth
// grows far beyond what any ordinary data reaches is heap-sorted instead,
// so that crafted input can neither overflow the stack nor take quadratic
// time.
void TZerpaPDFStringList::QuickSort(int L, int R) {
  struct Range {
    int L;
    int R;
    int Depth;
  };
  const int depthLimit = 3 * std::bit_width(static_cast<unsigned>(R - L + 1)) + 32;
  auto compare = [this](int a, int b) {
    return CompareStrings(FList[static_cast<size_t>(a)].FString, FList[static_cast<size_t>(b)].FString);
  };
  std::vector<Range> pending{{L, R, 0}};
  while (!pending.empty()) {
    const Range range = pending.back();
    pending.pop_back();
    if (range.Depth > depthLimit) {
      HeapSortRange(range.L, range.R);
      continue;
    }
    int i = range.L;
    int j = range.R;
    int p = (range.L + range.R) >> 1;
    do {
      while (compare(i, p) < 0) ++i;
      while (compare(j, p) > 0) --j;
      if (i <= j) {
        if (i != j) Exchange(i, j);
        if (p == i) {
          p = j;
        } else if (p == j) {
          p = i;
        }
        ++i;
        --j;
      }
    } while (i <= j);
    // The right part continues after the left part is done: push it first.
    if (i < range.R) pending.push_back({i, range.R, range.Depth + 1});
    if (range.L < j) pending.push_back({range.L, j, range.Depth + 1});
  }
}

void TZerpaPDFStringList::HeapSortRange(int L, int R) {
  auto less = [this](const TZerpaPDFStringItem& a, const TZerpaPDFStringItem& b) {
    return CompareStrings(a.FString, b.FString) < 0;
  };
  std::make_heap(FList.begin() + L, FList.begin() + R + 1, less);
  std::sort_heap(FList.begin() + L, FList.begin() + R + 1, less);
}

std::string TZerpaPDFStringList::Text() const {
  std::string text;
  for (const auto& item : FList) {
    text += item.FString;
    text += "\r\n";
  }
  return text;
}

void TZerpaPDFStringList::SetText(std::string_view Value) {
  Clear();
  if (Value.empty()) {
    Add("");
    return;
  }
  size_t i = 0;
  while (i < Value.size()) {
    while (i < Value.size() && (Value[i] == '\r' || Value[i] == '\n' || Value[i] == '\0')) ++i;
    const size_t start = i;
    while (i < Value.size() && Value[i] != '\r' && Value[i] != '\n' && Value[i] != '\0') ++i;
    if (i > start) Add(Value.substr(start, i - start));
  }
}

void TZerpaPDFStringList::SaveToStream(TStream& Stream) const {
  for (const auto& item : FList) {
    Stream.WriteBytes(item.FString);
    Stream.WriteBytes("\r\n");
  }
}

}  // namespace pdf
