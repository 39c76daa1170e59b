#include "pdf/canvas/gfx/flat_api.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <type_traits>

namespace pdf::gfx {

namespace {

std::atomic<int> gStartups{0};
std::atomic<uintptr_t> gNextToken{1};

// Runs a call and turns exceptions into statuses: nothing leaves the interface.
template <typename F>
TGPStatus Guarded(F f) noexcept {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return TGPStatus::gsOutOfMemory;
  } catch (const EBitmapError&) {
    return TGPStatus::gsInvalidParameter;
  } catch (...) {
    return TGPStatus::gsGenericError;
  }
}

constexpr TGPStatus kOk = TGPStatus::gsOk;
constexpr TGPStatus kInvalid = TGPStatus::gsInvalidParameter;
constexpr TGPStatus kNotImplemented = TGPStatus::gsNotImplemented;

std::string Utf8Of(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; p && *p; ++p) {
    uint32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
      ++p;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

template <typename T>
TGPStatus Release(std::unique_ptr<T> object, T** out) {
  *out = object.release();
  return kOk;
}

template <typename T>
TGPStatus Delete(T* object) {
  if (!object) return kInvalid;
  std::unique_ptr<T> owned(object);
  return kOk;
}

TGPStatus NotificationHook(uintptr_t* token) {
  if (!token) return kInvalid;
  *token = gNextToken++;
  return kOk;
}

void NotificationUnhook(uintptr_t) {}

// ---------------------------------------------------------------------------
// Start-up

TGPStatus GdiplusStartup(uintptr_t* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  if (!token || !input) return kInvalid;
  if (input->GdiplusVersion != 1) return TGPStatus::gsUnsupportedGdiplusVersion;
  if (input->SuppressBackgroundThread && !output) return kInvalid;
  if (output) {
    output->NotificationHook = NotificationHook;
    output->NotificationUnhook = NotificationUnhook;
  }
  ++gStartups;
  *token = gNextToken++;
  return kOk;
}

void GdiplusShutdown(uintptr_t) {
  int n = gStartups.load();
  while (n > 0 && !gStartups.compare_exchange_weak(n, n - 1)) {
  }
}

// ---------------------------------------------------------------------------
// Graphics

TGPStatus GdipCreateFromHDC(HDC hdc, GpGraphics** graphics) {
  if (!hdc || !graphics) return kInvalid;
  return Guarded([&] {
    std::unique_ptr<Graphics> g;
    const TGPStatus s = Graphics::FromBitmap(*hdc, g);
    if (s != kOk) return s;
    return Release(std::move(g), graphics);
  });
}

TGPStatus GdipDeleteGraphics(GpGraphics* graphics) { return Delete(graphics); }

TGPStatus GdipSetSmoothingMode(GpGraphics* g, int mode) {
  if (!g || mode < 0 || mode > 5) return kInvalid;
  g->SetSmoothingMode(mode);
  return kOk;
}

TGPStatus GdipSetPixelOffsetMode(GpGraphics* g, int mode) {
  if (!g || mode < 0 || mode > 4) return kInvalid;
  g->SetPixelOffsetMode(mode);
  return kOk;
}

TGPStatus GdipSetInterpolationMode(GpGraphics* g, int mode) {
  if (!g || mode < 0 || mode > 7) return kInvalid;
  g->SetInterpolationMode(mode);
  return kOk;
}

TGPStatus GdipSetCompositingMode(GpGraphics* g, int mode) {
  if (!g || (mode != CompositingMode::SourceOver && mode != CompositingMode::SourceCopy)) return kInvalid;
  g->SetCompositingMode(mode);
  return kOk;
}

TGPStatus GdipSetCompositingQuality(GpGraphics* g, int quality) {
  if (!g) return kInvalid;
  g->SetCompositingQuality(quality);
  return kOk;
}

TGPStatus GdipSetPageUnit(GpGraphics* g, Unit unit) { return g ? g->SetPageUnit(unit) : kInvalid; }

TGPStatus GdipGetImageGraphicsContext(GpImage*, GpGraphics**) { return kNotImplemented; }

TGPStatus GdipGraphicsClear(GpGraphics* g, uint32_t argb) {
  if (!g) return kInvalid;
  return Guarded([&] { return g->Clear(argb); });
}

TGPStatus GdipSetWorldTransform(GpGraphics* g, const GpMatrix* m) {
  if (!g || !m) return kInvalid;
  return g->SetWorldTransform(*m);
}

TGPStatus GdipGetWorldTransform(GpGraphics* g, GpMatrix* m) {
  if (!g || !m) return kInvalid;
  *m = g->WorldTransform();
  return kOk;
}

TGPStatus GdipGetVisibleClipBounds(GpGraphics* g, RectF* rect) {
  if (!g || !rect) return kInvalid;
  return Guarded([&] {
    *rect = g->VisibleClipBounds();
    return kOk;
  });
}

// ---------------------------------------------------------------------------
// Regions and clipping

TGPStatus GdipCreateRegion(GpRegion** region) {
  if (!region) return kInvalid;
  return Guarded([&] { return Release(std::make_unique<Region>(), region); });
}

TGPStatus GdipGetClip(GpGraphics* g, GpRegion* region) {
  if (!g || !region) return kInvalid;
  g->GetClip(*region);
  return kOk;
}

TGPStatus GdipDeleteRegion(GpRegion* region) { return Delete(region); }

TGPStatus GdipSetClipRegion(GpGraphics* g, GpRegion* region, CombineMode mode) {
  if (!g || !region) return kInvalid;
  return Guarded([&] { return g->SetClipRegion(*region, mode); });
}

TGPStatus GdipSetClipPath(GpGraphics* g, GpPath* path, CombineMode mode) {
  if (!g || !path) return kInvalid;
  return Guarded([&] { return g->SetClipPath(*path, mode); });
}

// ---------------------------------------------------------------------------
// Paths

TGPStatus GdipCreatePath(FillMode mode, GpPath** path) {
  if (!path || (mode != FillMode::Alternate && mode != FillMode::Winding)) return kInvalid;
  return Guarded([&] { return Release(std::make_unique<Path>(mode), path); });
}

TGPStatus GdipCreatePath2(const PointF* points, const uint8_t* types, int count, FillMode mode, GpPath** path) {
  if (!path || count < 0 || (count > 0 && (!points || !types))) return kInvalid;
  return Guarded([&] {
    auto p = std::make_unique<Path>(mode);
    const TGPStatus s = Path::Create(std::span<const PointF>(points, size_t(count)),
                                     std::span<const uint8_t>(types, size_t(count)), mode, *p);
    if (s != kOk) return s;
    return Release(std::move(p), path);
  });
}

TGPStatus GdipDeletePath(GpPath* path) { return Delete(path); }

TGPStatus GdipAddPathLine(GpPath* path, float x1, float y1, float x2, float y2) {
  if (!path) return kInvalid;
  return Guarded([&] {
    path->AddLine({x1, y1}, {x2, y2});
    return kOk;
  });
}

TGPStatus GdipAddPathBezier(GpPath* path, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                            float y4) {
  if (!path) return kInvalid;
  return Guarded([&] {
    path->AddBezier({x1, y1}, {x2, y2}, {x3, y3}, {x4, y4});
    return kOk;
  });
}

TGPStatus GdipClosePathFigure(GpPath* path) {
  if (!path) return kInvalid;
  path->CloseFigure();
  return kOk;
}

TGPStatus GdipStartPathFigure(GpPath* path) {
  if (!path) return kInvalid;
  path->StartFigure();
  return kOk;
}

TGPStatus GdipSetPathFillMode(GpPath* path, FillMode mode) {
  if (!path || (mode != FillMode::Alternate && mode != FillMode::Winding)) return kInvalid;
  path->SetFillMode(mode);
  return kOk;
}

TGPStatus GdipGetPointCount(GpPath* path, int* count) {
  if (!path || !count) return kInvalid;
  *count = path->PointCount();
  return kOk;
}

TGPStatus GdipGetPathWorldBounds(GpPath* path, RectF* bounds, const GpMatrix* matrix, const GpPen* pen) {
  if (!path || !bounds) return kInvalid;
  if (path->PointCount() == 0) {
    *bounds = RectF{};
    return kOk;
  }
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool first = true;
  for (PointF p : path->Points()) {
    double x = p.X, y = p.Y;
    if (matrix) matrix->Transform(x, y);
    if (first) x0 = x1 = x, y0 = y1 = y, first = false;
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  if (pen) {
    const double half = std::max(0.5, double(pen->Width()) / 2);
    x0 -= half, y0 -= half, x1 += half, y1 += half;
  }
  *bounds = RectF{float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
  return kOk;
}

TGPStatus GdipFillPath(GpGraphics* g, GpBrush* brush, GpPath* path) {
  if (!g || !brush || !path) return kInvalid;
  return Guarded([&] { return g->FillPath(*brush, *path); });
}

TGPStatus GdipDrawPath(GpGraphics* g, GpPen* pen, GpPath* path) {
  if (!g || !pen || !path) return kInvalid;
  return Guarded([&] { return g->DrawPath(*pen, *path); });
}

// ---------------------------------------------------------------------------
// Brushes

TGPStatus GdipCreateSolidFill(uint32_t argb, GpBrush** brush) {
  if (!brush) return kInvalid;
  return Guarded([&] { return Release(Brush::CreateSolid(argb), brush); });
}

TGPStatus GdipDeleteBrush(GpBrush* brush) { return Delete(brush); }

TGPStatus GdipCreateLineBrush(const PointF* p1, const PointF* p2, uint32_t c1, uint32_t c2, WrapMode wrap,
                              GpBrush** brush) {
  if (!p1 || !p2 || !brush) return kInvalid;
  return Guarded([&] {
    std::unique_ptr<Brush> b;
    const TGPStatus s = Brush::CreateLinear(*p1, *p2, c1, c2, wrap, b);
    if (s != kOk) return s;
    return Release(std::move(b), brush);
  });
}

TGPStatus GdipSetLinePresetBlend(GpBrush* brush, const uint32_t* colors, const float* positions, int count) {
  if (!brush || !colors || !positions || count < 2) return kInvalid;
  return Guarded([&] {
    return brush->SetPresetBlend(std::span<const uint32_t>(colors, size_t(count)),
                                 std::span<const float>(positions, size_t(count)));
  });
}

TGPStatus GdipSetLineTransform(GpBrush* brush, const GpMatrix* m) {
  if (!brush || !m || brush->GetKind() != Brush::Kind::LinearGradient) return kInvalid;
  return brush->SetTransform(*m);
}

TGPStatus GdipCreateTexture2(GpImage* image, WrapMode wrap, float x, float y, float width, float height,
                             GpBrush** brush) {
  if (!image || !brush) return kInvalid;
  return Guarded([&] {
    std::unique_ptr<Brush> b;
    const TGPStatus s = Brush::CreateTexture(*image, wrap, RectF{x, y, width, height}, b);
    if (s != kOk) return s;
    return Release(std::move(b), brush);
  });
}

TGPStatus GdipSetTextureTransform(GpBrush* brush, const GpMatrix* m) {
  if (!brush || !m || brush->GetKind() != Brush::Kind::Texture) return kInvalid;
  return brush->SetTransform(*m);
}

TGPStatus GdipMultiplyTextureTransform(GpBrush* brush, const GpMatrix* m, MatrixOrder order) {
  if (!brush || !m || brush->GetKind() != Brush::Kind::Texture) return kInvalid;
  return brush->MultiplyTransform(*m, order);
}

TGPStatus GdipScaleTextureTransform(GpBrush* brush, float sx, float sy, MatrixOrder order) {
  if (!brush || brush->GetKind() != Brush::Kind::Texture) return kInvalid;
  return brush->ScaleTransform(sx, sy, order);
}

// ---------------------------------------------------------------------------
// Pens

TGPStatus GdipCreatePen1(uint32_t argb, float width, Unit, GpPen** pen) {
  if (!pen || !std::isfinite(width)) return kInvalid;
  return Guarded([&] { return Release(std::make_unique<Pen>(argb, width), pen); });
}

TGPStatus GdipDeletePen(GpPen* pen) { return Delete(pen); }

TGPStatus GdipSetPenDashArray(GpPen* pen, const float* dashes, int count) {
  if (!pen || !dashes || count <= 0) return kInvalid;
  return Guarded([&] { return pen->SetDashArray(std::span<const float>(dashes, size_t(count))); });
}

TGPStatus GdipSetPenDashOffset(GpPen* pen, float offset) { return pen ? pen->SetDashOffset(offset) : kInvalid; }
TGPStatus GdipSetPenLineJoin(GpPen* pen, LineJoin join) { return pen ? pen->SetLineJoin(join) : kInvalid; }
TGPStatus GdipSetPenStartCap(GpPen* pen, LineCap cap) { return pen ? pen->SetStartCap(cap) : kInvalid; }
TGPStatus GdipSetPenEndCap(GpPen* pen, LineCap cap) { return pen ? pen->SetEndCap(cap) : kInvalid; }
TGPStatus GdipSetPenMiterLimit(GpPen* pen, float limit) { return pen ? pen->SetMiterLimit(limit) : kInvalid; }
TGPStatus GdipSetPenDashCap197819(GpPen* pen, DashCap cap) { return pen ? pen->SetDashCap(cap) : kInvalid; }

TGPStatus GdipSetPenTransform(GpPen* pen, const GpMatrix* m) {
  if (!pen || !m) return kInvalid;
  return pen->SetTransform(*m);
}

TGPStatus GdipGetPenTransform(GpPen* pen, GpMatrix* m) {
  if (!pen || !m) return kInvalid;
  *m = pen->Transform();
  return kOk;
}

TGPStatus GdipResetPenTransform(GpPen* pen) {
  if (!pen) return kInvalid;
  pen->ResetTransform();
  return kOk;
}

TGPStatus GdipScalePenTransform(GpPen* pen, float sx, float sy, MatrixOrder order) {
  return pen ? pen->ScaleTransform(sx, sy, order) : kInvalid;
}

// ---------------------------------------------------------------------------
// Matrices

TGPStatus GdipCreateMatrix2(float m11, float m12, float m21, float m22, float dx, float dy, GpMatrix** matrix) {
  if (!matrix) return kInvalid;
  return Guarded([&] { return Release(std::make_unique<Matrix>(m11, m12, m21, m22, dx, dy), matrix); });
}

TGPStatus GdipDeleteMatrix(GpMatrix* matrix) { return Delete(matrix); }

TGPStatus GdipGetMatrixElements(const GpMatrix* m, float* elements) {
  if (!m || !elements) return kInvalid;
  for (int i = 0; i < 6; ++i) elements[i] = float((*m)[i]);
  return kOk;
}

TGPStatus GdipSetMatrixElements(GpMatrix* m, float m11, float m12, float m21, float m22, float dx, float dy) {
  if (!m) return kInvalid;
  *m = Matrix(m11, m12, m21, m22, dx, dy);
  return kOk;
}

TGPStatus GdipInvertMatrix(GpMatrix* m) {
  if (!m) return kInvalid;
  return m->Invert() ? kOk : kInvalid;
}

// ---------------------------------------------------------------------------
// Images

TGPStatus LoadImage(ImageStream stream, GpImage** image) {
  if (!image) return kInvalid;
  return Guarded([&] {
    std::unique_ptr<Image> img;
    const TGPStatus s = Image::Load(stream, img);
    if (s != kOk) return s;
    return Release(std::move(img), image);
  });
}

TGPStatus GdipLoadImageFromStream(ImageStream stream, GpImage** image) { return LoadImage(stream, image); }

// Colour profiles embedded in images are not applied: the image keeps the
// colours of its pixel data.
TGPStatus GdipLoadImageFromStreamICM(ImageStream stream, GpImage** image) { return LoadImage(stream, image); }

TGPStatus GdipSaveImageToStream(GpImage* image, ImageOutStream* stream, const TGUID* encoder, const void*) {
  if (!image || !stream || !encoder) return kInvalid;
  return Guarded([&] { return image->Save(*stream, *encoder); });
}

TGPStatus GdipLoadImageFromFile(const char16_t* fileName, GpImage** image) {
  if (!fileName || !image) return kInvalid;
  return Guarded([&] {
    std::ifstream f(Utf8Of(fileName), std::ios::binary);
    if (!f) return TGPStatus::gsFileNotFound;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return LoadImage(bytes, image);
  });
}

TGPStatus GdipSaveImageToFile(GpImage* image, const char16_t* fileName, const TGUID* encoder, const void*) {
  if (!image || !fileName || !encoder) return kInvalid;
  return Guarded([&] {
    std::vector<uint8_t> bytes;
    const TGPStatus s = image->Save(bytes, *encoder);
    if (s != kOk) return s;
    std::ofstream f(Utf8Of(fileName), std::ios::binary | std::ios::trunc);
    if (!f) return TGPStatus::gsAccessDenied;
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return f ? kOk : TGPStatus::gsWin32Error;
  });
}

TGPStatus GdipDisposeImage(GpImage* image) { return Delete(image); }

RectF WholeImage(const Image& image) { return RectF{0, 0, float(image.Width()), float(image.Height())}; }

TGPStatus GdipDrawImageRect(GpGraphics* g, GpImage* image, float x, float y, float w, float h) {
  if (!g || !image) return kInvalid;
  return Guarded([&] { return g->DrawImageRect(*image, x, y, w, h); });
}

TGPStatus GdipDrawImagePoints(GpGraphics* g, GpImage* image, const PointF* points, int count) {
  if (!g || !image) return kInvalid;
  return Guarded([&] { return g->DrawImagePoints(*image, points, count, WholeImage(*image), nullptr); });
}

TGPStatus GdipDrawImagePointsRect(GpGraphics* g, GpImage* image, const PointF* points, int count, float srcX,
                                  float srcY, float srcWidth, float srcHeight, Unit srcUnit,
                                  const GpImageAttributes* attributes, DrawImageAbort, void*) {
  if (!g || !image) return kInvalid;
  if (srcUnit != Unit::Pixel) return kNotImplemented;
  return Guarded([&] {
    return g->DrawImagePoints(*image, points, count, RectF{srcX, srcY, srcWidth, srcHeight}, attributes);
  });
}

TGPStatus GdipDrawImageI(GpGraphics* g, GpImage* image, int x, int y) {
  if (!g || !image) return kInvalid;
  return Guarded([&] {
    return g->DrawImageRect(*image, float(x), float(y), float(image->Width()), float(image->Height()));
  });
}

TGPStatus GdipDrawImageRectI(GpGraphics* g, GpImage* image, int x, int y, int w, int h) {
  if (!g || !image) return kInvalid;
  return Guarded([&] { return g->DrawImageRect(*image, float(x), float(y), float(w), float(h)); });
}

TGPStatus GdipDrawImagePointRectI(GpGraphics* g, GpImage* image, int x, int y, int srcX, int srcY, int srcWidth,
                                  int srcHeight, Unit srcUnit) {
  if (!g || !image) return kInvalid;
  if (srcUnit != Unit::Pixel) return kNotImplemented;
  const PointF pts[3] = {{float(x), float(y)}, {float(x + srcWidth), float(y)}, {float(x), float(y + srcHeight)}};
  return Guarded([&] {
    return g->DrawImagePoints(*image, pts, 3,
                              RectF{float(srcX), float(srcY), float(srcWidth), float(srcHeight)}, nullptr);
  });
}

TGPStatus GdipGetImageDimension(GpImage* image, float* width, float* height) {
  if (!image || !width || !height) return kInvalid;
  *width = float(image->Width());
  *height = float(image->Height());
  return kOk;
}

TGPStatus GdipGetImageWidth(GpImage* image, unsigned* width) {
  if (!image || !width) return kInvalid;
  *width = unsigned(image->Width());
  return kOk;
}

TGPStatus GdipGetImageHeight(GpImage* image, unsigned* height) {
  if (!image || !height) return kInvalid;
  *height = unsigned(image->Height());
  return kOk;
}

TGPStatus GdipGetImageHorizontalResolution(GpImage* image, float* dpi) {
  if (!image || !dpi) return kInvalid;
  *dpi = image->DpiX();
  return kOk;
}

TGPStatus GdipGetImageVerticalResolution(GpImage* image, float* dpi) {
  if (!image || !dpi) return kInvalid;
  *dpi = image->DpiY();
  return kOk;
}

TGPStatus GdipGetImagePixelFormat(GpImage* image, int* format) {
  if (!image || !format) return kInvalid;
  return Guarded([&] {
    *format = image->PixelFormatCode();
    return *format ? kOk : TGPStatus::gsGenericError;
  });
}

TGPStatus GdipImageGetFrameDimensionsCount(GpImage* image, unsigned* count) {
  if (!image || !count) return kInvalid;
  *count = 1;
  return kOk;
}

TGPStatus GdipImageGetFrameDimensionsList(GpImage* image, TGUID* dimensions, unsigned count) {
  if (!image || !dimensions || count != 1) return kInvalid;
  dimensions[0] = FrameDimensionPage;
  return kOk;
}

TGPStatus GdipImageGetFrameCount(GpImage* image, const TGUID* dimension, unsigned* count) {
  if (!image || !dimension || !count || !(*dimension == FrameDimensionPage)) return kInvalid;
  *count = image->FrameCount();
  return kOk;
}

TGPStatus GdipImageSelectActiveFrame(GpImage* image, const TGUID* dimension, unsigned index) {
  if (!image || !dimension || !(*dimension == FrameDimensionPage)) return kInvalid;
  return Guarded([&] { return image->SelectActiveFrame(index); });
}

TGPStatus GdipCreateImageAttributes(GpImageAttributes** attributes) {
  if (!attributes) return kInvalid;
  return Guarded([&] { return Release(std::make_unique<ImageAttributes>(), attributes); });
}

TGPStatus GdipDisposeImageAttributes(GpImageAttributes* attributes) { return Delete(attributes); }

TGPStatus GdipSetImageAttributesColorKeys(GpImageAttributes* attributes, int adjustType, bool enable, uint32_t low,
                                          uint32_t high) {
  if (!attributes) return kInvalid;
  return attributes->SetColorKeys(adjustType, enable, low, high);
}

TGPStatus GdipSetImageAttributesColorMatrix(GpImageAttributes*, int, bool, const float*, const float*, int) {
  return kNotImplemented;
}

// ---------------------------------------------------------------------------
// Encoders and properties

TGPStatus GdipGetImageEncodersSize(unsigned* count, unsigned* size) {
  if (!count || !size) return kInvalid;
  if (gStartups.load() == 0) return TGPStatus::gsGdiplusNotInitialized;
  *count = unsigned(ImageEncoders().size());
  *size = unsigned(ImageEncoders().size() * sizeof(ImageCodecInfo));
  return kOk;
}

TGPStatus GdipGetImageEncoders(unsigned count, unsigned size, ImageCodecInfo* encoders) {
  if (!encoders) return kInvalid;
  if (gStartups.load() == 0) return TGPStatus::gsGdiplusNotInitialized;
  const auto list = ImageEncoders();
  if (count != list.size() || size != list.size() * sizeof(ImageCodecInfo)) return kInvalid;
  std::copy(list.begin(), list.end(), encoders);
  return kOk;
}

TGPStatus GdipGetEncoderParameterListSize(GpImage*, const TGUID*, unsigned*) { return kNotImplemented; }
TGPStatus GdipGetEncoderParameterList(GpImage*, const TGUID*, unsigned, void*) { return kNotImplemented; }
TGPStatus GdipGetPropertyItem(GpImage*, uint32_t, unsigned, void*) { return TGPStatus::gsPropertyNotFound; }
TGPStatus GdipSetPropertyItem(GpImage*, const void*) { return TGPStatus::gsPropertyNotSupported; }

TGPStatus GdipGetPropertyCount(GpImage* image, unsigned* count) {
  if (!image || !count) return kInvalid;
  *count = 0;
  return kOk;
}

TGPStatus GdipGetAllPropertyItems(GpImage* image, unsigned size, unsigned count, void*) {
  if (!image) return kInvalid;
  return size == 0 && count == 0 ? kOk : kInvalid;
}

TGPStatus GdipRecordMetafileFileName(const char16_t*, HDC, int, const RectF*, Unit, const char16_t*, GpImage**) {
  return kNotImplemented;
}

TGPStatus GdipRecordMetafileStream(ImageOutStream*, HDC, int, const RectF*, Unit, const char16_t*, GpImage**) {
  return kNotImplemented;
}

// ---------------------------------------------------------------------------
// Bitmaps

TGPStatus GdipCreateBitmapFromGraphics(int width, int height, GpGraphics* g, GpImage** bitmap) {
  if (!g || !bitmap || width <= 0 || height <= 0) return kInvalid;
  return Guarded([&] {
    TBitmap bm(width, height, TPixelFormat::pf32bit);
    bm.SetAlphaFormat(TAlphaFormat::afDefined);
    return Release(Image::FromBitmap(bm), bitmap);
  });
}

TGPStatus GdipCreateBitmapFromScan0(int width, int height, int stride, int format, const uint8_t* scan0,
                                    GpImage** bitmap) {
  if (!bitmap || width <= 0 || height <= 0) return kInvalid;
  TPixelFormat pf;
  switch (format) {
    case PixelFormat::Indexed1: pf = TPixelFormat::pf1bit; break;
    case PixelFormat::Indexed8: pf = TPixelFormat::pf8bit; break;
    case PixelFormat::RGB24: pf = TPixelFormat::pf24bit; break;
    case PixelFormat::RGB32:
    case PixelFormat::ARGB32: pf = TPixelFormat::pf32bit; break;
    default: return kInvalid;
  }
  return Guarded([&] {
    TBitmap bm(width, height, pf);
    if (format == PixelFormat::ARGB32) bm.SetAlphaFormat(TAlphaFormat::afDefined);
    if (scan0) {
      const size_t rowBytes = (size_t(width) * size_t(bm.BitsPerPixel()) + 7) / 8;
      if (size_t(std::abs(int64_t(stride))) < rowBytes) return kInvalid;
      for (int y = 0; y < height; ++y)
        std::memcpy(bm.ScanLine(y), scan0 + int64_t(y) * stride, rowBytes);
    }
    return Release(Image::FromBitmap(bm), bitmap);
  });
}

TGPStatus GdipCreateBitmapFromGdiDib(const void*, const void*, GpImage**) { return kNotImplemented; }

TGPStatus GdipCreateBitmapFromHBITMAP(HBITMAP bitmap, const void*, GpImage** image) {
  if (!bitmap || !image || bitmap->Empty()) return kInvalid;
  return Guarded([&] { return Release(Image::FromBitmap(*bitmap), image); });
}

TGPStatus GdipBitmapSetResolution(GpImage* image, float dpiX, float dpiY) {
  if (!image || !(dpiX > 0) || !(dpiY > 0)) return kInvalid;
  image->SetResolution(dpiX, dpiY);
  return kOk;
}

// ---------------------------------------------------------------------------
// Fonts: the engine draws glyphs as paths, never through these.

TGPStatus GdipCreateFontFromDC(HDC, GpFont**) { return kNotImplemented; }

TGPStatus GdipDrawDriverString(GpGraphics*, const char16_t*, int, const GpFont*, const GpBrush*, const PointF*, int,
                               const GpMatrix*) {
  return kNotImplemented;
}

}  // namespace

const TGdiplusLibrary& BuiltinGdiplusLibrary() {
  static const TGdiplusLibrary library = [] {
    TGdiplusLibrary lib;
#define QUENDRAL_GDIPLUS_EXPORT(name, result, params)                                              \
  static_assert(std::is_same_v<decltype(&name), decltype(TGdiplusFunctions::name)>, #name); \
  lib.emplace(#name, reinterpret_cast<TGdiplusProc>(&name));
    QUENDRAL_GDIPLUS_FUNCTIONS(QUENDRAL_GDIPLUS_EXPORT)
#undef QUENDRAL_GDIPLUS_EXPORT
    return lib;
  }();
  return library;
}

std::span<const char* const> GdiplusFunctionNames() {
  static const char* const names[] = {
#define QUENDRAL_GDIPLUS_NAME(name, result, params) #name,
      QUENDRAL_GDIPLUS_FUNCTIONS(QUENDRAL_GDIPLUS_NAME)
#undef QUENDRAL_GDIPLUS_NAME
  };
  return names;
}

int GdiplusStartupCount() { return gStartups.load(); }

}  // namespace pdf::gfx
