// The rasterizer of TrueType outlines: an embedded TrueType program, the
// built-in dingbats program, or an installed font read whole through the
// installed-font layer (LoadFromFont).
//
// A glyph name becomes a glyph index by the first of these rules that
// yields one:
//   1. "U+XXXX": the (3,1) cmap's glyph of that code; without a (3,1) cmap
//      the post index of the code's standard glyph name.
//   2. "PS:name": the post index of name.
//   3. "GID:n": glyph n.
//   4. a symbolic font ("CID:n" names): the first mapping of the (3,0),
//      (1,0) or (3,1) cmap, in that order, whose code's low byte is n.
//   5. the (3,1) cmap (else the last Unicode cmap): the glyph of the name's
//      Unicode value from the glyph list.
//   6. a (1,0) cmap with 256 mappings: the glyph of the name's
//      MacRomanEncoding code.
//   7. the post index of the name.
//   8. "aNN" ZapfDingbats names and "uniXXXX": as rule 1 with their Unicode
//      value.
// The glyph's quadratic outline becomes a recorded outline in glyph space
// (1000 units per em), cached under the glyph name and replayed through
// translate(RX, RY) and Mat. Composite glyphs are walked at most
// kMaxCompositeDepth levels deep, so self-referencing glyphs end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/canvas/generic_canvas.h"
#include "pdf/fonts/font_rasterizer.h"
#include "pdf/fonts/glyph_outline.h"
#include "pdf/fonts/truetype_parser.h"
#include "pdf/sysfont/system_fonts.h"

namespace pdf {

// Reads and parses an installed font file (File, face Index); null with an
// Error text when it cannot. The font collection passes one that shares
// parsed fonts between its rasterizers.
using TPDFInstalledFontReader =
    std::function<std::shared_ptr<const TPDFTrueTypeParser>(const std::string& File, int Index, std::string* Error)>;

// Reads and parses a font file without sharing.
std::shared_ptr<const TPDFTrueTypeParser> ReadInstalledFont(const std::string& File, int Index, std::string* Error);

class TPDFTrueTypeRasterizer2 : public TPDFFontRasterizer {
 public:
  static constexpr int kMaxCompositeDepth = 16;
  // Installed fonts larger than this are not read (the "Arial" retry follows).
  static constexpr uint64_t kMaxInstalledFontSize = 100u << 20;

  TPDFTrueTypeRasterizer2();
  ~TPDFTrueTypeRasterizer2() override;

  // The Symbolic bit (4) of the descriptor's Flags.
  void SetFlags(int32_t Flags) { FSymbolic = (Flags & 4) != 0; }
  bool Symbolic() const { return FSymbolic; }

  // Parses a font program held in memory (embedded FontFile2, the dingbats
  // program); FaceOffset selects a face of a collection file. True when a
  // font was recognised.
  bool LoadFromProgram(std::string Program, uint32_t FaceOffset = 0);
  // Loads the installed font that best answers Font (a TrueType-outline
  // font preferred); when none can be read, "Arial" in Font's style. True
  // when a font was loaded.
  bool LoadFromFont(const sysfont::FontRequest& Font, const TPDFInstalledFontReader& Reader = {});
  // The font request of the last LoadFromFont.
  const sysfont::FontRequest& Font() const { return FFont; }

  // The loaded installed font has a 'CFF ' table (its outlines are for the
  // CFF decoder); FontData() then holds the font file and FontDataOffset()
  // where the face starts in it.
  bool HasCFFTable() const { return FHasCFFTable; }
  const std::string& FontData() const { return FFontData; }
  uint32_t FontDataOffset() const { return FFontDataOffset; }

  bool IsZapfDingbats() const { return FIsZapfDingbats; }
  void SetIsZapfDingbats(bool Value) { FIsZapfDingbats = Value; }

  // Widths of the 256 codes from the font: the post index of each name, or
  // for codes above 28 whose name is not there the glyph code - 29 (the
  // Macintosh order puts "space", code 32, at glyph 3); codes 0..28 without
  // a name keep their width.
  void GetWidths(const TPDFCharsetNames& CharSet, TPDFCharsetWidths& Widths) const;

  // The glyph index a name resolves to by the rules above; -1 when none.
  int32_t GlyphIndexOf(std::string_view CharName) const;

  bool RenderToCanvas(double RX, double RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                      std::string_view CharName, TPDFEncodingVector Enc) override;
  double FontMatrixScaling() const override { return 1.0; }
  TPDFRasterizerKind Kind() const override { return TPDFRasterizerKind::rkTrueType; }
  std::string SystemFamily() const override { return FSystemFamily; }

  // The recorded outline of a glyph name (converted on first use), in glyph
  // space; null when the font has no glyphs.
  const TPDFGlyphOutline* GlyphShape(std::string_view CharName);
  // How many glyph names were converted so far (cache misses).
  int ConversionCount() const { return FConversions; }

  const TPDFTrueTypeParser* Parser() const { return FParser.get(); }
  // The number of glyphs of the loaded font; 0 without one.
  int32_t GlyphCount() const { return FParser ? FParser->GlyphCount() : 0; }

 private:
  void ConvertGlyph(int32_t GlyphIndex, const TPDFXForm& GlyphMatrix, TPDFGlyphOutline& Shape, int Depth, int& Visits);
  // How far right of the origin the outline's points are written (font
  // units): the glyph's xMin less its hmtx left side bearing, or that of
  // the last component flagged to lend its metrics. The outline is drawn
  // that far to the left, so that the bearing decides the glyph's place.
  int32_t OriginShift(const TPDFTTglyfTable& Glyph, int32_t GlyphIndex, int Depth) const;
  void ConvertContours(const TPDFTTglyfTable& Glyph, const TPDFXForm& GlyphMatrix, TPDFGlyphOutline& Shape) const;
  int32_t UnicodeGlyph(uint32_t Code) const;
  // The subtable mapping Unicode values: (3,1), else (3,10), else the last
  // of platform 0; -1 when the font has none.
  int32_t UnicodeTable() const;

  bool FSymbolic = false;
  std::shared_ptr<const TPDFTrueTypeParser> FParser;
  std::unordered_map<std::string, TPDFGlyphOutline> FCharShapes;
  sysfont::FontRequest FFont;
  std::string FSystemFamily;
  bool FHasCFFTable = false;
  std::string FFontData;
  uint32_t FFontDataOffset = 0;
  bool FIsZapfDingbats = false;
  int FConversions = 0;
  std::vector<TPDFTTglyfTable> FScratch;  // one decoded glyph per composite level
};

}  // namespace pdf
