/*
 * Decodes PDF image streams and writes them as PNG files, either one object by number or every
 * image the page walker reports. Each image goes through a TPDFImageDecoder and then
 * DecodedImageToPNG, where an empty result means no PNG. WriteFile then says whether the bytes
 * reached the file. Reports go to standard output, failures to standard error, and each command
 * returns its exit status.
 */
#include "tools/pdfprobe/pdfprobe_images.h"

#include <cstdio>
#include <fstream>

#include "pdf/core/objects/pdf_document.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/images/pdf_image_decoder.h"
#include "pdf/images/pdf_page_images.h"
#include "pdf/images/pdf_png.h"

namespace pdfprobe {

using namespace pdf;

namespace {

// Closed before success is reported: bytes that stayed in the stream's
// buffer and fail to go out (a full disk) are a failure too.
bool WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  f.close();
  return bool(f);
}

const char* StatusOf(const TPDFImageDecoder& decoder) {
  // A load exception outranks validity, so a decoder that threw reports "error" whatever
  // ValidImage says.
  if (decoder.LoadException()) return "error";
  return decoder.ValidImage() ? "ok" : "invalid";
}

}  // namespace

int WriteImageObject(TPDFDocument& Doc, int32_t ObjNum, const std::string& OutFile) {
  // Only generation 0 is looked up, and anything that is not a stream ends the command with status
  // 1.
  auto* stream = PDFObjAs<TPDFStream>(Doc.LookupObject(ObjNum, 0));
  if (!stream) {
    std::fprintf(stderr, "object %d is no stream\n", ObjNum);
    return 1;
  }
  TPDFImageDecoder decoder;
  decoder.LoadFromPDFStream(stream);
  const std::string png = DecodedImageToPNG(decoder);
  if (png.empty()) {
    std::fprintf(stderr, "object %d gives no image (status=%s)\n", ObjNum, StatusOf(decoder));
    return 1;
  }
  if (!WriteFile(OutFile, png)) {
    std::fprintf(stderr, "cannot write %s\n", OutFile.c_str());
    return 1;
  }
  std::printf("obj=%d width=%d height=%d status=%s\n", ObjNum, decoder.Width(), decoder.Height(), StatusOf(decoder));
  return 0;
}

int WriteAllImages(TPDFDocument& Doc, const std::string& Dir) {
  TPNGDeflater deflater;  // one for all the files
  int failures = 0;
  TPDFPageImageWalker walker(Doc, [&](const TPDFPageImage& image) {
    // A positive InlineIndex marks an inline image; for example, inline image 2 on page 3 becomes
    // "p3-i2.png", and object 4 on page 1 becomes "p1-x4.png".
    const std::string what = image.InlineIndex > 0 ? "inline=" + std::to_string(image.InlineIndex)
                                                   : "obj=" + std::to_string(image.ObjNum);
    // An image without a decoder is listed as unparsed, gets no file and does not count as a
    // failure.
    if (!image.Decoder) {
      std::printf("page=%d %s status=unparsed\n", image.Page, what.c_str());
      return;
    }
    TPDFImageDecoder& decoder = *image.Decoder;
    const std::string name = "p" + std::to_string(image.Page) +
                             (image.InlineIndex > 0 ? "-i" + std::to_string(image.InlineIndex)
                                                    : "-x" + std::to_string(image.ObjNum)) +
                             ".png";
    const std::string png = DecodedImageToPNG(decoder, 0, &deflater);
    const std::string path = Dir + "/" + name;
    // An empty PNG is not a write failure: it is listed with file=- and its decoder status, and
    // WriteFile is not called.
    const bool unwritten = !png.empty() && !WriteFile(path, png);
    if (unwritten) {
      ++failures;
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
    }
    std::printf("page=%d %s width=%d height=%d status=%s file=%s\n", image.Page, what.c_str(), decoder.Width(),
                decoder.Height(), unwritten ? "unwritten" : StatusOf(decoder),
                png.empty() || unwritten ? "-" : name.c_str());
  });
  walker.All();
  return failures == 0 ? 0 : 1;
}

}  // namespace pdfprobe
