#include "pdf/render/image_decoder_factory.h"

#include <cmath>

#include "pdf/images/pdf_image_decoder.h"
#include "pdf/images/pdf_inline_image.h"
#include "pdf/render/render_canvas.h"

namespace pdf {
namespace {

class TDecodedImage : public TPDFRenderImage {
 public:
  explicit TDecodedImage(std::unique_ptr<TPDFImageDecoder> Decoder) : FDecoder(std::move(Decoder)) {}

  bool LoadFailed() const override { return FDecoder->LoadException(); }
  uint64_t ImageDataSize() const override { return FDecoder->ImageDataSize(); }
  bool IsStencil() const override { return FDecoder->MaskType() == TPDFMaskType::mtStencil; }
  bool ResolutionSuffices(double Width, double Height) const override {
    return FDecoder->ResolutionSuffices(Width, Height);
  }

  void Draw(TPDFRenderCanvas& Canvas, const TPDFXForm& Mat, TColor FillColor) override {
    if (TPDFPicasso* picasso = Canvas.Picasso()) {
      FDecoder->Draw(*picasso, Mat, FillColor);
      return;
    }
    // A canvas of its own kind gets the image as a bitmap on the
    // parallelogram of the unit square.
    TBitmap drawn;
    if (!FDecoder->GetDrawnBitmap(FillColor, drawn)) return;
    const TPDFDoublePoint ul = TransformPoint(Mat, {0, 1}), ur = TransformPoint(Mat, {1, 1}),
                          ll = TransformPoint(Mat, {0, 0});
    Canvas.DrawBitmap(drawn, ul.X, ul.Y, ur.X, ur.Y, ll.X, ll.Y);
  }

 private:
  std::unique_ptr<TPDFImageDecoder> FDecoder;
};

std::unique_ptr<TPDFImageDecoder> NewDecoder(const TPDFImageLoadContext& Context) {
  auto decoder = std::make_unique<TPDFImageDecoder>();
  decoder->SetColorManager(Context.ColorManager);
  decoder->OnFindObject = Context.OnFindObject;
  decoder->OnDecrypt = Context.OnDecrypt;
  decoder->OnEncrypt = Context.OnEncrypt;
  decoder->OldFillColor = Context.FillColor;
  decoder->IgnoreICCProfiles = Context.IgnoreICCProfiles;
  decoder->HorizontalSize = Context.HorizontalSize;
  decoder->VerticalSize = Context.VerticalSize;
  decoder->SetDrawnSize(Context.DrawnWidth, Context.DrawnHeight);
  if (Context.ICCProfileMemo) decoder->LastFICCProfile = *Context.ICCProfileMemo;
  if (Context.ICCProfileMemoObject) decoder->LastFICCProfileIndObj = *Context.ICCProfileMemoObject;
  return decoder;
}

// The decoder's profile becomes the run's memo when it differs.
void UpdateMemo(const TPDFImageDecoder& Decoder, const TPDFImageLoadContext& Context) {
  if (!Context.ICCProfileMemo || Decoder.LastFICCProfile == *Context.ICCProfileMemo) return;
  *Context.ICCProfileMemo = Decoder.LastFICCProfile;
  if (Context.ICCProfileMemoObject) *Context.ICCProfileMemoObject = Decoder.LastFICCProfileIndObj;
}

}  // namespace

std::unique_ptr<TPDFRenderImage> TPDFImageDecoderFactory::LoadXObject(TPDFStream* Stream, TPDFIndRef* Ref,
                                                                      const TPDFImageLoadContext& Context) {
  std::unique_ptr<TPDFImageDecoder> decoder = NewDecoder(Context);
  if (Context.OnDecrypt && Ref) Context.OnDecrypt(Stream, Ref);
  decoder->LoadFromPDFStream(Stream);
  if (Context.OnEncrypt && Ref) Context.OnEncrypt(Stream, Ref);
  UpdateMemo(*decoder, Context);
  return std::make_unique<TDecodedImage>(std::move(decoder));
}

std::unique_ptr<TPDFRenderImage> TPDFImageDecoderFactory::LoadInline(std::string_view Content, size_t& Position,
                                                                     TPDFDictionary* Resources, TPDFObjectOwner* Store,
                                                                     const TPDFImageLoadContext& Context) {
  TPDFInlineImage image;
  int32_t pos = Position + 1 > size_t(INT32_MAX) ? INT32_MAX : int32_t(Position + 1);
  const bool found = ParseInlineImage(Content, pos, image, Context.OnFindObject, Resources);
  Position = pos >= 1 ? size_t(pos - 1) : 0;
  if (!found) return nullptr;
  // A colour space named in the resources.
  if (!image.ColorSpaceObj && Resources && image.ColorSpace.size() > 1 && image.ColorSpace[0] == '/') {
    auto* spaces = PDFObjAs<TPDFDictionary>(Resources->FindValueByKeyName("ColorSpace", true));
    if (spaces) {
      TPDFObject* space = spaces->FindValueByKeyName(image.ColorSpace.substr(1));
      if (auto* ref = PDFObjAs<TPDFIndRef>(space)) space = Context.OnFindObject ? Context.OnFindObject(ref) : ref->Obj();
      image.ColorSpaceObj = space;
    }
  }
  std::unique_ptr<TPDFImageDecoder> decoder = NewDecoder(Context);
  decoder->LoadFromInlineImage(image, Store);
  UpdateMemo(*decoder, Context);
  return std::make_unique<TDecodedImage>(std::move(decoder));
}

}  // namespace pdf
