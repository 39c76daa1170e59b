/*
 * Scales a source picture into a target rectangle of a 32-bit destination, writing only where that
 * rectangle overlaps the destination. resampleInto picks the method: a straight copy at equal
 * size, nearest neighbour for rtRough, or a separable filter (box average, tent or three-lobe
 * Lanczos) for the others. The filter builds weight lists per target column and per target row. A
 * horizontal pass then filters only the source rows the visible rows need into a float buffer, and
 * a vertical pass writes from that buffer into the destination.
 */
#include "ui/renderers/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace ui {
namespace {

// The weights by which one destination pixel of a row (or column) mixes
// the source pixels first .. first + weights.size() - 1.
struct Contribution {
  // Index of the first weighted source pixel, always within 0 .. sourceCount - 1.
  int first = 0;
  // Normalised to sum to 1, so a flat colour stays flat; Lanczos weights can be negative.
  std::vector<float> weights;
};

double sinc(double x) {
  // The limit of sin(pi x) / (pi x) at 0, which also avoids dividing by zero.
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double lanczos3(double x) {
  x = std::abs(x);
  // Zero from distance 3 on, matching the radius 3.0 passed for rtHighQu.
  return x < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
}

double tent(double x) {
  x = std::abs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

// Weights of a kernel filter for `count` destination pixels from `sourceCount`
// source pixels. When shrinking, the kernel is widened by the scale so that
// every source pixel contributes.
std::vector<Contribution> kernelContributions(int sourceCount, int count, double (*kernel)(double), double radius) {
  std::vector<Contribution> out(static_cast<std::size_t>(count));
  // Shrinking 1000 to 250 with the tent gives scale 4, so the kernel is stretched four times and
  // reaches 4 source pixels each way; enlarging keeps widen at 1.
  const double scale = double(sourceCount) / count;
  const double widen = std::max(1.0, scale);
  const double support = radius * widen;
  for (int i = 0; i < count; ++i) {
    // Pixel centres are matched, not edges: destination pixel 0 of 250 sits at source 0.5 * 4 -
    // 0.5 = 1.5, giving lo = -3 and hi = 6.
    const double centre = (i + 0.5) * scale - 0.5;
    const int lo = int(std::floor(centre - support));
    const int hi = int(std::ceil(centre + support));
    Contribution& c = out[std::size_t(i)];
    // Edge pixels repeat beyond the border, so their weights are folded
    // into the first and last source pixel.
    c.first = std::clamp(lo, 0, sourceCount - 1);
    const int last = std::clamp(hi, 0, sourceCount - 1);
    c.weights.assign(std::size_t(last - c.first + 1), 0.0f);
    double sum = 0;
    for (int j = lo; j <= hi; ++j) {
      // Dividing by widen stretches the kernel over the wider span; a j outside the source adds to
      // the clamped edge entry, so j = -3 .. -1 land on pixel 0.
      const double w = kernel((j - centre) / widen);
      if (w == 0.0) continue;
      const int k = std::clamp(j, 0, sourceCount - 1) - c.first;
      c.weights[std::size_t(k)] += float(w);
      sum += w;
    }
    if (sum == 0.0) {
      // A kernel that misses every pixel: take the nearest one.
      c.weights.assign(1, 1.0f);
      c.first = std::clamp(int(std::lround(centre)), 0, sourceCount - 1);
      continue;
    }
    // Restores a total of 1 after the kernel was sampled at whole pixels and widened.
    for (float& w : c.weights) w = float(w / sum);
  }
  return out;
}

// Weights of the box average: each destination pixel covers an interval of
// the source, and each source pixel weighs by how much of it lies inside.
std::vector<Contribution> boxContributions(int sourceCount, int count) {
  std::vector<Contribution> out(static_cast<std::size_t>(count));
  const double scale = double(sourceCount) / count;
  for (int i = 0; i < count; ++i) {
    // Shrinking 10 to 4 gives scale 2.5: pixel 1 covers 2.5 .. 5, so source pixels 2, 3 and 4
    // weigh 0.5, 1 and 1, then 0.2, 0.4 and 0.4 after dividing by 2.5.
    double from = i * scale;
    double to = (i + 1) * scale;
    if (to - from < 1.0) {
      // Enlarging: the pixel whose area holds the centre.
      const double centre = (from + to) / 2;
      // Enlarging 4 to 10: pixel 3 covers 1.2 .. 1.6, centre 1.4, so it takes source pixel 1
      // alone.
      from = std::floor(centre);
      to = from + 1;
    }
    Contribution& c = out[std::size_t(i)];
    c.first = std::clamp(int(std::floor(from)), 0, sourceCount - 1);
    // Clamped below by first, so at least one weight is always produced.
    const int last = std::clamp(int(std::ceil(to)) - 1, c.first, sourceCount - 1);
    double sum = 0;
    for (int j = c.first; j <= last; ++j) {
      const double w = std::min<double>(to, j + 1) - std::max<double>(from, j);
      c.weights.push_back(float(std::max(0.0, w)));
      sum += std::max(0.0, w);
    }
    // Reached only when every overlap was zero; the single weight goes to the already clamped
    // first pixel.
    if (sum <= 0) {
      c.weights.assign(1, 1.0f);
      continue;
    }
    for (float& w : c.weights) w = float(w / sum);
  }
  return out;
}

std::vector<Contribution> contributions(int sourceCount, int count, TResamplerType type) {
  switch (type) {
    case TResamplerType::rtMedium: return boxContributions(sourceCount, count);
    case TResamplerType::rtMediumPlus: return kernelContributions(sourceCount, count, tent, 1.0);
    case TResamplerType::rtHighQu: return kernelContributions(sourceCount, count, lanczos3, 3.0);
    // rtRough gives no weights; resampleInto sends that type to nearest, so filtered never
    // receives it.
    case TResamplerType::rtRough: break;
  }
  return {};
}

// Rounds and clamps to 0 .. 255, since Lanczos sums can overshoot above 255 or below 0.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

void nearest(const QImage& src, QImage& dest, const QRect& target, const QRect& visible) {
  const int sw = src.width(), sh = src.height();
  std::vector<int> columns(std::size_t(visible.width()));
  for (int x = visible.left(); x <= visible.right(); ++x) {
    // Source column under the destination pixel's centre, in integers: (2 dx + 1) * sw / (2 tw).
    // With sw = 3 and tw = 6, dx 0, 3 and 5 give 0, 1 and 2. The 64-bit products avoid overflow,
    // and each column is worked out once for all rows.
    const int sx = int((int64_t(x - target.left()) * 2 + 1) * sw / (int64_t(target.width()) * 2));
    columns[std::size_t(x - visible.left())] = std::clamp(sx, 0, sw - 1);
  }
  for (int y = visible.top(); y <= visible.bottom(); ++y) {
    const int sy = std::clamp(int((int64_t(y - target.top()) * 2 + 1) * sh / (int64_t(target.height()) * 2)), 0, sh - 1);
    const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(sy));
    auto* out = reinterpret_cast<uint32_t*>(dest.scanLine(y));
    for (int x = visible.left(); x <= visible.right(); ++x) out[x] = in[columns[std::size_t(x - visible.left())]];
  }
}

void filtered(const QImage& src, QImage& dest, const QRect& target, const QRect& visible, TResamplerType type) {
  const int sw = src.width(), sh = src.height();
  const std::vector<Contribution> cols = contributions(sw, target.width(), type);
  const std::vector<Contribution> rows = contributions(sh, target.height(), type);

  // The source rows that the visible destination rows need.
  const Contribution& firstRow = rows[std::size_t(visible.top() - target.top())];
  const Contribution& lastRow = rows[std::size_t(visible.bottom() - target.top())];
  const int rowFrom = firstRow.first;
  int rowTo = lastRow.first + int(lastRow.weights.size()) - 1;
  // The range is widened over every visible row rather than trusting only the last one.
  for (int y = visible.top(); y <= visible.bottom(); ++y) {
    const Contribution& c = rows[std::size_t(y - target.top())];
    rowTo = std::max(rowTo, c.first + int(c.weights.size()) - 1);
  }

  // Horizontal pass over those rows into four float channels.
  const int vw = visible.width();
  // Only the visible width is kept, four floats per pixel (alpha, red, green, blue); source row sy
  // starts at (sy - rowFrom) * vw * 4.
  std::vector<float> mid(std::size_t(rowTo - rowFrom + 1) * std::size_t(vw) * 4);
  for (int sy = rowFrom; sy <= rowTo; ++sy) {
    const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(sy));
    float* out = &mid[std::size_t(sy - rowFrom) * std::size_t(vw) * 4];
    for (int x = 0; x < vw; ++x) {
      const Contribution& c = cols[std::size_t(visible.left() + x - target.left())];
      float a = 0, r = 0, g = 0, b = 0;
      for (std::size_t k = 0; k < c.weights.size(); ++k) {
        // Each of the four bytes is weighted separately, alpha alongside the colours.
        const uint32_t p = in[c.first + int(k)];
        const float w = c.weights[k];
        a += w * float(p >> 24);
        r += w * float((p >> 16) & 0xFF);
        g += w * float((p >> 8) & 0xFF);
        b += w * float(p & 0xFF);
      }
      out[4 * x] = a;
      out[4 * x + 1] = r;
      out[4 * x + 2] = g;
      out[4 * x + 3] = b;
    }
  }

  // Vertical pass into the destination.
  for (int y = visible.top(); y <= visible.bottom(); ++y) {
    const Contribution& c = rows[std::size_t(y - target.top())];
    auto* out = reinterpret_cast<uint32_t*>(dest.scanLine(y)) + visible.left();
    for (int x = 0; x < vw; ++x) {
      float a = 0, r = 0, g = 0, b = 0;
      for (std::size_t k = 0; k < c.weights.size(); ++k) {
        // The horizontally filtered value of source row c.first + k; rowFrom .. rowTo covers every
        // such row by construction.
        const float* p = &mid[(std::size_t(c.first + int(k) - rowFrom) * std::size_t(vw) + std::size_t(x)) * 4];
        const float w = c.weights[k];
        a += w * p[0];
        r += w * p[1];
        g += w * p[2];
        b += w * p[3];
      }
      out[x] = uint32_t(toByte(a)) << 24 | uint32_t(toByte(r)) << 16 | uint32_t(toByte(g)) << 8 | toByte(b);
    }
  }
}

}  // namespace

void resampleInto(const QImage& source, QImage& dest, const QRect& target, TResamplerType type) {
  // Does nothing for a null source, an empty target, a destination that is not RGB32 or ARGB32, or
  // a target wholly outside the destination.
  if (source.isNull() || target.isEmpty()) return;
  if (dest.format() != QImage::Format_RGB32 && dest.format() != QImage::Format_ARGB32) return;
  const QRect visible = target.intersected(dest.rect());
  if (visible.isEmpty()) return;
  // Other source formats are converted, so every path can read pixels as 32-bit ARGB words.
  const QImage src = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                         ? source
                         : source.convertToFormat(QImage::Format_ARGB32);
  if (target.size() == src.size()) {
    // One to one: a plain copy, whatever the resampler.
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
      // Source rows and columns are offset by the target's corner, so a target partly off the
      // destination copies only its visible part.
      const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(y - target.top()));
      auto* out = reinterpret_cast<uint32_t*>(dest.scanLine(y));
      std::copy_n(in + (visible.left() - target.left()), visible.width(), out + visible.left());
    }
    return;
  }
  if (type == TResamplerType::rtRough) nearest(src, dest, target, visible);
  else filtered(src, dest, target, visible, type);
}

}  // namespace ui
