#include "pdf/fonts/installed_cff_rasterizer.h"

#include <utility>

namespace pdf {

TPDFInstalledCFFRasterizer::TPDFInstalledCFFRasterizer(std::unique_ptr<TPDFFontRasterizer> Outlines,
                                                       std::unique_ptr<TPDFTrueTypeRasterizer2> Tables)
    : FOutlines(std::move(Outlines)), FTables(std::move(Tables)) {}

bool TPDFInstalledCFFRasterizer::RenderToCanvas(double RX, double RY, TPDFGenericCanvas& Canvas,
                                                const TPDFXForm& Mat, std::string_view CharName,
                                                TPDFEncodingVector Enc) {
  // A stand-in shows nothing for codes its encoding leaves undefined.
  if (CharName == ".notdef") return false;
  FOutlines->RenderingMode = RenderingMode;
  if (FOutlines->RenderToCanvas(RX, RY, Canvas, Mat, CharName, Enc)) return true;
  const int32_t glyph = FTables->GlyphIndexOf(CharName);
  if (glyph <= 0) return false;
  return FOutlines->RenderToCanvas(RX, RY, Canvas, Mat, "GID:" + std::to_string(glyph), Enc);
}

}  // namespace pdf
