#include "pdf/render/bmp_output.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <vector>

#include "pdf/core/base/pdf_huge_pages.h"

namespace pdf {
namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Width pixels of 4 bytes to 3 bytes each: four pixels at a time, read as
// two 64-bit words and written as one 64-bit and one 32-bit word, all in
// registers; the rest byte by byte, so that nothing is written past
// Width x 3 bytes.
void DropAlpha(const uint8_t* Src, uint8_t* Dst, int Width) {
  static_assert(std::endian::native == std::endian::little, "pixels packed in little-endian words");
  int x = 0;
  for (; x + 4 <= Width; x += 4, Src += 16, Dst += 12) {
    uint64_t a, b;  // pixels 0 and 1, pixels 2 and 3
    std::memcpy(&a, Src, 8);
    std::memcpy(&b, Src + 8, 8);
    // Bytes 0-2 of pixel 0, 0-2 of pixel 1, 0-1 of pixel 2.
    const uint64_t low = (a & 0xFFFFFFu) | ((a >> 8) & 0xFFFFFF000000u) | (b << 48);
    // Byte 2 of pixel 2, bytes 0-2 of pixel 3.
    const uint32_t high = uint32_t((b >> 16) & 0xFFu) | uint32_t((b >> 24) & 0xFFFFFF00u);
    std::memcpy(Dst, &low, 8);
    std::memcpy(Dst + 8, &high, 4);
  }
  for (; x < Width; ++x, Src += 4, Dst += 3) {
    Dst[0] = Src[0];
    Dst[1] = Src[1];
    Dst[2] = Src[2];
  }
}

}  // namespace

uint32_t TPDFBMPOutput::PixelsPerMetre(double DPI) {
  const double v = DPI * 1000 / 25.4;
  if (!(v >= 0)) return 0;
  if (v >= 4294967295.0) return UINT32_MAX;
  return uint32_t(v);
}

bool TPDFBMPOutput::Write(const TBitmap& Bitmap, double DPI, TStream& Target, std::string& Error) {
  return WriteRows(Bitmap, DPI, Target, Error, false);
}

bool TPDFBMPOutput::WriteAndRelease(TBitmap& Bitmap, double DPI, TStream& Target, std::string& Error) {
  return WriteRows(Bitmap, DPI, Target, Error, true);
}

bool TPDFBMPOutput::WriteRows(const TBitmap& Bitmap, double DPI, TStream& Target, std::string& Error,
                              bool Release) {
  const int width = Bitmap.Width(), height = Bitmap.Height();
  const int bpp = Bitmap.BitsPerPixel() / 8;
  if (bpp != 3 && bpp != 4) {
    Error = "Unsupported bitmap format";
    return false;
  }
  const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
  const uint64_t imageSize = uint64_t(stride) * uint64_t(height);
  if (imageSize + 54 > UINT32_MAX) {
    Error = "Bitmap too large for a BMP file";
    return false;
  }
  try {
    const int64_t start = Target.GetPosition();
    // One allocation for the whole file instead of growing chunk by chunk;
    // a memory stream only reserves the room, every byte is written below.
    const int64_t end = start + 54 + int64_t(imageSize);
    if (auto* memory = dynamic_cast<TMemoryStream*>(&Target)) memory->Reserve(end);
    else if (Target.GetSize() < end) Target.SetSize(end);
    uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, uint32_t(54 + imageSize));
    Put32(header + 10, 54);
    Put32(header + 14, 40);
    Put32(header + 18, uint32_t(width));
    Put32(header + 22, uint32_t(height));
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    Put32(header + 34, uint32_t(imageSize));
    Target.WriteBuffer(header, sizeof header);

    // Rows bottom-up, several at a time, through a buffer small enough to
    // stay in the cache between the conversion and the copy.
    const int rowsPerChunk = std::max(1, int((256u << 10) / std::max<uint32_t>(stride, 1)));
    std::vector<uint8_t> chunk(size_t(stride) * size_t(std::min(rowsPerChunk, std::max(height, 1))), 0);
    for (int y = height - 1; y >= 0;) {
      size_t used = 0;
      for (int n = 0; n < rowsPerChunk && y >= 0; ++n, --y) {
        const uint8_t* src = Bitmap.ScanLine(y);
        uint8_t* dst = chunk.data() + used;
        if (bpp == 3) {
          std::memcpy(dst, src, size_t(width) * 3);
        } else {
          DropAlpha(src, dst, width);
        }
        used += stride;
      }
      Target.WriteBuffer(chunk.data(), int64_t(used));
      // The rows from y + 1 down are written: their memory goes back.
      if (Release && height > 0) {
        uint8_t* first = const_cast<uint8_t*>(Bitmap.ScanLine(0));
        uint8_t* written = first + size_t(y + 1) * Bitmap.Stride();
        const size_t rest = size_t(height - (y + 1)) * Bitmap.Stride();
        ReleaseHugePages(written, rest);
      }
    }

    // The resolution, patched at the BMP's own start.
    Target.SetPosition(start + 38);
    uint8_t resolution[8];
    const uint32_t ppm = PixelsPerMetre(DPI);
    Put32(resolution, ppm);
    Put32(resolution + 4, ppm);
    Target.WriteBuffer(resolution, sizeof resolution);
  } catch (const std::exception& e) {
    Error = std::string("Error writing the page bitmap: ") + e.what();
    return false;
  }
  return true;
}

}  // namespace pdf
