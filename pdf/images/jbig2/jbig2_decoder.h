// The JBIG2 decoder the image decoder calls: decodes the data of a
// JBIG2Decode image (an embedded stream, optionally after the segments of its
// JBIG2Globals stream; a stream with a file header is accepted too) into the
// bi-level bitmap of page 1.
//
// Bad data never raises: a stream the decoder gives up on keeps what reached
// the page before (LastError() says why); a stream without a page gives
// false. Every bitmap and all work are bounded by a budget.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pdf {

class TZJQJBIG2Decoder {
 public:
  TZJQJBIG2Decoder() = default;

  // Decodes ImageData after the global segments in GlobalData (may be
  // empty). True when page 1 was found with a positive width and height.
  bool LoadFromByteArray(std::span<const uint8_t> ImageData, std::span<const uint8_t> GlobalData);
  bool LoadFromByteArray(std::span<const uint8_t> ImageData) { return LoadFromByteArray(ImageData, {}); }

  // Data becomes a copy of the row, one byte per pixel (1 = black); false,
  // with Width zero bytes, for a row outside the page.
  bool GetScanline(int32_t Row, std::vector<uint8_t>& Data) const;
  // The row packed eight pixels to a byte, leftmost pixel in the most
  // significant bit (1 = black); null outside the page.
  const uint8_t* PackedScanline(int32_t Row) const;
  size_t PackedRowBytes() const { return fRowBytes; }

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  // Why decoding stopped early (empty when it did not).
  const std::string& LastError() const { return fLastError; }

 private:
  int32_t FWidth = 0;
  int32_t FHeight = 0;
  size_t fRowBytes = 0;
  std::vector<uint8_t> fPixels;  // packed rows
  std::string fLastError;
};

}  // namespace pdf
