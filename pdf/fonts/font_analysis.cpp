// The analysis of one font dictionary into a record of the collection.
#include <algorithm>
#include <cmath>

#include "pdf/core/base/pdf_text_helpers.h"
#include "pdf/fonts/cid_font_data.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/fonts/font_program_loaders.h"
#include "pdf/fonts/font_substitution.h"
#include "pdf/fonts/installed_cff_rasterizer.h"
#include "pdf/fonts/symbol_font_rasterizer.h"
#include "pdf/fonts/system_truetype_rasterizer.h"
#include "pdf/fonts/tounicode_ranges.h"
#include "pdf/fonts/truetype_rasterizer.h"
#include "pdf/fonts/zapf_dingbats.h"

namespace pdf {

namespace {

// The ForceBold flag of a font descriptor's Flags.
constexpr int32_t kForceBoldFlag = 1 << 18;

bool IsCIDSubtype(std::string_view Subtype) { return Subtype == "CIDFontType0" || Subtype == "CIDFontType2"; }

// A descriptor metric: rounded to an integer, or the value times 1000 when
// that integer lies in -1..1 (metrics given in em instead of 1/1000 em).
double DescriptorMetric(const TPDFNumeric* N) {
  if (!N) return 0;
  const double v = N->AsDouble();
  if (!std::isfinite(v)) return 0;
  const double rounded = std::nearbyint(std::clamp(v, -1e9, 1e9));
  return rounded >= -1 && rounded <= 1 ? v * 1000 : rounded;
}

// The four renames of Adobe's CourierStd names to the standard Courier faces.
void RenameCourierStd(std::string& Name) {
  if (Name == "CourierStd-Bold") Name = "Courier,Bold";
  else if (Name == "CourierStd-BoldOblique") Name = "Courier,BoldItalic";
  else if (Name == "CourierStd-Oblique") Name = "Courier,Italic";
  else if (Name == "CourierStd") Name = "Courier";
}

// Symbol's own glyph names for the "U+XXXX" names it is addressed by.
TPDFCharsetNames SymbolGlyphNames(const TPDFCharsetNames& Names) {
  TPDFCharsetNames own, unicode;
  GetEncodingGlyphNames(TPDFEncodingVector::peSymbol, own);
  GetSymbolUnicodeNames(TPDFEncodingVector::peSymbol, unicode);
  TPDFCharsetNames result = Names;
  for (std::string& name : result) {
    if (!StartsWithA(name, "U+")) continue;
    for (size_t code = 0; code < 256; ++code) {
      if (!own[code].empty() && unicode[code] == name) {
        name = own[code];
        break;
      }
    }
  }
  return result;
}

// Whether standard font Number (1..13) has a width for the glyph name.
bool HasStandardWidth(int32_t Number, const std::string& Name, const TPDFCharsetNames& SymbolNames) {
  if (Number >= 1 && Number <= 12) return StandardGlyphIndex(Name) > 0;
  if (Number == 13) return !Name.empty() && std::find(SymbolNames.begin(), SymbolNames.end(), Name) != SymbolNames.end();
  return true;
}

}  // namespace

// The working state of one analysis.
struct TPDFFontCollection::Analysis {
  TPDFFontCollection& Col;
  const TPDFFontHooks& Hooks;
  TPDFDictionary* Dict = nullptr;
  TPDFDictionary* Desc = nullptr;
  std::string Subtype;

  TPDFCharsetNames Names;
  TPDFEncodingVector Vector = TPDFEncodingVector::peStandard;
  std::string EncodingName;
  std::string FontName = "Arial";
  std::string SecondName;
  std::unique_ptr<TPDFFontRasterizer> Rasterizer;
  TPDFCharsetWidths Widths{};
  double MissingWidth = 0;
  int32_t FirstChar = 0, LastChar = 0;
  int32_t DW = 1000;
  int32_t DW2v = 880, DW2w1 = -1000;
  std::vector<TPDFW2Entry> W2;
  int32_t Flags = 0;
  double Ascent = 0, Descent = 0, CapHeight = 0;
  TPDFFontBound Bound;
  int32_t CMapIndex = -1;
  std::string CMapName, CIDSystemInfo, Panose;
  TZJQWordPairList* CIDToGIDMap = nullptr;
  std::unique_ptr<TZJQWordPairList> OwnCIDToGIDMap;
  const TPDFArray* Differences = nullptr;       // pending
  const TPDFArray* SavedDifferences = nullptr;  // set aside for the display tables
  int32_t StdFont = 0;
  bool Embedded = false, Subsetted = false, EncodingBuiltIn = false, AdobeGIDType0 = false;
  bool CodeAddressed = false;
  bool NameKeyedProgram = false;  // an embedded CFF or Type 1 program addressed by glyph names
  TPDFSymbolFontKind SymbolKind = TPDFSymbolFontKind::sfNone;  // a Windows symbol font drawn by its codes
  std::unique_ptr<TPDFCIDWidths> CIDWidths;
  std::string ProgramError;

  Analysis(TPDFFontCollection& C, const TPDFFontHooks& H) : Col(C), Hooks(H) {
    GetEncodingGlyphNames(TPDFEncodingVector::peStandard, Names);
  }

  TPDFObject* Value(const TPDFDictionary* D, std::string_view Key) const {
    return D ? Hooks.Resolve(D->FindValueByKeyName(Key)) : nullptr;
  }
  template <class T>
  T* ValueAs(const TPDFDictionary* D, std::string_view Key) const {
    return PDFObjAs<T>(Value(D, Key));
  }
  std::string NameValue(const TPDFDictionary* D, std::string_view Key) const {
    const auto* n = ValueAs<TPDFName>(D, Key);
    return n ? n->Name() : std::string();
  }
  bool Install() const { return Col.InstallFonts(); }

  void ReadBBox(const TPDFDictionary* D) {
    const auto* box = ValueAs<TPDFArray>(D, "FontBBox");
    if (!box || box->Count() != 4) return;
    int32_t v[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      if (const auto* n = PDFObjAs<TPDFNumeric>(Hooks.Resolve(box->GetItem(i)))) v[i] = n->AsInteger();
    }
    Bound = {v[0], v[3], v[2], v[1]};
  }

  // An encoding name nobody knows (/NULL, a typo) counts as no name at all:
  // the font program's built-in encoding stays in force.
  void SelectVector(const std::string& Name) {
    if (Name == "StandardEncoding") Vector = TPDFEncodingVector::peStandard;
    else if (Name == "WinAnsiEncoding") Vector = TPDFEncodingVector::peWinAnsi;
    else if (Name == "MacRomanEncoding") Vector = TPDFEncodingVector::peMacRoman;
    else if (Name == "PDFDocEncoding") Vector = TPDFEncodingVector::pePDFDoc;
    else if (Name == "MacExpertEncoding") Vector = TPDFEncodingVector::peMacExpertEncoding;
    else return;
    EncodingName = Name;
  }

  // An installed font drawn through its TrueType outlines; a font with
  // PostScript outlines goes to the CFF decoder when one is available.
  void SystemFontRasterizer(const sysfont::FontRequest& Font, bool CheckCFF) {
    auto tt = std::make_unique<TPDFTrueTypeRasterizer2>();
    tt->SetHooks(Hooks);
    tt->LoadFromFont(Font, [this](const std::string& File, int Index, std::string* Error) {
      return Col.InstalledFontParser(File, Index, Error);
    });
    if (tt->HasCFFTable() && CheckCFF) {
      TPDFLoadedFontProgram cff = LoadCFFProgram(tt->FontData().substr(tt->FontDataOffset()), Hooks);
      if (cff.Rasterizer) {
        Rasterizer = std::make_unique<TPDFInstalledCFFRasterizer>(std::move(cff.Rasterizer), std::move(tt));
        return;
      }
    }
    if (tt->GlyphCount() > 0 && tt->HasCFFTable()) {
      // PostScript outlines that nothing here can draw: a TrueType font
      // with wide coverage stands in.
      sysfont::FontRequest fallback = Font;
      fallback.family = "DejaVu Sans";
      tt->LoadFromFont(fallback, [this](const std::string& File, int Index, std::string* Error) {
        return Col.InstalledFontParser(File, Index, Error);
      });
    }
    Rasterizer = std::move(tt);
  }

  // The dingbats program with the built-in aNN names.
  void DingbatsRasterizer() {
    auto tt = std::make_unique<TPDFTrueTypeRasterizer2>();
    tt->SetHooks(Hooks);
    tt->SetIsZapfDingbats(true);
    tt->LoadFromProgram(GetDingbatsFontProgram());
    Rasterizer = std::move(tt);
    if (EncodingName.empty()) GetZapfDingbatsEncoding(Names);
  }

  void CJKFont(const std::string& Preferred, int32_t Charset) {
    auto raster = std::make_unique<TPDFSimpleTrueTypeRasterizer>();
    raster->SetHooks(Hooks);
    raster->SetFont(SelectCJKFont(Preferred, Charset, FontName, Flags));
    Rasterizer = std::move(raster);
  }

  int32_t CJKCharset() {
    const TPDFCJKCharset cs = SelectCJKCharset(CMapName, CIDSystemInfo);
    CMapIndex = Col.GetCMAP(CMapName);
    if (cs.CodePage != 0) {
      CIDToGIDMap = &GetCIDToUnicodeMap(cs.CodePage);
      OwnCIDToGIDMap.reset();
    }
    return cs.Charset;
  }

  // The widths of standard font Number by the glyph names. A name the
  // font has no width for (".notdef", a name outside its table) advances
  // by the missing width; at code 32 by the font's blank, as files that
  // leave the blank unnamed expect.
  void StandardWidths(int32_t Number) {
    const bool symbol = Number == 13;
    TPDFCharsetNames symbolNames;
    if (symbol) GetEncodingGlyphNames(TPDFEncodingVector::peSymbol, symbolNames);
    const TPDFCharsetNames names = symbol ? SymbolGlyphNames(Names) : Names;
    TPDFCharsetWidths table = Widths;
    GetStandardFontWidths(Number, names, table);
    if (Number == 14) {
      Widths = table;
      return;
    }
    TPDFCharsetNames blank;
    blank.fill("space");
    TPDFCharsetWidths blankWidths{};
    GetStandardFontWidths(Number, blank, blankWidths);
    for (size_t code = 0; code < 256; ++code) {
      if (HasStandardWidth(Number, names[code], symbolNames)) Widths[code] = table[code];
      else Widths[code] = code == 32 ? blankWidths[code] : MissingWidth;
    }
  }

  void Run(TPDFObject* RefOrDict, TPDFDictionary* ParentDict);
  void TrueTypeBranch();
  void Type1Branch();
  void EmbeddedTrueType(std::string Data);
  void EmbeddedCFF(std::string Data);
  void StandardFont();
  void Fallback();
  void CIDWidthsStep();
  TPDFFontCollectionData* MakeRecord(TPDFObject* RefOrDict);
  void ToUnicodeStep(TPDFFontCollectionData& Record);
};

void TPDFFontCollection::AnalyseFont(TPDFObject* RefOrDict, TPDFDictionary* ParentDict) {
  Analysis a(*this, FHooks);
  a.Run(RefOrDict, ParentDict);
}

void TPDFFontCollection::Analysis::Run(TPDFObject* RefOrDict, TPDFDictionary* ParentDict) {
  Dict = PDFObjAs<TPDFDictionary>(Hooks.Resolve(RefOrDict));
  if (!Dict) {
    MakeRecord(RefOrDict);
    return;
  }
  Subtype = NameValue(Dict, "Subtype");

  // 1. Descriptor and missing width.
  Desc = ValueAs<TPDFDictionary>(Dict, "FontDescriptor");
  if (const auto* n = ValueAs<TPDFNumeric>(Desc, "MissingWidth")) MissingWidth = n->AsDouble();
  Widths.fill(MissingWidth);

  // 2. Name.
  if (const auto* n = ValueAs<TPDFName>(Dict, "BaseFont")) FontName = n->Name();
  Subsetted = FontName.size() > 7 && FontName[6] == '+';

  // 3. Encoding of a simple font.
  TPDFObject* encoding = Value(Dict, "Encoding");
  if (const auto* n = PDFObjAs<TPDFName>(encoding)) {
    SelectVector(n->Name());
  } else if (const auto* d = PDFObjAs<TPDFDictionary>(encoding)) {
    if (const auto* base = ValueAs<TPDFName>(d, "BaseEncoding")) SelectVector(base->Name());
    Differences = ValueAs<TPDFArray>(d, "Differences");
  }
  GetEncodingGlyphNames(Vector, Names);

  // 4. The font's own bounding box.
  ReadBBox(Dict);

  // 5. CID font preamble.
  if (IsCIDSubtype(Subtype)) {
    CIDSystemInfo = CIDSystemInfoText(ValueAs<TPDFDictionary>(Dict, "CIDSystemInfo"), Hooks);
    if (ParentDict) {
      TPDFObject* parentEncoding = ParentDict->FindValueByKeyName("Encoding");
      TPDFObject* resolved = Hooks.Resolve(parentEncoding);
      if (const auto* n = PDFObjAs<TPDFName>(resolved)) {
        CMapName = n->Name();
      } else if (auto* stream = PDFObjAs<TPDFStream>(resolved)) {
        const std::string program = Hooks.DecodeStream(parentEncoding);
        CMapName = NameValue(stream->Dictionary(), "CMapName");
        if (!CMapName.empty()) {
          Col.ResourcesAddCMapFromString(CMapName, program);
          EncodingBuiltIn = true;
        }
      }
    }
    if (!CMapName.empty()) CMapIndex = Col.GetCMAP(CMapName);
    if (const auto* style = ValueAs<TPDFDictionary>(Desc, "Style")) {
      if (const auto* panose = ValueAs<TPDFString>(style, "Panose")) Panose = panose->AsString();
    }
    DW = 1000;
    if (const auto* dw = ValueAs<TPDFNumeric>(Dict, "DW")) DW = dw->AsInteger();
  }

  // 6. By subtype.
  if (Subtype == "Type1" || Subtype == "MMType1" || Subtype == "CIDFontType0") {
    Type1Branch();
  } else if (Subtype == "TrueType" || Subtype == "CIDFontType2") {
    TrueTypeBranch();
  } else if (Subtype == "Type3") {
    if (Install()) {
      Rasterizer = LoadType3Font(Dict, Hooks);
      if (!Rasterizer) ProgramError = "Type 3 font without usable glyph procedures";
    }
  } else if (Subtype == "Type0") {
    // The one descendant is analysed, whatever its subtype, unless it is a
    // Type0 font itself (a cycle, a chain): that, two descendants or none
    // give an empty composite record.
    const auto* descendants = ValueAs<TPDFArray>(Dict, "DescendantFonts");
    TPDFObject* element = descendants && descendants->Count() == 1 ? descendants->GetItem(0) : nullptr;
    const auto* descendant = PDFObjAs<TPDFDictionary>(Hooks.Resolve(element));
    if (descendant && NameValue(descendant, "Subtype") != "Type0" && Col.FAnalysisDepth == 0) {
      ++Col.FAnalysisDepth;
      Col.AnalyseFont(element, Dict);
      --Col.FAnalysisDepth;
    } else {
      TPDFFontCollectionData* empty = Col.AddRecord();
      empty->FontName = FontName;
      empty->SubType = "Type0";
      empty->ProgramError = "Type0 font without a usable descendant";
    }
  }

  // A Symbol font without a program of its own is drawn by the installed
  // Symbol, whose glyphs its built-in encoding addresses, whatever the
  // subtype or descriptor says; an encoding name given stays in force.
  if (!Rasterizer && StdFont == 0 && !IsCIDSubtype(Subtype) && Subtype != "Type0" && Subtype != "Type3" &&
      EncodingName.empty() && StandardFontNumber(FontName) == 13) {
    Vector = TPDFEncodingVector::peSymbol;
    GetSymbolUnicodeNames(Vector, Names);
  }

  // 8. Installed font for whatever has no rasterizer yet.
  Fallback();

  // 9. Encoding finish.
  if (Differences) ApplyDifferences(Differences, Hooks, Names);
  Differences = nullptr;
  if (StdFont > 0) {
    StandardWidths(StdFont);
  } else if ((Subtype == "Type1" || Subtype == "MMType1") && !ValueAs<TPDFArray>(Dict, "Widths")) {
    // A Type 1 font with a descriptor but no /Widths that names a standard
    // font advances by the standard font's widths, embedded or not.
    std::string base = NameValue(Dict, "BaseFont");
    if (base.size() > 7 && base[6] == '+') base.erase(0, 7);
    if (const int32_t standard = StandardFontNumber(base); standard > 0) StandardWidths(standard);
  }

  // 10. Widths of simple fonts.
  if (!IsCIDSubtype(Subtype)) {
    const auto* first = ValueAs<TPDFNumeric>(Dict, "FirstChar");
    const auto* last = ValueAs<TPDFNumeric>(Dict, "LastChar");
    FirstChar = first ? first->AsInteger() : 0;
    LastChar = last ? std::min<int32_t>(last->AsInteger(), 255) : 255;
    if (const auto* widths = ValueAs<TPDFArray>(Dict, "Widths")) {
      Widths.fill(MissingWidth);
      for (int i = 0; i < widths->Count(); ++i) {
        const int64_t code = int64_t(FirstChar) + i;
        if (code > LastChar) break;
        if (code < 0) continue;
        const auto* n = PDFObjAs<TPDFNumeric>(Hooks.Resolve(widths->GetItem(i)));
        Widths[size_t(code)] = n ? n->AsDouble() : 0;
      }
    }
  }

  // 11. CID widths.
  CIDWidthsStep();

  // 12. The record.
  TPDFFontCollectionData* record = nullptr;
  if (Subtype != "Type0") {
    record = MakeRecord(RefOrDict);
  } else if (!Col.FFontData.empty()) {
    record = Col.FFontData.back().get();
    if (record->SubType == "Type0" || IsCIDSubtype(record->SubType)) {
      record->IsComposite = true;
      if (const TVelcaniPDFLibraryCMap* cmap = Col.CMap(record->GIDToCIDMap)) {
        if (cmap->SingleByteCMap()) record->SingleByteCMap = true;
      }
      CodeAddressed = true;
    } else if (!Dict->FindValueByKeyName("ToUnicode")) {
      // A simple descendant has neither CMap nor CIDs: its codes are single
      // bytes through its own encoding and widths, and its own display
      // tables stand unless the Type0 font gives a ToUnicode map.
      record = nullptr;
    }
  }

  // 13. Display tables.
  if (record) ToUnicodeStep(*record);
}

void TPDFFontCollection::Analysis::TrueTypeBranch() {
  if (!Desc) return;
  Ascent = DescriptorMetric(ValueAs<TPDFNumeric>(Desc, "Ascent"));
  Descent = DescriptorMetric(ValueAs<TPDFNumeric>(Desc, "Descent"));
  CapHeight = DescriptorMetric(ValueAs<TPDFNumeric>(Desc, "CapHeight"));
  ReadBBox(Desc);
  if (Ascent < Descent || (Ascent == 0 && Descent == 0)) {
    Ascent = CapHeight - Ascent;
    Descent = -Descent;
  }
  if (const auto* flags = ValueAs<TPDFNumeric>(Desc, "Flags")) Flags = flags->AsInteger();
  TPDFObject* program = Desc->FindValueByKeyName("FontFile2");
  if (!program) program = Desc->FindValueByKeyName("FontFile3");
  SecondName = Subsetted ? FontName.substr(7, 99) : FontName;

  if (Install() && PDFObjAs<TPDFStream>(Hooks.Resolve(program))) {
    std::string data = Hooks.DecodeStream(program);
    Embedded = true;
    const TPDFFontProgramFormat format = DetectFontProgram(data);
    if (format == TPDFFontProgramFormat::Type1) {
      TPDFLoadedFontProgram type1 = LoadType1Program(data, Hooks);
      if (type1.Rasterizer && (EncodingName.empty() || (Flags & 4))) Names = type1.Encoding;
      Rasterizer = std::move(type1.Rasterizer);
      if (!Rasterizer) ProgramError = type1.Error;
    } else if (format == TPDFFontProgramFormat::OpenTypeCFF || format == TPDFFontProgramFormat::CFF) {
      // CFF outlines, bare or in an OpenType wrapper, as writers also put
      // them into FontFile2: the CFF decoder draws them.
      TPDFLoadedFontProgram cff = LoadCFFProgram(std::move(data), Hooks);
      Rasterizer = std::move(cff.Rasterizer);
      if (!Rasterizer) ProgramError = cff.Error;
    } else {
      EmbeddedTrueType(std::move(data));
    }
    return;
  }
  if (!Install() || program || CMapName.empty()) return;
  // A non-embedded CJK font.
  int32_t charset = CJKCharset();
  int32_t forced = charset;
  const std::string preferred = PreferredCJKFamilyTrueType(FontName, Flags, Panose, &forced);
  CJKFont(preferred, forced);
  if (Subtype == "CIDFontType2" && CIDSystemInfo == "Adobe-Identity-0") {
    AdobeGIDType0 = true;
    RenameCourierStd(FontName);
    if (StartsWithA(SecondName, "DFKaiShu")) FontName = "DFKai-SB";
    charset = CJKCharset();
    CJKFont(FontName, charset);
  }
}

void TPDFFontCollection::Analysis::EmbeddedTrueType(std::string Data) {
  auto tt = std::make_unique<TPDFTrueTypeRasterizer2>();
  tt->SetHooks(Hooks);
  tt->LoadFromProgram(std::move(Data));
  if (tt->GlyphCount() <= 0) {
    // Not a usable font program: an installed font stands in (step 8).
    ProgramError = "TrueType program without glyphs";
  } else if (tt->Parser() && tt->Parser()->GlyphsDamaged()) {
    ProgramError = "TrueType program with damaged glyph data";
  } else {
    tt->SetFlags(Flags);
    if (tt->Symbolic()) {
      CodeAddressed = true;
      for (size_t code = 0; code < 256; ++code) Names[code] = "CID:" + std::to_string(code);
      SavedDifferences = Differences;
      if (!Col.UsingTextFunnel()) Differences = nullptr;
    }
    Rasterizer = std::move(tt);
  }
}

void TPDFFontCollection::Analysis::EmbeddedCFF(std::string Data) {
  TPDFLoadedFontProgram cff = LoadCFFProgram(std::move(Data), Hooks);
  if (cff.Rasterizer && EncodingName.empty()) Names = cff.Encoding;
  NameKeyedProgram = cff.Rasterizer && !cff.CIDKeyed;
  Rasterizer = std::move(cff.Rasterizer);
  if (!Rasterizer) ProgramError = cff.Error;
}

void TPDFFontCollection::Analysis::Type1Branch() {
  if (!Desc) {
    StandardFont();
    return;
  }
  Ascent = DescriptorMetric(ValueAs<TPDFNumeric>(Desc, "Ascent"));
  Descent = DescriptorMetric(ValueAs<TPDFNumeric>(Desc, "Descent"));
  ReadBBox(Desc);
  if (const auto* flags = ValueAs<TPDFNumeric>(Desc, "Flags")) Flags = flags->AsInteger();
  TPDFObject* fontFile = Desc->FindValueByKeyName("FontFile");
  TPDFObject* fontFile3 = Desc->FindValueByKeyName("FontFile3");
  // The program's own first bytes decide which loader reads it: CFF and
  // TrueType programs turn up in every stream of the descriptor.
  if (PDFObjAs<TPDFStream>(Hooks.Resolve(fontFile))) {
    Embedded = true;
    if (Install()) {
      std::string data = Hooks.DecodeStream(fontFile);
      const TPDFFontProgramFormat format = DetectFontProgram(data);
      if (format == TPDFFontProgramFormat::CFF || format == TPDFFontProgramFormat::OpenTypeCFF) {
        EmbeddedCFF(std::move(data));
      } else if (format == TPDFFontProgramFormat::TrueType) {
        EmbeddedTrueType(std::move(data));
      } else {
        TPDFLoadedFontProgram type1 = LoadType1FontFile(fontFile, Hooks);
        if (type1.Rasterizer && EncodingName.empty()) Names = type1.Encoding;
        Rasterizer = std::move(type1.Rasterizer);
        if (!Rasterizer) ProgramError = type1.Error;
      }
    }
  } else if (PDFObjAs<TPDFStream>(Hooks.Resolve(fontFile3))) {
    Embedded = true;
    if (Install()) {
      std::string data = Hooks.DecodeStream(fontFile3);
      const TPDFFontProgramFormat format = DetectFontProgram(data);
      if (format == TPDFFontProgramFormat::TrueType) {
        EmbeddedTrueType(std::move(data));
      } else if (format == TPDFFontProgramFormat::Type1) {
        TPDFLoadedFontProgram type1 = LoadType1Program(data, Hooks);
        if (type1.Rasterizer && EncodingName.empty()) Names = type1.Encoding;
        Rasterizer = std::move(type1.Rasterizer);
        if (!Rasterizer) ProgramError = type1.Error;
      } else {
        EmbeddedCFF(std::move(data));
      }
    }
  }
  if (Rasterizer || !Install()) return;
  if (!CMapName.empty()) {
    const int32_t charset = CJKCharset();
    CJKFont(PreferredCJKFamilyType1(FontName, Flags, Panose), charset);
  }
  if (Subtype == "CIDFontType0" && CIDSystemInfo == "Adobe-Identity-0") {
    AdobeGIDType0 = true;
    RenameCourierStd(FontName);
    const int32_t charset = CJKCharset();
    CJKFont(FontName, charset);
  }
}

void TPDFFontCollection::Analysis::StandardFont() {
  StdFont = StandardFontNumber(FontName);
  if (StdFont < 1 || StdFont > 14) {
    StdFont = 0;
    return;
  }
  const TPDFStandardFontRow& row = kStandardFontRows[StdFont - 1];
  Ascent = row.Ascent;
  Descent = row.Descent;
  if (StdFont == 13) {
    Vector = TPDFEncodingVector::peSymbol;
    GetSymbolUnicodeNames(Vector, Names);
  }
  if (!Install()) return;
  if (StdFont == 14) {
    FontName = "ZVNDingbats";
    DingbatsRasterizer();
    return;
  }
  FontName = row.Substitute;
  // The Latin standard fonts are drawn in their own designs, not in those
  // of the Windows families whose names stand in for them.
  SystemFontRasterizer(SubstituteSimpleFont(FontName, Flags), true);
}

void TPDFFontCollection::Analysis::Fallback() {
  if (!Install() || Rasterizer || Subtype == "Type0") return;
  if (FontName == "ZapfDingbats") {
    // Drawn with the dingbats program, as the standard font is.
    DingbatsRasterizer();
    return;
  }
  // Wingdings, Webdings and their kin address their symbols by code,
  // whatever encoding the dictionary names.
  if (!IsCIDSubtype(Subtype)) SymbolKind = SymbolFontKindOf(FontName);
  if (SymbolKind != TPDFSymbolFontKind::sfNone) {
    auto symbol = std::make_unique<TPDFSymbolFontRasterizer>(
        SymbolKind, [this](const std::string& File, int Index, std::string* Error) {
          return Col.InstalledFontParser(File, Index, Error);
        });
    Names = TPDFSymbolFontRasterizer::CodeNames();
    Differences = nullptr;
    symbol->GetWidths(Names, Widths);
    Rasterizer = std::move(symbol);
    return;
  }
  // A program that failed stands for its own design: the Windows family of
  // its name comes closer to it than the standard design.
  const bool standardDesign = !IsCIDSubtype(Subtype) && !Embedded;
  sysfont::FontRequest request =
      standardDesign ? SubstituteSimpleFont(FontName, Flags) : SubstituteSystemFont(FontName, Flags);
  // A descriptor that calls the font bold (ForceBold, or a FontWeight of 600
  // and more: "Arial-Black", "LucidaSans-Demi") gets the bold style.
  const auto* weight = ValueAs<TPDFNumeric>(Desc, "FontWeight");
  if ((Flags & kForceBoldFlag) != 0 || (weight && weight->AsDouble() >= 600)) request.bold = true;
  SystemFontRasterizer(request, true);
  auto* tt = dynamic_cast<TPDFTrueTypeRasterizer2*>(Rasterizer.get());
  auto* cff = dynamic_cast<TPDFInstalledCFFRasterizer*>(Rasterizer.get());
  const int32_t row = !standardDesign || tt ? 0 : LatinStandardFontRow(FontName);
  const bool symbol = standardDesign && !tt && StandardFontNumber(FontName) == 13;
  if (tt || cff || row > 0) {
    if (Differences) ApplyDifferences(Differences, Hooks, Names);
    Differences = nullptr;
  }
  // A standard font drawn from the PostScript outlines of its clone has the
  // standard widths; any other font drawn from PostScript outlines advances
  // by the installed font's own widths.
  if (tt)
    tt->GetWidths(Names, Widths);
  else if (row > 0)
    StandardWidths(row);
  else if (symbol)
    StandardWidths(13);
  else if (cff)
    cff->GetWidths(Names, Widths);
}

void TPDFFontCollection::Analysis::CIDWidthsStep() {
  if (Subtype == "CIDFontType2") {
    const auto* w = ValueAs<TPDFArray>(Dict, "W");
    CIDWidths = ParseCIDWidths(w, DW, 1.0, Hooks);
    ReadVerticalMetrics(Dict, Hooks, DW2v, DW2w1, W2);
    TPDFObject* map = Dict->FindValueByKeyName("CIDToGIDMap");
    TPDFObject* resolved = Hooks.Resolve(map);
    if (PDFObjAs<TPDFStream>(resolved)) {
      OwnCIDToGIDMap = ReadCIDToGIDMapStream(Hooks.DecodeStream(map));
      CIDToGIDMap = OwnCIDToGIDMap.get();
    } else if (const auto* name = PDFObjAs<TPDFName>(resolved)) {
      if (CMapName.empty()) CMapName = name->Name();
    }
  } else if (Subtype == "CIDFontType0") {
    // The widths of the file; the built-in table of one Japanese font is
    // not available, so its W array serves.
    CIDWidths = ParseCIDWidths(ValueAs<TPDFArray>(Dict, "W"), DW, 1.0, Hooks);
    ReadVerticalMetrics(Dict, Hooks, DW2v, DW2w1, W2);
    // A name-keyed program has no CIDs of its own: a CIDToGIDMap stream,
    // when the writer gave one, says which glyph each CID is.
    TPDFObject* map = Dict->FindValueByKeyName("CIDToGIDMap");
    if (NameKeyedProgram && PDFObjAs<TPDFStream>(Hooks.Resolve(map))) {
      OwnCIDToGIDMap = ReadCIDToGIDMapStream(Hooks.DecodeStream(map));
      CIDToGIDMap = OwnCIDToGIDMap.get();
    }
  }
}

TPDFFontCollectionData* TPDFFontCollection::Analysis::MakeRecord(TPDFObject* RefOrDict) {
  TPDFFontCollectionData* r = Col.AddRecord();
  const auto* ref = PDFObjAs<TPDFIndRef>(RefOrDict);
  r->ObjNum = ref ? ref->ObjNum : 0;
  r->Widths = Widths;
  r->DW2_v = DW2v;
  r->DW2_w1 = DW2w1;
  r->W2 = W2;
  r->FontName = FontName;
  r->Rasterizer = std::move(Rasterizer);
  r->Encoding = Names;
  r->IsComposite = false;
  r->CIDWidths = std::move(CIDWidths);
  r->Ascent = Ascent;
  r->Descent = Descent;
  r->Bound = Bound;
  r->FirstChar = FirstChar;
  r->LastChar = LastChar;
  r->FOwnCIDToGIDMap = std::move(OwnCIDToGIDMap);
  r->CIDToGIDMap = CIDToGIDMap;
  r->HasOwnCIDToGIDMap = r->FOwnCIDToGIDMap != nullptr;
  r->EncodingBuiltIn = EncodingBuiltIn;
  r->AdobeGIDType0 = AdobeGIDType0;
  r->GIDToCIDMap = CMapIndex;
  r->CIDEncoding = CMapName;
  r->SingleByteCMap = false;
  r->CIDSystemInfo = CIDSystemInfo;
  r->Panose = Panose;
  r->Embedded = Embedded;
  r->Subsetted = Subsetted;
  r->SubType = Subtype;
  r->ProgramError = ProgramError;
  return r;
}

void TPDFFontCollection::Analysis::ToUnicodeStep(TPDFFontCollectionData& Record) {
  TPDFObject* toUnicode = Dict->FindValueByKeyName("ToUnicode");
  TPDFObject* resolved = Hooks.Resolve(toUnicode);
  std::string text;
  const bool isStream = PDFObjAs<TPDFStream>(resolved) != nullptr;
  const auto* name = PDFObjAs<TPDFName>(resolved);
  if (isStream) text = Hooks.DecodeStream(toUnicode);
  else if (name) text = name->Name();

  auto parseMap = [&]() -> std::unique_ptr<TVelcaniPDFLibraryCMap> {
    try {
      return ParseCMapString(text);
    } catch (const std::exception&) {
      return std::make_unique<TVelcaniPDFLibraryCMap>();
    }
  };
  TPDFCharsetWide glyphTexts;
  if (isStream || name) {
    if (CodeAddressed && name) {
      Record.ToUnicodeMap = std::make_unique<TVelcaniPDFLibraryCMap>();
      Record.ToUnicodeMap->SetIdentityMapping();
    } else {
      Record.ToUnicodeMap = parseMap();
    }
    bool singleByte = false;
    Record.DisplayCS2 = ParseToUnicodeRanges(text, singleByte);
    if (!Record.SingleByteCMap) Record.SingleByteCMap = singleByte;
    GlyphNamesToUnicode(Record.Encoding, glyphTexts);
    ApplyToUnicodeRanges(Record.DisplayCS2, glyphTexts, Record.DisplayCSW);
    return;
  }
  if (CodeAddressed && SavedDifferences) {
    TPDFCharsetNames names;
    GetEncodingGlyphNames(Vector, names);
    ApplyDifferences(SavedDifferences, Hooks, names);
    GlyphNamesToUnicode(names, Record.DisplayCSW);
    return;
  }
  if (SymbolKind != TPDFSymbolFontKind::sfNone) {
    for (size_t code = 0; code < 256; ++code) {
      const uint32_t unicode = SymbolFontUnicode(SymbolKind, uint8_t(code));
      std::u16string& text = Record.DisplayCSW[code];
      if (unicode > 0xFFFF) text = {char16_t(0xD7C0 + (unicode >> 10)), char16_t(0xDC00 | (unicode & 0x3FF))};
      else text = unicode ? std::u16string(1, char16_t(unicode)) : std::u16string();
    }
    return;
  }
  GlyphNamesToUnicode(Record.Encoding, Record.DisplayCSW);
}

}  // namespace pdf
