#include "pdf/core/objects/pdf_page_renderer_base.h"

namespace pdf {
namespace {

std::shared_ptr<TPDFPageRendererBase>& Registered() {
  static std::shared_ptr<TPDFPageRendererBase> renderer;
  return renderer;
}

}  // namespace

void SetPageRenderer(std::shared_ptr<TPDFPageRendererBase> Renderer) { Registered() = std::move(Renderer); }

std::shared_ptr<TPDFPageRendererBase> GetPageRenderer() { return Registered(); }

}  // namespace pdf
