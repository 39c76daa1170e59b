#pragma once
// The page renderer the core's page trees render through: one renderer
// object per page, its bitmap written as a BMP file (see bmp_output.h).
// Linking this library registers it; RegisterPageRenderer does the same
// explicitly and may be called any number of times.

#include "pdf/core/objects/pdf_page_renderer_base.h"

namespace pdf {

class TPDFPageRenderEntry : public TPDFPageRendererBase {
 public:
  bool RenderPageToStream(TPDFPageTree& Tree, const TPDFPageRenderRequest& Request, TStream& Target,
                          std::string& RenderError) override;
};

void RegisterPageRenderer();

}  // namespace pdf
