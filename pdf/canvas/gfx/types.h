// Shared value types of the drawing layer: status codes, points, rectangles,
// the mode numbers of the flat drawing interface and the image codec records.
// The numbering of modes and statuses is the one the canvas hands over, so
// settings that carry raw mode numbers reach the layer unchanged.
#pragma once

#include <cstdint>
#include <string_view>

namespace pdf {

// Result of every call of the flat drawing interface; 0 is success.
enum class TGPStatus : int {
  gsOk,
  gsGenericError,
  gsInvalidParameter,
  gsOutOfMemory,
  gsObjectBusy,
  gsInsufficientBuffer,
  gsNotImplemented,
  gsWin32Error,
  gsWrongState,
  gsAborted,
  gsFileNotFound,
  gsValueOverflow,
  gsAccessDenied,
  gsUnknownImageFormat,
  gsFontFamilyNotFound,
  gsFontStyleNotFound,
  gsNotTrueTypeFont,
  gsUnsupportedGdiplusVersion,
  gsGdiplusNotInitialized,
  gsPropertyNotFound,
  gsPropertyNotSupported,
  gsProfileNotFound,
};

struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0, D3 = 0;
  uint8_t D4[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  bool IsNull() const { return *this == TGUID{}; }
  friend bool operator==(const TGUID&, const TGUID&) = default;
};

}  // namespace pdf

namespace pdf::gfx {

struct PointF {
  float X = 0, Y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
};

struct RectF {
  float X = 0, Y = 0, Width = 0, Height = 0;
};

enum class FillMode : int { Alternate = 0, Winding = 1 };
enum class LineCap : int { Flat = 0, Square = 1, Round = 2, Triangle = 3 };
enum class LineJoin : int { Miter = 0, Bevel = 1, Round = 2, MiterClipped = 3 };
enum class DashCap : int { Flat = 0, Round = 2, Triangle = 3 };
enum class CombineMode : int { Replace = 0, Intersect = 1, Union = 2, Xor = 3, Exclude = 4, Complement = 5 };
enum class WrapMode : int { Tile = 0, TileFlipX = 1, TileFlipY = 2, TileFlipXY = 3, Clamp = 4 };
enum class MatrixOrder : int { Prepend = 0, Append = 1 };
enum class Unit : int { World = 0, Display = 1, Pixel = 2, Point = 3, Inch = 4, Document = 5, Millimeter = 6 };

// Smoothing modes: 0 default, 1 high speed, 3 none draw aliased; 2 high
// quality, 4 anti-alias, 5 anti-alias 8x4 draw antialiased.
namespace SmoothingMode {
inline constexpr int Default = 0, HighSpeed = 1, HighQuality = 2, None = 3, AntiAlias = 4, AntiAlias8x4 = 5;
}
// Interpolation modes for scaled images and texture brushes.
namespace InterpolationMode {
inline constexpr int Default = 0, LowQuality = 1, HighQuality = 2, Bilinear = 3, Bicubic = 4,
                     NearestNeighbor = 5, HighQualityBilinear = 6, HighQualityBicubic = 7;
}
// Pixel offset modes: with 2 (high quality) and 4 (half) a pixel covers the
// unit square from its integer coordinates; with the others pixel centres lie
// on integer coordinates (everything moves by half a pixel).
namespace PixelOffsetMode {
inline constexpr int Default = 0, HighSpeed = 1, HighQuality = 2, None = 3, Half = 4;
}
namespace CompositingMode {
inline constexpr int SourceOver = 0, SourceCopy = 1;
}

// Pixel formats of images, in the usual numbering of the flat interface.
namespace PixelFormat {
inline constexpr int Indexed1 = 0x00030101, Indexed8 = 0x00030803, RGB24 = 0x00021808,
                     RGB32 = 0x00022009, ARGB32 = 0x0026200A;
}

// Point types of a path: a figure starts with Start, continues with Line or
// Bezier points (three per cubic segment); CloseSubpath marks a closing point.
namespace PathPointType {
inline constexpr uint8_t Start = 0, Line = 1, Bezier = 3, TypeMask = 0x07, CloseSubpath = 0x80;
}

// Colour-key adjustment types of image attributes.
namespace ColorAdjustType {
inline constexpr int Default = 0, Bitmap = 1;
}

// The multi-page frame dimension of images (pages of a TIFF file).
inline constexpr TGUID FrameDimensionPage{0x7462DC86, 0x6180, 0x4C7E, {0x8E, 0x3F, 0xEE, 0x73, 0x33, 0xA7, 0xA4, 0x83}};

struct ImageCodecInfo {
  TGUID Clsid;
  TGUID FormatID;
  std::u16string_view CodecName;
  std::u16string_view FormatDescription;
  std::u16string_view FilenameExtension;
  std::u16string_view MimeType;
};

// Start-up records of the drawing layer.
using NotificationHookProc = TGPStatus (*)(uintptr_t* token);
using NotificationUnhookProc = void (*)(uintptr_t token);
using DebugEventProc = void (*)(int level, const char* message);

struct GdiplusStartupInput {
  uint32_t GdiplusVersion = 1;
  DebugEventProc DebugEventCallback = nullptr;
  bool SuppressBackgroundThread = false;
  bool SuppressExternalCodecs = false;
};

struct GdiplusStartupOutput {
  NotificationHookProc NotificationHook = nullptr;
  NotificationUnhookProc NotificationUnhook = nullptr;
};

// ARGB colour helpers (0xAARRGGBB).
inline constexpr uint8_t ArgbA(uint32_t c) { return uint8_t(c >> 24); }
inline constexpr uint8_t ArgbR(uint32_t c) { return uint8_t(c >> 16); }
inline constexpr uint8_t ArgbG(uint32_t c) { return uint8_t(c >> 8); }
inline constexpr uint8_t ArgbB(uint32_t c) { return uint8_t(c); }

}  // namespace pdf::gfx
