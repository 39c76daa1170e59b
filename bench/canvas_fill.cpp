// canvas_fill: fills and strokes 10,000 random paths on an A4 page at 300 DPI
// through the canvas, and the same paths with raw cairo, in one run; prints
// both times and their ratio (goal: the canvas at most 1.2 times raw cairo).
//
//   canvas_fill [REPEATS]    (default 5; the best time of each side counts)
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "pdf/canvas/picasso.h"

namespace {

constexpr int kWidth = 2480, kHeight = 3508;  // A4 at 300 DPI
constexpr int kPaths = 10000;
constexpr double kScale = 300.0 / 72;  // page matrix: user units are points

struct Segment {
  bool curve;
  double x1, y1, x2, y2, x3, y3;  // control points and end point (lines use x3, y3)
};

struct RandomPath {
  double x0, y0;
  std::vector<Segment> segments;
  bool stroke;
  double width;  // device pixels
  uint32_t color;  // 0x00BBGGRR
  bool winding;
};

std::vector<RandomPath> MakePaths() {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> px(0, kWidth), py(0, kHeight), step(-150, 150), w(1, 8);
  std::uniform_int_distribution<int> count(3, 8), coin(0, 1), byte(0, 255);
  std::vector<RandomPath> paths(kPaths);
  for (int i = 0; i < kPaths; ++i) {
    RandomPath& p = paths[size_t(i)];
    p.x0 = px(rng);
    p.y0 = py(rng);
    double x = p.x0, y = p.y0;
    const int n = count(rng);
    for (int k = 0; k < n; ++k) {
      Segment s{coin(rng) == 1, x + step(rng), y + step(rng), x + step(rng), y + step(rng), 0, 0};
      s.x3 = x + step(rng);
      s.y3 = y + step(rng);
      x = s.x3;
      y = s.y3;
      p.segments.push_back(s);
    }
    p.stroke = i % 2 == 1;
    p.width = w(rng);
    p.color = uint32_t(byte(rng)) | (uint32_t(byte(rng)) << 8) | (uint32_t(byte(rng)) << 16);
    p.winding = coin(rng) == 1;
  }
  return paths;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Through the canvas, as the page renderer draws: a 24-bit page bitmap, the
// page matrix as current transform, widths in user units.
double DrawWithCanvas(const std::vector<RandomPath>& paths, pdf::TBitmap& page) {
  page.Fill(0xFFFFFF);
  const auto start = std::chrono::steady_clock::now();
  {
    pdf::TPDFPicasso canvas;
    pdf::TGDIPlusSettings settings;
    pdf::InitGDIPlusSettings(settings);
    canvas.UseGDIPlusModel(page, settings);
    canvas.SetCurrentXForm(pdf::TPDFXForm{kScale, 0, 0, -kScale, 0, kHeight});
    canvas.SetMiterLimit(10);
    for (const RandomPath& p : paths) {
      canvas.SetFillMode(p.winding ? pdf::TPDFFillMode::pfWinding : pdf::TPDFFillMode::pfAlternate);
      canvas.BeginPath();
      canvas.MoveTo(p.x0, p.y0);
      for (const Segment& s : p.segments) {
        if (s.curve)
          canvas.AddBezierToPath(s.x1, s.y1, s.x2, s.y2, s.x3, s.y3);
        else
          canvas.AddLineToPath(s.x3, s.y3);
      }
      canvas.ClosePath();
      if (p.stroke) {
        canvas.SetStrokeColor(p.color);
        canvas.SetLineWidth(p.width / kScale);
        canvas.StrokePath();
      } else {
        canvas.SetFillColor(p.color);
        canvas.FillPath();
      }
    }
  }  // the canvas writes the page back into the bitmap here
  return Seconds(start);
}

double DrawWithCairo(const std::vector<RandomPath>& paths, cairo_surface_t* surface) {
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_surface_flush(surface);
  const auto start = std::chrono::steady_clock::now();
  cairo_set_miter_limit(cr, 10);
  for (const RandomPath& p : paths) {
    cairo_new_path(cr);
    cairo_move_to(cr, p.x0, p.y0);
    for (const Segment& s : p.segments) {
      if (s.curve)
        cairo_curve_to(cr, s.x1, s.y1, s.x2, s.y2, s.x3, s.y3);
      else
        cairo_line_to(cr, s.x3, s.y3);
    }
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, (p.color & 0xFF) / 255.0, ((p.color >> 8) & 0xFF) / 255.0, (p.color >> 16) / 255.0);
    if (p.stroke) {
      cairo_set_line_width(cr, p.width);
      cairo_stroke(cr);
    } else {
      cairo_set_fill_rule(cr, p.winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
      cairo_fill(cr);
    }
  }
  cairo_surface_flush(surface);
  const double t = Seconds(start);
  cairo_destroy(cr);
  return t;
}

// Mean absolute difference per channel between the two results.
double MeanDifference(const pdf::TBitmap& page, cairo_surface_t* surface) {
  const uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  uint64_t sum = 0;
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* a = page.ScanLine(y);
    const uint8_t* b = data + size_t(y) * size_t(stride);
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) sum += uint64_t(std::abs(int(a[x * 3 + c]) - int(b[x * 4 + c])));
  }
  return double(sum) / (double(kWidth) * kHeight * 3);
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::vector<RandomPath> paths = MakePaths();
  pdf::TBitmap page(kWidth, kHeight, pdf::TPixelFormat::pf24bit);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  double canvasBest = 1e30, cairoBest = 1e30;
  for (int r = 0; r < repeats; ++r) {
    canvasBest = std::min(canvasBest, DrawWithCanvas(paths, page));
    cairoBest = std::min(cairoBest, DrawWithCairo(paths, surface));
  }
  std::printf("canvas_fill: %d paths (half filled, half stroked) on %d x %d pixels, best of %d\n", kPaths, kWidth,
              kHeight, repeats);
  std::printf("  canvas (24-bit page, set-up and write-back included): %8.1f ms\n", canvasBest * 1000);
  std::printf("  raw cairo (RGB24 surface):                          %8.1f ms\n", cairoBest * 1000);
  std::printf("  ratio canvas / cairo: %.3f (goal: at most 1.2)\n", canvasBest / cairoBest);
  std::printf("  mean difference of the two pages: %.3f per channel\n", MeanDifference(page, surface));
  cairo_surface_destroy(surface);
  return 0;
}
