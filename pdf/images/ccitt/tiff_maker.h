// A minimal one-page TIFF file (little-endian, revision 6.0) around one strip
// of coded bi-level data, so that an image codec can decode fax data the
// engine's own fax decoder rejected.
//
// Fixed layout: header at 0, zeros up to 128, the strip at 128, padding to
// E (128 + strip length rounded up to 32), the two resolutions at E and E + 8
// when both are above 0, the directory at D ((E, plus 16 with resolutions)
// + 32, rounded up to 32), its entries in ascending tag order, then 0 for no
// further directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf/core/base/pdf_byte_stream.h"

namespace pdf {

// Order and values fixed.
enum class TTIFFCompression {
  ttUnknown = 0,
  ttCCITT4 = 1,    // Group 4 (Compression 4)
  ttNone = 2,
  ttComp = 3,      // LZW (Compression 5)
  ttCCITT31d = 4,  // Group 3 one-dimensional (Compression 3)
  ttCCITT32d = 5,  // Group 3 two-dimensional (Compression 3, T4Options bit 0)
  ttPackbits = 6,
  ttJPEG = 7,
  ttDeflate = 8,
};

struct TTIFFEntry {
  uint16_t Tag = 0;
  uint16_t FieldType = 0;  // 3 SHORT, 4 LONG, 5 RATIONAL
  uint32_t Count = 0;
  uint32_t Value = 0;      // SHORT values in the low two bytes
};

class TPDFTIFFMaker {
 public:
  // The coded data, written unchanged as the single strip.
  std::string Source;
  int32_t Width = 0;   // ImageWidth
  int32_t Height = 0;  // ImageLength and RowsPerStrip
  // Selects the Compression entry; other values than the fax and LZW ones
  // leave it out.
  TTIFFCompression Compression = TTIFFCompression::ttUnknown;
  // PhotometricInterpretation: BlackIsZero when set, else WhiteIsZero.
  bool Reversed = false;
  // Resolution in dots per inch; 0 or less on either axis leaves out the
  // resolution entries.
  int32_t HorizontalDPI = 96;
  int32_t VerticalDPI = 96;
  // Group 3: fill bits before each EOL (T4Options bit 2).
  bool EncodedByteAlign = false;

  // Writes the file from position 0 of the seekable stream.
  void WriteTIFFToStream(TStream& FStream);

  // The directory entries of the last write.
  const std::vector<TTIFFEntry>& Tags() const { return FTags; }

  // Count div 8 + 1 bytes of 0xFF: a strip that stands in for data that
  // cannot be handed over.
  static std::string FillerStrip(int Count);

 private:
  std::vector<TTIFFEntry> FTags;
};

}  // namespace pdf
