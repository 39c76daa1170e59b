// Fits a JPEG page preview into a destination rectangle: shrunk (never
// enlarged) with a chosen resampler, centred on a background, optionally
// framed, with button pictures for the previous and the next page drawn
// over its left and right edges.
//
// One renderer serves one picture: create it on a file, set its properties,
// read resizedBitmap32() once, read the hot ranges, drop it.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include <QImage>
#include <QRect>
#include <QString>

#include "ui/renderers/resampler.h"

namespace ui {

// 32-bit colour 0xAARRGGBB of the pictures the renderers produce.
using TColor32 = uint32_t;
inline constexpr TColor32 kOpaqueWhite = 0xFFFFFFFF;

// The picture of a preview file cannot be read.
class EJPEGError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TJPGRenderer {
 public:
  // Opens the file; one that cannot be opened leaves the renderer without a
  // source (resizedBitmap32 then gives a null picture), without an error.
  TJPGRenderer(const QString& pathAndFileName, TResamplerType resamplerMode);
  virtual ~TJPGRenderer();
  TJPGRenderer(const TJPGRenderer&) = delete;
  TJPGRenderer& operator=(const TJPGRenderer&) = delete;

  // A new ARGB32 picture of destWidth x destHeight; null when the file was
  // not opened. Throws EJPEGError when the file is no readable JPEG.
  QImage resizedBitmap32();

  // Frame colour as a TColor (0x00BBGGRR); 0x1FFFFFFF draws no frame.
  uint32_t borderColor() const { return fBorderColor; }
  void setBorderColor(uint32_t color) { fBorderColor = color; }
  TColor32 bgColor() const { return fBackgroundColor; }
  void setBgColor(TColor32 color) { fBackgroundColor = color; }
  int32_t destWidth() const { return fDestWidth; }
  void setDestWidth(int32_t width) { fDestWidth = width; }
  int32_t destHeight() const { return fDestHeight; }
  void setDestHeight(int32_t height) { fDestHeight = height; }
  // Button pictures: a copy is kept; a null picture is ignored.
  void setBtnPrevPage(const QImage& picture);
  void setBtnNextPage(const QImage& picture);
  // Where the buttons were drawn; (-1, -1, -1, -1) as left, top, right,
  // bottom when not drawn.
  const QRect& hotRangePrev() const { return fHotRangePrev; }
  const QRect& hotRangeNext() const { return fHotRangeNext; }

  // The placed rectangle of a source picture in a destination: shrunk to fit
  // with floor-rounded sizes, never enlarged, centred (floor).
  static QRect placedRect(int sourceWidth, int sourceHeight, int destWidth, int destHeight);
  // Left edges of the two buttons beside a placed rectangle.
  static int prevButtonLeft(const QRect& placed, int buttonWidth);
  static int nextButtonLeft(const QRect& placed, int buttonWidth, int destWidth);

  // A rectangle given as left, top, right, bottom.
  static QRect ltrb(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }

 private:
  TResamplerType fResamplingMode;
  uint32_t fBorderColor = 0x1FFFFFFF;
  int32_t fDestWidth = 100;
  int32_t fDestHeight = 100;
  TColor32 fBackgroundColor = kOpaqueWhite;
  QImage fPictBtnPrev;
  QImage fPictBtnNext;
  QRect fHotRangePrev;
  QRect fHotRangeNext;
  std::unique_ptr<std::string> fJPGSource;  // the file's bytes; null when not opened
};

}  // namespace ui
