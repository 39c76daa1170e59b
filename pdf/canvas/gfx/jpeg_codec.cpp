// JPEG reading through libjpeg-turbo. Grey images become 8-bit bitmaps with a
// grey palette, colour images 24-bit; CMYK and YCCK images are converted to
// RGB (inverted data as written by Adobe applications is recognised by the
// Adobe marker). Corrupt data that libjpeg can skip yields the decoded image
// with grey where data was missing; fatal errors fail the decode.
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

#include "pdf/canvas/gfx/image_codecs.h"

namespace pdf::gfx {

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {0};
};

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void OutputMessage(j_common_ptr) {}

struct Decompressor {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  bool created = false;
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

bool Fail(std::string* error, const char* text) {
  if (error) *error = text;
  return false;
}

// Sets up a decompressor over the data and reads the header; false on error.
bool Open(Decompressor& d, std::span<const uint8_t> data) {
  std::memset(&d.cinfo, 0, sizeof(d.cinfo));
  d.cinfo.err = jpeg_std_error(&d.err.pub);
  d.err.pub.error_exit = ErrorExit;
  d.err.pub.output_message = OutputMessage;
  if (setjmp(d.err.jump)) return false;
  jpeg_create_decompress(&d.cinfo);
  d.created = true;
  d.cinfo.mem->max_memory_to_use = long(TBitmap::kMaxBytes);
  jpeg_mem_src(&d.cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&d.cinfo, TRUE);
  return true;
}

}  // namespace

bool ReadJpegHeader(std::span<const uint8_t> data, ImageHeader& header, std::string* error) {
  Decompressor d;
  if (!Open(d, data)) return Fail(error, d.err.message[0] ? d.err.message : "JPEG-Fehler");
  if (d.cinfo.image_width == 0 || d.cinfo.image_height == 0) return Fail(error, "JPEG-Größe ungültig");
  header = ImageHeader{int(d.cinfo.image_width), int(d.cinfo.image_height), 1};
  return true;
}

namespace {

// What the pixel pass needs, kept in memory the longjmp cannot clobber.
struct JpegJob {
  TBitmap bitmap;
  std::vector<JSAMPLE> cmykRow;
  bool cmyk = false;
  bool adobeInverted = false;
  int components = 3;
};

bool ReadPixels(Decompressor& d, JpegJob& job, std::string* error) {
  jpeg_decompress_struct& c = d.cinfo;
  if (setjmp(d.err.jump)) return Fail(error, d.err.message[0] ? d.err.message : "JPEG-Fehler");
  jpeg_start_decompress(&c);
  if (int(c.output_width) != job.bitmap.Width() || int(c.output_height) != job.bitmap.Height() ||
      int(c.output_components) != job.components)
    return Fail(error, "JPEG-Ausgabeformat unerwartet");
  while (c.output_scanline < c.output_height) {
    uint8_t* row = job.bitmap.ScanLine(int(c.output_scanline));
    JSAMPROW target = job.cmyk ? job.cmykRow.data() : row;
    if (jpeg_read_scanlines(&c, &target, 1) != 1) break;
    if (job.cmyk) {
      for (int x = 0; x < job.bitmap.Width(); ++x) {
        const JSAMPLE* p = &job.cmykRow[size_t(x) * 4];
        int cc = p[0], m = p[1], yy = p[2], k = p[3];
        if (!job.adobeInverted) cc = 255 - cc, m = 255 - m, yy = 255 - yy, k = 255 - k;
        // Inverted values: 255 means no ink.
        row[x * 3 + 0] = uint8_t((yy * k + 127) / 255);
        row[x * 3 + 1] = uint8_t((m * k + 127) / 255);
        row[x * 3 + 2] = uint8_t((cc * k + 127) / 255);
      }
    }
  }
  if (c.output_scanline < c.output_height)
    jpeg_abort_decompress(&c);
  else
    jpeg_finish_decompress(&c);
  return true;
}

}  // namespace

bool DecodeJpeg(std::span<const uint8_t> data, TBitmap& out, std::string* error) {
  Decompressor d;
  if (!Open(d, data)) return Fail(error, d.err.message[0] ? d.err.message : "JPEG-Fehler");
  jpeg_decompress_struct& c = d.cinfo;
  JpegJob job;
  TPixelFormat format = TPixelFormat::pf24bit;
  if (c.jpeg_color_space == JCS_GRAYSCALE || c.num_components == 1) {
    c.out_color_space = JCS_GRAYSCALE;
    format = TPixelFormat::pf8bit;
    job.components = 1;
  } else if (c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK || c.num_components == 4) {
    c.out_color_space = JCS_CMYK;
    job.cmyk = true;
    job.components = 4;
  } else {
    c.out_color_space = JCS_EXT_BGR;
  }
  job.adobeInverted = c.saw_Adobe_marker;
  if (c.image_width == 0 || c.image_height == 0) return Fail(error, "JPEG-Größe ungültig");
  try {
    job.bitmap = TBitmap(int(c.image_width), int(c.image_height), format);
    if (job.cmyk) job.cmykRow.resize(size_t(c.image_width) * 4);
  } catch (const EBitmapError& e) {
    if (error) *error = e.what();
    return false;
  }
  if (!ReadPixels(d, job, error)) return false;
  out = std::move(job.bitmap);
  return true;
}

}  // namespace pdf::gfx
