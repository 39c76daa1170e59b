/*
 * Holds 24-bit pixel buffers as rows of blue, green and red bytes, each row padded to a multiple
 * of four bytes, and converts them to and from BMP files. Sizes that are not positive or exceed
 * kMaxPixels give an empty bitmap, and pixel access ignores coordinates outside it. Drawing covers
 * single pixels, clipped rectangles and lines; stretched resamples with an area-weighted box
 * filter in two passes. readBmp decodes uncompressed 1-, 4-, 8- and 24-bit files and 32-bit files
 * with or without bit fields into this layout, and writeBmp writes a bottom-up 24-bit file.
 */
#include "catalog/sys/bitmap24.h"

#include <algorithm>
#include <cstring>

namespace catalog::sys {

Bitmap24::Bitmap24(int width, int height) {
  if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxPixels) return;
  fWidth = width;
  fHeight = height;
  // Rows are rounded up to four bytes: width 5 needs 15 bytes and gets a stride of 16.
  fStride = (width * 3 + 3) & ~3;
  fPixels.assign(static_cast<std::size_t>(fStride) * height, 0);
}

Bitmap24 Bitmap24::withUndefinedPixels(int width, int height) {
  Bitmap24 b;
  if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxPixels) return b;
  b.fWidth = width;
  b.fHeight = height;
  b.fStride = (width * 3 + 3) & ~3;
  b.fPixels.resize(static_cast<std::size_t>(b.fStride) * height);
  // Only the padding after each row is zeroed here; the caller has to write every pixel.
  const int padding = b.fStride - width * 3;
  if (padding > 0) {
    for (int y = 0; y < height; ++y) std::memset(b.row(y) + width * 3, 0, static_cast<std::size_t>(padding));
  }
  return b;
}

uint32_t Bitmap24::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= fWidth || y >= fHeight) return 0;
  const uint8_t* p = row(y) + x * 3;
  // Returns 0xRRGGBB: stored bytes 0x10, 0x20, 0x30 (blue, green, red) read back as 0x302010.
  return uint32_t{p[2]} | uint32_t{p[1]} << 8 | uint32_t{p[0]} << 16;
}

void Bitmap24::setPixel(int x, int y, uint32_t color) {
  if (x < 0 || y < 0 || x >= fWidth || y >= fHeight) return;
  uint8_t* p = row(y) + x * 3;
  p[0] = static_cast<uint8_t>(color >> 16);
  p[1] = static_cast<uint8_t>(color >> 8);
  p[2] = static_cast<uint8_t>(color);
}

// right and bottom are exclusive and all four edges are clipped, so fillRect(-5, 0, 2, 1, c)
// colours x 0 and 1 of row 0.
void Bitmap24::fillRect(int left, int top, int right, int bottom, uint32_t color) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, fWidth);
  bottom = std::min(bottom, fHeight);
  if (left >= right || top >= bottom) return;
  const uint8_t b = static_cast<uint8_t>(color >> 16), g = static_cast<uint8_t>(color >> 8),
                r = static_cast<uint8_t>(color);
  for (int y = top; y < bottom; ++y) {
    uint8_t* p = row(y) + left * 3;
    for (int x = left; x < right; ++x, p += 3) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  }
}

namespace {

// floor(a / b) for b > 0.
int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// The minor coordinate is round(i*dMinor/steps), with halves rounded up through floorDiv. Steps
// run from 0 to steps-1, so the end point itself is not drawn. From (0,0) to (4,2) there are 4
// steps, drawing (0,0), (1,1), (2,1), (3,2).
void Bitmap24::line(int x0, int y0, int x1, int y1, uint32_t color) {
  const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int64_t steps = xMajor ? std::abs(dx) : std::abs(dy);
  if (steps == 0 || empty()) return;
  // Only steps whose major coordinate lies inside the bitmap can draw, so the
  // walk is bounded by the bitmap size whatever the end points are.
  const int64_t major0 = xMajor ? x0 : y0;
  const int64_t dir = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const int64_t limit = xMajor ? fWidth : fHeight;
  // The range of steps whose major coordinate lies in [0, limit). Moving right from x0 = -10 in a
  // bitmap of width 5, steps 10 to 14 remain before the cap at steps-1.
  int64_t first = dir > 0 ? -major0 : major0 - (limit - 1);
  int64_t last = dir > 0 ? limit - 1 - major0 : major0;
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, steps - 1);
  const int64_t minor0 = xMajor ? y0 : x0;
  const int64_t dMinor = xMajor ? dy : dx;
  for (int64_t i = first; i <= last; ++i) {
    const int64_t major = major0 + dir * i;
    const int64_t minor = minor0 + floorDiv(2 * i * dMinor + steps, 2 * steps);
    if (xMajor) {
      // Clamping to -1..size keeps the value within int; setPixel then drops -1 and size as
      // outside the bitmap.
      setPixel(static_cast<int>(major), static_cast<int>(std::clamp<int64_t>(minor, -1, fHeight)), color);
    } else {
      setPixel(static_cast<int>(std::clamp<int64_t>(minor, -1, fWidth)), static_cast<int>(major), color);
    }
  }
}

namespace {

// For each target position the source positions it covers and their weights
// (summing to 1).
struct Contribution {
  int first = 0;
  std::vector<float> weights;
};

// Target cell i covers the source interval [i*scale, (i+1)*scale), and each overlapped source
// pixel is weighted by its overlap divided by scale. Going from 3 to 2, target 0 takes sources 0
// and 1 at 2/3 and 1/3, and target 1 takes sources 1 and 2 at 1/3 and 2/3. Going from 2 to 4, each
// target takes one source at weight 1.
std::vector<Contribution> areaWeights(int src, int dst) {
  std::vector<Contribution> out(static_cast<std::size_t>(dst));
  const double scale = static_cast<double>(src) / dst;
  for (int i = 0; i < dst; ++i) {
    const double a = i * scale, b = (i + 1) * scale;
    int first = static_cast<int>(a);
    // The 1e-9 stops an interval that ends exactly on a pixel edge from taking in the next pixel
    // at zero weight.
    int last = std::min(src - 1, static_cast<int>(b - 1e-9));
    if (last < first) last = first;
    Contribution& c = out[static_cast<std::size_t>(i)];
    c.first = first;
    for (int s = first; s <= last; ++s) {
      const double lo = std::max(a, static_cast<double>(s)), hi = std::min(b, static_cast<double>(s + 1));
      c.weights.push_back(static_cast<float>(std::max(0.0, hi - lo) / scale));
    }
    float sum = 0;
    for (float w : c.weights) sum += w;
    // A zero sum falls back to weight 1 on the first pixel; otherwise the weights are renormalised
    // to absorb float rounding.
    if (sum <= 0) {
      c.weights.assign(1, 1.0f);
    } else {
      for (float& w : c.weights) w /= sum;
    }
  }
  return out;
}

}  // namespace

Bitmap24 Bitmap24::stretched(int width, int height) const {
  Bitmap24 out(width, height);
  if (out.empty() || empty()) return out;
  const auto wx = areaWeights(fWidth, width);
  const auto wy = areaWeights(fHeight, height);
  // Horizontal pass into floats, then the vertical pass.
  std::vector<float> tmp(static_cast<std::size_t>(width) * 3 * fHeight);
  for (int y = 0; y < fHeight; ++y) {
    const uint8_t* src = row(y);
    float* dst = tmp.data() + static_cast<std::size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      const Contribution& c = wx[static_cast<std::size_t>(x)];
      float acc[3] = {0, 0, 0};
      for (std::size_t k = 0; k < c.weights.size(); ++k) {
        const uint8_t* p = src + (c.first + static_cast<int>(k)) * 3;
        for (int ch = 0; ch < 3; ++ch) acc[ch] += c.weights[k] * p[ch];
      }
      for (int ch = 0; ch < 3; ++ch) dst[x * 3 + ch] = acc[ch];
    }
  }
  for (int y = 0; y < height; ++y) {
    const Contribution& c = wy[static_cast<std::size_t>(y)];
    uint8_t* dst = out.row(y);
    for (int x = 0; x < width * 3; ++x) {
      float acc = 0;
      for (std::size_t k = 0; k < c.weights.size(); ++k) {
        acc += c.weights[k] * tmp[static_cast<std::size_t>(c.first + static_cast<int>(k)) * width * 3 + x];
      }
      // Adding 0.5 rounds to nearest before truncation, and the clamp keeps the result in 0..255.
      dst[x] = static_cast<uint8_t>(std::clamp(acc + 0.5f, 0.0f, 255.0f));
    }
  }
  return out;
}

namespace {

uint32_t le32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Sets *error only when error is non-null, then returns nullopt.
std::nullopt_t fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

// Shift and width of a contiguous bit mask, for 32-bit bit-field images.
struct MaskInfo {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // Fields of 8 or more bits keep their top 8 bits. Narrower fields are scaled to 0..255 with
  // rounding: a 5-bit value of 16 gives (16*255+15)/31 = 132, and 31 gives 255. A zero mask gives
  // 0.
  uint8_t extract(uint32_t v) const {
    if (mask == 0) return 0;
    const uint32_t raw = (v & mask) >> shift;
    if (bits >= 8) return static_cast<uint8_t>(raw >> (bits - 8));
    const uint32_t max = (1u << bits) - 1;
    return static_cast<uint8_t>((raw * 255 + max / 2) / max);
  }
};

// shift is the position of the lowest set bit, and bits counts the contiguous ones above it:
// 0x7C00 gives shift 10 and bits 5. Set bits above a gap are ignored.
MaskInfo maskInfo(uint32_t mask) {
  MaskInfo m;
  m.mask = mask;
  if (mask == 0) return m;
  while (((mask >> m.shift) & 1) == 0) ++m.shift;
  while (m.shift + m.bits < 32 && ((mask >> (m.shift + m.bits)) & 1)) ++m.bits;
  return m;
}

}  // namespace

// Reads the 14-byte file header, then either a 12-byte core header (16-bit size fields, 3-byte
// palette entries) or an info header of at least 40 bytes. Other header sizes, sizes that are not
// positive, pixel counts above maxPixels or kMaxPixels, other bit depths, and compression other
// than none or 32-bit bit fields fail with a message.
std::optional<Bitmap24> readBmp(std::string_view data, std::string* error, int64_t maxPixels) {
  const auto* d = reinterpret_cast<const uint8_t*>(data.data());
  const std::size_t size = data.size();
  if (size < 14 + 12 || d[0] != 'B' || d[1] != 'M') return fail(error, "not a BMP file");
  const uint32_t offBits = le32(d + 10);
  const uint32_t headerSize = le32(d + 14);
  // size is at least 26 here, so size - 14 cannot wrap.
  if (headerSize < 12 || headerSize > size - 14) return fail(error, "bad BMP header size");
  int64_t width, height;
  int bits;
  uint32_t compression = 0, colorsUsed = 0;
  std::size_t paletteEntrySize = 4;
  if (headerSize == 12) {
    width = le16(d + 18);
    height = static_cast<int16_t>(le16(d + 20));
    bits = le16(d + 24);
    paletteEntrySize = 3;
  } else if (headerSize >= 40) {
    width = static_cast<int32_t>(le32(d + 18));
    height = static_cast<int32_t>(le32(d + 22));
    bits = le16(d + 28);
    compression = le32(d + 30);
    colorsUsed = le32(d + 46);
  } else {
    return fail(error, "unsupported BMP header");
  }
  // A negative height means rows are stored top first; otherwise the last stored row is the top of
  // the image.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0) return fail(error, "BMP has no pixels");
  // width and height are int64_t, so their product cannot overflow.
  if (width * height > maxPixels || width * height > Bitmap24::kMaxPixels) {
    return fail(error, "BMP too large");
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    return fail(error, "unsupported BMP bit depth");
  }
  // Without bit fields, a 32-bit pixel takes red from bits 16–23, green from 8–15 and blue from
  // 0–7.
  MaskInfo masks[3] = {maskInfo(0xFF0000), maskInfo(0xFF00), maskInfo(0xFF)};
  if (compression == 3 && bits == 32) {
    // Bit fields: the three masks follow a 40-byte header or lie inside a longer one.
    if (14 + 40 + 12 > size) return fail(error, "truncated BMP masks");
    for (int i = 0; i < 3; ++i) masks[i] = maskInfo(le32(d + 14 + 40 + 4 * i));
  } else if (compression != 0) {
    return fail(error, "unsupported BMP compression");
  }

  std::vector<uint32_t> palette;
  if (bits <= 8) {
    const uint32_t maxColors = 1u << bits;
    // count is colorsUsed when it is between 1 and 2^bits, else 2^bits. It is then cut to the
    // entries that fit: an 8-bit file with colorsUsed 0 and 64 bytes before the pixel data gets 16
    // entries.
    uint32_t count = colorsUsed == 0 || colorsUsed > maxColors ? maxColors : colorsUsed;
    const std::size_t paletteStart = 14 + headerSize;
    // Writers often leave the count at 0 and store fewer entries: take those
    // that lie between the header and the pixel data.
    const std::size_t paletteEnd = std::min<std::size_t>(offBits, size);
    const std::size_t available = paletteEnd > paletteStart ? (paletteEnd - paletteStart) / paletteEntrySize : 0;
    count = static_cast<uint32_t>(std::min<std::size_t>(count, available));
    if (count == 0) return fail(error, "truncated BMP palette");
    palette.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* p = d + paletteStart + i * paletteEntrySize;
      // Entries are stored as blue, green, red and kept as 0xRRGGBB.
      palette[i] = uint32_t{p[2]} | uint32_t{p[1]} << 8 | uint32_t{p[0]} << 16;
    }
  }
  // Source rows are padded to four bytes: 3 pixels at 4 bits need 12 bits, giving a stride of 4.
  const int64_t srcStride = ((width * bits + 31) / 32) * 4;
  if (offBits > size || static_cast<uint64_t>(srcStride) * height > size - offBits) {
    return fail(error, "truncated BMP pixel data");
  }
  // Every pixel is written below.
  Bitmap24 out = Bitmap24::withUndefinedPixels(static_cast<int>(width), static_cast<int>(height));
  if (out.empty()) return fail(error, "BMP too large");
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* src = d + offBits + (topDown ? y : height - 1 - y) * srcStride;
    uint8_t* dst = out.row(static_cast<int>(y));
    if (bits == 24) {
      // Rows of blue, green, red bytes, as the bitmap keeps them.
      std::memcpy(dst, src, static_cast<std::size_t>(width) * 3);
      continue;
    }
    for (int64_t x = 0; x < width; ++x, dst += 3) {
      uint32_t color;
      switch (bits) {
        case 24: dst[0] = src[x * 3]; dst[1] = src[x * 3 + 1]; dst[2] = src[x * 3 + 2]; continue;
        case 32: {
          const uint32_t v = le32(src + x * 4);
          dst[0] = masks[2].extract(v);
          dst[1] = masks[1].extract(v);
          dst[2] = masks[0].extract(v);
          continue;
        }
        case 8: color = src[x]; break;
        // In a 4-bit byte, the even pixel is the high nibble; at 1 bit, the first pixel is the top
        // bit.
        case 4: color = (src[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F; break;
        default: color = (src[x / 8] >> (7 - x % 8)) & 1; break;
      }
      // A palette index past the last entry reads as black.
      const uint32_t c = color < palette.size() ? palette[color] : 0;
      dst[0] = static_cast<uint8_t>(c >> 16);
      dst[1] = static_cast<uint8_t>(c >> 8);
      dst[2] = static_cast<uint8_t>(c);
    }
  }
  return out;
}

// Writes a 54-byte header with a 40-byte info header, a positive height so rows run bottom up, one
// plane, 24 bits, and compression left at zero. The string starts all zero, so row padding is zero
// too, and an empty bitmap yields the header alone.
std::string writeBmp(const Bitmap24& bitmap) {
  const int w = bitmap.width(), h = bitmap.height();
  const uint32_t stride = static_cast<uint32_t>((w * 3 + 3) & ~3);
  const uint32_t imageSize = stride * static_cast<uint32_t>(h);
  std::string out(14 + 40 + imageSize, '\0');
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  auto put32 = [](uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
  };
  p[0] = 'B';
  p[1] = 'M';
  put32(p + 2, static_cast<uint32_t>(out.size()));
  put32(p + 10, 54);
  put32(p + 14, 40);
  put32(p + 18, static_cast<uint32_t>(w));
  put32(p + 22, static_cast<uint32_t>(h));
  p[26] = 1;
  p[28] = 24;
  put32(p + 34, imageSize);
  // In the BMP info header, the fields at offsets 38 and 42 hold the horizontal and vertical
  // resolution in pixels per metre.
  put32(p + 38, 2835);
  put32(p + 42, 2835);
  for (int y = 0; y < h; ++y) {
    // Bitmap row y goes to file row h-1-y, giving bottom-up order.
    std::memcpy(p + 54 + static_cast<std::size_t>(h - 1 - y) * stride, bitmap.row(y), static_cast<std::size_t>(w) * 3);
  }
  return out;
}

}  // namespace catalog::sys
