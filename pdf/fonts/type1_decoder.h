#pragma once
// TPDFType1Decoder: the glyph rasterizer of PostScript-outline fonts: Type 1
// programs (a PDF FontFile with its three parts, or a PFB byte image), bare
// CFF programs (FontFile3) and OpenType fonts whose outlines are a CFF table.
//
// Loading keeps every charstring as its raw bytes (still encrypted for Type
// 1), by glyph; nothing is interpreted until a glyph is drawn. The font
// dictionary of a Type 1 program and the DICTs of a CFF program are
// rewritten as PDF object text and read with the decoder's own object store.
// A CFF program's glyph names are looked up in its String INDEX when first
// asked for, and its Private DICTs (which only give the local subroutines)
// are read before the first glyph is interpreted.
//
// Drawing a glyph runs its charstring once through the Type 1 or Type 2
// interpreter into a command list (cached by glyph name), builds the outline
// once as a recorded shape (cached by glyph name) and replays that shape on
// the canvas through the glyph's matrix. Both caches only grow, up to a
// memory bound beyond which they are emptied and refilled on demand.
//
// Bad font data never raises: short or damaged parts leave the lists empty
// and missing glyphs draw nothing. A decoder is used by one thread at a time.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/canvas/generic_canvas.h"
#include "pdf/canvas/pdf_matrix.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/text/pdf_encoding.h"
#include "pdf/fonts/cff_program.h"
#include "pdf/fonts/charstring_commands.h"
#include "pdf/fonts/charstring_font.h"
#include "pdf/fonts/font_rasterizer.h"

namespace pdf {

class TStream;
class TType1CharstringInterpreter;
class TType2CharstringInterpreter;

class TPDFType1Decoder : public TPDFFontRasterizer {
 public:
  TPDFType1Decoder();
  ~TPDFType1Decoder() override;
  TPDFType1Decoder(const TPDFType1Decoder&) = delete;
  TPDFType1Decoder& operator=(const TPDFType1Decoder&) = delete;

  // --- Type 1 programs -----------------------------------------------------
  // A PFB image: segments of the byte 128, a type (1 text, 2 binary, 3 end)
  // and, for types 1 and 2, a 4-byte little-endian length and the bytes.
  // Consecutive segments of one type form one part; the parts in order are
  // the clear text, the encrypted portion and the fixed content. A length
  // beyond the remaining bytes takes what remains. False when a segment
  // does not begin with 128 or the data end before a type 3 segment.
  bool LoadPFBFromFile(const std::u16string& FileName);
  bool LoadPFBFromStream(TStream& Stream);
  bool LoadPFBFromString(std::string_view Source);
  // A FontFile stream: its decoded data split by Length1, Length2 and
  // Length3 (references resolved through the hooks' OnFindObject). False
  // when Length1 or Length2 is not above 0 or the data do not hold all
  // three parts.
  bool LoadPFBFromPDFStream(TPDFStream* Stream);
  // The same split of data decoded by the caller.
  bool LoadPFBFromParts(std::string_view Data, int64_t Length1, int64_t Length2, int64_t Length3);
  // A Type 1 program as one byte string: PFB segments when it begins with
  // the segment marker 128, else a plain program (clear text up to the
  // white space after "eexec", the encrypted part up to the zeros of the
  // trailer, the trailer).
  bool LoadType1Program(std::string_view Program);

  // Reads the clear text into the font dictionary, the font box, the
  // built-in encoding (StandardEncoding unless the program lists its own)
  // and the FontMatrix; false when the text does not make a dictionary.
  bool DecodeFontDict();
  // Decrypts the encrypted portion and collects lenIV, the Subrs and the
  // charstrings by glyph name; false when it has no CharStrings.
  bool DecodeEncryptedPortion();
  // The encrypted portion decrypted with the eexec key, LenIV bytes dropped.
  std::string DecryptedEncryptionPortion() const;

  // --- CFF and OpenType programs -------------------------------------------
  // The stream's decoded data as a CFF program (or OpenType font).
  bool LoadCFFFromPDFStream(TPDFStream* Stream);
  // A CFF program, or an OpenType font with a CFF table, from the stream's
  // current position. False when the data hold no font with charstrings.
  bool LoadCFFFromStream(TStream& Stream);
  // The same for a CFF program (or OpenType font) held in bytes, which the
  // decoder takes over.
  bool LoadCFFFromString(std::string Data) { return LoadCFFProgram(std::move(Data)); }
  // Moves the stream to the CFF table of an OpenType font; always false.
  bool LoadOpenTypeFromStream(TStream& Stream);
  // The next CFF program counts as CID-keyed even without ROS.
  void ForceCIDFont() { FForceCIDFont = true; }

  // --- The loaded font -----------------------------------------------------
  TPDFCharsetNames GetEncoding() const { return FEncoding; }
  std::string GetCharStringName(int Index) const { return FFont.GlyphName(Index); }
  int CharStringCount() const { return FFont.GlyphCount(); }
  const std::string& ClearTextPortion() const { return FClearTextPortion; }
  const std::string& EncryptedPortion() const { return FEncryptedPortion; }
  const std::string& FixedContentPortion() const { return FFixedContentPortion; }
  TPDFDictionary* FontDict() const { return FFontDict; }
  TPDFArray* FontBBox() const { return FFontBBox; }
  TPDFArray* FontMatrixArray() const { return FFontMatrixArray; }
  // The FontMatrix times 1000; identity until one is found.
  const TPDFXForm& FontMatrix() const { return FFontMatrix; }
  // Whether the FontMatrix is the usual 0.001 scale (identity times 1000).
  bool HasUsualFontMatrix() const;
  int CharStringType() const { return FFont.CharStringType; }
  int LenIV() const { return FFont.LenIV; }
  bool IsCIDFont() const { return FIsCIDFont; }
  // The glyph programs, with the local subroutines of a CFF program read.
  const TCharstringFont& Charstrings() {
    ReadPendingSubrs();
    return FFont;
  }

  // --- Glyphs --------------------------------------------------------------
  // Glyph names: a glyph's own name; "GID:" and "CID:" numbers (see
  // TCharstringFont::FindGlyph); a Symbol name "U+03B1" also finds the
  // glyph named by the standard name of that Unicode value ("alpha").
  //
  // Fills CharStack with the glyph's command list (from the cache when it
  // was interpreted before); false when the glyph has no charstring.
  bool DecodeCharstring(std::string_view Name);
  bool DecodeType1Charstring(std::string_view Name);
  bool DecodeType2Charstring(std::string_view Name);
  const TCharCommandList& CharStack() const { return *FCharStack; }
  // The font DICT of the glyph interpreted last; -1 for none.
  int FDSel() const { return FFDSel; }

  // The position of the glyph a name finds (as RenderToCanvas finds it);
  // -1 for none.
  int GlyphIndex(std::string_view Name) const { return FindGlyph(Name); }

  // The glyph's outline in glyph units (built once and cached); Found tells
  // whether the glyph exists (its command list ended with endchar).
  const TPDFGenericShape& GlyphShape(std::string_view Name, bool& Found);

  // Adds the glyph outline to the canvas's current path: every point is
  // moved by (RX, RY), then mapped by the FontMatrix (times 1000, applied
  // unless it is the usual 0.001 scale) and by Mat. Enc is not used. True
  // when the glyph exists.
  bool RenderToCanvas(double RX, double RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                      std::string_view CharName, TPDFEncodingVector Enc) override;
  // The first FontMatrix entry times 1000 (1 for the usual 0.001 scale).
  double FontMatrixScaling() const override { return FFontMatrix.eM11; }
  TPDFRasterizerKind Kind() const override { return TPDFRasterizerKind::rkType1; }
  bool OffsetsMoveByMatrix() const override { return HasUsualFontMatrix(); }

 private:
  // The cached work for one glyph name: its command list, then its outline.
  struct TGlyphEntry {
    TCharCommandList Commands;
    std::unique_ptr<TPDFGenericShape> Shape;
    bool Found = false;  // the outline ended with endchar
  };
  struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view Name) const { return std::hash<std::string_view>{}(Name); }
  };

  bool SplitPFB(std::string_view Data);
  // The glyph of a name (TCharstringFont::FindGlyph); a Symbol name "U+"
  // with four hex digits that the font lacks finds the glyph of the
  // standard name of that Unicode value.
  int FindGlyph(std::string_view Name) const;
  // Reads a CFF program (or OpenType font) that the decoder takes over.
  bool LoadCFFProgram(std::string Data);
  // Reads the local subroutines of a CFF program before its first glyph.
  void ReadPendingSubrs() {
    if (FLocalSubrs.Pending) ReadCFFSubrs();
  }
  void ReadCFFSubrs();
  // Runs the font's interpreter for the glyph into Out.
  bool Interpret(std::string_view Name, TCharCommandList& Out);
  // The cache entry of the glyph, its command list decoded.
  TGlyphEntry& Decoded(std::string_view Name, bool& Result);
  void ResetGlyphs();
  TPDFObject* Resolve(TPDFObject* Obj) const;
  bool SetFontMatrix(const TPDFArray* Matrix);
  void TrimCaches();

  TPDFStructure FStructure;
  TPDFDictionary* FFontDict = nullptr;
  TPDFArray* FFontBBox = nullptr;
  TPDFArray* FFontMatrixArray = nullptr;
  TPDFXForm FFontMatrix = IdentityXForm();
  TPDFCharsetNames FEncoding;
  std::string FClearTextPortion;
  std::string FEncryptedPortion;
  std::string FFixedContentPortion;
  // The bytes the glyph tables point into: the decrypted private part of a
  // Type 1 program, or the whole CFF or OpenType data.
  std::string FProgram;
  std::vector<std::unique_ptr<std::string>> FNameStore;
  TCharstringFont FFont;
  // A CFF program: its bytes (in FProgram) and the DICTs whose local
  // subroutines are still to be read.
  std::string_view FCFF;
  TCFFLocalSubrs FLocalSubrs;
  bool FIsCIDFont = false;
  bool FForceCIDFont = false;
  std::string FRD = "RD", FND = "ND", FNP = "NP";

  // CharStack: the scratch list of the direct interpreter calls, or the
  // cached list of the glyph decoded last.
  TCharCommandList FScratch;
  const TCharCommandList* FCharStack = &FScratch;
  int FFDSel = -1;
  std::unique_ptr<TType1CharstringInterpreter> FType1;
  std::unique_ptr<TType2CharstringInterpreter> FType2;
  std::unordered_map<std::string, TGlyphEntry, TNameHash, std::equal_to<>> FGlyphs;
  size_t FCacheBytes = 0;
};

}  // namespace pdf
