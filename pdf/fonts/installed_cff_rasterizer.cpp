#include "pdf/fonts/installed_cff_rasterizer.h"

#include <utility>

#include "pdf/fonts/type1_decoder.h"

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

// The glyph RenderToCanvas draws for a name: the CFF program's glyph of that
// name, else the glyph the font's cmap and post tables give it; -1 for none.
// An OpenType font numbers its CFF glyphs as its sfnt tables do.
static int32_t DrawnGlyph(const TPDFFontRasterizer& Outlines, const TPDFTrueTypeRasterizer2& Tables,
                          std::string_view Name) {
  if (Name.empty() || Name == ".notdef") return -1;
  if (const auto* decoder = dynamic_cast<const TPDFType1Decoder*>(&Outlines)) {
    const int32_t glyph = decoder->GlyphIndex(Name);
    if (glyph > 0) return glyph;
  }
  const int32_t glyph = Tables.GlyphIndexOf(Name);
  return glyph > 0 ? glyph : -1;
}

void TPDFInstalledCFFRasterizer::GetWidths(const TPDFCharsetNames& Names, TPDFCharsetWidths& Widths) const {
  const TPDFTrueTypeParser* parser = FTables->Parser();
  if (!parser) return;
  for (size_t code = 0; code < Names.size(); ++code) {
    const int32_t glyph = DrawnGlyph(*FOutlines, *FTables, Names[code]);
    if (glyph > 0) Widths[code] = parser->GetWidth(glyph);
  }
}

}  // namespace pdf
