#include "pdf/render/page_render_entry.h"

#include "pdf/core/gdiplus_settings.h"
#include "pdf/core/objects/pdf_page_tree.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/render/bmp_output.h"
#include "pdf/render/pdf_renderer.h"

namespace pdf {

bool TPDFPageRenderEntry::RenderPageToStream(TPDFPageTree& Tree, const TPDFPageRenderRequest& Request,
                                             TStream& Target, std::string& RenderError) {
  TPDFRenderer renderer(Tree.RRenderFontCol());
  if (Request.Settings) renderer.FGDIPlusSettings = *Request.Settings;
  renderer.FDPI = Request.DPI;
  renderer.FCropType = Request.RenderCropType;
  if (Request.OCGStateList) renderer.FOCGStateList = *Request.OCGStateList;
  renderer.ClearInitialClip();
  if (Request.Clip.w > 0 && Request.Clip.h > 0)
    renderer.AddInitialClip(Request.Clip.x, Request.Clip.y, Request.Clip.w, Request.Clip.h);
  renderer.FPageDict = Tree.GetPage(Request.Page);
  renderer.Render();
  RenderError = renderer.FErrorDesc;
  if (Request.Options != 0) {
    RenderError = "Output format not supported";
    return false;
  }
  std::string error;
  // The page bitmap is not needed after: on request its memory goes back as
  // the file grows.
  const bool written = Request.ReleaseAsWritten
                           ? TPDFBMPOutput::WriteAndRelease(renderer.FBitmap, Request.DPI, Target, error)
                           : TPDFBMPOutput::Write(renderer.FBitmap, Request.DPI, Target, error);
  if (!written) {
    RenderError = error;
    return false;
  }
  return true;
}

void RegisterPageRenderer() {
  if (!GetPageRenderer()) SetPageRenderer(std::make_shared<TPDFPageRenderEntry>());
  // The page tree's fonts become a collection that can draw.
  RegisterFontCollectionFactory();
}

}  // namespace pdf

// Linking the library registers the renderer: the link option of the
// library's CMake target keeps this object file in every program.
extern "C" {
extern const int QuendralPageRendererAnchor;
const int QuendralPageRendererAnchor = [] {
  pdf::RegisterPageRenderer();
  return 1;
}();
}
