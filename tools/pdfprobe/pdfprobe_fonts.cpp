/*
 * Gathers every font a document's pages can use and prints one line of facts for each. FontWalker
 * starts from each page's resources, taken from the nearest node up the Parent chain that has
 * them, and from its annotations' appearance streams. It descends through form XObjects and
 * through the resources of Type 3 fonts. FVisited is shared across all pages, so a form or
 * resources dictionary reached twice is walked only once. PrintDocumentFonts then looks up each
 * collected font in a font collection and prints what it finds.
 */
#include "tools/pdfprobe/pdfprobe_fonts.h"

#include <cstdio>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/core/objects/pdf_page_tree.h"
#include "pdf/fonts/font_collection.h"

namespace {

using namespace pdf;

// Depth of nested resources (forms in forms, Type 3 fonts) followed.
constexpr int kMaxResourceDepth = 32;
// Parent links followed for inherited page resources.
constexpr int kMaxParentChain = 256;

// Resources fills in exactly one of these two fields.
struct FontUse {
  TPDFIndRef* Ref = nullptr;       // indirect font
  TPDFDictionary* Dict = nullptr;  // direct font dictionary
};

class FontWalker {
 public:
  std::vector<FontUse> Fonts;

  void Page(TPDFDictionary* Page) {
    // Resources are inherited through the page tree.
    std::unordered_set<TPDFDictionary*> seen;
    // Stops at the first node with a Resources dictionary, at a repeated node, or after 256 nodes.
    for (TPDFDictionary* node = Page; node && seen.insert(node).second && seen.size() <= kMaxParentChain;
         node = PDFObjAs<TPDFDictionary>(PDFResolve(node->FindValueByKeyName("Parent")))) {
      if (auto* resources = PDFObjAs<TPDFDictionary>(PDFResolve(node->FindValueByKeyName("Resources")))) {
        Resources(resources, 0);
        break;
      }
    }
    if (auto* annots = PDFObjAs<TPDFArray>(PDFResolve(Page->FindValueByKeyName("Annots")))) {
      for (int i = 0; i < annots->Count(); ++i) {
        auto* annot = PDFObjAs<TPDFDictionary>(PDFResolve(annots->GetItem(i)));
        auto* ap = annot ? PDFObjAs<TPDFDictionary>(PDFResolve(annot->FindValueByKeyName("AP"))) : nullptr;
        if (!ap) continue;
        // Each of N, R and D may be a single stream or a dictionary of state streams; each is
        // walked from depth 0.
        for (const char* key : {"N", "R", "D"}) Appearance(PDFResolve(ap->FindValueByKeyName(key)), 0);
      }
    }
  }

 private:
  void Appearance(TPDFObject* Obj, int Depth) {
    if (auto* stream = PDFObjAs<TPDFStream>(Obj)) {
      Form(stream, Depth);
    } else if (auto* states = PDFObjAs<TPDFDictionary>(Obj)) {
      for (const TPDFEntry& e : states->Entries()) {
        if (auto* s = PDFObjAs<TPDFStream>(PDFResolve(e.Value))) Form(s, Depth);
      }
    }
  }

  void Form(TPDFStream* Stream, int Depth) {
    // Depth grows by one for each form or Type 3 font entered, so the walk stops past 32 levels.
    if (Depth > kMaxResourceDepth || !Stream->Dictionary() || !FVisited.insert(Stream).second) return;
    if (auto* r = PDFObjAs<TPDFDictionary>(PDFResolve(Stream->Dictionary()->FindValueByKeyName("Resources")))) {
      Resources(r, Depth + 1);
    }
  }

  void Resources(TPDFDictionary* Res, int Depth) {
    if (Depth > kMaxResourceDepth || !FVisited.insert(Res).second) return;
    if (auto* fonts = PDFObjAs<TPDFDictionary>(PDFResolve(Res->FindValueByKeyName("Font")))) {
      for (const TPDFEntry& e : fonts->Entries()) {
        TPDFObject* value = e.Value;
        if (auto* ref = PDFObjAs<TPDFIndRef>(value)) {
          // Indirect fonts are told apart by object number. The number is recorded before the
          // object is checked to be a dictionary.
          if (!FFontNumbers.insert(ref->ObjNum).second) continue;
          auto* font = PDFObjAs<TPDFDictionary>(ref->Obj());
          if (!font) continue;
          Fonts.push_back({ref, nullptr});
          Type3Resources(font, Depth);
        } else if (auto* dict = PDFObjAs<TPDFDictionary>(value)) {
          if (!FVisited.insert(dict).second) continue;
          Fonts.push_back({nullptr, dict});
          Type3Resources(dict, Depth);
        }
      }
    }
    if (auto* xobjects = PDFObjAs<TPDFDictionary>(PDFResolve(Res->FindValueByKeyName("XObject")))) {
      for (const TPDFEntry& e : xobjects->Entries()) {
        auto* stream = PDFObjAs<TPDFStream>(PDFResolve(e.Value));
        if (!stream || !stream->Dictionary()) continue;
        auto* subtype = PDFObjAs<TPDFName>(PDFResolve(stream->Dictionary()->FindValueByKeyName("Subtype")));
        // Only form XObjects can hold further resources, so image XObjects are skipped.
        if (subtype && subtype->Name() == "Form") Form(stream, Depth);
      }
    }
  }

  void Type3Resources(TPDFDictionary* Font, int Depth) {
    if (auto* r = PDFObjAs<TPDFDictionary>(PDFResolve(Font->FindValueByKeyName("Resources")))) Resources(r, Depth + 1);
  }

  std::set<int32_t> FFontNumbers;
  std::unordered_set<const void*> FVisited;
};

// Bytes outside 33 to 126, and the '%' sign, become %XX so that each printed field stays free of
// spaces. A space becomes %20, and empty text becomes "-".
std::string Printable(const std::string& Text) {
  std::string out;
  for (unsigned char c : Text) {
    if (c > 32 && c < 127 && c != '%') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out.empty() ? "-" : out;
}

}  // namespace

int PrintDocumentFonts(TPDFDocument& Document) {
  RegisterFontCollectionFactory();
  TPDFPageTree* tree = Document.PageTree();
  if (!tree) return 0;
  FontWalker walker;
  const int32_t pages = tree->PageCount();
  for (int32_t page = 1; page <= pages; ++page) {
    TPDFDictionary* dict = tree->GetPage(page);
    // Stops at the first page the tree cannot return.
    if (!dict) break;
    walker.Page(dict);
  }
  // The collection the page tree keeps for rendering, or one of our own
  // when the tree was made before the factory was registered.
  auto* collection = dynamic_cast<TPDFFontCollection*>(tree->RRenderFontCol());
  std::unique_ptr<TPDFFontCollection> own;
  if (!collection) {
    own = std::make_unique<TPDFFontCollection>();
    own->SetInstallFonts(true);
    collection = own.get();
  }
  for (const FontUse& use : walker.Fonts) {
    // The lookup's result is read back through FoundFontData; a font with no result is skipped.
    if (use.Ref) collection->GetFontData(use.Ref);
    else collection->GetFontDataFromDict(use.Dict);
    const TPDFFontCollectionData* r = collection->FoundFontData();
    if (!r) continue;
    std::string family = r->Rasterizer ? r->Rasterizer->SystemFamily() : std::string();
    // Without a system family, a subset name drops its first seven characters, the six-letter tag
    // and '+', so "ABCDEF+Times" gives "Times".
    if (family.empty()) family = r->Subsetted ? r->FontName.substr(7) : r->FontName;
    // A direct font dictionary has no object number and prints obj=0.
    std::printf("obj=%d subtype=%s base=%s embedded=%d rasterizer=%s family=%s", use.Ref ? use.Ref->ObjNum : 0,
                Printable(r->SubType).c_str(), Printable(r->FontName).c_str(), r->Embedded ? 1 : 0,
                r->Rasterizer ? RasterizerKindName(r->Rasterizer->Kind()) : "none", Printable(family).c_str());
    if (!r->ProgramError.empty()) std::printf(" failed=%s", Printable(r->ProgramError).c_str());
    std::printf("\n");
  }
  return 0;
}
