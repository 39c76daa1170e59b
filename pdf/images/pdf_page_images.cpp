#include "pdf/images/pdf_page_images.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "pdf/canvas/gfx/image_codecs.h"
#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/objects/pdf_page_tree.h"
#include "pdf/images/pdf_image_decoder.h"
#include "pdf/images/pdf_inline_image.h"
#include "pdf/images/pdf_png.h"

namespace pdf {

namespace {

// Form XObjects nested deeper than this are not entered.
constexpr int kMaxFormDepth = 12;
// Pages whose resources lie further up the page tree than this are not searched.
constexpr int kMaxParentChain = 64;

TPDFDictionary* ResolvedDict(TPDFObject* obj) {
  obj = PDFResolve(obj);
  if (auto* stream = PDFObjAs<TPDFStream>(obj)) return stream->Dictionary();
  return PDFObjAs<TPDFDictionary>(obj);
}

TPDFDictionary* PageResources(TPDFDictionary* page) {
  for (int i = 0; page && i < kMaxParentChain; ++i) {
    if (auto* resources = ResolvedDict(page->FindValueByKeyName("Resources"))) return resources;
    page = PDFObjAs<TPDFDictionary>(PDFResolve(page->FindValueByKeyName("Parent")));
  }
  return nullptr;
}

std::string ContentText(TPDFObject* contents) {
  contents = PDFResolve(contents);
  if (auto* stream = PDFObjAs<TPDFStream>(contents)) return stream->GetDecodedStream();
  std::string text;
  if (auto* array = PDFObjAs<TPDFArray>(contents))
    for (int i = 0; i < array->Count(); ++i)
      if (auto* s = PDFObjAs<TPDFStream>(PDFResolve(array->GetItem(i)))) {
        text += s->GetDecodedStream();
        text += '\n';
      }
  return text;
}

bool IsWhite(char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
bool IsDelimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}

}  // namespace

void TPDFPageImageWalker::All() {
  const int32_t pages = FDoc.PageCount();
  for (int32_t page = 1; page <= pages && Page(page); ++page) {
  }
}

bool TPDFPageImageWalker::Page(int32_t PageNum) {
  TPDFDictionary* dict = FDoc.PageTree() ? FDoc.PageTree()->GetPage(PageNum) : nullptr;
  if (!dict) return false;
  FPage = PageNum;
  FInline = 0;
  TPDFDictionary* resources = PageResources(dict);
  Content(ContentText(dict->FindValueByKeyName("Contents")), resources, 0);
  XObjects(resources, 0);
  return true;
}

void TPDFPageImageWalker::XObjects(TPDFDictionary* Resources, int Depth) {
  if (!Resources || Depth > kMaxFormDepth) return;
  TPDFDictionary* xobjects = ResolvedDict(Resources->FindValueByKeyName("XObject"));
  if (!xobjects) return;
  for (const TPDFEntry& entry : xobjects->Entries()) {
    auto* ref = PDFObjAs<TPDFIndRef>(entry.Value);
    auto* stream = PDFObjAs<TPDFStream>(PDFResolve(entry.Value));
    if (!stream) continue;
    const int64_t key = ref ? (int64_t(ref->ObjNum) << 32 | uint32_t(ref->GenNum)) : -int64_t(FSeen.size()) - 1;
    if (!FSeen.insert(key).second) continue;
    TPDFDictionary* dict = stream->Dictionary();
    const auto* subtype = PDFObjAs<TPDFName>(PDFResolve(dict->FindValueByKeyName("Subtype")));
    if (!subtype) continue;
    if (subtype->Name() == "Image") {
      TPDFImageDecoder decoder;
      TPDFPageImage image;
      image.Page = FPage;
      image.ObjNum = ref ? ref->ObjNum : 0;
      if (LoadImages) {
        decoder.SetColorManager(ColorManager ? ColorManager : &FOwnColorManager);
        decoder.LoadFromPDFStream(stream);
        image.Decoder = &decoder;
      }
      FCallback(image);
    } else if (subtype->Name() == "Form") {
      TPDFDictionary* formResources = ResolvedDict(dict->FindValueByKeyName("Resources"));
      if (!formResources) formResources = Resources;
      Content(stream->GetDecodedStream(), formResources, Depth + 1);
      XObjects(formResources, Depth + 1);
    }
  }
}

void TPDFPageImageWalker::Content(const std::string& Text, TPDFDictionary* Resources, int Depth) {
  size_t i = 0;
  const size_t n = Text.size();
  while (i < n) {
    const char c = Text[i];
    if (IsWhite(c)) {
      ++i;
    } else if (c == '%') {
      while (i < n && Text[i] != '\n' && Text[i] != '\r') ++i;
    } else if (c == '(') {
      int nesting = 0;
      for (; i < n; ++i) {
        if (Text[i] == '\\') {
          ++i;
        } else if (Text[i] == '(') {
          ++nesting;
        } else if (Text[i] == ')' && --nesting == 0) {
          ++i;
          break;
        }
      }
    } else if ((c == '<' || c == '>') && i + 1 < n && Text[i + 1] == c) {
      i += 2;
    } else if (c == '<') {
      while (i < n && Text[i] != '>') ++i;
      ++i;
    } else if (IsDelimiter(c)) {
      ++i;
      if (c == '/')
        while (i < n && !IsWhite(Text[i]) && !IsDelimiter(Text[i])) ++i;
    } else {
      const size_t start = i;
      while (i < n && !IsWhite(Text[i]) && !IsDelimiter(Text[i])) ++i;
      if (std::string_view(Text).substr(start, i - start) == "BI") Inline(Text, i, Resources);
    }
  }
}

void TPDFPageImageWalker::Inline(const std::string& Text, size_t& Index, TPDFDictionary* Resources) {
  int32_t pos = int32_t(Index + 1);
  TPDFInlineImage img;
  const bool found = ParseInlineImage(Text, pos, img, nullptr, Resources);
  const size_t next = pos > 0 ? size_t(pos - 1) : Index;
  Index = std::max(next, Index + 1);
  TPDFPageImage image;
  image.Page = FPage;
  image.InlineIndex = ++FInline;
  image.Parsed = found;
  image.Inline = &img;
  TPDFImageDecoder decoder;
  if (found && LoadImages) {
    decoder.SetColorManager(ColorManager ? ColorManager : &FOwnColorManager);
    decoder.LoadFromInlineImage(img, FDoc.Structure());
    image.Decoder = &decoder;
  }
  FCallback(image);
}

std::string DecodedImageToPNG(TPDFImageDecoder& Decoder, TColor StencilColor, TPNGDeflater* Deflater) {
  const TBitmap* bitmap = Decoder.Bitmap();
  auto write = [Deflater](TPNGWriter&& Writer) {
    Writer.SetDeflater(Deflater);
    return Writer.SaveToBytes();
  };
  if (Decoder.ValidImage() && Decoder.MaskType() == TPDFMaskType::mtStencil && bitmap &&
      bitmap->PixelFormat() == TPixelFormat::pf1bit && bitmap->Palette().size() == 2) {
    // A stencil as a two-entry palette PNG, patched to paint its colour.
    std::vector<uint8_t> png;
    if (gfx::EncodePng(*bitmap, png, nullptr)) {
      std::string bytes(png.begin(), png.end());
      TPNGPalettePair saved{};
      if (PatchPNGPalette(bytes, TPNGPaletteAction::paSetTrans, StencilColor, saved)) return bytes;
    }
  }
  if (Decoder.ValidImage() && Decoder.MaskType() == TPDFMaskType::mtNone && bitmap &&
      bitmap->PixelFormat() == TPixelFormat::pf1bit && bitmap->Palette().size() == 2) {
    // A 1-bit image without a mask as a two-entry palette PNG: a scanned
    // page of 5000 x 7000 pixels is not widened to 24 bits first.
    std::vector<uint8_t> png;
    if (gfx::EncodePng(*bitmap, png, nullptr)) return std::string(png.begin(), png.end());
  }
  if (Decoder.ValidImage() && Decoder.MaskType() == TPDFMaskType::mtNone && bitmap &&
      (bitmap->PixelFormat() == TPixelFormat::pf24bit ||
       (bitmap->PixelFormat() == TPixelFormat::pf32bit && bitmap->AlphaFormat() == TAlphaFormat::afIgnored)))
    // Opaque colour pixels are written from the decoder's bitmap itself, a
    // row at a time, not from a converted copy.
    return write(TPNGWriter(*bitmap));
  TBitmap drawn;
  if (!Decoder.GetDrawnBitmap(StencilColor, drawn)) return std::string();
  return write(TPNGWriter(drawn));
}

}  // namespace pdf
