// JPXDecode images. The JPEG 2000 codec fills in these steps; until then
// such an image is not decoded: it draws nothing and the page goes on.
#include "pdf/images/pdf_image_decoder.h"

namespace pdf {

void TPDFImageDecoder::DecodeJPXImage() {
  FValidImage = false;
  FImageData.clear();
}

void TPDFImageDecoder::MapIndexedJPXImage() {}

}  // namespace pdf
