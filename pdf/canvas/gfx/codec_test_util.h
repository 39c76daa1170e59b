// Test fixtures made in code: PNG, JPEG and multi-page TIFF files of given
// content, and small helpers to patch PNG chunks. For tests only.
#pragma once

#include <jpeglib.h>
#include <tiffio.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pdf/canvas/bitmap.h"
#include "pdf/canvas/gfx/image_codecs.h"

namespace pdf::gfx::testing {

inline std::vector<uint8_t> MakePng(const TBitmap& bm) {
  std::vector<uint8_t> out;
  EncodePng(bm, out, nullptr);
  return out;
}

// A JPEG of w x h pixels whose colour (0x00BBGGRR) comes from color(x, y).
inline std::vector<uint8_t> MakeJpeg(int w, int h, const std::function<uint32_t(int, int)>& color, bool gray = false,
                                     int quality = 95) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = gray ? 1 : 3;
  c.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(size_t(w) * (gray ? 1 : 3));
  while (c.next_scanline < c.image_height) {
    const int y = int(c.next_scanline);
    for (int x = 0; x < w; ++x) {
      const uint32_t v = color(x, y);
      if (gray) {
        row[size_t(x)] = JSAMPLE(v & 0xFF);
      } else {
        row[size_t(x) * 3] = JSAMPLE(v & 0xFF);
        row[size_t(x) * 3 + 1] = JSAMPLE((v >> 8) & 0xFF);
        row[size_t(x) * 3 + 2] = JSAMPLE((v >> 16) & 0xFF);
      }
    }
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> out(buffer, buffer + size);
  free(buffer);
  return out;
}

struct TiffSink {
  std::vector<uint8_t> data;
  uint64_t pos = 0;
};

inline tmsize_t TiffSinkRead(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<TiffSink*>(h);
  const uint64_t avail = s->pos < s->data.size() ? s->data.size() - s->pos : 0;
  const uint64_t k = std::min<uint64_t>(avail, uint64_t(n));
  std::memcpy(buf, s->data.data() + s->pos, size_t(k));
  s->pos += k;
  return tmsize_t(k);
}
inline tmsize_t TiffSinkWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<TiffSink*>(h);
  if (s->pos + uint64_t(n) > s->data.size()) s->data.resize(size_t(s->pos + uint64_t(n)));
  std::memcpy(s->data.data() + s->pos, buf, size_t(n));
  s->pos += uint64_t(n);
  return n;
}
inline toff_t TiffSinkSeek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<TiffSink*>(h);
  s->pos = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->data.size()) + off;
  return s->pos;
}
inline int TiffSinkClose(thandle_t) { return 0; }
inline toff_t TiffSinkSize(thandle_t h) { return static_cast<TiffSink*>(h)->data.size(); }
inline int TiffSinkMap(thandle_t, void**, toff_t*) { return 0; }
inline void TiffSinkUnmap(thandle_t, void*, toff_t) {}

// A multi-page bilevel TIFF (min-is-white, CCITT G4), one page per 1-bit
// bitmap: a set bit is a black pixel.
inline std::vector<uint8_t> MakeG4Tiff(const std::vector<TBitmap>& pages) {
  TiffSink sink;
  TIFF* t = TIFFClientOpen("fixture", "w", &sink, TiffSinkRead, TiffSinkWrite, TiffSinkSeek, TiffSinkClose,
                           TiffSinkSize, TiffSinkMap, TiffSinkUnmap);
  for (const TBitmap& page : pages) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(page.Width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(page.Height()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(page.Height()));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    for (int y = 0; y < page.Height(); ++y)
      TIFFWriteScanline(t, const_cast<uint8_t*>(page.ScanLine(y)), uint32_t(y), 0);
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
  return sink.data;
}

// An RGB TIFF of one page (uncompressed), for the generic reader.
inline std::vector<uint8_t> MakeRgbTiff(int w, int h, const std::function<uint32_t(int, int)>& color) {
  TiffSink sink;
  TIFF* t = TIFFClientOpen("fixture", "w", &sink, TiffSinkRead, TiffSinkWrite, TiffSinkSeek, TiffSinkClose,
                           TiffSinkSize, TiffSinkMap, TiffSinkUnmap);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(w));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(h));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
  std::vector<uint8_t> row(size_t(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t c = color(x, y);
      row[size_t(x) * 3] = uint8_t(c), row[size_t(x) * 3 + 1] = uint8_t(c >> 8),
                    row[size_t(x) * 3 + 2] = uint8_t(c >> 16);
    }
    TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
  }
  TIFFClose(t);
  return sink.data;
}

// Position of the data of the first chunk of the type in a PNG (0: none),
// and its length.
inline size_t FindPngChunk(const std::vector<uint8_t>& png, const char* type, uint32_t* length = nullptr) {
  size_t p = 8;
  while (p + 12 <= png.size()) {
    const uint32_t len = (uint32_t(png[p]) << 24) | (uint32_t(png[p + 1]) << 16) | (uint32_t(png[p + 2]) << 8) | png[p + 3];
    if (std::memcmp(&png[p + 4], type, 4) == 0) {
      if (length) *length = len;
      return p + 8;
    }
    p += 12 + size_t(len);
  }
  return 0;
}

// Inserts a chunk (with a correct CRC) before the first IDAT chunk.
inline void InsertPngChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  const size_t idat = FindPngChunk(png, "IDAT") - 8;
  std::vector<uint8_t> chunk;
  const uint32_t len = uint32_t(data.size());
  for (int i = 3; i >= 0; --i) chunk.push_back(uint8_t(len >> (8 * i)));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  const uLong crc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, uInt(4 + data.size()));
  for (int i = 3; i >= 0; --i) chunk.push_back(uint8_t(crc >> (8 * i)));
  png.insert(png.begin() + std::ptrdiff_t(idat), chunk.begin(), chunk.end());
}

}  // namespace pdf::gfx::testing
