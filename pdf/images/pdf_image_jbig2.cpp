// JBIG2Decode images. The JBIG2 decoder fills in this step; until then such
// an image is not decoded: it draws nothing and the page goes on.
#include "pdf/images/pdf_image_decoder.h"

namespace pdf {

void TPDFImageDecoder::DecodeJBIG2Image(TPDFIndRef* Globals) {
  FValidImage = false;
  FImageData.clear();
}

}  // namespace pdf
