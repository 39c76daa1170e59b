// Test helpers for the canvas: a spy library that records selected calls of
// the flat interface and forwards them to the built-in one, and a small page
// fixture. For tests only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pdf/canvas/gdiplus_binding.h"
#include "pdf/canvas/picasso.h"

namespace pdf::testing {

struct SpyLog {
  std::vector<std::pair<float, uint32_t>> pens;  // width, colour
  std::vector<std::vector<float>> dashArrays;
  std::vector<float> dashOffsets;
  std::vector<std::string> penStyle;  // "join N", "start N", "end N", "dash N", "miter X"
  std::vector<uint32_t> solidFills;
  std::vector<std::vector<float>> beziers;
  std::vector<std::pair<std::string, int>> modes;  // quality mode calls in order
  std::vector<int> paintedPointCounts;  // points of each path filled or stroked
  int startups = 0, shutdowns = 0, clipPaths = 0;

  void Clear() { *this = SpyLog{}; }
};

inline SpyLog& Spy() {
  static SpyLog log;
  return log;
}

template <typename F>
F Builtin(const char* name) {
  return reinterpret_cast<F>(gfx::BuiltinGdiplusLibrary().at(name));
}

#define QUENDRAL_SPY_FORWARD(name, ...) \
  Builtin<decltype(gfx::TGdiplusFunctions::name)>(#name)(__VA_ARGS__)

inline TGPStatus SpyCreatePen1(uint32_t argb, float width, gfx::Unit unit, gfx::GpPen** pen) {
  Spy().pens.emplace_back(width, argb);
  return QUENDRAL_SPY_FORWARD(GdipCreatePen1, argb, width, unit, pen);
}
inline TGPStatus SpySetPenDashArray(gfx::GpPen* pen, const float* d, int n) {
  Spy().dashArrays.emplace_back(d, d + n);
  return QUENDRAL_SPY_FORWARD(GdipSetPenDashArray, pen, d, n);
}
inline TGPStatus SpySetPenDashOffset(gfx::GpPen* pen, float o) {
  Spy().dashOffsets.push_back(o);
  return QUENDRAL_SPY_FORWARD(GdipSetPenDashOffset, pen, o);
}
inline TGPStatus SpySetPenLineJoin(gfx::GpPen* pen, gfx::LineJoin j) {
  Spy().penStyle.push_back("join " + std::to_string(int(j)));
  return QUENDRAL_SPY_FORWARD(GdipSetPenLineJoin, pen, j);
}
inline TGPStatus SpySetPenStartCap(gfx::GpPen* pen, gfx::LineCap c) {
  Spy().penStyle.push_back("start " + std::to_string(int(c)));
  return QUENDRAL_SPY_FORWARD(GdipSetPenStartCap, pen, c);
}
inline TGPStatus SpySetPenEndCap(gfx::GpPen* pen, gfx::LineCap c) {
  Spy().penStyle.push_back("end " + std::to_string(int(c)));
  return QUENDRAL_SPY_FORWARD(GdipSetPenEndCap, pen, c);
}
inline TGPStatus SpySetPenDashCap(gfx::GpPen* pen, gfx::DashCap c) {
  Spy().penStyle.push_back("dash " + std::to_string(int(c)));
  return QUENDRAL_SPY_FORWARD(GdipSetPenDashCap197819, pen, c);
}
inline TGPStatus SpySetPenMiterLimit(gfx::GpPen* pen, float l) {
  Spy().penStyle.push_back("miter " + std::to_string(l));
  return QUENDRAL_SPY_FORWARD(GdipSetPenMiterLimit, pen, l);
}
inline TGPStatus SpyCreateSolidFill(uint32_t argb, gfx::GpBrush** b) {
  Spy().solidFills.push_back(argb);
  return QUENDRAL_SPY_FORWARD(GdipCreateSolidFill, argb, b);
}
inline TGPStatus SpyAddPathBezier(gfx::GpPath* p, float x1, float y1, float x2, float y2, float x3, float y3,
                                  float x4, float y4) {
  Spy().beziers.push_back({x1, y1, x2, y2, x3, y3, x4, y4});
  return QUENDRAL_SPY_FORWARD(GdipAddPathBezier, p, x1, y1, x2, y2, x3, y3, x4, y4);
}
inline TGPStatus SpySetSmoothingMode(gfx::GpGraphics* g, int m) {
  Spy().modes.emplace_back("smoothing", m);
  return QUENDRAL_SPY_FORWARD(GdipSetSmoothingMode, g, m);
}
inline TGPStatus SpySetInterpolationMode(gfx::GpGraphics* g, int m) {
  Spy().modes.emplace_back("interpolation", m);
  return QUENDRAL_SPY_FORWARD(GdipSetInterpolationMode, g, m);
}
inline TGPStatus SpySetPixelOffsetMode(gfx::GpGraphics* g, int m) {
  Spy().modes.emplace_back("offset", m);
  return QUENDRAL_SPY_FORWARD(GdipSetPixelOffsetMode, g, m);
}
inline TGPStatus SpyStartup(uintptr_t* token, const gfx::GdiplusStartupInput* in, gfx::GdiplusStartupOutput* out) {
  ++Spy().startups;
  return QUENDRAL_SPY_FORWARD(GdiplusStartup, token, in, out);
}
inline void SpyShutdown(uintptr_t token) {
  ++Spy().shutdowns;
  QUENDRAL_SPY_FORWARD(GdiplusShutdown, token);
}
inline TGPStatus SpySetClipPath(gfx::GpGraphics* g, gfx::GpPath* p, gfx::CombineMode m) {
  ++Spy().clipPaths;
  return QUENDRAL_SPY_FORWARD(GdipSetClipPath, g, p, m);
}

inline TGPStatus SpyFillPath(gfx::GpGraphics* g, gfx::GpBrush* b, gfx::GpPath* p) {
  Spy().paintedPointCounts.push_back(p ? p->PointCount() : -1);
  return QUENDRAL_SPY_FORWARD(GdipFillPath, g, b, p);
}
inline TGPStatus SpyDrawPath(gfx::GpGraphics* g, gfx::GpPen* pen, gfx::GpPath* p) {
  Spy().paintedPointCounts.push_back(p ? p->PointCount() : -1);
  return QUENDRAL_SPY_FORWARD(GdipDrawPath, g, pen, p);
}

#undef QUENDRAL_SPY_FORWARD

// The built-in library with the spies in place.
inline gfx::TGdiplusLibrary SpyLibrary() {
  gfx::TGdiplusLibrary lib = gfx::BuiltinGdiplusLibrary();
  auto put = [&](const char* name, auto fn) { lib[name] = reinterpret_cast<gfx::TGdiplusProc>(fn); };
  put("GdipCreatePen1", &SpyCreatePen1);
  put("GdipSetPenDashArray", &SpySetPenDashArray);
  put("GdipSetPenDashOffset", &SpySetPenDashOffset);
  put("GdipSetPenLineJoin", &SpySetPenLineJoin);
  put("GdipSetPenStartCap", &SpySetPenStartCap);
  put("GdipSetPenEndCap", &SpySetPenEndCap);
  put("GdipSetPenDashCap197819", &SpySetPenDashCap);
  put("GdipSetPenMiterLimit", &SpySetPenMiterLimit);
  put("GdipCreateSolidFill", &SpyCreateSolidFill);
  put("GdipAddPathBezier", &SpyAddPathBezier);
  put("GdipSetSmoothingMode", &SpySetSmoothingMode);
  put("GdipSetInterpolationMode", &SpySetInterpolationMode);
  put("GdipSetPixelOffsetMode", &SpySetPixelOffsetMode);
  put("GdiplusStartup", &SpyStartup);
  put("GdiplusShutdown", &SpyShutdown);
  put("GdipSetClipPath", &SpySetClipPath);
  put("GdipFillPath", &SpyFillPath);
  put("GdipDrawPath", &SpyDrawPath);
  return lib;
}

// Settings that load the spy library (registered under "spy.dll").
inline TGDIPlusSettings SpySettings() {
  RegisterGDIPlusLibrary(u"spy.dll", SpyLibrary());
  Spy().Clear();
  TGDIPlusSettings s;
  InitGDIPlusSettings(s);
  s.FileName = u"spy.dll";
  return s;
}

// A white 24-bit page with a canvas in the full model on it.
struct CanvasPage {
  TBitmap bitmap;
  TPDFPicasso canvas;
  explicit CanvasPage(const TGDIPlusSettings& settings, int w = 100, int h = 100)
      : bitmap(w, h, TPixelFormat::pf24bit) {
    bitmap.Fill(0xFFFFFF);
    canvas.UseGDIPlusModel(bitmap, settings);
    canvas.SetCurrentXForm(IdentityXForm());
  }
  uint32_t At(int x, int y) {
    canvas.Flush();
    return bitmap.GetPixel(x, y);
  }
  void Rect(double x0, double y0, double x1, double y1) {
    canvas.MoveTo(x0, y0);
    canvas.AddLineToPath(x1, y0);
    canvas.AddLineToPath(x1, y1);
    canvas.AddLineToPath(x0, y1);
    canvas.ClosePath();
  }
};

inline TGDIPlusSettings DefaultSettings() {
  TGDIPlusSettings s;
  InitGDIPlusSettings(s);
  return s;
}

}  // namespace pdf::testing
