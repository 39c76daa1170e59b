#include "tools/pdfprobe/pdfprobe_images.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <string_view>
#include <vector>

#include "pdf/canvas/gfx/image_codecs.h"
#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/objects/pdf_page_tree.h"
#include "pdf/images/pdf_image_decoder.h"
#include "pdf/images/pdf_inline_image.h"
#include "pdf/images/pdf_png.h"

namespace pdfprobe {

using namespace pdf;

namespace {

// Form XObjects nested deeper than this are not entered.
constexpr int kMaxFormDepth = 12;
// Pages whose resources lie further up the page tree than this are not searched.
constexpr int kMaxParentChain = 64;

bool WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(f);
}

// The PNG of a loaded decoder; empty when it has no image.
std::string PngOf(TPDFImageDecoder& decoder) {
  if (decoder.MaskType() == TPDFMaskType::mtStencil && decoder.Bitmap() &&
      decoder.Bitmap()->PixelFormat() == TPixelFormat::pf1bit && decoder.Bitmap()->Palette().size() == 2) {
    // A stencil as a two-entry palette PNG, patched to paint black.
    std::vector<uint8_t> png;
    if (gfx::EncodePng(*decoder.Bitmap(), png, nullptr)) {
      std::string bytes(png.begin(), png.end());
      TPNGPalettePair saved{};
      if (PatchPNGPalette(bytes, TPNGPaletteAction::paSetTrans, 0, saved)) return bytes;
    }
  }
  TBitmap drawn;
  if (!decoder.GetDrawnBitmap(0, drawn)) return std::string();
  return TPNGWriter(drawn).SaveToBytes();
}

const char* StatusOf(const TPDFImageDecoder& decoder) {
  if (decoder.LoadException()) return "error";
  return decoder.ValidImage() ? "ok" : "invalid";
}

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

class TImageWriter {
 public:
  TImageWriter(TPDFDocument& doc, std::string dir) : fDoc(doc), fDir(std::move(dir)) {}

  void Page(int page) {
    TPDFDictionary* dict = fDoc.PageTree() ? fDoc.PageTree()->GetPage(page) : nullptr;
    if (!dict) return;
    fPage = page;
    fInline = 0;
    TPDFDictionary* resources = PageResources(dict);
    Content(ContentText(dict->FindValueByKeyName("Contents")), resources, 0);
    XObjects(resources, 0);
  }

 private:
  void XObjects(TPDFDictionary* resources, int depth) {
    if (!resources || depth > kMaxFormDepth) return;
    TPDFDictionary* xobjects = ResolvedDict(resources->FindValueByKeyName("XObject"));
    if (!xobjects) return;
    for (const TPDFEntry& entry : xobjects->Entries()) {
      auto* ref = PDFObjAs<TPDFIndRef>(entry.Value);
      auto* stream = PDFObjAs<TPDFStream>(PDFResolve(entry.Value));
      if (!stream) continue;
      const int64_t key = ref ? (int64_t(ref->ObjNum) << 32 | uint32_t(ref->GenNum)) : -int64_t(fSeen.size()) - 1;
      if (!fSeen.insert(key).second) continue;
      TPDFDictionary* dict = stream->Dictionary();
      const auto* subtype = PDFObjAs<TPDFName>(PDFResolve(dict->FindValueByKeyName("Subtype")));
      if (!subtype) continue;
      if (subtype->Name() == "Image") {
        TPDFImageDecoder decoder;
        decoder.LoadFromPDFStream(stream);
        const std::string name = "p" + std::to_string(fPage) + "-x" + std::to_string(ref ? ref->ObjNum : 0) + ".png";
        Emit(decoder, name, ref ? ref->ObjNum : 0);
      } else if (subtype->Name() == "Form") {
        TPDFDictionary* formResources = ResolvedDict(dict->FindValueByKeyName("Resources"));
        if (!formResources) formResources = resources;
        Content(stream->GetDecodedStream(), formResources, depth + 1);
        XObjects(formResources, depth + 1);
      }
    }
  }

  // Finds the BI operators of a content text and writes their images.
  void Content(const std::string& text, TPDFDictionary* resources, int depth) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
      const char c = text[i];
      if (IsWhite(c)) {
        ++i;
      } else if (c == '%') {
        while (i < n && text[i] != '\n' && text[i] != '\r') ++i;
      } else if (c == '(') {
        int nesting = 0;
        for (; i < n; ++i) {
          if (text[i] == '\\') {
            ++i;
          } else if (text[i] == '(') {
            ++nesting;
          } else if (text[i] == ')' && --nesting == 0) {
            ++i;
            break;
          }
        }
      } else if (c == '<' && i + 1 < n && text[i + 1] != '<') {
        while (i < n && text[i] != '>') ++i;
        ++i;
      } else if ((c == '<' || c == '>') && i + 1 < n && text[i + 1] == c) {
        i += 2;
      } else if (IsDelimiter(c)) {
        ++i;
        if (c == '/')
          while (i < n && !IsWhite(text[i]) && !IsDelimiter(text[i])) ++i;
      } else {
        const size_t start = i;
        while (i < n && !IsWhite(text[i]) && !IsDelimiter(text[i])) ++i;
        if (std::string_view(text).substr(start, i - start) == "BI") Inline(text, i, resources);
      }
    }
  }

  void Inline(const std::string& text, size_t& i, TPDFDictionary* resources) {
    int32_t pos = int32_t(i + 1);
    TPDFInlineImage img;
    const bool found = ParseInlineImage(text, pos, img, nullptr, resources);
    const size_t next = pos > 0 ? size_t(pos - 1) : i;
    i = std::max(next, i + 1);
    const std::string name = "p" + std::to_string(fPage) + "-i" + std::to_string(++fInline) + ".png";
    if (!found) {
      std::printf("page=%d inline=%d status=unparsed\n", fPage, fInline);
      return;
    }
    TPDFImageDecoder decoder;
    decoder.LoadFromInlineImage(img, fDoc.Structure());
    Emit(decoder, name, 0, fInline);
  }

  void Emit(TPDFImageDecoder& decoder, const std::string& name, int32_t obj, int inlineIndex = 0) {
    std::string png = PngOf(decoder);
    const bool written = !png.empty() && WriteFile(fDir + "/" + name, png);
    if (inlineIndex > 0)
      std::printf("page=%d inline=%d width=%d height=%d status=%s file=%s\n", fPage, inlineIndex, decoder.Width(),
                  decoder.Height(), StatusOf(decoder), written ? name.c_str() : "-");
    else
      std::printf("page=%d obj=%d width=%d height=%d status=%s file=%s\n", fPage, obj, decoder.Width(),
                  decoder.Height(), StatusOf(decoder), written ? name.c_str() : "-");
  }

  TPDFDocument& fDoc;
  std::string fDir;
  std::set<int64_t> fSeen;
  int fPage = 0;
  int fInline = 0;
};

}  // namespace

int WriteImageObject(TPDFDocument& Doc, int32_t ObjNum, const std::string& OutFile) {
  auto* stream = PDFObjAs<TPDFStream>(Doc.LookupObject(ObjNum, 0));
  if (!stream) {
    std::fprintf(stderr, "object %d is no stream\n", ObjNum);
    return 1;
  }
  TPDFImageDecoder decoder;
  decoder.LoadFromPDFStream(stream);
  const std::string png = PngOf(decoder);
  if (png.empty()) {
    std::fprintf(stderr, "object %d gives no image (status=%s)\n", ObjNum, StatusOf(decoder));
    return 1;
  }
  if (!WriteFile(OutFile, png)) {
    std::fprintf(stderr, "cannot write %s\n", OutFile.c_str());
    return 1;
  }
  std::printf("obj=%d width=%d height=%d status=%s\n", ObjNum, decoder.Width(), decoder.Height(), StatusOf(decoder));
  return 0;
}

int WriteAllImages(TPDFDocument& Doc, const std::string& Dir) {
  TImageWriter writer(Doc, Dir);
  const int32_t pages = Doc.PageCount();
  for (int32_t page = 1; page <= pages; ++page) writer.Page(page);
  return 0;
}

}  // namespace pdfprobe
