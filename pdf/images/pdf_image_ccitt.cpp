// CCITTFaxDecode images. The fax decoder fills in this step; until then
// such an image is not decoded: it draws nothing and the page goes on.
#include "pdf/images/pdf_image_decoder.h"

namespace pdf {

void TPDFImageDecoder::DecodeCCITTImage(const TZerpaPDFStringList& Parms) {
  FValidImage = false;
  FImageData.clear();
}

}  // namespace pdf
