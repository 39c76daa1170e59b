// The rasterizer of installed fonts by character code: CJK fonts that a
// document names without embedding them are drawn with an installed font
// chosen by family, style and character set, asking the installed-font
// layer for the outline of each character (unhinted, one em = 1000 units,
// so the outline is in glyph space). Names carrying a code are "CID:n" and
// "GID:n"; for a non-embedded CJK font n is a Unicode value (the analysis
// maps CIDs to Unicode through the code page's table). A character the
// chosen font lacks is drawn with another installed font of the script that
// has it. Outlines are not cached; the faces are.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "pdf/fonts/font_rasterizer.h"
#include "pdf/sysfont/system_font_face.h"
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

  // Characters for which another installed font is looked up, at most.
  static constexpr size_t kMaxFallbackLookups = 4096;

 private:
  std::shared_ptr<sysfont::SystemFontFace> FaceFor(char32_t Code);
  std::shared_ptr<sysfont::SystemFontFace> OpenFace(const sysfont::FontLocation& Location);

  sysfont::FontRequest FFont;
  std::shared_ptr<sysfont::SystemFontFace> FPrimary;
  bool FPrimaryTried = false;
  std::unordered_map<char32_t, std::shared_ptr<sysfont::SystemFontFace>> FCharacterFaces;
  std::map<std::pair<std::string, int>, std::shared_ptr<sysfont::SystemFontFace>> FFaces;
};

}  // namespace pdf
