// Fuzz target of the reduced interpreter of Type 3 glyph procedures: the
// input is one glyph procedure, drawn twice (the second time from the
// cached inline images) on a small bitmap canvas.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pdf/canvas/picasso.h"
#include "pdf/fonts/type3_rasterizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pdf::TPDFStructure store;
  store.SetOnIndObjLookup([&](pdf::TPDFObject*, int num, int, pdf::TPDFObject*& obj) {
    obj = num == 1 ? store.GetObject(0) : nullptr;
  });
  store.NewStream(std::string(reinterpret_cast<const char*>(data), size));
  auto* dict = pdf::PDFObjAs<pdf::TPDFDictionary>(store.Decode("<< /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /g 1 0 R >> >>"));
  pdf::TPDFType3Rasterizer font;
  if (!font.LoadFromPDFDict(dict)) return 0;
  pdf::TBitmap page(64, 64, pdf::TPixelFormat::pf24bit);
  pdf::TPDFPicasso canvas;
  pdf::TGDIPlusSettings settings;
  pdf::InitGDIPlusSettings(settings);
  canvas.UseGDIPlusModel(page, settings);
  for (int pass = 0; pass < 2; ++pass)
    font.RenderToCanvas(0, 0, canvas, pdf::TPDFXForm{0.05, 0, 0, 0.05, 4, 4}, "g", pdf::TPDFEncodingVector::peStandard);
  return 0;
}
