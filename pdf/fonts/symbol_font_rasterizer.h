// The rasterizer of a non-embedded Windows symbol font: Wingdings,
// Wingdings 2, Wingdings 3 or Webdings. Its glyph names are the codes
// ("CID:n"). A code is drawn from the installed font of the same name and
// codes when there is one (Wine's Wingdings and Webdings) and it has the
// code; otherwise the Unicode character the code shows (Unicode's mapping
// of these fonts) is drawn from the first installed font of a fixed list
// that has it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/fonts/font_rasterizer.h"
#include "pdf/fonts/truetype_rasterizer.h"

namespace pdf {

enum class TPDFSymbolFontKind { sfNone, sfWingdings, sfWingdings2, sfWingdings3, sfWebdings };

// The symbol font a PDF font name stands for: the name without a subset
// prefix, style suffixes (",Bold", "-Regular") and blanks, compared without
// case ("Wingdings-Regular", "Wingdings 2", "ABCDEF+Webdings,Bold").
TPDFSymbolFontKind SymbolFontKindOf(std::string_view FontName);

// The Unicode character code Code of the font shows; 0 for none.
uint32_t SymbolFontUnicode(TPDFSymbolFontKind Kind, uint8_t Code);

// The family of the installed font that keeps the font's own codes, or
// empty when none is expected (Wingdings 2 and 3).
std::string SymbolFontFamily(TPDFSymbolFontKind Kind);

class TPDFSymbolFontRasterizer : public TPDFFontRasterizer {
 public:
  // Loads the installed fonts through Reader (the font collection's shared
  // parsers).
  TPDFSymbolFontRasterizer(TPDFSymbolFontKind Kind, const TPDFInstalledFontReader& Reader);

  // The glyph names of the 256 codes: "CID:" and the code.
  static TPDFCharsetNames CodeNames();

  bool RenderToCanvas(double RX, double RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                      std::string_view CharName, TPDFEncodingVector Enc) override;
  double FontMatrixScaling() const override { return 1.0; }
  TPDFRasterizerKind Kind() const override { return TPDFRasterizerKind::rkTrueType; }
  std::string SystemFamily() const override;

  // The advance of the glyph each code draws (1/1000 em); codes that draw
  // nothing keep their width.
  void GetWidths(const TPDFCharsetNames& Names, TPDFCharsetWidths& Widths) const;

  // Which font draws a code and its glyph there: index 0 is the font of the
  // same codes (when installed), then the stand-ins in order; -1 when none.
  struct TDrawnGlyph {
    int Font = -1;
    int32_t Glyph = -1;
  };
  TDrawnGlyph GlyphOf(std::string_view CharName) const;

 private:
  TPDFSymbolFontKind FKind;
  // FFonts[0]: the font of the same codes, or null; then the stand-ins.
  std::vector<std::unique_ptr<TPDFTrueTypeRasterizer2>> FFonts;
};

}  // namespace pdf
