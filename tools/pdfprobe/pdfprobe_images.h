// pdfprobe's image commands: decoded images written as PNG files.
#pragma once

#include <cstdint>
#include <string>

namespace pdf {
class TPDFDocument;
}

namespace pdfprobe {

// --image N OUT.png: image XObject N as the decoder produces it (after the
// Decode array and colour conversion, with the alpha of its mask; a stencil
// black where it paints). Exit status 0 written, 1 not an image or not
// decodable.
int WriteImageObject(pdf::TPDFDocument& Doc, int32_t ObjNum, const std::string& OutFile);

// --images DIR: every image XObject (once each) and every inline image of
// every page, also inside form XObjects, one PNG each, with one line per
// image on standard output. An image is written at the larger of its own
// and its mask's size, but a mask far larger than the image is reduced
// first (see TPDFImageDecoder::kMaxUndrawnMaskPixels). Exit status 0.
int WriteAllImages(pdf::TPDFDocument& Doc, const std::string& Dir);

}  // namespace pdfprobe
