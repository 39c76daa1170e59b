#pragma once
// One loaded PDF file: the bytes held in memory, the object list built from
// the cross-reference data (or from a scan of the whole file when that data
// is broken), object lookups for the object store, the trailer, the password
// step of encrypted files, the catalog, the root page node and the page tree
// with page 1 current, and the optional-content view states.
//
// Loading is tolerant: junk before the header, an off-by-one object
// numbering, a missing or unusable cross-reference table, wrong offsets and
// /Length values and a wrong page-tree /Type are repaired. Loading is bounded
// on hostile files: files over 2 GiB are refused, cross-reference chains are
// cut at cycles, and nested object lookups stop at kMaxLookupDepth.
//
// A document is used by one thread at a time; even reading parses objects in
// place.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/core/crypto/pdf_encryption.h"
#include "pdf/core/base/pdf_integer_set.h"
#include "pdf/core/objects/pdf_indirect_object.h"
#include "pdf/core/objects/pdf_page_tree.h"
#include "pdf/core/objects/pdf_view_state.h"

namespace pdf {

class TPDFDictionary;
class TPDFIndRef;
class TPDFObject;
class TPDFStream;
class TPDFStructure;
class TStream;

enum class TZJQLoadResult { lrOkay = 0, lrWrongPassword = 1, lrError = 2 };

struct TPDFXRefEntry {
  int32_t ObjNum = 0;
  int32_t GenNum = 0;
  int64_t ObjPos = 0;
  bool InUse = false;
  int32_t ObjStrNum = 0;
  int32_t ObjStrIndex = 0;
  bool Compact = false;
};

class TPDFDocument : public TPDFIndObjHost, public TPDFPageTreeHost {
 public:
  // Nested first-time parses (an indirect /Length, an object stream) deeper
  // than this give null instead of recursing further.
  static constexpr int kMaxLookupDepth = 16;
  // Larger files are refused: offsets are kept in 32 bits.
  static constexpr int64_t kMaxFileSize = 0x7FFFFFFF;

  TPDFDocument();
  ~TPDFDocument() override;
  TPDFDocument(const TPDFDocument&) = delete;
  TPDFDocument& operator=(const TPDFDocument&) = delete;

  // Loads the whole stream. Never raises.
  TZJQLoadResult LoadFromStream(TStream& InStream, std::u16string_view Password);
  // The same over bytes already read.
  TZJQLoadResult LoadFromBytes(std::string Bytes, std::u16string_view Password);

  // The indirect object with that number (generation not compared), or null.
  TPDFIndObj* FindObj(int32_t ObjNum, int32_t GenNum = 0) const;
  // FindObj followed by the object's parse; null when absent.
  TPDFObject* LookupObject(int32_t ObjNum, int32_t GenNum = 0) override;

  // The catalog; a catalog that is no dictionary is replaced by a new empty
  // one registered as a new object.
  TPDFDictionary* RootDict();
  // The root page node, or null.
  TPDFDictionary* PagesDict();

  TPDFPageTree* PageTree() const { return FPageTree.get(); }
  TPDFDictionary* Trailer() const { return FTrailer; }
  TPDFStructure* Structure() const override { return FStructure.get(); }
  double Scale() const { return FScale; }
  void SetScale(double Value) { FScale = Value; }
  int32_t DecodeMode() const { return FDecodeMode; }
  void SetDecodeMode(int32_t Value) { FDecodeMode = Value; }
  bool Repaired() const { return FRepaired; }
  // An object was found away from where the cross-reference data says.
  void SetRepaired() override { FRepaired = true; }
  bool Linearized() const { return FLinearized; }
  const std::string& Version() const { return FVersion; }
  int32_t PageCount() const;
  const uint8_t* SourcePointer() const;
  int32_t SourceSize() const { return static_cast<int32_t>(FSource.size()); }
  std::u16string SourceFileName;
  uint32_t SourceFileSize = 0;
  TZJQFloatRect RenderArea;

  // The cross-reference reader's callbacks.
  void XRefItem(int32_t O, int64_t N, int32_t G, char T);
  void XRefTrailer(TPDFDictionary* Trailer);
  void XRefRead(int64_t Pos);

  // Registers Obj as a new indirect object numbered one above the highest
  // number; returns its number and generation.
  void RegisterNewObject(TPDFObject* Obj, int32_t& ObjNum, int32_t& GenNum) override;

  // Optional content.
  int32_t OCGCount();
  TPDFIndRef* OCGRef(int32_t Index);
  bool GetOCGVisible(TPDFIndRef* OCGRef);
  TZJQOCGStateList GetViewOCGList();

  // Security state. Encrypted: the state of the security handler (after a
  // whole-document decryption peDecrypted); FileEncrypted: the file had an
  // /Encrypt entry.
  TPDFEncrypted Encrypted() const { return FSecurity.Encrypted(); }
  bool FileEncrypted() const { return FFileEncrypted; }
  const TPDFSecurityHandler& Security() const { return FSecurity; }
  bool CanDecrypt() const override;
  // Decrypts every string and stream of an object of ObjNum/GenNum in place.
  void DecryptObject(TPDFObject* Obj, int32_t ObjNum, int32_t GenNum) override;

  // For the indirect objects: the held file, the decoded object streams and
  // the nesting guard of first-time parses.
  std::string_view Source() const override { return FSource; }
  TPDFObjectStream* DecodedObjectStream(TPDFStream* Stream, int32_t StreamObjNum) override;
  // Where a scan of the whole file finds the header of ObjNum GenNum (the
  // last one in the file), or -1. The scan runs once, on the first call: only
  // files with an object that is not where the cross-reference data says.
  int64_t ScannedLocation(int32_t ObjNum, int32_t GenNum) override;
  bool EnterLookup() override;
  void LeaveLookup() override { --FLookupDepth; }

  // Entries collected by the last cross-reference reading (for tests).
  const std::vector<TPDFXRefEntry>& XRefTable() const { return FXRefTable; }
  size_t IndirectObjectCount() const { return FIndObjList.size(); }

 private:
  void Reset();
  TZJQLoadResult OpenSequence(std::u16string_view Password);
  bool HeaderTest();
  bool LoadXRef();
  // Replaces the object list by the scan of the whole file.
  bool Rebuild();
  bool HasPagesQuietly();
  void FindCatalog();
  void GatherScannedPages();
  void BuildObjectList();
  void BuildObjectIndex();
  bool PasswordStep(std::u16string_view Password);
  void LinearizationTest();
  bool IsOCGInList(TPDFObject* List, const std::string& RefText);

  std::string FSource;
  std::string FVersion;
  std::unique_ptr<TPDFStructure> FStructure;
  TPDFDictionary* FTrailer = nullptr;
  std::vector<TPDFXRefEntry> FXRefTable;
  TZJQSortedUniqueIntegerList FXRefObjLoaded;
  std::vector<int64_t> FXRefPosList;
  std::vector<std::unique_ptr<TPDFIndObj>> FIndObjList;
  std::vector<int32_t> FIndObjIndex;
  std::vector<int32_t> FIndObjKey;
  std::unordered_map<int32_t, std::unique_ptr<TPDFObjectStream>> FObjectStreams;
  std::unique_ptr<TPDFPageTree> FPageTree;
  TPDFSecurityHandler FSecurity;
  bool FFileEncrypted = false;
  int32_t FDecodeMode = 2;
  double FScale = 1.0;
  bool FRepaired = false;
  bool FLinearized = false;
  bool FNoPagesDict = false;
  int FLookupDepth = 0;
  bool FScanned = false;
  std::unordered_map<int64_t, int64_t> FScannedLocations;  // (number << 32 | generation) -> offset
};

}  // namespace pdf
