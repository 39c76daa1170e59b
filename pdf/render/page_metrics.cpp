#include "pdf/render/page_metrics.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>

#include "pdf/canvas/bitmap.h"

namespace pdf {
namespace {

// Channel values of A that no value of B within one pixel matches.
uint64_t Unmatched(const TRGBPicture& A, const TRGBPicture& B, int W, int H) {
  uint64_t count = 0;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int a = A.At(x, y, c);
        if (std::abs(a - B.At(x, y, c)) <= 64) continue;
        bool matched = false;
        for (int dy = -1; dy <= 1 && !matched; ++dy) {
          const int yy = y + dy;
          if (yy < 0 || yy >= H) continue;
          for (int dx = -1; dx <= 1; ++dx) {
            const int xx = x + dx;
            if (xx < 0 || xx >= W) continue;
            if (std::abs(a - B.At(xx, yy, c)) <= 64) {
              matched = true;
              break;
            }
          }
        }
        if (!matched) ++count;
      }
    }
  }
  return count;
}

// Mean of 4 x 4 blocks (partial blocks at the edges averaged over what they hold).
std::vector<double> Reduced(const TRGBPicture& P, int W, int H, int& RW, int& RH) {
  RW = (W + 3) / 4;
  RH = (H + 3) / 4;
  std::vector<double> out(size_t(RW) * size_t(RH) * 3, 0.0);
  std::vector<int> counts(size_t(RW) * size_t(RH), 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const size_t cell = size_t(y / 4) * size_t(RW) + size_t(x / 4);
      ++counts[cell];
      for (int c = 0; c < 3; ++c) out[cell * 3 + size_t(c)] += P.At(x, y, c);
    }
  for (size_t i = 0; i < counts.size(); ++i)
    for (int c = 0; c < 3; ++c) out[i * 3 + size_t(c)] /= std::max(counts[i], 1);
  return out;
}

}  // namespace

bool TRGBPicture::LoadPPM(const std::string& FileName) {
  std::ifstream f(FileName, std::ios::binary);
  if (!f) return false;
  std::string magic;
  int maxval = 0;
  f >> magic >> Width >> Height >> maxval;
  if (magic != "P6" || Width <= 0 || Height <= 0 || maxval != 255 || Width > 100000 || Height > 100000) return false;
  f.get();
  Pixels.assign(size_t(Width) * size_t(Height) * 3, 0);
  f.read(reinterpret_cast<char*>(Pixels.data()), std::streamsize(Pixels.size()));
  return bool(f);
}

bool TRGBPicture::LoadBMP(const std::string& Bytes) {
  TBitmap bitmap;
  try {
    bitmap.LoadFromBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()));
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  } catch (const EBitmapError&) {
    return false;
  }
  Width = bitmap.Width();
  Height = bitmap.Height();
  Pixels.resize(size_t(Width) * size_t(Height) * 3);
  for (int y = 0; y < Height; ++y) {
    const uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < Width; ++x) {
      uint8_t* p = &Pixels[(size_t(y) * size_t(Width) + size_t(x)) * 3];
      p[0] = row[x * 3 + 2];
      p[1] = row[x * 3 + 1];
      p[2] = row[x * 3];
    }
  }
  return true;
}

TPageMetrics ComparePictures(const TRGBPicture& A, const TRGBPicture& B) {
  TPageMetrics m;
  m.SameSize = A.Width == B.Width && A.Height == B.Height;
  const int W = std::min(A.Width, B.Width), H = std::min(A.Height, B.Height);
  if (W <= 0 || H <= 0) {
    m.ShareOff = m.RawShareOff = 1;
    m.MeanError = 255;
    return m;
  }
  const double values = double(W) * H * 3;
  uint64_t raw = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < 3; ++c) raw += std::abs(A.At(x, y, c) - B.At(x, y, c)) > 64;
  m.RawShareOff = double(raw) / values;
  m.ShareOff = double(std::max(Unmatched(A, B, W, H), Unmatched(B, A, W, H))) / values;
  int rw = 0, rh = 0;
  const std::vector<double> ra = Reduced(A, W, H, rw, rh), rb = Reduced(B, W, H, rw, rh);
  double sum = 0;
  for (size_t i = 0; i < ra.size(); ++i) sum += std::abs(ra[i] - rb[i]);
  m.MeanError = sum / double(ra.size());
  return m;
}

}  // namespace pdf
