// Fuzz target: the image decoder over an image dictionary and its data, or
// over an inline image; the result is drawn on a small canvas and written as
// PNG.
//
// Input: sections separated by a line "%%%%". Section n is indirect object
// n; a section with a line "stream" is a stream (dictionary text, then the
// data after that line), any other section an object in PDF syntax. Object
// 1 is the image. When the input starts with "BI" it is an inline image
// instead, with object 2 (when present) as the resources.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/canvas/picasso.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/images/pdf_image_decoder.h"
#include "pdf/images/pdf_inline_image.h"
#include "pdf/images/pdf_page_images.h"

namespace {

using namespace pdf;

// Images larger than this only cost time here; sizes are bounded by the
// decoder's own checks, tested elsewhere.
constexpr int64_t kMaxFuzzPixels = int64_t{1} << 22;

void Exercise(TPDFImageDecoder& decoder) {
  if (!decoder.ValidImage()) return;
  TBitmap page(48, 48, TPixelFormat::pf24bit);
  {
    TPDFPicasso canvas;
    TGDIPlusSettings settings;
    InitGDIPlusSettings(settings);
    canvas.UseGDIPlusModel(page, settings);
    decoder.Draw(canvas, TPDFXForm{40, 3, -2, -30, 4, 40}, 0x0000FF);
    decoder.Draw(canvas, TPDFXForm{20, 0, 0, 20, 1, 1}, 0x00FF00);
  }
  DecodedImageToPNG(decoder, 0x123456);
  decoder.ImageDataSize();
}

int64_t DictPixels(TPDFDictionary* dict) {
  if (!dict) return 0;
  auto side = [&](const char* key) {
    const auto* n = PDFObjAs<TPDFNumeric>(dict->FindValueByKeyName(key));
    return n ? int64_t(n->AsInteger()) : 0;
  };
  return side("Width") * side("Height");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> sections;
  for (size_t start = 0;;) {
    const size_t end = input.find("\n%%%%\n", start);
    sections.push_back(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 6;
  }

  TPDFStructure store;
  std::map<int, TPDFObject*> objects;
  store.SetOnIndObjLookup([&](TPDFObject*, int num, int, TPDFObject*& obj) {
    auto it = objects.find(num);
    obj = it == objects.end() ? nullptr : it->second;
  });
  const bool inlineImage = input.substr(0, 2) == "BI";
  for (size_t i = inlineImage ? 1 : 0; i < sections.size() && i < 16; ++i) {
    const std::string_view s = sections[i];
    const size_t marker = s.find("\nstream\n");
    TPDFObject* obj;
    if (marker == std::string_view::npos) {
      obj = store.Decode(s);
    } else {
      TPDFStream* stream = store.NewStream(s.substr(marker + 8));
      if (auto* dict = PDFObjAs<TPDFDictionary>(store.Decode(s.substr(0, marker))))
        for (const TPDFEntry& e : dict->Entries())
          if (e.Key && e.Key->Name() != "Length") stream->Dictionary()->Add(e.Key->Name(), e.Value);
      obj = stream;
    }
    objects[int(i) + 1] = obj;
  }

  TPDFImageDecoder decoder;
  if (inlineImage) {
    const std::string text(sections[0]);
    int32_t pos = 3;
    TPDFInlineImage img;
    if (!ParseInlineImage(text, pos, img, nullptr, objects.count(2) ? objects[2] : nullptr)) return 0;
    if (int64_t(img.Width) * int64_t(img.Height) > kMaxFuzzPixels) return 0;
    decoder.LoadFromInlineImage(img, &store);
  } else {
    auto* stream = PDFObjAs<TPDFStream>(objects[1]);
    if (!stream || DictPixels(stream->Dictionary()) > kMaxFuzzPixels) return 0;
    for (const auto& [num, obj] : objects)
      if (auto* s = PDFObjAs<TPDFStream>(obj); s && DictPixels(s->Dictionary()) > kMaxFuzzPixels) return 0;
    decoder.LoadFromPDFStream(stream);
  }
  Exercise(decoder);
  return 0;
}
