#pragma once
// The images of a page decoded by the engine's image decoder
// (pdf/images): the factory the renderer uses unless another is set.

#include "pdf/render/render_image.h"

namespace pdf {

class TPDFImageDecoderFactory : public TPDFRenderImageFactory {
 public:
  std::unique_ptr<TPDFRenderImage> LoadXObject(TPDFStream* Stream, TPDFIndRef* Ref,
                                               const TPDFImageLoadContext& Context) override;
  std::unique_ptr<TPDFRenderImage> LoadInline(std::string_view Content, size_t& Position, TPDFDictionary* Resources,
                                              TPDFObjectOwner* Store, const TPDFImageLoadContext& Context) override;
};

}  // namespace pdf
