// The flat interface of the drawing layer: free functions over opaque
// handles, named and numbered like the flat API of the Windows drawing
// library the canvas was designed for, implemented over the graphics, path,
// pen, brush, region and image classes of this folder.
//
// The canvas reaches these functions only through a binding (see
// pdf/canvas/gdiplus_binding.h), which looks each one up by name in a
// library table, so a table that lacks a function can stand for an
// incomplete library.
//
// Handles are pointers to the layer's objects, created by the Create/Load
// functions and released by the matching Delete/Dispose function. A device
// context is the bitmap a graphics draws on; a stream is a span of bytes to
// read or a byte vector to write. Functions the canvas never needs (metafile
// recording, fonts, image properties, encoder parameters, colour matrices)
// are present and report NotImplemented.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "pdf/canvas/bitmap.h"
#include "pdf/canvas/gfx/brush.h"
#include "pdf/canvas/gfx/graphics.h"
#include "pdf/canvas/gfx/image.h"
#include "pdf/canvas/gfx/matrix.h"
#include "pdf/canvas/gfx/path.h"
#include "pdf/canvas/gfx/pen.h"
#include "pdf/canvas/gfx/region.h"
#include "pdf/canvas/gfx/types.h"

namespace pdf::gfx {

using GpGraphics = Graphics;
using GpPath = Path;
using GpPen = Pen;
using GpBrush = Brush;
using GpRegion = Region;
using GpImage = Image;
using GpImageAttributes = ImageAttributes;
using GpMatrix = Matrix;
struct GpFont;
using HDC = TBitmap*;
using HBITMAP = const TBitmap*;
using ImageStream = std::span<const uint8_t>;
using ImageOutStream = std::vector<uint8_t>;
using DrawImageAbort = int (*)(void*);

// The functions of the interface in their fixed order: X(name, result, parameters).
#define QUENDRAL_GDIPLUS_FUNCTIONS(X)                                                                          \
  X(GdiplusStartup, TGPStatus, (uintptr_t* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)) \
  X(GdiplusShutdown, void, (uintptr_t token))                                                                    \
  X(GdipCreateFromHDC, TGPStatus, (HDC hdc, GpGraphics** graphics))                                            \
  X(GdipDeleteGraphics, TGPStatus, (GpGraphics* graphics))                                                      \
  X(GdipSetSmoothingMode, TGPStatus, (GpGraphics* graphics, int mode))                                          \
  X(GdipSetPixelOffsetMode, TGPStatus, (GpGraphics* graphics, int mode))                                        \
  X(GdipSetInterpolationMode, TGPStatus, (GpGraphics* graphics, int mode))                                      \
  X(GdipSetCompositingMode, TGPStatus, (GpGraphics* graphics, int mode))                                        \
  X(GdipSetCompositingQuality, TGPStatus, (GpGraphics* graphics, int quality))                                  \
  X(GdipSetPageUnit, TGPStatus, (GpGraphics* graphics, Unit unit))                                              \
  X(GdipGetImageGraphicsContext, TGPStatus, (GpImage* image, GpGraphics** graphics))                          \
  X(GdipGraphicsClear, TGPStatus, (GpGraphics* graphics, uint32_t argb))                                        \
  X(GdipCreateRegion, TGPStatus, (GpRegion** region))                                                           \
  X(GdipGetClip, TGPStatus, (GpGraphics* graphics, GpRegion* region))                                          \
  X(GdipDeleteRegion, TGPStatus, (GpRegion* region))                                                            \
  X(GdipSetClipRegion, TGPStatus, (GpGraphics* graphics, GpRegion* region, CombineMode mode))                  \
  X(GdipCreatePath, TGPStatus, (FillMode mode, GpPath** path))                                                  \
  X(GdipDeletePath, TGPStatus, (GpPath* path))                                                                  \
  X(GdipAddPathLine, TGPStatus, (GpPath* path, float x1, float y1, float x2, float y2))                         \
  X(GdipClosePathFigure, TGPStatus, (GpPath* path))                                                             \
  X(GdipAddPathBezier, TGPStatus,                                                                                \
    (GpPath* path, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4))             \
  X(GdipFillPath, TGPStatus, (GpGraphics* graphics, GpBrush* brush, GpPath* path))                            \
  X(GdipDrawPath, TGPStatus, (GpGraphics* graphics, GpPen* pen, GpPath* path))                                \
  X(GdipSetPathFillMode, TGPStatus, (GpPath* path, FillMode mode))                                              \
  X(GdipSetClipPath, TGPStatus, (GpGraphics* graphics, GpPath* path, CombineMode mode))                        \
  X(GdipStartPathFigure, TGPStatus, (GpPath* path))                                                             \
  X(GdipGetPointCount, TGPStatus, (GpPath* path, int* count))                                                   \
  X(GdipGetVisibleClipBounds, TGPStatus, (GpGraphics* graphics, RectF* rect))                                  \
  X(GdipGetPathWorldBounds, TGPStatus, (GpPath* path, RectF* bounds, const GpMatrix* matrix, const GpPen* pen)) \
  X(GdipCreatePath2, TGPStatus,                                                                                  \
    (const PointF* points, const uint8_t* types, int count, FillMode mode, GpPath** path))                       \
  X(GdipCreateSolidFill, TGPStatus, (uint32_t argb, GpBrush** brush))                                           \
  X(GdipDeleteBrush, TGPStatus, (GpBrush* brush))                                                               \
  X(GdipCreateLineBrush, TGPStatus,                                                                              \
    (const PointF* p1, const PointF* p2, uint32_t c1, uint32_t c2, WrapMode wrap, GpBrush** brush))              \
  X(GdipSetLinePresetBlend, TGPStatus, (GpBrush* brush, const uint32_t* colors, const float* positions, int count)) \
  X(GdipSetLineTransform, TGPStatus, (GpBrush* brush, const GpMatrix* matrix))                                  \
  X(GdipCreateTexture2, TGPStatus,                                                                               \
    (GpImage* image, WrapMode wrap, float x, float y, float width, float height, GpBrush** brush))              \
  X(GdipSetTextureTransform, TGPStatus, (GpBrush* brush, const GpMatrix* matrix))                               \
  X(GdipMultiplyTextureTransform, TGPStatus, (GpBrush* brush, const GpMatrix* matrix, MatrixOrder order))       \
  X(GdipScaleTextureTransform, TGPStatus, (GpBrush* brush, float sx, float sy, MatrixOrder order))              \
  X(GdipCreatePen1, TGPStatus, (uint32_t argb, float width, Unit unit, GpPen** pen))                             \
  X(GdipDeletePen, TGPStatus, (GpPen* pen))                                                                     \
  X(GdipSetPenDashArray, TGPStatus, (GpPen* pen, const float* dashes, int count))                               \
  X(GdipSetPenDashOffset, TGPStatus, (GpPen* pen, float offset))                                               \
  X(GdipSetPenLineJoin, TGPStatus, (GpPen* pen, LineJoin join))                                                 \
  X(GdipSetPenStartCap, TGPStatus, (GpPen* pen, LineCap cap))                                                   \
  X(GdipSetPenEndCap, TGPStatus, (GpPen* pen, LineCap cap))                                                     \
  X(GdipSetPenMiterLimit, TGPStatus, (GpPen* pen, float limit))                                                 \
  X(GdipSetPenDashCap197819, TGPStatus, (GpPen* pen, DashCap cap))                                              \
  X(GdipSetPenTransform, TGPStatus, (GpPen* pen, const GpMatrix* matrix))                                       \
  X(GdipGetPenTransform, TGPStatus, (GpPen* pen, GpMatrix* matrix))                                            \
  X(GdipGetMatrixElements, TGPStatus, (const GpMatrix* matrix, float* elements))                                 \
  X(GdipSetMatrixElements, TGPStatus,                                                                            \
    (GpMatrix* matrix, float m11, float m12, float m21, float m22, float dx, float dy))                          \
  X(GdipResetPenTransform, TGPStatus, (GpPen* pen))                                                             \
  X(GdipScalePenTransform, TGPStatus, (GpPen* pen, float sx, float sy, MatrixOrder order))                      \
  X(GdipSetWorldTransform, TGPStatus, (GpGraphics* graphics, const GpMatrix* matrix))                           \
  X(GdipGetWorldTransform, TGPStatus, (GpGraphics* graphics, GpMatrix* matrix))                                \
  X(GdipLoadImageFromStream, TGPStatus, (ImageStream stream, GpImage** image))                                  \
  X(GdipLoadImageFromStreamICM, TGPStatus, (ImageStream stream, GpImage** image))                               \
  X(GdipSaveImageToStream, TGPStatus,                                                                            \
    (GpImage* image, ImageOutStream* stream, const TGUID* encoder, const void* parameters))                    \
  X(GdipLoadImageFromFile, TGPStatus, (const char16_t* fileName, GpImage** image))                               \
  X(GdipSaveImageToFile, TGPStatus,                                                                              \
    (GpImage* image, const char16_t* fileName, const TGUID* encoder, const void* parameters))                   \
  X(GdipDisposeImage, TGPStatus, (GpImage* image))                                                              \
  X(GdipDrawImageRect, TGPStatus, (GpGraphics* graphics, GpImage* image, float x, float y, float w, float h))  \
  X(GdipDrawImagePoints, TGPStatus, (GpGraphics* graphics, GpImage* image, const PointF* points, int count))  \
  X(GdipDrawImagePointsRect, TGPStatus,                                                                          \
    (GpGraphics* graphics, GpImage* image, const PointF* points, int count, float srcX, float srcY,           \
     float srcWidth, float srcHeight, Unit srcUnit, const GpImageAttributes* attributes, DrawImageAbort callback, \
     void* callbackData))                                                                                        \
  X(GdipDrawImageI, TGPStatus, (GpGraphics* graphics, GpImage* image, int x, int y))                           \
  X(GdipDrawImageRectI, TGPStatus, (GpGraphics* graphics, GpImage* image, int x, int y, int w, int h))         \
  X(GdipDrawImagePointRectI, TGPStatus,                                                                          \
    (GpGraphics* graphics, GpImage* image, int x, int y, int srcX, int srcY, int srcWidth, int srcHeight,      \
     Unit srcUnit))                                                                                              \
  X(GdipGetImageDimension, TGPStatus, (GpImage* image, float* width, float* height))                            \
  X(GdipGetImageWidth, TGPStatus, (GpImage* image, unsigned* width))                                            \
  X(GdipGetImageHeight, TGPStatus, (GpImage* image, unsigned* height))                                          \
  X(GdipGetImageHorizontalResolution, TGPStatus, (GpImage* image, float* resolution))                           \
  X(GdipGetImageVerticalResolution, TGPStatus, (GpImage* image, float* resolution))                             \
  X(GdipGetImagePixelFormat, TGPStatus, (GpImage* image, int* format))                                          \
  X(GdipImageGetFrameDimensionsCount, TGPStatus, (GpImage* image, unsigned* count))                             \
  X(GdipImageGetFrameDimensionsList, TGPStatus, (GpImage* image, TGUID* dimensions, unsigned count))           \
  X(GdipImageGetFrameCount, TGPStatus, (GpImage* image, const TGUID* dimension, unsigned* count))               \
  X(GdipImageSelectActiveFrame, TGPStatus, (GpImage* image, const TGUID* dimension, unsigned index))            \
  X(GdipSetImageAttributesColorKeys, TGPStatus,                                                                  \
    (GpImageAttributes* attributes, int adjustType, bool enable, uint32_t low, uint32_t high))                  \
  X(GdipCreateImageAttributes, TGPStatus, (GpImageAttributes** attributes))                                     \
  X(GdipDisposeImageAttributes, TGPStatus, (GpImageAttributes* attributes))                                     \
  X(GdipSetImageAttributesColorMatrix, TGPStatus,                                                                \
    (GpImageAttributes* attributes, int adjustType, bool enable, const float* colorMatrix,                      \
     const float* grayMatrix, int flags))                                                                        \
  X(GdipGetImageEncodersSize, TGPStatus, (unsigned* count, unsigned* size))                                      \
  X(GdipGetImageEncoders, TGPStatus, (unsigned count, unsigned size, ImageCodecInfo* encoders))                  \
  X(GdipGetEncoderParameterListSize, TGPStatus, (GpImage* image, const TGUID* encoder, unsigned* size))         \
  X(GdipGetEncoderParameterList, TGPStatus, (GpImage* image, const TGUID* encoder, unsigned size, void* buffer)) \
  X(GdipGetPropertyItem, TGPStatus, (GpImage* image, uint32_t id, unsigned size, void* buffer))                 \
  X(GdipSetPropertyItem, TGPStatus, (GpImage* image, const void* item))                                         \
  X(GdipGetPropertyCount, TGPStatus, (GpImage* image, unsigned* count))                                         \
  X(GdipGetAllPropertyItems, TGPStatus, (GpImage* image, unsigned size, unsigned count, void* items))          \
  X(GdipRecordMetafileFileName, TGPStatus,                                                                       \
    (const char16_t* fileName, HDC reference, int type, const RectF* frame, Unit unit, const char16_t* description, \
     GpImage** metafile))                                                                                        \
  X(GdipRecordMetafileStream, TGPStatus,                                                                         \
    (ImageOutStream* stream, HDC reference, int type, const RectF* frame, Unit unit, const char16_t* description, \
     GpImage** metafile))                                                                                        \
  X(GdipCreateBitmapFromGraphics, TGPStatus, (int width, int height, GpGraphics* graphics, GpImage** bitmap))   \
  X(GdipCreateBitmapFromScan0, TGPStatus,                                                                        \
    (int width, int height, int stride, int format, const uint8_t* scan0, GpImage** bitmap))                     \
  X(GdipCreateBitmapFromGdiDib, TGPStatus, (const void* info, const void* bits, GpImage** bitmap))               \
  X(GdipCreateBitmapFromHBITMAP, TGPStatus, (HBITMAP bitmap, const void* palette, GpImage** image))             \
  X(GdipBitmapSetResolution, TGPStatus, (GpImage* bitmap, float dpiX, float dpiY))                              \
  X(GdipCreateMatrix2, TGPStatus,                                                                                \
    (float m11, float m12, float m21, float m22, float dx, float dy, GpMatrix** matrix))                         \
  X(GdipInvertMatrix, TGPStatus, (GpMatrix* matrix))                                                            \
  X(GdipCreateFontFromDC, TGPStatus, (HDC hdc, GpFont** font))                                                  \
  X(GdipDrawDriverString, TGPStatus,                                                                             \
    (GpGraphics* graphics, const char16_t* text, int length, const GpFont* font, const GpBrush* brush,          \
     const PointF* positions, int flags, const GpMatrix* matrix))                                                \
  X(GdipDeleteMatrix, TGPStatus, (GpMatrix* matrix))

// The function table of a binding: one pointer per function, named like it;
// nullptr where a library does not provide the function.
struct TGdiplusFunctions {
#define QUENDRAL_GDIPLUS_FIELD(name, result, params) result(*name) params = nullptr;
  QUENDRAL_GDIPLUS_FUNCTIONS(QUENDRAL_GDIPLUS_FIELD)
#undef QUENDRAL_GDIPLUS_FIELD
};

// A library as the binding sees it: its exported functions by name.
using TGdiplusProc = void (*)();
using TGdiplusLibrary = std::map<std::string, TGdiplusProc, std::less<>>;

// The library of this folder's implementation: every function above.
const TGdiplusLibrary& BuiltinGdiplusLibrary();

// The names of the functions, in order.
std::span<const char* const> GdiplusFunctionNames();

// Number of start-ups of the layer in the process not yet shut down.
int GdiplusStartupCount();

}  // namespace pdf::gfx
