// The rasterizer of installed fonts by character code: CJK fonts that a
// document names without embedding them are drawn with an installed font
// chosen by family, style and character set, asking the installed-font
// layer for the outline of each character (unhinted, one em = 1000 units,
// so the outline is in glyph space). Names carrying a code are "CID:n" and
// "GID:n"; for a non-embedded CJK font n is a Unicode value (the analysis
// maps CIDs to Unicode through the code page's table). Nothing is cached
// here beyond the faces the layer keeps.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "pdf/fonts/font_rasterizer.h"
#include "pdf/sysfont/system_fonts.h"

namespace pdf {

class TPDFSimpleTrueTypeRasterizer : public TPDFFontRasterizer {
 public:
  // The screen resolution: a constant, so that output is reproducible.
  static constexpr double kScreenDPI = 96;

  TPDFSimpleTrueTypeRasterizer();
  ~TPDFSimpleTrueTypeRasterizer() override;

  // The installed font: family (UTF-8), style, character set.
  const sysfont::FontRequest& Font() const { return FFont; }
  void SetFont(const sysfont::FontRequest& Value);

  // Adds the outline of the character whose code follows "CID:" or "GID:";
  // false (nothing drawn) for names without a positive code.
  bool RenderToCanvas(double RX, double RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                      std::string_view CharName, TPDFEncodingVector Enc) override;
  double FontMatrixScaling() const override { return 1.0; }
  TPDFRasterizerKind Kind() const override { return TPDFRasterizerKind::rkSystemTrueType; }
  std::string SystemFamily() const override;

  // The character code of a "CID:n"/"GID:n" name, else 0.
  static int32_t CodeOfName(std::string_view CharName);

 private:
  sysfont::FontRequest FFont;
  mutable std::string FResolvedFamily;
};

}  // namespace pdf
