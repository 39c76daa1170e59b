// JPEG images over libjpeg-turbo: the engine reads DCTDecode data and writes
// JPEG files through this class.
//
// TPDFJPEGImage keeps the JPEG file bytes (shared, immutable, between
// copies) and, made on first use, a decoded bitmap. Beyond a plain JPEG
// reader it converts CMYK images to RGB through a colour manager of the
// engine (the stored bytes are read as inverted ink amounts, as Adobe
// applications write them, until InvertCMYK), decodes at 1/2, 1/4 or 1/8
// scale, as greyscale, or quantised to 236 colours for 8-bit output, and
// encodes a bitmap as a baseline JPEG file with a resolution in dots per
// inch.
//
// Fatal libjpeg errors raise EJPEGError (never a partial bitmap); data that
// libjpeg can read past with a warning (a file cut short) decodes with
// libjpeg's grey for the missing part.
//
// Instances are used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdf/canvas/bitmap.h"
#include "pdf/canvas/pdf_color_manager.h"
#include "pdf/core/base/pdf_byte_stream.h"

namespace pdf {

class EJPEGError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TJPEGPixelFormat { jf24Bit, jf8Bit };
enum class TJPEGPerformance { jpBestQuality, jpBestSpeed };
enum class TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };

// The header facts of a JPEG file.
struct TJPEGData {
  std::string Data;  // the complete file
  int Width = 0;
  int Height = 0;
  bool Grayscale = false;
  int Components = 0;
  bool Progressive = false;
};

// How DecodeJPEG converts the decoded samples.
struct TJPEGDecodeOptions {
  TJPEGScale Scale = TJPEGScale::jsFullSize;
  // When 1..16: the output is Eighths / 8 of the image's size (libjpeg's
  // DCT scaling), in place of Scale.
  int Eighths = 0;
  // Three-component output as 32-bit pixels (blue, green, red, alpha byte
  // 255, alpha ignored): the drawing surface's format.
  bool SurfacePixels = false;
  bool Smoothing = true;          // fancy upsampling of chroma
  bool Grayscale = false;         // decode as greyscale
  bool Quantize = false;          // 8-bit output quantised to at most 236 colours
  bool BestSpeed = false;         // fast integer transform, one-pass ordered dither
  bool InvertedCMYK = false;      // CMYK bytes are ink amounts (s / 255), else 1 - s / 255
  bool InvertedGreyPalette = false;  // one-component output: palette 255 - c
  TPDFColorManager* ColorManager = nullptr;  // CMYK to RGB (required for CMYK data)
};

// Decodes JPEG data: one-component output to an 8-bit bitmap with a grey
// palette, CMYK output through the colour manager and others to 24-bit
// (blue, green, red). Raises EJPEGError on a fatal error or a size beyond
// the bitmap's limits.
void DecodeJPEG(std::span<const uint8_t> Data, const TJPEGDecodeOptions& Options, TBitmap& Out);
// Reads the header; raises EJPEGError when it cannot.
TJPEGData ReadJPEGHeader(std::string Data);

class TPDFJPEGImage {
 public:
  TPDFJPEGImage();
  ~TPDFJPEGImage();
  TPDFJPEGImage(const TPDFJPEGImage&) = delete;
  TPDFJPEGImage& operator=(const TPDFJPEGImage&) = delete;

  // Takes every byte from the stream's position to its end as the JPEG
  // file and reads its header (EJPEGError when it cannot be read); an empty
  // remainder gives an image of width and height 0.
  void LoadFromStream(TStream& Stream);
  void LoadFromBytes(std::string Data);

  // Uses Value (not owned) from now on; null keeps the current manager.
  void SetColorManager(TPDFColorManager* Value);
  TPDFColorManager* ColorManager() const { return FColorManager; }

  // Reads CMYK bytes as ink amounts from now on and decodes again at once
  // (once only; cannot be undone).
  void InvertCMYK();
  bool Inverted() const { return FInverted; }

  // The decoded image (decoding first when needed).
  const TBitmap& Bitmap();
  // The decoded image in the BMP file format at the stream's position.
  void SaveBitmapToStream(TStream& Stream);

  // Shares the other image's data and copies its decoded bitmap.
  void Assign(const TPDFJPEGImage& Source);
  // New empty JPEG data and a copy of the bitmap as the image to encode.
  void LoadFromBitmap(const TBitmap& Source);
  // Encodes the kept bitmap into new JPEG data (baseline, JFIF with DPI).
  void Compress();
  // Compress when there is no JPEG data yet.
  void JPEGNeeded();
  // JPEGNeeded, then the JPEG bytes at the stream's position.
  void SaveToStream(TStream& Stream);
  const std::string& Data() const;

  int Width() const;
  int Height() const;
  bool Empty() const;
  bool Equals(const TPDFJPEGImage& Other) const;

  bool Grayscale() const { return FGrayScale; }
  void SetGrayscale(bool Value);
  TJPEGPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TJPEGPixelFormat Value);
  int CompressionQuality() const { return FQuality; }
  void SetCompressionQuality(int Value) { FQuality = Value < 1 ? 1 : Value > 100 ? 100 : Value; }
  int DPI() const { return FDPI; }
  void SetDPI(int Value) { FDPI = Value; }
  bool ProgressiveEncoding() const { return FProgressiveEncoding; }
  TJPEGPerformance Performance() const { return FPerformance; }
  void SetPerformance(TJPEGPerformance Value);
  TJPEGScale Scale() const { return FScale; }
  void SetScale(TJPEGScale Value);
  bool Smoothing() const { return FSmoothing; }
  void SetSmoothing(bool Value);

 private:
  void DropBitmap() { FBitmap.reset(); }
  void Decode();

  std::shared_ptr<const TJPEGData> FImage;
  std::unique_ptr<TBitmap> FBitmap;
  bool FSmoothing = true;
  bool FGrayScale = false;
  TJPEGPixelFormat FPixelFormat = TJPEGPixelFormat::jf24Bit;
  int FQuality = 90;
  int FDPI = 96;
  bool FProgressiveEncoding = false;
  TJPEGPerformance FPerformance = TJPEGPerformance::jpBestQuality;
  TJPEGScale FScale = TJPEGScale::jsFullSize;
  bool FInverted = false;
  std::unique_ptr<TPDFColorManager> FOwnColorManager;
  TPDFColorManager* FColorManager = nullptr;
};

}  // namespace pdf
