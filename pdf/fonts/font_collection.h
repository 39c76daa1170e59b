// The fonts of one document as the page renderer needs them: one analysed
// record (TPDFFontCollectionData) per font resource that a page selects,
// made on first use and kept, and the character-code maps (CMaps) that
// composite fonts name or embed.
//
// Use by the text showing:
//   - Tf with an indirect font: GetFontData(ref); with a direct dictionary:
//     GetFontDataFromDict(dict). Either makes the font current:
//     FoundFontData(). After a Type 3 glyph procedure, which may select
//     other fonts, FastGetFontData(ObjNum) (or SetFoundFontData) makes the
//     Type 3 font current again.
//   - A shown string of a composite font is split with GetCodeList; a code
//     maps to a CID with ResourceCMapGetValue(record.GIDToCIDMap, code).
//   - GetWideMap gives a code's Unicode text for text extraction.
//
// The page tree creates one collection per document (through the factory
// that RegisterFontCollectionFactory installs) with InstallFonts on; the
// collection lives as long as the document's page tree, so each font is
// analysed once per document and its rasterizer's glyph cache serves every
// page.
//
// Bounds on hostile files: a Type0 font only takes a CIDFontType0 or
// CIDFontType2 descendant (no recursion), CID and code ranges are clamped
// to 0..65535, usecmap chains are followed at most kMaxUseCMapDepth links.
//
// One thread at a time; no locks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/canvas/glyph_mask_cache.h"
#include "pdf/core/objects/pdf_font_collection_base.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/text/pdf_cmap.h"
#include "pdf/fonts/font_collection_data.h"
#include "pdf/fonts/font_rasterizer.h"

namespace pdf {

class TPDFTrueTypeParser;

class TPDFFontCollection : public TPDFFontCollectionBase {
 public:
  static constexpr int kMaxUseCMapDepth = 8;

  // An empty collection: no records, no CMaps, InstallFonts,
  // UsingTextFunnel off, no hooks.
  TPDFFontCollection();
  ~TPDFFontCollection() override;

  // Makes the font of the reference current, analysing it on first use.
  // A null reference changes nothing.
  void GetFontData(TPDFIndRef* Ref);
  // Makes a font given as a direct dictionary current; a dictionary seen
  // before finds its record again. Null changes nothing.
  void GetFontDataFromDict(TPDFDictionary* Dict);
  // Makes the record of that object number current; an unknown number leaves
  // the current font as it is.
  void FastGetFontData(int32_t ObjNum);
  // The current font; null until a font is selected.
  TPDFFontCollectionData* FoundFontData() const { return FFoundFontData; }
  // Makes a record of this collection current (or none with null).
  void SetFoundFontData(TPDFFontCollectionData* Record) { FFoundFontData = Record; }

  // Analyses one font (a reference or a dictionary) into a new record; the
  // descendant of a Type0 font is analysed with ParentDict = the Type0 font.
  // Public for tests and tools; the lookups above call it.
  void AnalyseFont(TPDFObject* RefOrDict, TPDFDictionary* ParentDict);

  // Splits a shown string of the current composite font into codes:
  // through the encoding CMap when the font has a CIDSystemInfo (nothing
  // without a usable CMap), else two bytes per code (an odd last byte is
  // dropped). Lengths, when given, receives each code's byte count.
  void GetCodeList(std::string_view Text, TZerpaPDFCodeList& CodeList, std::vector<uint8_t>* Lengths = nullptr);
  // The CMap-driven split of GetCodeList: by the codespace ranges of the
  // CMap and its usecmap chain when they are one or two bytes long; else by the single-byte lookup of older CMaps,
  // else two bytes per code. A code cut off at the end is dropped. True
  // when codes were produced.
  bool ResourceCMapCodeSplit(int32_t GIDToCIDMap, std::string_view Text, TZerpaPDFCodeList& CodeList,
                             std::vector<uint8_t>* Lengths = nullptr);
  // The code mapped through loaded CMap CMapId (and its usecmap chain);
  // -1 when unmapped or CMapId is unknown. A CodeLength of 1..4 keeps to
  // the ranges written with codes of that many bytes (0: any).
  int32_t ResourceCMapGetValue(int32_t CMapId, int32_t Code, int CodeLength = 0);
  // The index of the CMap of that name, loading a predefined CMap on first
  // use; -1 when there is none.
  int32_t GetCMAP(std::string_view Encoding);
  // Adds a CMap program under a name (a loaded CMap of that name wins) and
  // links its usecmap; returns its index.
  int32_t ResourcesAddCMapFromString(std::string_view Encoding, const std::string& CMapAsString);
  // The Unicode text of a code of the current font.
  std::u16string GetWideMap(int32_t CharCode);

  int32_t CMapCount() const { return static_cast<int32_t>(FCMapList.size()); }
  TVelcaniPDFLibraryCMap* CMap(int32_t Index) const;
  int32_t RecordCount() const { return static_cast<int32_t>(FFontData.size()); }
  TPDFFontCollectionData* Record(int32_t Index) const;

  // The text being rendered is extracted, not drawn (symbolic TrueType
  // fonts then keep their /Differences).
  bool UsingTextFunnel() const { return FUsingTextFunnel; }
  void SetUsingTextFunnel(bool Value) { FUsingTextFunnel = Value; }

  const TPDFFontHooks& Hooks() const { return FHooks; }
  void SetHooks(TPDFFontHooks Value) { FHooks = std::move(Value); }

  // Parsed installed fonts shared by the rasterizers of this collection
  // (keyed by file and face index), so that every font substituted by the
  // same installed font reads and parses it once per document.
  std::shared_ptr<const TPDFTrueTypeParser> InstalledFontParser(const std::string& File, int Index,
                                                                std::string* Error);

  // The coverage masks of the glyphs drawn with the fonts of this
  // collection, kept for every page of the document.
  TPDFGlyphMaskCache& GlyphMasks() { return FGlyphMasks; }

 private:
  struct Analysis;
  void RebuildMap();
  int32_t LookupMap(int32_t ObjNum) const;
  TPDFFontCollectionData* AddRecord();
  void LinkUseCMap(int32_t Index);

  std::vector<int32_t> FMapObjNum;
  std::vector<int32_t> FMapIndex;
  size_t FMappedRecords = 0;
  std::vector<std::unique_ptr<TPDFFontCollectionData>> FFontData;
  std::unordered_map<const TPDFDictionary*, TPDFFontCollectionData*> FDirectFonts;
  TPDFFontCollectionData* FFoundFontData = nullptr;
  TPDFFontHooks FHooks;
  bool FUsingTextFunnel = false;
  std::vector<std::unique_ptr<TVelcaniPDFLibraryCMap>> FCMapList;
  std::map<std::pair<std::string, int>, std::shared_ptr<const TPDFTrueTypeParser>> FInstalledFonts;
  TPDFGlyphMaskCache FGlyphMasks;
  int FAnalysisDepth = 0;
  int FLinkDepth = 0;
};

// Installs the factory through which the page tree makes its font
// collection (a TPDFFontCollection). Call once at start-up, before the first
// document is loaded; calling again does no harm.
void RegisterFontCollectionFactory();

}  // namespace pdf
