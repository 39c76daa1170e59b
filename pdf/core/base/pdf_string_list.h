#pragma once
// The engine's list of byte strings with one attached object per entry.
//
// TZerpaPDFStringList compares without regard to letter case (ASCII and the
// Latin letters of Windows-1252), TZerpaPDFCaseSensitiveStringList byte for
// byte. The one comparison of a list is used for sorting, searching and
// equality alike. A list keeps insertion order or, once Sorted is set,
// ascending order. It copies the strings it is given; the attached objects
// are plain references that the list never frees (an owner that owns them
// frees them itself, typically by walking GetObject before Clear).
//
// Indexes are 0-based. Out-of-range indexes never fault: GetObject gives
// null, Get an empty string, and Put, PutObject, Delete and InsertObject do
// nothing. No operation locks.
//
// A sorted list inserts each entry at its place, which moves the later
// entries; to build a large sorted list, add unsorted and set Sorted last.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

class TStream;

// Case-insensitive and case-sensitive comparison of two byte strings:
// negative, 0 or positive.
int PDFCompareText(std::string_view S1, std::string_view S2);
int PDFCompareStr(std::string_view S1, std::string_view S2);

enum class TDuplicates { dupIgnore, dupAccept, dupError };

struct TZerpaPDFStringItem {
  std::string FString;
  void* FObject = nullptr;  // not owned
};

class TZerpaPDFStringList {
 public:
  TZerpaPDFStringList();
  virtual ~TZerpaPDFStringList() = default;
  TZerpaPDFStringList(const TZerpaPDFStringList&) = delete;
  TZerpaPDFStringList& operator=(const TZerpaPDFStringList&) = delete;

  int Count() const { return static_cast<int>(FList.size()); }
  int Capacity() const { return FCapacity; }
  // Reallocates the storage to the given number of entries (never below Count).
  void SetCapacity(int NewCapacity);
  bool Sorted() const { return FSorted; }
  // Switching on sorts the entries first; switching off only clears the flag.
  void SetSorted(bool Value);
  bool CaseSensitive() const { return FCaseSensitive; }
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }

  int Add(std::string_view S) { return AddObject(S, nullptr); }
  // Unsorted: appends. Sorted: inserts at the place Find reports; with
  // dupIgnore an equal entry already present wins and its index is returned
  // (AObject is then not stored). dupError behaves as dupAccept.
  int AddObject(std::string_view S, void* AObject);
  void AddStrings(const TZerpaPDFStringList& Strings);
  void Insert(int Index, std::string_view S) { InsertObject(Index, S, nullptr); }
  // Inserts at Index when 0 <= Index <= Count, whether sorted or not.
  void InsertObject(int Index, std::string_view S, void* AObject);
  void Delete(int Index);
  // Releases all entries and the storage.
  void Clear();

  const std::string& Get(int Index) const;
  void Put(int Index, std::string_view S);
  void* GetObject(int Index) const;
  void PutObject(int Index, void* AObject);

  int IndexOf(std::string_view S) const;
  int IndexOfObject(const void* AObject) const;
  // First entry of the form Name=..., by the list's comparison of the part
  // before the first "="; -1 when none.
  int IndexOfName(std::string_view Name) const;
  // The text after Name and "=" of that entry, or empty.
  std::string GetValue(std::string_view Name) const;
  // Binary search over an ascending list. Index receives the equal entry the
  // search met (the first of a run with dupAccept) or the insertion point.
  bool Find(std::string_view S, int& Index) const;
  // Quicksort by the list's comparison (not stable; does not change Sorted).
  void Sort();

  // Every entry followed by CR LF.
  std::string Text() const;
  // Clears, then adds every run of bytes between CR, LF and NUL bytes; an
  // empty value leaves one empty entry.
  void SetText(std::string_view Value);
  void SaveToStream(TStream& Stream) const;

  // Compares two strings by the list's rule.
  int CompareStrings(std::string_view S1, std::string_view S2) const;

 protected:
  explicit TZerpaPDFStringList(bool CaseSensitive);

 private:
  void Grow();
  void InsertItem(int Index, std::string_view S, void* AObject);
  void Exchange(int I, int J) { std::swap(FList[static_cast<size_t>(I)], FList[static_cast<size_t>(J)]); }
  void QuickSort(int L, int R);
  void HeapSortRange(int L, int R);

  std::vector<TZerpaPDFStringItem> FList;
  int FCapacity = 0;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
};

class TZerpaPDFCaseSensitiveStringList : public TZerpaPDFStringList {
 public:
  TZerpaPDFCaseSensitiveStringList() : TZerpaPDFStringList(true) {}
};

}  // namespace pdf
