// The images of a document's pages, for tools, tests and benchmarks: every
// image XObject of a page's resources (and of the form XObjects they hold,
// each object once per walker) and every inline image of the page's content
// and its forms, loaded into a decoder and handed to a callback. It reads
// resources and content text only; it is no content interpreter (images are
// not matched to Do operators, and nothing is drawn).
//
// DecodedImageToPNG writes what a decoder produced as a PNG file.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "pdf/canvas/pdf_color_manager.h"
#include "pdf/images/pdf_image_decoder.h"

namespace pdf {

class TPDFDocument;
class TPNGDeflater;

struct TPDFPageImage {
  int32_t Page = 0;
  int32_t ObjNum = 0;       // image XObjects; 0 for inline images
  int32_t InlineIndex = 0;  // inline images: 1, 2, ... per page; else 0
  bool Parsed = true;       // false: an inline image whose data end was not found
  TPDFInlineImage* Inline = nullptr;  // the parsed inline image (inline images only)
  TPDFImageDecoder* Decoder = nullptr;  // loaded; null when not parsed or not loading
};

class TPDFPageImageWalker {
 public:
  using TCallback = std::function<void(const TPDFPageImage&)>;

  TPDFPageImageWalker(TPDFDocument& Doc, TCallback Callback) : FDoc(Doc), FCallback(std::move(Callback)) {}
  // Walks page PageNum (1-based); image XObjects met on earlier pages are
  // skipped. False when the document has no such page.
  bool Page(int32_t PageNum);
  // Walks the pages from the first up to the first that cannot be found (a
  // page tree may claim far more pages than it holds).
  void All();
  // The colour manager handed to every decoder (null: the walker's own,
  // so that the decoders share the ICC profiles they make).
  TPDFColorManager* ColorManager = nullptr;
  // Off: images are found but not loaded (Decoder stays null).
  bool LoadImages = true;

 private:
  void XObjects(TPDFDictionary* Resources, int Depth);
  void Content(const std::string& Text, TPDFDictionary* Resources, int Depth);
  void Inline(const std::string& Text, size_t& Index, TPDFDictionary* Resources);

  TPDFDocument& FDoc;
  TCallback FCallback;
  TPDFSimpleColorManager FOwnColorManager;
  std::set<int64_t> FSeen;
  int32_t FPage = 0;
  int32_t FInline = 0;
};

// The image as the decoder produced it, as a PNG file: the drawn bitmap
// (with the alpha of its mask or colour key) as RGB or RGBA; a stencil as a
// two-entry palette PNG painting StencilColor, the rest transparent. Empty
// when the decoder holds no image. A caller writing many images passes one
// deflater for all of them.
std::string DecodedImageToPNG(TPDFImageDecoder& Decoder, TColor StencilColor = 0, TPNGDeflater* Deflater = nullptr);

}  // namespace pdf
