// TIFF reading through libtiff from memory, one page (directory) at a time.
// Bilevel pages become 1-bit bitmaps whose two palette entries follow the
// photometric interpretation, 8-bit palette pages 8-bit bitmaps, every other
// page goes through libtiff's RGBA reader. Messages go to a per-file handler
// (never to the console); allocations are capped.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pdf/canvas/gfx/image_codecs.h"

namespace pdf::gfx {

namespace {

constexpr unsigned kMaxPages = 65535;

struct MemoryFile {
  std::span<const uint8_t> data;
  uint64_t pos = 0;
  std::string message;
};

tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  if (size <= 0 || f->pos >= f->data.size()) return 0;
  const uint64_t n = std::min<uint64_t>(uint64_t(size), f->data.size() - f->pos);
  std::memcpy(buf, f->data.data() + f->pos, size_t(n));
  f->pos += n;
  return tmsize_t(n);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekProc(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : f->data.size();
  if (off > UINT64_MAX - base) return toff_t(-1);
  f->pos = base + off;
  return f->pos;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<MemoryFile*>(h)->data.size(); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

int ErrorHandler(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto* f = static_cast<MemoryFile*>(user);
  if (f && f->message.empty()) {
    char text[256];
    std::vsnprintf(text, sizeof(text), fmt, ap);
    f->message = text;
  }
  return 1;
}

int WarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// An open TIFF over memory; closes on destruction.
class TiffFile {
 public:
  explicit TiffFile(std::span<const uint8_t> data) : fFile{data, 0, {}} {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, ErrorHandler, &fFile);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, WarningHandler, &fFile);
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(TBitmap::kMaxBytes));
    fTiff = TIFFClientOpenExt("memory", "rm", &fFile, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                              MapProc, UnmapProc, opts);
    TIFFOpenOptionsFree(opts);
  }
  ~TiffFile() {
    if (fTiff) TIFFClose(fTiff);
  }
  TiffFile(const TiffFile&) = delete;
  TiffFile& operator=(const TiffFile&) = delete;

  TIFF* get() const { return fTiff; }
  std::string Message(const char* fallback) const { return fFile.message.empty() ? fallback : fFile.message; }

  unsigned PageCount() const {
    const tdir_t n = TIFFNumberOfDirectories(fTiff);
    return n > kMaxPages ? kMaxPages : unsigned(n);
  }

 private:
  MemoryFile fFile;
  TIFF* fTiff = nullptr;
};

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

bool OpenPage(TiffFile& tiff, unsigned frame, uint32_t& w, uint32_t& h, std::string* error) {
  if (!tiff.get()) return Fail(error, tiff.Message("TIFF nicht lesbar"));
  if (frame >= tiff.PageCount() || !TIFFSetDirectory(tiff.get(), tdir_t(frame)))
    return Fail(error, "TIFF-Seite fehlt");
  if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &h) ||
      w == 0 || h == 0)
    return Fail(error, "TIFF-Größe fehlt");
  if (w > uint32_t(TBitmap::kMaxSide) || h > uint32_t(TBitmap::kMaxSide)) return Fail(error, "TIFF zu groß");
  return true;
}

bool ReadScanlines(TiffFile& tiff, TBitmap& bitmap, size_t rowBytes, std::string* error) {
  const tmsize_t scanline = TIFFScanlineSize(tiff.get());
  if (scanline <= 0 || size_t(scanline) < rowBytes) return Fail(error, "TIFF-Zeilenlänge unerwartet");
  std::vector<uint8_t> row(static_cast<size_t>(scanline));
  for (int y = 0; y < bitmap.Height(); ++y) {
    if (TIFFReadScanline(tiff.get(), row.data(), uint32_t(y), 0) < 0)
      return Fail(error, tiff.Message("TIFF-Daten fehlerhaft"));
    std::memcpy(bitmap.ScanLine(y), row.data(), rowBytes);
  }
  return true;
}

}  // namespace

bool ReadTiffHeader(std::span<const uint8_t> data, unsigned frame, ImageHeader& header, std::string* error) {
  TiffFile tiff(data);
  uint32_t w = 0, h = 0;
  if (!OpenPage(tiff, frame, w, h, error)) return false;
  header = ImageHeader{int(w), int(h), tiff.PageCount()};
  return true;
}

bool DecodeTiff(std::span<const uint8_t> data, unsigned frame, TBitmap& out, std::string* error) {
  TiffFile tiff(data);
  uint32_t w = 0, h = 0;
  if (!OpenPage(tiff, frame, w, h, error)) return false;
  TIFF* t = tiff.get();
  uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
  const bool hasPhotometric = TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric) != 0;
  if (!hasPhotometric) photometric = PHOTOMETRIC_MINISWHITE;
  const bool stripped = !TIFFIsTiled(t);

  try {
    if (stripped && spp == 1 && bps == 1 &&
        (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK)) {
      TBitmap bitmap(int(w), int(h), TPixelFormat::pf1bit);
      const TPaletteEntry black{0, 0, 0, 255}, white{255, 255, 255, 255};
      if (photometric == PHOTOMETRIC_MINISWHITE)
        bitmap.SetPalette({white, black});
      else
        bitmap.SetPalette({black, white});
      if (!ReadScanlines(tiff, bitmap, (size_t(w) + 7) / 8, error)) return false;
      out = std::move(bitmap);
      return true;
    }
    if (stripped && spp == 1 && bps == 8 && photometric == PHOTOMETRIC_PALETTE) {
      uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
      if (TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b) && r && g && b) {
        TBitmap bitmap(int(w), int(h), TPixelFormat::pf8bit);
        std::vector<TPaletteEntry> pal(256);
        // Colour maps hold 16-bit values; some writers put 8-bit values there.
        bool eightBit = true;
        for (int i = 0; i < 256; ++i)
          if (r[i] > 255 || g[i] > 255 || b[i] > 255) eightBit = false;
        for (int i = 0; i < 256; ++i) {
          auto c = [&](uint16_t v) { return uint8_t(eightBit ? v : v >> 8); };
          pal[size_t(i)] = TPaletteEntry{c(b[i]), c(g[i]), c(r[i]), 255};
        }
        bitmap.SetPalette(std::move(pal));
        if (!ReadScanlines(tiff, bitmap, size_t(w), error)) return false;
        out = std::move(bitmap);
        return true;
      }
    }

    // Everything else through the RGBA reader.
    char message[1024] = {0};
    if (!TIFFRGBAImageOK(t, message)) return Fail(error, message[0] ? message : "TIFF-Format nicht unterstützt");
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    bool alpha = false;
    if (TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0 && extraTypes)
      alpha = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA || extraTypes[0] == EXTRASAMPLE_UNASSALPHA;
    if (uint64_t(w) * uint64_t(h) * 4 > TBitmap::kMaxBytes) return Fail(error, "TIFF zu groß");
    TBitmap bitmap(int(w), int(h), alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    std::vector<uint32_t> raster(size_t(w) * size_t(h));
    if (!TIFFReadRGBAImageOriented(t, w, h, raster.data(), ORIENTATION_TOPLEFT, 0))
      return Fail(error, tiff.Message("TIFF-Daten fehlerhaft"));
    for (int y = 0; y < int(h); ++y) {
      uint8_t* row = bitmap.ScanLine(y);
      const uint32_t* src = raster.data() + size_t(y) * w;
      for (uint32_t x = 0; x < w; ++x) {
        const uint32_t p = src[x];
        uint8_t r = uint8_t(TIFFGetR(p)), g = uint8_t(TIFFGetG(p)), b = uint8_t(TIFFGetB(p));
        if (alpha) {
          // The RGBA reader delivers premultiplied colours.
          const uint8_t a = uint8_t(TIFFGetA(p));
          r = Unpremultiplied(r, a), g = Unpremultiplied(g, a), b = Unpremultiplied(b, a);
          row[x * 4 + 0] = b, row[x * 4 + 1] = g, row[x * 4 + 2] = r, row[x * 4 + 3] = a;
        } else {
          row[x * 3 + 0] = b, row[x * 3 + 1] = g, row[x * 3 + 2] = r;
        }
      }
    }
    if (alpha) bitmap.SetAlphaFormat(TAlphaFormat::afDefined);
    out = std::move(bitmap);
    return true;
  } catch (const EBitmapError& e) {
    return Fail(error, e.what());
  } catch (const std::bad_alloc&) {
    return Fail(error, "TIFF: kein Speicher");
  }
}

}  // namespace pdf::gfx
