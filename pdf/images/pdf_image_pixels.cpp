#include "pdf/images/pdf_image_pixels.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "pdf/core/base/pdf_number_text.h"

namespace pdf {

void ExpandRowBGR(const TBitmap& Bitmap, int Y, uint8_t* BGR) {
  const uint8_t* src = Bitmap.ScanLine(Y);
  const int w = Bitmap.Width();
  const auto& palette = Bitmap.Palette();
  auto entry = [&](size_t i, uint8_t* out) {
    if (i < palette.size())
      out[0] = palette[i].Blue, out[1] = palette[i].Green, out[2] = palette[i].Red;
    else
      out[0] = out[1] = out[2] = 0;
  };
  switch (Bitmap.PixelFormat()) {
    case TPixelFormat::pf1bit:
      for (int x = 0; x < w; ++x) entry((src[x >> 3] >> (7 - (x & 7))) & 1, BGR + 3 * x);
      break;
    case TPixelFormat::pf8bit:
      for (int x = 0; x < w; ++x) entry(src[x], BGR + 3 * x);
      break;
    case TPixelFormat::pf24bit: std::memcpy(BGR, src, size_t(w) * 3); break;
    case TPixelFormat::pf32bit:
      for (int x = 0; x < w; ++x) BGR[3 * x] = src[4 * x], BGR[3 * x + 1] = src[4 * x + 1], BGR[3 * x + 2] = src[4 * x + 2];
      break;
  }
}

void MaskRowBlue(const TBitmap& Mask, int Y, uint8_t* Out) {
  const uint8_t* src = Mask.ScanLine(Y);
  const int w = Mask.Width();
  const auto& palette = Mask.Palette();
  auto blue = [&](size_t i) { return i < palette.size() ? palette[i].Blue : uint8_t(0); };
  switch (Mask.PixelFormat()) {
    case TPixelFormat::pf1bit:
      for (int x = 0; x < w; ++x) Out[x] = blue((src[x >> 3] >> (7 - (x & 7))) & 1);
      break;
    case TPixelFormat::pf8bit:
      for (int x = 0; x < w; ++x) Out[x] = blue(src[x]);
      break;
    case TPixelFormat::pf24bit:
      for (int x = 0; x < w; ++x) Out[x] = src[3 * x];
      break;
    case TPixelFormat::pf32bit:
      for (int x = 0; x < w; ++x) Out[x] = src[4 * x];
      break;
  }
}

TBitmap ScaleBitmapNearest(const TBitmap& Source, int Width, int Height) {
  TBitmap out(Width, Height, Source.PixelFormat());
  out.SetPalette(Source.Palette());
  out.SetAlphaFormat(Source.AlphaFormat());
  if (Source.Empty()) return out;
  const int sw = Source.Width(), sh = Source.Height();
  std::vector<int> columns(static_cast<size_t>(Width));
  for (int x = 0; x < Width; ++x) columns[size_t(x)] = int((int64_t(2 * x + 1) * sw) / (int64_t(2) * Width));
  for (int y = 0; y < Height; ++y) {
    const int sy = int((int64_t(2 * y + 1) * sh) / (int64_t(2) * Height));
    const uint8_t* src = Source.ScanLine(sy);
    uint8_t* dst = out.ScanLine(y);
    switch (Source.PixelFormat()) {
      case TPixelFormat::pf1bit:
        std::memset(dst, 0, (size_t(Width) + 7) / 8);
        for (int x = 0; x < Width; ++x) {
          const int s = columns[size_t(x)];
          if ((src[s >> 3] >> (7 - (s & 7))) & 1) dst[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
        break;
      case TPixelFormat::pf8bit:
        for (int x = 0; x < Width; ++x) dst[x] = src[columns[size_t(x)]];
        break;
      case TPixelFormat::pf24bit:
        for (int x = 0; x < Width; ++x) std::memcpy(dst + 3 * x, src + 3 * columns[size_t(x)], 3);
        break;
      case TPixelFormat::pf32bit:
        for (int x = 0; x < Width; ++x) std::memcpy(dst + 4 * x, src + 4 * columns[size_t(x)], 4);
        break;
    }
  }
  return out;
}

std::vector<double> NumbersOfArrayText(const std::string& Text) {
  std::vector<double> values;
  auto space = [&](size_t i) { return Text[i] == ' ' || Text[i] == '\n' || Text[i] == '\r' || Text[i] == '\t'; };
  size_t i = 0;
  while (i < Text.size() && space(i)) ++i;
  if (i >= Text.size() || Text[i] != '[') return values;
  ++i;
  while (i < Text.size() && values.size() < 64) {
    while (i < Text.size() && space(i)) ++i;
    size_t j = i;
    while (j < Text.size() &&
           (std::isdigit(static_cast<unsigned char>(Text[j])) || Text[j] == '.' || Text[j] == '-' || Text[j] == '+'))
      ++j;
    if (j == i) break;
    values.push_back(FastStrToFloat(std::string_view(Text).substr(i, j - i)));
    i = j;
  }
  return values;
}

}  // namespace pdf
