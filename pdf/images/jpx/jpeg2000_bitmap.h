// A bitmap that loads itself from JPEG 2000 data (a JP2 file or a raw
// codestream) and saves itself as a JP2 file, over OpenJPEG.
//
// Loading maps the decoded components onto the bitmap's pixel bytes by their
// channel type (red, green, blue, luminance, Cb, Cr, opacity, or undefined):
// three components give a 24-bit bitmap, four a 32-bit one (alpha, or raw
// bytes K, Y, M, C for the caller to convert when CMYK was asked for), any
// other number an 8-bit grey bitmap of the first component. Samples of other
// precisions than 8 bits are scaled to 0..255, subsampled components fill
// blocks, and sYCC images are converted to RGB.
//
// Sizes are checked before OpenJPEG allocates anything: the image and
// component sizes, the number of components and tiles and the total number
// of samples (palette expansion included) must stay within the limits
// below. A tile part that claims more bytes than the data hold (truncated
// data) is read up to the end of the data. OpenJPEG decodes single-threaded
// and accepts truncated codestreams, giving what it decoded.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "pdf/canvas/bitmap.h"
#include "pdf/core/base/pdf_byte_stream.h"

struct opj_image;

namespace pdf {

class EJpeg2000Error : public EBitmapError {
 public:
  using EBitmapError::EBitmapError;
};

// File extensions the picture loader accepts as JPEG 2000, with their
// description.
struct TPictureFileFormat {
  const char* Extension;
  const char* Description;
};
inline constexpr TPictureFileFormat kJpeg2000FileFormats[] = {
    {"jp2", "JPEG 2000 Image"}, {"j2k", "JPEG 2000 Image"}, {"jpc", "JPEG 2000 Image"}};

using TJpeg2000QualityRange = int;  // 1..100

class TJpeg2000Bitmap : public TBitmap {
 public:
  // Limits of what is decoded.
  static constexpr int kMaxComponents = 64;
  static constexpr uint64_t kMaxSamples = uint64_t{1} << 27;  // all components together
  static constexpr uint64_t kMaxTileComponents = uint64_t{1} << 20;

  TJpeg2000Bitmap() = default;

  bool LosslessCompression() const { return FLossless; }
  void SetLosslessCompression(bool Value) { FLossless = Value; }
  TJpeg2000QualityRange CompressionQuality() const { return FQuality; }
  void SetCompressionQuality(TJpeg2000QualityRange Value) { FQuality = Value < 1 ? 1 : Value > 100 ? 100 : Value; }

  // A four-component image is CMYK, not RGB with alpha; set before loading.
  void SetCMYK(bool UseCMYK) { FUseCMYK = UseCMYK; }
  bool UseCMYK() const { return FUseCMYK; }

  // Options of the PDF image decoder, set before loading (all off by
  // default):
  // - SeparateAlpha: an opacity channel goes to AlphaChannel() instead of
  //   the pixels, which then hold the colour components alone (grey, RGB,
  //   or CMYK bytes K, Y, M, C);
  // - AlphaLast: a component beyond the colour components (the second of
  //   two, the fourth of RGB, the fifth of CMYK) is the opacity channel
  //   even without a channel definition saying so;
  // - RawSamples: samples of other precisions than 8 bits are stored as
  //   they are (up to 255), not scaled: palette indices;
  // - Reduction: decoded at 1 / 2^Levels of the size in each direction
  //   (fewer levels when the codestream has fewer resolutions).
  void SetSeparateAlpha(bool Value) { FSeparateAlpha = Value; }
  void SetAlphaLast(bool Value) { FAlphaLast = Value; }
  void SetRawSamples(bool Value) { FRawSamples = Value; }
  void SetReduction(int Levels) { FReduction = Levels < 0 ? 0 : Levels > 10 ? 10 : Levels; }
  // The opacity channel as an 8-bit grey bitmap; empty when the image has
  // none or SeparateAlpha is off.
  const TBitmap& AlphaChannel() const { return FAlpha; }
  // The resolution levels the last load dropped.
  int ReductionApplied() const { return FReductionApplied; }

  // Decodes the data from the stream's position to its end; afterwards the
  // stream stands right after the bytes the decoder consumed. Raises
  // EJpeg2000Error "Unknown JPEG 2000 file type" for data that is neither a
  // JP2 file nor a codestream, and "JPEG 2000 image too large" beyond the
  // limits. Data OpenJPEG cannot decode give a 1 x 1 8-bit bitmap whose pixel
  // is 0; LastDecodeFailed() then tells so.
  void LoadFromStream(TStream& Stream);
  // The same on bytes; returns the number of bytes the decoder consumed.
  size_t LoadFromBytes(std::span<const uint8_t> Data);

  bool LastDecodeFailed() const { return FDecodeFailed; }

  // Encodes the bitmap as a JP2 file at the stream's position (24-bit
  // bitmaps as RGB, 32-bit as RGBA, others converted to 24 bits first).
  void SaveToStream(TStream& Stream) const;
  std::string SaveToBytes() const;

 private:
  void LoadSeparatingAlpha(const opj_image& Image, int Width, int Height);

  bool FLossless = false;
  TJpeg2000QualityRange FQuality = 80;
  bool FUseCMYK = false;
  bool FDecodeFailed = false;
  bool FSeparateAlpha = false, FAlphaLast = false, FRawSamples = false;
  int FReduction = 0, FReductionApplied = 0;
  TBitmap FAlpha;
};

}  // namespace pdf
