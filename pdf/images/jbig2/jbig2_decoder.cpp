/*
 * Runs the JBIG2 stream decoder once per load and copies the packed rows of its page into this
 * object. Scanlines therefore stay readable after the decoder and its bitmaps are gone.
 */
#include "pdf/images/jbig2/jbig2_decoder.h"

#include <algorithm>
#include <cstring>

#include "pdf/images/jbig2/jbig2_stream_decoder.h"

namespace pdf {

bool TZJQJBIG2Decoder::LoadFromByteArray(std::span<const uint8_t> ImageData, std::span<const uint8_t> GlobalData) {
  // State is reset first, so a failed load leaves an empty image rather than the previous one.
  FWidth = FHeight = 0;
  fRowBytes = 0;
  fPixels.clear();
  fLastError.clear();
  if (ImageData.empty()) return false;
  try {
    jbig2::TJBIG2StreamDecoder decoder;
    if (!GlobalData.empty()) decoder.setGlobalData(GlobalData);
    decoder.decodeJBIG2(ImageData);
    // The error is kept before the page checks, so a page that stopped early still loads with its
    // reason.
    fLastError = decoder.error();
    if (decoder.isNumberOfPagesKnown() && decoder.getNumberOfPages() < 1) return false;
    const jbig2::TJBIG2Bitmap* page = decoder.getPageAsJBIG2Bitmap();
    if (!page || page->getWidth() <= 0 || page->getHeight() <= 0) return false;
    FWidth = page->getWidth();
    FHeight = page->getHeight();
    fRowBytes = page->Stride();
    // Page rows sit back to back at the page's stride, so one copy starting at row 0 takes them
    // all.
    fPixels.assign(page->Row(0), page->Row(0) + fRowBytes * size_t(FHeight));
  } catch (const std::bad_alloc&) {
    fLastError = "JBIG2: out of memory";
    FWidth = FHeight = 0;
    fPixels.clear();
    return false;
  }
  return true;
}

bool TZJQJBIG2Decoder::GetScanline(int32_t Row, std::vector<uint8_t>& Data) const {
  Data.assign(size_t(FWidth), 0);
  const uint8_t* row = PackedScanline(Row);
  if (!row) return false;
  for (int32_t x = 0; x < FWidth; ++x) Data[size_t(x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
  return true;
}

const uint8_t* TZJQJBIG2Decoder::PackedScanline(int32_t Row) const {
  if (Row < 0 || Row >= FHeight) return nullptr;
  return fPixels.data() + size_t(Row) * fRowBytes;
}

}  // namespace pdf
