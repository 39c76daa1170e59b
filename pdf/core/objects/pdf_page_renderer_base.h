#pragma once
// The hook through which a page tree renders one of its pages without the
// core depending on the renderer: the core knows only this abstract
// interface; the rendering library registers its implementation (linking
// that library registers it before main runs). Without a registered renderer
// a render request fails cleanly with an error text.

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/core/objects/pdf_view_state.h"

namespace pdf {

class TPDFPageTree;
class TStream;
struct TGDIPlusSettings;

// Everything one page render needs besides the page tree and the target.
struct TPDFPageRenderRequest {
  double DPI = 0;                 // effective resolution (already scaled)
  int32_t Page = 0;               // 1-based; a page outside the tree draws the default blank box
  int32_t Options = 0;            // output format; 0: BMP
  int32_t JPEGQuality = 75;       // for output formats other than 0
  const TGDIPlusSettings* Settings = nullptr;  // never null when passed by the page tree
  int32_t RenderCropType = 2;     // 1 MediaBox .. 5 ArtBox
  const TZJQOCGStateList* OCGStateList = nullptr;  // never null when passed by the page tree
  TZJQFloatRect Clip;             // initial clip in points; all zero: none
  // The page bitmap's memory goes back to the system as its file is
  // written, so that the two are not held whole at once. Set for the first
  // page a document renders: later pages draw into memory the heap kept
  // from the pages before, which released memory would make the system
  // fault in and clear again for every page.
  bool ReleaseAsWritten = true;
};

class TPDFPageRendererBase {
 public:
  TPDFPageRendererBase() = default;
  virtual ~TPDFPageRendererBase() = default;
  TPDFPageRendererBase(const TPDFPageRendererBase&) = delete;
  TPDFPageRendererBase& operator=(const TPDFPageRendererBase&) = delete;

  // Renders the page into Target at its current position. RenderError
  // receives the renderer's error text (empty when the page drew cleanly; a
  // broken content stream still gives a picture of what was drawn). False
  // when the output could not be written. Failures outside the page content
  // (an absurd bitmap size, for example) raise a std::exception.
  virtual bool RenderPageToStream(TPDFPageTree& Tree, const TPDFPageRenderRequest& Request, TStream& Target,
                                  std::string& RenderError) = 0;
};

// Registers the renderer that page trees use; null goes back to none.
void SetPageRenderer(std::shared_ptr<TPDFPageRendererBase> Renderer);
// The registered renderer, or null.
std::shared_ptr<TPDFPageRendererBase> GetPageRenderer();

// The error text of a render request made while no renderer is registered.
inline constexpr char kNoPageRendererError[] = "No page renderer available";

}  // namespace pdf
