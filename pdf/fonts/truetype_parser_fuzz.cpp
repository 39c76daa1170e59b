// Fuzz target: parses arbitrary bytes as a TrueType program (or a
// collection), converts every glyph's outline, and asks the lookups a page
// renderer uses: glyph names by every rule, widths, cmaps.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/fonts/truetype_rasterizer.h"

namespace {

class NullCanvas : public pdf::TPDFGenericCanvas {
 public:
  void BeginPath() override {}
  void MoveTo(double, double) override {}
  void AddLineToPath(double, double) override {}
  void AddBezierToPath(double, double, double, double, double, double) override {}
  void AddQBezierToPath(double, double, double, double) override {}
  void ClosePath() override {}
  void StrokePath() override {}
  void FillPath() override {}
  void StrokeAndFillPath() override {}
  void DrawBitmap(const pdf::TBitmap&, double, double, double, double, double, double) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pdf;
  const std::string_view program(reinterpret_cast<const char*>(data), size);
  TPDFTrueTypeRasterizer2 rasterizer;
  rasterizer.LoadFromProgram(std::string(program));
  NullCanvas canvas;
  const TPDFXForm identity{1, 0, 0, 1, 0, 0};
  const int32_t glyphs = std::min<int32_t>(rasterizer.GlyphCount(), 4096);
  for (int32_t g = 0; g < glyphs; ++g) {
    rasterizer.RenderToCanvas(0, 0, canvas, identity, "GID:" + std::to_string(g), TPDFEncodingVector::peStandard);
  }
  for (const char* name : {"A", "U+0041", "PS:space", "uni20AC", "a1", "CID:65", ".notdef", "space"}) {
    rasterizer.RenderToCanvas(0, 0, canvas, identity, name, TPDFEncodingVector::peStandard);
  }
  rasterizer.SetFlags(4);
  rasterizer.GlyphIndexOf("CID:65");
  TPDFCharsetNames names;
  GetEncodingGlyphNames(TPDFEncodingVector::peWinAnsi, names);
  TPDFCharsetWidths widths{};
  rasterizer.GetWidths(names, widths);
  return 0;
}
