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
// black where it paints). Exit status 0 written, 1 not an image, not
// decodable or not written ("cannot write OUT.png" on standard error).
int WriteImageObject(pdf::TPDFDocument& Doc, int32_t ObjNum, const std::string& OutFile);

// --images DIR: every image XObject (once each) and every inline image of
// every page, also inside form XObjects, one PNG each, with one line per
// image on standard output. An image is written at the larger of its own
// and its mask's size, but a mask far larger than the image is reduced
// first (see TPDFImageDecoder::kMaxUndrawnMaskPixels). An image that gives
// no PNG is listed with file=-; one whose PNG cannot be written (a folder
// that is missing or refuses new files, a full disk) with status=unwritten
// and file=-, and "cannot write DIR/NAME" on standard error. Exit status 0,
// 1 when an image could not be written (the others are still written).
int WriteAllImages(pdf::TPDFDocument& Doc, const std::string& Dir);

}  // namespace pdfprobe
