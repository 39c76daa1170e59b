// Decoder of CCITT fax data (the CCITTFaxDecode filter of PDF images):
// Group 3 one-dimensional coding (modified Huffman), Group 3 two-dimensional
// coding (T.4) and Group 4 coding (T.6, with its uncompressed mode).
//
// Output: rows of ceil(Width / 8) bytes one after another, row 0 first, the
// leftmost pixel in the most significant bit. The decoder sets the bits of
// black pixels and never clears one: 1 = black, 0 = white whatever the PDF
// parameters say (the caller applies BlackIs1 and Decode). Runs are cut at the
// row end; nothing is written outside the row being decoded.
//
// Failures use fixed English messages (ECCITTError); DecodeT41D and DecodeT6
// turn them into a false result, DecodeT42D passes them on. Reads past the
// end of the data supply 0 bits, which end a row as an unknown code or an
// EOL would; every loop is bounded by the data or by the row's changing
// elements (at most Width). A width outside 1..kMaxWidth, a negative height
// or a buffer beyond kMaxBufferBytes fails with "Image size out of range."
// before anything is allocated.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pdf {

class ECCITTError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class TZJQCCITTDecoder {
 public:
  // Limits of the output: columns per row and bytes of the whole buffer.
  static constexpr int kMaxWidth = 1 << 20;
  static constexpr uint64_t kMaxBufferBytes = uint64_t{1} << 30;

  // AFillOrder 1: the first bit of a byte is its most significant bit; 2: its
  // least significant one. AAlign: rows start on byte boundaries
  // (EncodedByteAlign). AFillBits: the fill mode of the Group 3
  // two-dimensional reader (EOLs end on byte boundaries). BitsPerComponent is
  // kept and does not change the decoding.
  TZJQCCITTDecoder(int AWidth, int AHeight, int AFillOrder, bool AAlign, bool AFillBits,
                   int BitsPerComponent = 1);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int BitsPerComponent() const { return FBitsPerComponent; }
  // Bytes of one output row.
  size_t RowBytes() const { return (size_t(FWidth > 0 ? FWidth : 0) + 7) / 8; }

  // Each call decodes CompData from its first bit into Buffer, which must be
  // all 0 where it holds rows; a buffer shorter than RowBytes() x Height() is
  // first extended with zeros.
  //
  // Group 3 one-dimensional (K = 0): true when all rows were decoded; false
  // when an EOL ended the rows early or on any error (rows decoded so far
  // stay). An EOL before a row is skipped with any 0 fill bits before it;
  // byte alignment moves to a byte boundary after each row of data without
  // EOLs (with EOLs the fill bits before each EOL align the rows).
  bool DecodeT41D(std::vector<uint8_t>& Buffer, std::span<const uint8_t> CompData);
  // Group 3 two-dimensional (K > 0): raises ECCITTError on bad data (rows
  // decoded so far stay). Every row follows an EOL, found by searching past
  // any fill bits, so byte alignment needs no step of its own.
  void DecodeT42D(std::vector<uint8_t>& Buffer, std::span<const uint8_t> CompData);
  // Group 4 (K < 0): true when all rows were decoded. A code that is no mode
  // code (an EOL) or the end of the data ends the decoding with false and
  // keeps the rows so far; any other error clears the buffer and gives false.
  bool DecodeT6(std::vector<uint8_t>& Buffer, std::span<const uint8_t> CompData);

  // Rows completed by the last call.
  int RowsDecoded() const { return FRowsDecoded; }
  // Message of the error the last DecodeT41D or DecodeT6 call turned into a
  // false result; empty when there was none.
  const std::string& LastError() const { return FLastError; }

 private:
  // Checks the parameters, sizes the buffer and gives the data in fill order 1.
  std::span<const uint8_t> Prepare(std::vector<uint8_t>& Buffer, std::span<const uint8_t> CompData,
                                   std::vector<uint8_t>& Reversed);

  int FWidth;
  int FHeight;
  int FFillOrder;
  bool FEncodedByteAlign;
  bool FFillBits;
  int FBitsPerComponent;
  int FRowsDecoded = 0;
  std::string FLastError;
};

}  // namespace pdf
