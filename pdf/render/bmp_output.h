#pragma once
// The page bitmap as a BMP file: the 14-byte file header, the 40-byte
// information header (positive height: rows bottom-up; 24 bits per pixel,
// no compression), then the rows as blue-green-red triples, each padded to
// a multiple of 4 bytes. Both resolution fields (offsets 38 and 42 of the
// BMP) hold Trunc(DPI x 1000 / 25.4) pixels per metre.

#include <cstdint>
#include <string>

#include "pdf/canvas/bitmap.h"
#include "pdf/core/base/pdf_byte_stream.h"

namespace pdf {

class TPDFBMPOutput {
 public:
  // Pixels per metre of a resolution in dots per inch, truncated: 72 gives
  // 2834, 96 gives 3779, 100 gives 3937. Non-finite or negative values give 0.
  static uint32_t PixelsPerMetre(double DPI);

  // Writes Bitmap (24 or 32 bits per pixel; the alpha byte is dropped) at
  // the stream's position with the resolution of DPI. The stream is left
  // just after the vertical resolution field (BMP start + 46). False, with
  // Error set, when the stream refused the bytes; what was written stays.
  static bool Write(const TBitmap& Bitmap, double DPI, TStream& Target, std::string& Error);
  // The same for a bitmap thrown away after: the memory of the rows
  // written is given back to the system as the file grows, so that the
  // bitmap and its file are not held whole at once. The bitmap's rows read
  // as zeros afterwards, in part.
  static bool WriteAndRelease(TBitmap& Bitmap, double DPI, TStream& Target, std::string& Error);

 private:
  static bool WriteRows(const TBitmap& Bitmap, double DPI, TStream& Target, std::string& Error, bool Release);
};

}  // namespace pdf
