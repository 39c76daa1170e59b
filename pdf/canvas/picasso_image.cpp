// Canvas images and stream conversion.
#include <cmath>

#include "pdf/canvas/picasso.h"

namespace pdf {

namespace {

double Round(double v) { return std::nearbyint(v); }

// Disposes an image of the binding when it goes out of scope.
struct ImageHolder {
  TVZJQGDIPlus* binding;
  gfx::GpImage* image = nullptr;
  ~ImageHolder() {
    if (image && binding->GdipDisposeImage) binding->GdipDisposeImage(image);
  }
};

}  // namespace

void TPDFPicasso::DrawImage(double Left, double Top, double Width, double Height, const TBitmap& BM) {
  if (FModel == TPDFPicassoModel::pmGDI) {
    if (!FGDIContext || BM.Empty()) return;
    const auto image = gfx::Image::FromBitmap(BM);
    const double l = Round(Left), t = Round(Top), r = Round(Left + Width), b = Round(Top + Height);
    // Device pixels are addressed by their upper-left corners here.
    const gfx::PointF pts[3] = {{float(l - 0.5), float(t - 0.5)}, {float(r - 0.5), float(t - 0.5)},
                                {float(l - 0.5), float(b - 0.5)}};
    FGDIContext->DrawImagePoints(*image, pts, 3, gfx::RectF{0, 0, float(BM.Width()), float(BM.Height())}, nullptr);
    return;
  }
  if (FModel != TPDFPicassoModel::pmGDIPlus || BM.Empty()) return;
  const std::vector<uint8_t> bmp = BM.SaveToBytes();
  ImageHolder h{FGDIPlus.get()};
  if (FGDIPlus->GdipLoadImageFromStream(bmp, &h.image) != TGPStatus::gsOk) return;
  FGDIPlus->GdipDrawImageRect(FGraphics, h.image, float(Left), float(Top), float(Width), float(Height));
}

void TPDFPicasso::DrawAnyImage(double Left, double Top, double Width, double Height, std::span<const uint8_t> Stream,
                               int Page, bool UseICM) {
  if (FModel != TPDFPicassoModel::pmGDIPlus) return;
  ImageHolder h{FGDIPlus.get()};
  const TGPStatus loaded = UseICM ? FGDIPlus->GdipLoadImageFromStreamICM(Stream, &h.image)
                                  : FGDIPlus->GdipLoadImageFromStream(Stream, &h.image);
  if (loaded != TGPStatus::gsOk || !h.image) return;
  if (Page > 1 && FGDIPlus->SelectImagePage(h.image, unsigned(Page)) != TGPStatus::gsOk) return;
  FGDIPlus->GdipDrawImageRect(FGraphics, h.image, float(Left), float(Top), float(Width), float(Height));
}

void TPDFPicasso::DrawAnyImagePoints(double ULX, double ULY, double URX, double URY, double LLX, double LLY,
                                     std::span<const uint8_t> Stream) {
  DrawImagePoints(ULX, ULY, URX, URY, LLX, LLY, Stream);
}

void TPDFPicasso::DrawImagePoints(double ULX, double ULY, double URX, double URY, double LLX, double LLY,
                                  std::span<const uint8_t> Stream) {
  if (FModel != TPDFPicassoModel::pmGDIPlus) return;
  ImageHolder h{FGDIPlus.get()};
  if (FGDIPlus->GdipLoadImageFromStream(Stream, &h.image) != TGPStatus::gsOk || !h.image) return;
  const gfx::PointF pts[3] = {{float(ULX), float(ULY)}, {float(URX), float(URY)}, {float(LLX), float(LLY)}};
  SetGDIPlusImageMode();
  FGDIPlus->GdipDrawImagePoints(FGraphics, h.image, pts, 3);
  SetGDIPlusTextMode();
}

void TPDFPicasso::DrawAnyImagePointsChroma(double ULX, double ULY, double URX, double URY, double LLX, double LLY,
                                           std::span<const uint8_t> Stream, int Width, int Height, uint32_t Min,
                                           uint32_t Max) {
  if (FModel != TPDFPicassoModel::pmGDIPlus) return;
  ImageHolder h{FGDIPlus.get()};
  if (FGDIPlus->GdipLoadImageFromStream(Stream, &h.image) != TGPStatus::gsOk || !h.image) return;
  gfx::GpImageAttributes* attributes = nullptr;
  if (FGDIPlus->GdipCreateImageAttributes(&attributes) != TGPStatus::gsOk || !attributes) return;
  if (FGDIPlus->GdipSetImageAttributesColorKeys(attributes, gfx::ColorAdjustType::Bitmap, true, Min, Max) ==
      TGPStatus::gsOk) {
    const gfx::PointF pts[3] = {{float(ULX), float(ULY)}, {float(URX), float(URY)}, {float(LLX), float(LLY)}};
    SetGDIPlusImageMode();
    FGDIPlus->GdipDrawImagePointsRect(FGraphics, h.image, pts, 3, 0, 0, float(Width), float(Height),
                                      gfx::Unit::Pixel, attributes, nullptr, nullptr);
    SetGDIPlusTextMode();
  }
  FGDIPlus->GdipDisposeImageAttributes(attributes);
}

void TPDFPicasso::DrawBitmap(const TBitmap& BM, double ULX, double ULY, double URX, double URY, double LLX,
                             double LLY) {
  if (FModel != TPDFPicassoModel::pmGDIPlus || BM.Empty()) return;
  const std::vector<uint8_t> bmp = BM.SaveToBytes();
  DrawImagePoints(ULX, ULY, URX, URY, LLX, LLY, bmp);
}

bool TPDFPicasso::ConvertStream(std::span<const uint8_t> InputStream, std::vector<uint8_t>& OutputStream,
                                const TGUID& Encoder) {
  if (!FGDIPlus || FGDIPlus->GDIPlusStatus != TGDIPlusStatus::gpReady) return false;
  ImageHolder h{FGDIPlus.get()};
  if (FGDIPlus->GdipLoadImageFromStream(InputStream, &h.image) != TGPStatus::gsOk || !h.image) return false;
  std::vector<uint8_t> out;
  if (FGDIPlus->GdipSaveImageToStream(h.image, &out, &Encoder, nullptr) != TGPStatus::gsOk) return false;
  OutputStream = std::move(out);
  return true;
}

}  // namespace pdf
