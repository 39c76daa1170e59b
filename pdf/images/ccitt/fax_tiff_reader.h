// Decoding of a one-strip bi-level TIFF file (as the TIFF wrapper writes
// it) through libtiff's fax decoders: the stand-in decoder for fax data the
// engine's own decoder rejects.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pdf {

// Decodes the first page into Rows (rows of ceil(Width / 8) bytes, Height
// rows, extended with zeros when shorter; the bits as libtiff delivers them,
// which for a WhiteIsZero file is 1 = black). Width and Height must match the
// file's. Returns the number of rows decoded before the first failure (0
// when the file cannot be read); messages are kept quiet.
int DecodeFaxTiff(std::string_view Tiff, int Width, int Height, std::vector<uint8_t>& Rows);

}  // namespace pdf
