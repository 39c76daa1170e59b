// The rasterizer of an installed OpenType font with PostScript outlines (the
// URW clones that stand in for the standard fonts): the CFF decoder draws
// the glyphs by name; a name the CFF program does not list ("uni0410" where
// the program says "afii10017", a name only the Unicode value ties to a
// glyph) is looked up through the font's cmap and post tables, as for a
// TrueType font, and drawn by its glyph number. ".notdef" draws nothing, as
// with the TrueType stand-ins.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "pdf/fonts/font_rasterizer.h"
#include "pdf/fonts/truetype_rasterizer.h"

namespace pdf {

class TPDFInstalledCFFRasterizer : public TPDFFontRasterizer {
 public:
  // Outlines: the CFF decoder of the font's 'CFF ' table; Tables: the same
  // installed font read as an sfnt (its cmap and post tables). Both must be
  // set.
  TPDFInstalledCFFRasterizer(std::unique_ptr<TPDFFontRasterizer> Outlines,
                             std::unique_ptr<TPDFTrueTypeRasterizer2> Tables);

  bool RenderToCanvas(double RX, double RY, TPDFGenericCanvas& Canvas, const TPDFXForm& Mat,
                      std::string_view CharName, TPDFEncodingVector Enc) override;
  double FontMatrixScaling() const override { return FOutlines->FontMatrixScaling(); }
  TPDFRasterizerKind Kind() const override { return TPDFRasterizerKind::rkType1; }
  bool OffsetsMoveByMatrix() const override { return FOutlines->OffsetsMoveByMatrix(); }
  std::string SystemFamily() const override { return FTables->SystemFamily(); }

  // The advance of the glyph each code's name draws (in 1/1000 em, from
  // the font's hmtx table); codes whose name draws nothing keep their width.
  void GetWidths(const TPDFCharsetNames& Names, TPDFCharsetWidths& Widths) const;

 private:
  std::unique_ptr<TPDFFontRasterizer> FOutlines;
  std::unique_ptr<TPDFTrueTypeRasterizer2> FTables;
};

}  // namespace pdf
