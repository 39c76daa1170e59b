// JPXDecode images. The JPEG 2000 codec fills in these steps; until then
// such an image is not decoded: it draws nothing and the page goes on.
//
// What a codec step leaves (DecodeDCTImage in pdf_image_dct.cpp shows the
// pattern): FValidImage true and FBitmap of FWidth x FHeight, made with
// MakeBitmap (which checks the pixel budget and sets FLoadException when it
// cannot), as 1-bit with a two-entry palette for bilevel data, 8-bit with a
// palette, or 24-bit (blue, green, red); then the post-conversions
// (ConvertSeparationBitmap, ConvertDeviceNBitmap, ApplyICCProfile) as the
// codec's steps name them; FImageData may be emptied. A codec error sets
// FLoadException and leaves the image invalid; the page goes on. A stencil
// (mtStencil, not a child decoder) keeps its 1-bit bitmap: palette entry 0
// paints in the fill colour when it is not black, else entry 1 does, and the
// other entry is transparent; so exchanging the two palette entries does
// what "Swap" does to a stencil PNG.
#include "pdf/images/pdf_image_decoder.h"

namespace pdf {

void TPDFImageDecoder::DecodeJPXImage() {
  FValidImage = false;
  FImageData.clear();
}

void TPDFImageDecoder::MapIndexedJPXImage() {}

}  // namespace pdf
