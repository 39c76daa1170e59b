/*
 * Converts JPEG data to Bitmap24 and back through libjpeg, turning the library's fatal errors into
 * a failed result. Each entry point puts a DecodeState or EncodeState on the heap, holding the
 * library struct, the error manager and any row buffer, and calls setjmp before the first library
 * call. onError and onProgress longjmp back to that point; the function then returns, and
 * unique_ptr frees the state. Decoding reads the header, checks its size and colour space, picks a
 * DCT scale from the wanted minimum size, and reads scanlines either straight into the bitmap or
 * through a CMYK buffer converted to BGR.
 */
#include "catalog/sys/jpeg_image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace catalog::sys {
namespace {

// A progressive file with more scans than this is refused: each scan costs a
// pass over the coefficients, so a few kilobytes of tiny scans could keep the
// decoder busy for minutes.
constexpr int kMaxScans = 500;
// Working memory of the library (coefficient buffers of progressive files).
constexpr long kMaxLibraryMemory = 512L * 1024 * 1024;

// libjpeg reports fatal errors through error_exit, which must not return; it
// jumps back to the setjmp in the function that called the library. Every
// object with a destructor lives in a heap-allocated state reached through a
// pointer that does not change after setjmp, so the jump skips no destructor
// and leaves no local in an indeterminate state.
struct ErrorManager {
  // Must come first: the library hands back a pointer to pub, and the handlers cast it to
  // ErrorManager*, which is valid only because pub starts this standard-layout struct.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
  // Set by onMessage when the library warns that the data ended early. Decoding goes on after that
  // warning, so decodeJpeg checks this flag once it has finished.
  bool truncated = false;
};

// Formats the library's message into err->message before jumping, so the caller can return that
// text through fail.
[[noreturn]] void onError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Negative levels are warnings; they are counted as the default handler does, and they never stop
// the decode.
void onMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) err->truncated = true;
  cinfo->err->num_warnings++;
}

// The library calls this from time to time while it works. input_scan_number rises with each scan
// of a progressive file, and once it passes kMaxScans the decode is abandoned through the same
// jump as a fatal error.
void onProgress(j_common_ptr cinfo) {
  // The cast to j_decompress_ptr is valid only for a decompressor.
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "too many scans in a progressive JPEG file");
    std::longjmp(err->jump, 1);
  }
}

// Lives on the heap so that a longjmp skips no destructor. created keeps the destructor from
// destroying a struct that was never created. The bitmap is stored here so that its buffer is
// freed even when the decode jumps out.
struct DecodeState {
  jpeg_decompress_struct cinfo{};
  ErrorManager err;
  jpeg_progress_mgr progress{};
  bool created = false;
  Bitmap24 bitmap;
  std::vector<uint8_t> rowBuffer;
  ~DecodeState() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

void setUpErrors(DecodeState& st) {
  st.cinfo.err = jpeg_std_error(&st.err.pub);
  st.err.pub.error_exit = onError;
  st.err.pub.emit_message = onMessage;
  // Silences the library's text output, so warnings and errors never reach stderr.
  st.err.pub.output_message = [](j_common_ptr) {};
}

// Returns std::nullopt_t, so one helper serves a function that returns any std::optional.
std::nullopt_t fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

// Reads the sizes declared in the file, not the scaled output size.
JpegHeader headerOf(const jpeg_decompress_struct& cinfo) {
  JpegHeader h;
  h.width = static_cast<int>(cinfo.image_width);
  h.height = static_cast<int>(cinfo.image_height);
  h.components = cinfo.num_components;
  h.adobeMarker = cinfo.saw_Adobe_marker != 0;
  return h;
}

// a * b / 255 rounded to the nearest integer: 255 * 128 gives (32640 + 127) / 255 = 128.
inline uint8_t mul255(int a, int b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// One row of CMYK samples to BGR. Inverted samples (Adobe) hold 1 - C and
// 1 - K already.
void cmykRowToBgr(const uint8_t* src, uint8_t* dst, int width, bool inverted) {
  // Once any inversion is undone, c, m, y and k hold 1 - C, 1 - M, 1 - Y and 1 - K. Each output
  // byte is then their product, and blue comes from the yellow channel because the bitmap stores
  // BGR.
  for (int x = 0; x < width; ++x, src += 4, dst += 3) {
    int c = src[0], m = src[1], y = src[2], k = src[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    dst[0] = mul255(y, k);
    dst[1] = mul255(m, k);
    dst[2] = mul255(c, k);
  }
}

// The size at scale n/8, rounded up: 1500 at n = 1 gives (1500 + 7) / 8 = 188.
int scaledSize(int size, int numerator) { return (size * numerator + 7) / 8; }

}  // namespace

// Tries n = 1..7 and returns the first that meets both wanted sides. For 400x300 with 100x100
// wanted, n = 2 gives 100x75, too short, and n = 3 gives 150x113, so the result is 3. It returns 8
// when nothing is wanted or no smaller scale is enough.
int jpegScaleNumerator(int width, int height, int minWidth, int minHeight) {
  if (minWidth <= 0 && minHeight <= 0) return 8;
  for (int n = 1; n < 8; ++n) {
    const bool wideEnough = minWidth <= 0 || scaledSize(width, n) >= minWidth;
    const bool highEnough = minHeight <= 0 || scaledSize(height, n) >= minHeight;
    if (wideEnough && highEnough) return n;
  }
  return 8;
}

// Uses the same heap state and jump as decodeJpeg, but sets no memory cap or progress monitor,
// since only the header is parsed.
std::optional<JpegHeader> readJpegHeader(std::string_view data, std::string* error) {
  auto st = std::make_unique<DecodeState>();
  setUpErrors(*st);
  // setjmp returns nonzero only after a longjmp. st was set before the call, so it is still valid
  // here and the state is freed on return.
  if (setjmp(st->err.jump)) return fail(error, st->err.message);
  jpeg_create_decompress(&st->cinfo);
  st->created = true;
  // Checked only after the create call, so the destructor still destroys the library struct.
  if (data.empty()) return fail(error, "empty JPEG file");
  jpeg_mem_src(&st->cinfo, reinterpret_cast<const unsigned char*>(data.data()),
               static_cast<unsigned long>(data.size()));
  jpeg_read_header(&st->cinfo, TRUE);
  return headerOf(st->cinfo);
}

std::optional<Bitmap24> decodeJpeg(std::string_view data, const JpegDecodeOptions& options, JpegHeader* header,
                                   std::string* error) {
  auto st = std::make_unique<DecodeState>();
  setUpErrors(*st);
  if (setjmp(st->err.jump)) return fail(error, st->err.message);
  jpeg_create_decompress(&st->cinfo);
  st->created = true;
  jpeg_decompress_struct& cinfo = st->cinfo;
  // Set before the header is read, so the cap covers every allocation the library makes
  // afterwards.
  cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
  st->progress.progress_monitor = onProgress;
  cinfo.progress = &st->progress;
  if (data.empty()) return fail(error, "empty JPEG file");
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  const JpegHeader h = headerOf(cinfo);
  if (header) *header = h;
  if (h.width <= 0 || h.height <= 0) return fail(error, "JPEG image without size");
  // The product is taken in 64 bits: a 65280 x 65280 header gives about 4.26e9, which does not fit
  // in an int.
  if (int64_t{h.width} * h.height > options.maxPixels) return fail(error, "JPEG image too large");

  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  if (!cmyk && h.components != 1 && h.components != 3) return fail(error, "unsupported JPEG colour space");
  // YCCK comes out as CMYK and is converted below. Grey and colour files come out as three bytes
  // per pixel in the bitmap's own BGR order, so their rows can be decoded in place.
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  cinfo.scale_num = static_cast<unsigned>(jpegScaleNumerator(h.width, h.height, options.minWidth, options.minHeight));
  cinfo.scale_denom = 8;
  if (cinfo.scale_num < 8) {
    // A reduced picture is only ever shrunk further: the fast integer
    // transform and plain chroma upsampling cost nothing visible there.
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
  }
  // output_width and output_height are known only after this call has applied the scale.
  jpeg_start_decompress(&cinfo);

  const int width = static_cast<int>(cinfo.output_width);
  const int height = static_cast<int>(cinfo.output_height);
  // Every row is written below, or the decode fails.
  st->bitmap = Bitmap24::withUndefinedPixels(width, height);
  // The scaled output size is checked a second time, through the constructor's kMaxPixels limit.
  if (st->bitmap.empty()) return fail(error, "JPEG image too large");
  if (cmyk) st->rowBuffer.resize(static_cast<std::size_t>(width) * 4);
  // A row that does not arrive ends the loop; the check after the loop reports it as truncation.
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    JSAMPROW row = cmyk ? st->rowBuffer.data() : st->bitmap.row(y);
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
    if (cmyk) cmykRowToBgr(st->rowBuffer.data(), st->bitmap.row(y), width, h.adobeMarker);
  }
  if (cinfo.output_scanline < cinfo.output_height) return fail(error, "truncated JPEG file");
  jpeg_finish_decompress(&cinfo);
  // The library fills a cut file with grey and only warns; the flag set by onMessage turns that
  // into a failure.
  if (st->err.truncated) return fail(error, "truncated JPEG file");
  // The bitmap is moved out before st, which owns it, is freed.
  return std::move(st->bitmap);
}

namespace {

// The memory destination sets out and outSize. The destructor frees out whether or not encoding
// finished, so a jump out of encodeJpeg leaks nothing.
struct EncodeState {
  jpeg_compress_struct cinfo{};
  ErrorManager err;
  bool created = false;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  std::vector<uint8_t> rowBuffer;
  ~EncodeState() {
    if (created) jpeg_destroy_compress(&cinfo);
    std::free(out);
  }
};

// K is 1 minus the brightest channel, and C, M and Y are scaled by 1 - K. For example, r = 255, g
// = 128, b = 0 gives k = 0, c = 0, m = 127 and y = 255, which cmykRowToBgr turns back into 255,
// 128, 0.
void bgrRowToCmyk(const uint8_t* src, uint8_t* dst, int width, bool inverted) {
  for (int x = 0; x < width; ++x, src += 3, dst += 4) {
    const int r = src[2], g = src[1], b = src[0];
    const int k = 255 - std::max(r, std::max(g, b));
    int c = 0, m = 0, y = 0;
    // k = 255 means pure black; the guard avoids dividing by zero and leaves c, m and y at 0.
    if (k < 255) {
      c = (255 - r - k) * 255 / (255 - k);
      m = (255 - g - k) * 255 / (255 - k);
      y = (255 - b - k) * 255 / (255 - k);
    }
    const int v[4] = {c, m, y, k};
    for (int i = 0; i < 4; ++i) dst[i] = static_cast<uint8_t>(inverted ? 255 - v[i] : v[i]);
  }
}

}  // namespace

std::string encodeJpeg(const Bitmap24& bitmap, const JpegEncodeOptions& options) {
  if (bitmap.empty()) return {};
  auto st = std::make_unique<EncodeState>();
  st->cinfo.err = jpeg_std_error(&st->err.pub);
  st->err.pub.error_exit = onError;
  st->err.pub.output_message = [](j_common_ptr) {};
  // Any fatal library error lands here, and the result is an empty string with no reason given.
  if (setjmp(st->err.jump)) return {};
  jpeg_create_compress(&st->cinfo);
  st->created = true;
  jpeg_compress_struct& cinfo = st->cinfo;
  jpeg_mem_dest(&cinfo, &st->out, &st->outSize);
  cinfo.image_width = static_cast<JDIMENSION>(bitmap.width());
  cinfo.image_height = static_cast<JDIMENSION>(bitmap.height());
  if (options.cmyk) {
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
  } else {
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
  }
  // jpeg_set_defaults must follow in_color_space, because the defaults it picks depend on it.
  jpeg_set_defaults(&cinfo);
  if (options.grayscale && !options.cmyk) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
  if (options.cmyk) cinfo.write_Adobe_marker = options.adobeMarker ? TRUE : FALSE;
  // TRUE limits the quantisation values to the range a baseline file allows.
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  if (options.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  if (options.cmyk) st->rowBuffer.resize(static_cast<std::size_t>(bitmap.width()) * 4);
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    JSAMPROW row;
    if (options.cmyk) {
      bgrRowToCmyk(bitmap.row(y), st->rowBuffer.data(), bitmap.width(), options.adobeMarker);
      row = st->rowBuffer.data();
    } else {
      // The library takes non-const rows but only reads them while compressing.
      row = const_cast<JSAMPROW>(bitmap.row(y));
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The bytes are copied out; the buffer itself is freed by EncodeState's destructor.
  return std::string(reinterpret_cast<const char*>(st->out), st->outSize);
}

}  // namespace catalog::sys
