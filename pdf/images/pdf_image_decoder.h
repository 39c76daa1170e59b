// The image decoder: turns one image of a page (an image XObject painted by
// Do, an inline image between BI and EI, or an inline image of a Type 3
// glyph procedure) into pixels the canvas paints, with its mask.
//
// Life cycle: construct; SetColorManager (the renderer's manager, not
// owned); set the hooks (OnFindObject, OnDecrypt, OnEncrypt) and the ICC
// memo (IgnoreICCProfiles, LastFICCProfile, LastFICCProfileIndObj); load
// once with LoadFromPDFStream or LoadFromInlineImage; then Draw any number
// of times. After the load, LoadException() tells the Do caller to drop the
// image ("Error rendering image"); an image that is merely invalid (no
// colour space, an unsupported codec, undecodable data) draws nothing.
//
// Loading never raises. Hostile parameters are bounded: a non-positive or
// huge /Width or /Height, or samples of more than kMaxSampleBytes (counted
// with their bits per component), set LoadException before any pixel
// memory is allocated; filter output is
// capped near the size the image needs; short sample data reads as zeros;
// an Indexed base that refers back to Indexed gives no colour space.
//
// With the size it is drawn at known before the load (SetDrawnSize), an
// image and its mask are decoded reduced by whole factors to no less than
// that size (JPEG data through the codec's own scaling, other data by
// averaging blocks of pixels), so that memory follows the output rather
// than the file. Without that size a mask is decoded reduced only when it
// is far larger than its image (kMaxUndrawnMaskPixels). An image whose mask
// stream cannot be decoded draws nothing (it is never drawn unmasked).
//
// Pixels are kept decoded, not re-encoded: the loaded image is a bitmap
// (24-bit, or 1-bit for bilevel grey images and stencils) plus an optional
// mask bitmap. The first Draw prepares one drawing image (the mask applied
// as alpha, a colour key made transparent) and later draws reuse it; a
// stencil is prepared again only when the fill colour changes.
//
// A decoder is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/canvas/bitmap.h"
#include "pdf/canvas/pdf_color_manager.h"
#include "pdf/canvas/pdf_color_spaces.h"
#include "pdf/canvas/pdf_matrix.h"
#include "pdf/core/base/pdf_string_list.h"
#include "pdf/core/gdiplus_settings.h"
#include "pdf/core/objects/pdf_objects.h"
#include "pdf/images/pdf_inline_image.h"

namespace pdf {

class TPDFPicasso;
namespace gfx {
class Image;
}

enum class TPDFMaskType {
  mtNone,      // no mask
  mtStencil,   // the image is an /ImageMask, painted in the fill colour
  mtExplicit,  // a /Mask stream (or an Indexed colour key turned into a mask)
  mtSoft,      // an /SMask stream
  mtColorKey,  // a /Mask array of colour ranges
};

// Only dmToBitmap selects behaviour; the others are kept for callers.
enum class TPDFImageDecodeMode { dmToBitmap, dmToNative, dmToVJXR };

enum class TPDFImageListItemType { nitUnknown, nitJPEG, nitBMP, nitTIFF, nitPNG };

class TPDFImageDecoder {
 public:
  // Images whose samples (rows of width x components x bits per
  // component) need more bytes than this are refused with LoadException;
  // so are sides beyond the bitmap's limit.
  static constexpr int64_t kMaxSampleBytes = int64_t{1} << 30;
  // With no size drawn known, a mask that would make the composed image
  // (the larger of the image's and the mask's sides) hold more pixels than
  // this is decoded reduced, by the smallest whole factor that brings it to
  // about this many pixels, but never below the image's own size: a small
  // image under a mask of a hundred million pixels is composed at some
  // million, not at the mask's size.
  static constexpr int64_t kMaxUndrawnMaskPixels = int64_t{1} << 22;

  TPDFImageDecoder();
  ~TPDFImageDecoder();
  TPDFImageDecoder(const TPDFImageDecoder&) = delete;
  TPDFImageDecoder& operator=(const TPDFImageDecoder&) = delete;

  // Uses NewColorManager (not owned) instead of the decoder's own manager;
  // null keeps the current one.
  void SetColorManager(TPDFColorManager* NewColorManager);
  TPDFColorManager& ColorManager() const { return *FColorManager; }

  // Resolves a reference through OnFindObject when set, else through the
  // reference itself.
  TPDFObject* FindObject(TPDFIndRef* IndRef) const;

  // The device pixels the sides of the image's unit square span where it is
  // drawn (not positive: unknown, the image is decoded at full size). Set
  // before the load.
  void SetDrawnSize(double Width, double Height) { FDrawnWidth = Width, FDrawnHeight = Height; }
  // Whether the decoded pixels are fine enough to be drawn at that size.
  bool ResolutionSuffices(double Width, double Height) const;
  // The size of the decoded pixels (the image's own size unless reduced).
  int32_t DecodedWidth() const { return FDecodedWidth; }
  int32_t DecodedHeight() const { return FDecodedHeight; }

  // Loads an image XObject (its data already decrypted by the caller).
  void LoadFromPDFStream(TPDFStream* Source);
  // Loads an inline image parsed by ParseInlineImage. ParentStructure (the
  // store that owns the run's resources) may be null for Type 3 glyphs.
  void LoadFromInlineImage(const TPDFInlineImage& Img, TPDFObjectOwner* ParentStructure);

  // Paints the loaded image onto the parallelogram that Mat makes of the
  // unit square (device coordinates); stencils are painted in FillColor
  // (0x00BBGGRR). Paints nothing for an invalid image or outside the
  // canvas's full drawing model.
  void Draw(TPDFPicasso& Picasso, const TPDFXForm& Mat, TColor FillColor);

  // The image as Draw paints it, for tools and tests: the colour bitmap as
  // 24-bit, or as 32-bit with defined alpha when a mask or colour key
  // applies (a stencil: FillColor where it paints, transparent elsewhere).
  // False (Out unchanged) for an invalid image.
  bool GetDrawnBitmap(TColor FillColor, TBitmap& Out);

  // Bytes the decoder holds (pixels, mask, prepared drawing image and any
  // kept data); the renderer's image cache sums it.
  size_t ImageDataSize() const;

  // ---- Properties
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  const std::string& ColorSpace() const { return FColorSpace; }
  // The decoded pixels: null before a load, when nothing was decoded, and
  // after the first Draw of an image that is no stencil (the drawing image
  // holds the pixels from then on).
  const TBitmap* Bitmap() const { return FBitmap.get(); }
  const TBitmap* MaskBitmap() const { return FMaskBitmap.get(); }
  TPDFMaskType MaskType() const { return FMaskType; }
  TPDFImageListItemType NativeType() const { return FNativeType; }
  int32_t BitsPerComponent() const { return FBitsPerComponent; }
  bool LoadException() const { return FLoadException; }
  bool DrawException() const { return FDrawException; }
  bool ValidImage() const { return FValidImage; }
  bool IsInlineImage() const { return FIsInlineImage; }
  bool Interpolate() const { return FInterpolate; }
  const std::string& Filter() const { return FFilter; }
  const std::string& Decode() const { return FDecode; }
  const std::string& ICCProfile() const { return FICCProfile; }
  const std::string& IndexedBaseColorSpace() const { return FIndexedBaseColorSpace; }
  int32_t IndexedHival() const { return FIndexedHival; }

  const TGDIPlusSettings& GDIPlusSettings() const { return FGDIPlusSettings; }
  void SetGDIPlusSettings(const TGDIPlusSettings& Value) { FGDIPlusSettings = Value; }
  bool ChildMask() const { return FChildMask; }
  void SetChildMask(bool Value) { FChildMask = Value; }
  TPDFImageDecodeMode DecodeMode() const { return FDecodeMode; }
  void SetDecodeMode(TPDFImageDecodeMode Value) { FDecodeMode = Value; }
  bool RenderToEPS() const { return FRenderToEPS; }
  void SetRenderToEPS(bool Value) { FRenderToEPS = Value; }

  // ---- Caller hooks and fields
  TPDFFindObjectEvent OnFindObject;
  TPDFCryptStreamEvent OnDecrypt, OnEncrypt;
  bool IsImageExtraction = false;
  double HorizontalSize = 0, VerticalSize = 0;  // stored for the caller only
  int32_t TokPos = 0;                           // a content position the caller keeps here
  TColor OldFillColor = 0;                      // stored for the caller only
  // The caller's one-entry ICC profile memo, read and updated by the load.
  std::string LastFICCProfile;
  int32_t LastFICCProfileIndObj = 0;
  bool IgnoreICCProfiles = false;

 private:
  friend struct TPDFImageDecoderTestAccess;

  // ---- Loading (pdf_image_decoder.cpp)
  void ReadImageDictionary();
  std::string ReadImageColorSpace(TPDFObject* Obj, int Depth);
  // False when Value is a mask stream that cannot be decoded.
  bool ReadMask(TPDFObject* Value, TPDFMaskType Kind);
  // Gives the mask decoder a size drawn that keeps the composed image within
  // kMaxUndrawnMaskPixels (see there) when this image has none.
  void BoundUndrawnMask(TPDFImageDecoder& Mask, TPDFDictionary* MaskDict) const;
  void DecodeImageData();
  // Checks width and height against the limits; sets LoadException when
  // they fail. Non-positive sizes leave the image invalid without a mark.
  bool CheckImageSize();
  // Bytes of the decoded samples the image needs (rows x row bytes).
  int64_t ExpectedSampleBytes() const;
  // The whole factors the pixels are reduced by for the size drawn (1, 1
  // when nothing is reduced).
  int ReductionX(int Side) const;
  int ReductionY(int Side) const;
  // Reduces FBitmap and FMaskBitmap to the size drawn by averaging blocks,
  // then notes the decoded size.
  void ReduceToDrawnSize();
  // Frees the image data once the pixels are made (clear() would keep its
  // memory for as long as the decoder is cached).
  void DropImageData() { std::string().swap(FImageData); }
  int ComponentCount() const;

  // ---- Samples and colour (pdf_image_samples.cpp)
  void ConvertRawSamples();
  // Grey samples and stencils drawn smaller than they are, reduced while
  // they are read (from FImageData, or with Deflated inflated from it a row
  // at a time); false (nothing done) for other samples.
  bool ConvertRawSamplesReduced(bool Deflated);
  // 8-bit device RGB samples with no mask or profile: their bitmap is
  // 32-bit with alpha ignored, the canvas's surface format.
  bool SamplesInSurfaceFormat() const;
  // Such samples deflated without a predictor, inflated straight into the
  // bitmap (no buffer of samples is made); as ConvertRawSamples otherwise.
  void InflateToSurfacePixels();
  void ApplyICCProfile(TBitmap& Bitmap);
  void ConvertLabBitmap(TBitmap& Bitmap);
  void ConvertSeparationBitmap(TBitmap& Bitmap);
  void ConvertDeviceNBitmap(TBitmap& Bitmap);
  // A new bitmap, or null with LoadException set when it cannot be made.
  std::unique_ptr<TBitmap> MakeBitmap(int32_t W, int32_t H, TPixelFormat Format);

  // ---- Codecs (pdf_image_dct.cpp and one file per further codec)
  void DecodeDCTImage();
  void DecodeCCITTImage(const TZerpaPDFStringList& Parms);
  void DecodeJPXImage();
  void MapIndexedJPXImage();
  void DecodeJBIG2Image(TPDFIndRef* Globals);

  // ---- Drawing (pdf_image_draw.cpp)
  // Builds FDrawImage for the fill colour; false when nothing can be drawn.
  bool PrepareDrawImage(TColor FillColor);
  bool ComposeDrawnBitmap(TColor FillColor, TBitmap& Out);
  void ColorKeys(int64_t& Low, int64_t& High);

  // The first two Decode values are 1 and 0.
  static bool DecodeInverted(const std::string& DecodeText);

  TPDFStream* FSource = nullptr;
  TPDFObjectOwner* FParentStructure = nullptr;
  int32_t FWidth = 0, FHeight = 0;
  std::string FColorSpace;
  std::unique_ptr<TBitmap> FBitmap;
  std::string FFilter;
  int32_t FBitsPerComponent = 0;
  std::string FIndexedBaseColorSpace;
  int32_t FIndexedBaseComponents = 0;
  std::string FIndexedData;
  int32_t FIndexedHival = 0;
  std::string FImageData;
  std::string FDecodeParms;
  std::string FDecode;
  TGDIPlusSettings FGDIPlusSettings;
  bool FValidImage = false;
  std::unique_ptr<TBitmap> FMaskBitmap;
  std::string FMaskDecode;
  std::vector<double> FMaskColor;
  std::unique_ptr<TPDFColorManager> FOwnColorManager;
  TPDFColorManager* FColorManager = nullptr;
  TPDFMaskType FMaskType = TPDFMaskType::mtNone;
  bool FChildMask = false;
  TPDFImageDecodeMode FDecodeMode = TPDFImageDecodeMode::dmToBitmap;
  TPDFImageListItemType FNativeType = TPDFImageListItemType::nitUnknown;
  std::string FICCProfile;
  std::unique_ptr<TPDFLabColorSpace> FLabColorSpace;
  std::unique_ptr<TPDFSeparationColorSpace> FSeparationColorSpace;
  std::unique_ptr<TPDFDeviceNColorSpace> FDeviceNColorSpace;
  bool FRenderToEPS = false;
  bool FLoadException = false;
  bool FDrawException = false;
  bool FInterpolate = true;
  bool FIsInlineImage = false;
  double FDrawnWidth = 0, FDrawnHeight = 0;
  int32_t FDecodedWidth = 0, FDecodedHeight = 0;
  bool FReduced = false;  // the image or its mask was decoded reduced
  // Filter output caps: the expected size of the decoded data when known.
  size_t FFilterCap = 0;

  // The prepared drawing image and the stencil colour it was made for.
  std::unique_ptr<gfx::Image> FDrawImage;
  TColor FDrawImageFill = 0;
  // Its pixels and the 32-bit surface the canvas makes from them.
  size_t FDrawImageBytes = 0;
};

}  // namespace pdf
