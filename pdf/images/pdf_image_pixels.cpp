#include "pdf/images/pdf_image_pixels.h"

#include <algorithm>
#include <cctype>
#include <cmath>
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

int WholeReduction(int Side, double Drawn) {
  if (!(Drawn > 0) || Side <= 1) return 1;
  const double f = std::floor(double(Side) / std::max(1.0, Drawn));
  return int(std::clamp(f, 1.0, double(Side)));
}

TBoxReducer::TBoxReducer(int SourceWidth, int SourceHeight, int FX, int FY, int Channels)
    : fSourceWidth(SourceWidth), fSourceHeight(SourceHeight), fFX(std::max(1, FX)), fFY(std::max(1, FY)),
      fChannels(Channels) {
  const int w = (SourceWidth + fFX - 1) / fFX, h = (SourceHeight + fFY - 1) / fFY;
  const TPixelFormat format = Channels == 1   ? TPixelFormat::pf8bit
                              : Channels == 3 ? TPixelFormat::pf24bit
                                              : TPixelFormat::pf32bit;
  fOut = TBitmap(w, h, format);
  if (Channels == 4) fOut.SetAlphaFormat(TAlphaFormat::afDefined);
  fSums.assign(size_t(w) * size_t(Channels), 0);
}

void TBoxReducer::AddRow(const uint8_t* Values) {
  if (fRow >= fSourceHeight) return;
  const int n = fChannels;
  uint32_t* sums = fSums.data();
  for (int x0 = 0; x0 < fSourceWidth; x0 += fFX, sums += n) {
    const int x1 = std::min(fSourceWidth, x0 + fFX);
    const uint8_t* v = Values + size_t(x0) * size_t(n);
    if (n == 1) {
      uint32_t s = 0;
      for (int x = x0; x < x1; ++x) s += *v++;
      sums[0] += s;
      continue;
    }
    for (int x = x0; x < x1; ++x, v += n)
      for (int c = 0; c < n; ++c) sums[c] += v[c];
  }
  ++fRow;
  if (++fRowsInBlock == fFY || fRow == fSourceHeight) Flush();
}

void TBoxReducer::Flush() {
  if (fRowsInBlock == 0) return;
  const int y = (fRow - 1) / fFY;
  uint8_t* dst = fOut.ScanLine(y);
  const int n = fChannels;
  for (int ox = 0; ox < fOut.Width(); ++ox) {
    const int columns = std::min(fFX, fSourceWidth - ox * fFX);
    const uint32_t count = uint32_t(columns) * uint32_t(fRowsInBlock);
    for (int c = 0; c < n; ++c) {
      uint32_t& s = fSums[size_t(ox) * size_t(n) + size_t(c)];
      dst[size_t(ox) * size_t(n) + size_t(c)] = uint8_t((s + count / 2) / count);
      s = 0;
    }
  }
  fRowsInBlock = 0;
}

TBitmap TBoxReducer::Result() {
  Flush();
  return std::move(fOut);
}

TBitmap ReduceBitmapBox(const TBitmap& Source, int FX, int FY) {
  const int w = Source.Width(), h = Source.Height();
  const TPixelFormat pf = Source.PixelFormat();
  const auto& palette = Source.Palette();
  const bool indexed = pf == TPixelFormat::pf1bit || pf == TPixelFormat::pf8bit;
  const bool grey = indexed && std::all_of(palette.begin(), palette.end(), [](const TPaletteEntry& e) {
                      return e.Red == e.Green && e.Green == e.Blue && e.Alpha == 255;
                    });
  const bool alpha = pf == TPixelFormat::pf32bit && Source.AlphaFormat() == TAlphaFormat::afDefined;
  const bool paletteAlpha = indexed && std::any_of(palette.begin(), palette.end(),
                                                   [](const TPaletteEntry& e) { return e.Alpha != 255; });
  const int channels = grey ? 1 : alpha || paletteAlpha ? 4 : 3;
  TBoxReducer reducer(w, h, FX, FY, channels);
  std::vector<uint8_t> row(size_t(w) * size_t(std::max(channels, 3)));
  for (int y = 0; y < h; ++y) {
    if (grey) {
      MaskRowBlue(Source, y, row.data());
    } else if (paletteAlpha) {
      const uint8_t* src = Source.ScanLine(y);
      for (int x = 0; x < w; ++x) {
        const size_t i = pf == TPixelFormat::pf1bit ? (src[x >> 3] >> (7 - (x & 7))) & 1 : src[x];
        const TPaletteEntry e = i < palette.size() ? palette[i] : TPaletteEntry{};
        uint8_t* p = &row[size_t(x) * 4];
        p[0] = e.Blue, p[1] = e.Green, p[2] = e.Red, p[3] = e.Alpha;
      }
    } else if (alpha) {
      std::memcpy(row.data(), Source.ScanLine(y), size_t(w) * 4);
    } else {
      ExpandRowBGR(Source, y, row.data());
    }
    reducer.AddRow(row.data());
  }
  return reducer.Result();
}

// The Decode ranges of Components components as byte tables (sample byte to
// decoded byte); empty when the array is missing, too short or maps every
// component onto itself.
std::vector<std::array<uint8_t, 256>> DecodeByteTables(const std::string& Decode, int Components) {
  const std::vector<double> v = NumbersOfArrayText(Decode);
  if (v.size() < size_t(2 * Components)) return {};
  bool identity = true;
  for (int i = 0; i < Components; ++i) identity = identity && v[size_t(2 * i)] == 0 && v[size_t(2 * i + 1)] == 1;
  if (identity) return {};
  std::vector<std::array<uint8_t, 256>> tables(static_cast<size_t>(Components));
  for (int i = 0; i < Components; ++i) {
    const double low = v[size_t(2 * i)], high = v[size_t(2 * i + 1)];
    for (int s = 0; s < 256; ++s) {
      const double d = (low + s / 255.0 * (high - low)) * 255.0;
      tables[size_t(i)][size_t(s)] = uint8_t(std::lround(std::clamp(d, 0.0, 255.0)));
    }
  }
  return tables;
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
