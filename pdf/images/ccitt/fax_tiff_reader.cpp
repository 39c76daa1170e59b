/*
 * Decodes a TIFF held in memory into the caller's packed row buffer, with libtiff reading through
 * callbacks over a string_view instead of a file. DecodeFaxTiff opens it read-only with memory
 * mapping off, libtiff's messages silenced and a 64 MiB cap on single allocations. It reads
 * scanlines only when the file's size and scanline width match the caller's, and returns how many
 * rows were read.
 */
#include "pdf/images/ccitt/fax_tiff_reader.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace pdf {

namespace {

struct TTiffInput {
  std::string_view Data;
  uint64_t Pos = 0;
};

// Copies at most what remains past Pos; a read at or past the end, or of a non-positive count,
// yields 0.
tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
  auto* in = static_cast<TTiffInput*>(h);
  if (n <= 0 || in->Pos >= in->Data.size()) return 0;
  const size_t k = size_t(std::min<uint64_t>(uint64_t(n), in->Data.size() - in->Pos));
  std::memcpy(buf, in->Data.data() + in->Pos, k);
  in->Pos += k;
  return tmsize_t(k);
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
  auto* in = static_cast<TTiffInput*>(h);
  const uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? in->Pos : in->Data.size();
  // A target beyond the 64-bit range fails with toff_t(-1) rather than wrapping.
  if (off > UINT64_MAX - base) return toff_t(-1);
  in->Pos = base + off;
  return in->Pos;
}
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<TTiffInput*>(h)->Data.size(); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}
int QuietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

int DecodeFaxTiff(std::string_view Tiff, int Width, int Height, std::vector<uint8_t>& Rows) {
  if (Width < 1 || Height < 1) return 0;
  const size_t rowBytes = (size_t(Width) + 7) / 8;
  // Grows the buffer but never shrinks it, so bytes past the image stay as they were.
  if (Rows.size() < rowBytes * size_t(Height)) Rows.resize(rowBytes * size_t(Height), 0);
  TTiffInput input{Tiff, 0};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, QuietHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, QuietHandler, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(64) << 20);
  TIFF* tiff = TIFFClientOpenExt("fax", "rm", &input, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                 UnmapProc, options);
  TIFFOpenOptionsFree(options);
  if (!tiff) return 0;
  int rows = 0;
  uint32_t w = 0, h = 0;
  // Requires the scanline to be exactly ceil(Width / 8) bytes; for Width 13 that is 2, so an 8-bit
  // image of that width (13 bytes) is refused and 0 returned.
  if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w) && TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h) &&
      w == uint32_t(Width) && h == uint32_t(Height) && TIFFScanlineSize(tiff) == tmsize_t(rowBytes)) {
    for (; rows < Height; ++rows) {
      uint8_t* row = Rows.data() + size_t(rows) * rowBytes;
      // A failed row is zeroed and ends the read; rows before it are kept and counted.
      if (TIFFReadScanline(tiff, row, uint32_t(rows), 0) < 0) {
        std::memset(row, 0, rowBytes);
        break;
      }
    }
  }
  TIFFClose(tiff);
  return rows;
}

}  // namespace pdf
