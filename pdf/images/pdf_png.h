// PNG output of decoded images and in-place palette patching of PNG files.
//
// TPNGWriter writes a bitmap as an RGB PNG (ISO/IEC 15948), optionally with
// an 8-bit alpha channel from a mask bitmap, a transparent colour, an ICC
// profile and a resolution. TPNGReader walks a PNG's chunks and records
// where the palette, the transparency chunk and the first image data chunk
// begin, without decoding pixels. PatchPNGPalette recolours a two-entry
// palette PNG in place (stencils painted in a fill colour) and keeps every
// chunk CRC valid, so any PNG decoder accepts the patched file. A
// TPNGDeflater lets the writers of many files share one deflate state.
//
// Neither class raises on bad input: a stream that is not a PNG leaves the
// reader empty. Stream errors of the stream classes propagate.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/canvas/bitmap.h"
#include "pdf/canvas/pdf_color_manager.h"
#include "pdf/core/base/pdf_byte_stream.h"

namespace pdf {

// A deflate state kept for many PNG files written one after the other, each
// through a writer given it (TPNGWriter::SetDeflater): reset for each file
// instead of made anew, with its chunk buffer kept. The files are the same
// bytes as without it. Used by one writer at a time.
class TPNGDeflater {
 public:
  TPNGDeflater();
  ~TPNGDeflater();
  TPNGDeflater(const TPNGDeflater&) = delete;
  TPNGDeflater& operator=(const TPNGDeflater&) = delete;

 private:
  friend class TPNGWriter;
  struct TState;
  std::unique_ptr<TState> FState;
};

class TPNGWriter {
 public:
  // Writes from the bitmap itself, whatever its format (it must outlive the
  // writer): rows are converted to RGB one at a time as they are deflated,
  // so no copy of the bitmap is made. A 32-bit bitmap with defined alpha
  // keeps its alpha as the alpha channel unless SetAlphaChannel sets one.
  explicit TPNGWriter(const TBitmap& FromBitmap);
  // Writes from a temporary bitmap, which the writer keeps.
  explicit TPNGWriter(TBitmap&& FromBitmap);
  TPNGWriter(const TPNGWriter&) = delete;
  TPNGWriter& operator=(const TPNGWriter&) = delete;

  // Resolution written into pHYs (0: 96).
  void SetDPI(int DPI) { FDPI = DPI; }
  // A tRNS chunk with this colour (0x00BBGGRR) will be written.
  void SetTransparencyColor(TColor Color);
  // Alpha from the mask's first (blue) byte per pixel, 255 minus it with
  // Reverse; a mask of another size is sampled at (maskWidth - 1) * x div
  // (width - 1), and likewise for rows. The mask must outlive the writer.
  // Ignored for a null or empty mask.
  void SetAlphaChannel(const TBitmap* Mask, bool Reverse);
  // Keeps the profile, compressed, for an iCCP chunk.
  void AddColorProfile(std::string_view ProfileData);
  // Deflates through the given state, which must outlive the writer,
  // instead of through a new one for each file (null: a new one).
  void SetDeflater(TPNGDeflater* Deflater) { FDeflater = Deflater; }

  // The file is written as it is made: a row at a time through the
  // deflater, the image data in chunks of at most kMaxDataChunk bytes.
  void SaveToStream(TStream& Stream) const;
  std::string SaveToBytes() const;
  // Writes a new file through the engine's wide-name file stream, the
  // file's bytes made whole first.
  void SaveToFile(std::u16string_view FileName) const;

  static constexpr size_t kMaxDataChunk = size_t{1} << 18;

 private:
  // Hands the file's bytes to Out in pieces, in order.
  void Save(const std::function<void(std::string_view)>& Out) const;
  bool HasAlpha() const { return FMask != nullptr || FBitmapAlpha; }

  TBitmap FOwn;  // the bitmap given as a temporary
  const TBitmap* FBitmap;
  bool FBitmapAlpha = false;  // 32-bit with defined alpha
  int FDPI = 0;
  const TBitmap* FMask = nullptr;
  bool FReverseMask = false;
  bool FHasTransparencyColor = false;
  TColor FTransparencyColor = 0;
  std::string FCompressedColorProfileData;
  TPNGDeflater* FDeflater = nullptr;
};

class TPNGReader {
 public:
  // Reads the chunks from the stream's position (see the file comment).
  // Positions are stream offsets; 0 means not found.
  void LoadFromStream(TStream& InStream);
  void LoadFromBytes(std::string_view Data);

  uint32_t Width() const { return FWidth; }
  uint32_t Height() const { return FHeight; }
  uint8_t SourceBitDepth() const { return FSourceBitDepth; }
  uint8_t ColorType() const { return FColorType; }
  uint8_t CompressionMethod() const { return FCompressionMethod; }
  uint8_t FilterMethod() const { return FFilterMethod; }
  uint8_t InterlaceMethod() const { return FInterlaceMethod; }
  int PaletteSize() const { return FPaletteSize; }
  const std::string& PaletteData() const { return FPaletteData; }
  const std::string& TransparencyData() const { return FTransparencyData; }
  const std::string& SourceData() const { return FSourceData; }
  int HorizontalDPI() const { return FHorizontalDPI; }
  int VerticalDPI() const { return FVerticalDPI; }
  int64_t PalettePosition() const { return FPalettePosition; }
  int64_t TransparencyPosition() const { return FTransparencyPosition; }
  int64_t FirstDataPosition() const { return FFirstDataPosition; }
  const std::string& ICCData() const { return FICCData; }

  bool SkipImageData = false;  // when set, IDAT data is not collected

 private:
  uint32_t FWidth = 0, FHeight = 0;
  uint8_t FSourceBitDepth = 0, FColorType = 0, FCompressionMethod = 0, FFilterMethod = 0, FInterlaceMethod = 0;
  int FPaletteSize = 0;
  std::string FPaletteData, FTransparencyData, FSourceData, FICCData;
  int FHorizontalDPI = 96, FVerticalDPI = 96;
  int64_t FPalettePosition = 0, FTransparencyPosition = 0, FFirstDataPosition = 0;
};

enum class TPNGPaletteAction {
  paReset,     // writes back the entries saved by the last SetTrans
  paSwap,      // exchanges entries 0 and 1 (and saves the new pair)
  paSetTrans,  // saves both entries, paints the one that is not black in
               // Color and makes the other transparent through tRNS
};

// The two palette entries (red, green, blue each) a patch saved.
using TPNGPalettePair = std::array<uint8_t, 6>;

// Patches a PNG with a palette of exactly two entries in place; false (the
// PNG unchanged) for any other file. SetTrans writes a tRNS chunk over an
// existing one or before the first IDAT chunk. The PLTE and tRNS CRCs are
// written anew.
bool PatchPNGPalette(std::string& Png, TPNGPaletteAction Action, TColor Color, TPNGPalettePair& Saved);

}  // namespace pdf
