// Canvas images and stream conversion.
#include <algorithm>
#include <cmath>

#include "pdf/core/base/pdf_errors.h"

#include "pdf/canvas/picasso.h"

namespace pdf {

namespace {

// nearbyint under the default rounding mode rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
double Round(double v) { return std::nearbyint(v); }

// Disposes an image of the binding when it goes out of scope.
struct ImageHolder {
  TVZJQGDIPlus* binding;
  gfx::GpImage* image = nullptr;
  ~ImageHolder() {
    if (image && binding->GdipDisposeImage) binding->GdipDisposeImage(image);
  }
};

// The bytes of a stream from its position to its end: a view into a memory
// stream, a copy of any other; the stream's position is left as it was.
class StreamBytes {
 public:
  explicit StreamBytes(TStream& stream) {
    const int64_t position = stream.GetPosition();
    const int64_t size = stream.GetSize();
    // A negative position or a position at or past the end gives an empty view.
    if (position < 0 || size <= position) return;
    if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) {
      // The view points into the stream's own memory, so it is valid only while that stream is
      // neither changed nor freed.
      fView = std::span<const uint8_t>(memory->Memory() + position, size_t(size - position));
      return;
    }
    fCopy.resize(size_t(size - position));
    // A short read shrinks the copy to the bytes actually read, and a negative result counts as
    // none; the position is then restored.
    fCopy.resize(size_t(std::max<int64_t>(0, stream.Read(fCopy.data(), int64_t(fCopy.size())))));
    stream.SetPosition(position);
    fView = fCopy;
  }
  std::span<const uint8_t> View() const { return fView; }

 private:
  std::vector<uint8_t> fCopy;
  std::span<const uint8_t> fView;
};

}  // namespace

void TPDFPicasso::DrawAnyImage(double Left, double Top, double Width, double Height, TStream& Stream, int Page,
                               bool UseICM) {
  if (FModel != TPDFPicassoModel::pmGDIPlus) return;
  // The temporary StreamBytes lives to the end of this statement, so the bytes it views stay valid
  // for the whole call.
  DrawAnyImage(Left, Top, Width, Height, StreamBytes(Stream).View(), Page, UseICM);
}

void TPDFPicasso::DrawAnyImagePoints(double ULX, double ULY, double URX, double URY, double LLX, double LLY,
                                     TStream& Stream) {
  if (FModel != TPDFPicassoModel::pmGDIPlus) return;
  DrawImagePoints(ULX, ULY, URX, URY, LLX, LLY, StreamBytes(Stream).View());
}

void TPDFPicasso::DrawAnyImagePointsChroma(double ULX, double ULY, double URX, double URY, double LLX, double LLY,
                                           TStream& Stream, int Width, int Height, uint32_t Min, uint32_t Max) {
  if (FModel != TPDFPicassoModel::pmGDIPlus) return;
  DrawAnyImagePointsChroma(ULX, ULY, URX, URY, LLX, LLY, StreamBytes(Stream).View(), Width, Height, Min, Max);
}

bool TPDFPicasso::ConvertStream(TStream& InputStream, TStream& OutputStream, const TGUID& Encoder) {
  if (!FGDIPlus || FGDIPlus->GDIPlusStatus != TGDIPlusStatus::gpReady) return false;
  std::vector<uint8_t> out;
  // Converting into a vector first means the output stream is written only after the conversion
  // succeeded; a write that throws EStreamError gives false.
  if (!ConvertStream(StreamBytes(InputStream).View(), out, Encoder)) return false;
  try {
    OutputStream.WriteBuffer(out.data(), int64_t(out.size()));
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

void TPDFPicasso::DrawImage(double Left, double Top, double Width, double Height, const TBitmap& BM) {
  // In the reduced model the edges are rounded before the half-pixel shift: Left 10.4 and Width
  // 20.3 give l = 10 and r = 31, so the corners land at x 9.5 and 30.5.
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
  // In the full model the bitmap goes through an encoded copy that the library loads; the quality
  // modes are not switched for this draw.
  const std::vector<uint8_t> bmp = BM.SaveToBytes();
  ImageHolder h{FGDIPlus.get()};
  if (FGDIPlus->GdipLoadImageFromStream(bmp, &h.image) != TGPStatus::gsOk) return;
  FGDIPlus->GdipDrawImageRect(FGraphics, h.image, float(Left), float(Top), float(Width), float(Height));
}

void TPDFPicasso::DrawAnyImage(double Left, double Top, double Width, double Height, std::span<const uint8_t> Stream,
                               int Page, bool UseICM) {
  if (FModel != TPDFPicassoModel::pmGDIPlus) return;
  ImageHolder h{FGDIPlus.get()};
  // UseICM selects the library's colour-managed loader.
  const TGPStatus loaded = UseICM ? FGDIPlus->GdipLoadImageFromStreamICM(Stream, &h.image)
                                  : FGDIPlus->GdipLoadImageFromStream(Stream, &h.image);
  if (loaded != TGPStatus::gsOk || !h.image) return;
  // Pages 0 and 1 keep the first frame; when a later page cannot be selected, nothing is drawn.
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
  // The three points place the image's upper-left, upper-right and lower-left corners, and the
  // fourth corner follows from them.
  const gfx::PointF pts[3] = {{float(ULX), float(ULY)}, {float(URX), float(URY)}, {float(LLX), float(LLY)}};
  // The image presets apply only to this draw; the text presets are restored at once, so later
  // paths are unaffected.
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
    // Width and Height pick the source rectangle in pixels from the image's upper-left corner, and
    // colours between Min and Max per channel are keyed out.
    FGDIPlus->GdipDrawImagePointsRect(FGraphics, h.image, pts, 3, 0, 0, float(Width), float(Height),
                                      gfx::Unit::Pixel, attributes, nullptr, nullptr);
    SetGDIPlusTextMode();
  }
  // Once created, the attributes are disposed whether or not the colour keys were accepted; the
  // holder disposes the image afterwards.
  FGDIPlus->GdipDisposeImageAttributes(attributes);
}

void TPDFPicasso::DrawBitmap(const TBitmap& BM, double ULX, double ULY, double URX, double URY, double LLX,
                             double LLY) {
  if (FModel != TPDFPicassoModel::pmGDIPlus || BM.Empty()) return;
  const std::vector<uint8_t> bmp = BM.SaveToBytes();
  // The bitmap goes through an encoded copy, so it is drawn with the same quality-mode switch as
  // encoded images.
  DrawImagePoints(ULX, ULY, URX, URY, LLX, LLY, bmp);
}

bool TPDFPicasso::ConvertStream(std::span<const uint8_t> InputStream, std::vector<uint8_t>& OutputStream,
                                const TGUID& Encoder) {
  // Needs only a ready binding, not the full model, so it also works with a binding from
  // SetupPrivateGDIPlus.
  if (!FGDIPlus || FGDIPlus->GDIPlusStatus != TGDIPlusStatus::gpReady) return false;
  ImageHolder h{FGDIPlus.get()};
  if (FGDIPlus->GdipLoadImageFromStream(InputStream, &h.image) != TGPStatus::gsOk || !h.image) return false;
  std::vector<uint8_t> out;
  if (FGDIPlus->GdipSaveImageToStream(h.image, &out, &Encoder, nullptr) != TGPStatus::gsOk) return false;
  // OutputStream is replaced only after a successful save, so every failure leaves it as it was.
  OutputStream = std::move(out);
  return true;
}

}  // namespace pdf
