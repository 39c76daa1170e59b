#pragma once
// Byte-level decoders of the PDF stream filters: Flate (zlib) with the PNG and
// TIFF predictors, ASCII85, ASCIIHex and RunLength, plus the Flate encoder.
// LZW lives in pdf_lzw.h. The filter chain over a stream object (reading
// /Filter and /DecodeParms) is built on top of these functions elsewhere.
//
// Common contract of every decoder here:
//  - It never raises and never reads outside Data.
//  - Output is bounded by Cap bytes. When more output would follow, the
//    first Cap bytes are returned and Status->CapExceeded is set. The cap
//    guards against decompression bombs; decoded data is recomputed on every
//    request, so it also bounds the cost of each request.
//  - Input that is cut short or corrupt gives the bytes decoded up to that
//    point and sets Status->Truncated. This includes input that ends before
//    the filter's end-of-data marker.
//  - Status may be null. Flags are only ever set, never cleared, so one
//    status record can collect the outcome of a whole filter chain.
// All functions work on their arguments only; any thread may call them.

#include <cstddef>
#include <string>
#include <string_view>

namespace pdf {

// Decode parameters of Flate and LZW (the filters read only the four integers).
// A caller that has no decode parameters passes the defaults.
struct TPDFFlateParms {
  int Predictor = 1;
  int Colors = 1;
  int BitsPerComponent = 8;
  int Columns = 1;
  bool ExpandedTo8Bit = false;
  std::string ColorSpace;
};
using TPDFLZWParms = TPDFFlateParms;

// How a decode ended beyond its bytes: input cut short or corrupt (data so far
// returned), or output cap hit.
struct TPDFFilterStatus {
  bool Truncated = false;
  bool CapExceeded = false;
};

inline constexpr std::size_t kDefaultFilterOutputCap = std::size_t{256} << 20;  // per stream

// Inflates a zlib stream (with its two-byte header). Empty input gives an
// empty result. A corrupt or truncated stream gives its decodable beginning
// (Truncated); bytes that are not a zlib stream at all give an empty result
// (Truncated). A preset-dictionary request ends decoding like corrupt data.
// SizeHint, when not 0, is the size the caller expects (an image's sample
// bytes): the output buffer starts at that size, so a stream of the expected
// length is inflated without growing and copying it. The hint only sizes the
// first buffer: it is held to Cap and to what the input can inflate to at
// most (kMaxInflateRatio per input byte), and a wrong hint changes nothing
// of the result.
inline constexpr std::size_t kMaxInflateRatio = 1032;  // deflate's largest expansion
std::string FlateDecode(std::string_view Data, TPDFFilterStatus* Status = nullptr,
                        std::size_t Cap = kDefaultFilterOutputCap, std::size_t SizeHint = 0);

// Inflates a zlib stream into the caller's buffer of Size bytes and returns
// the number of bytes written: FlateDecode with Out as the whole output
// (Size the cap), for a caller that has the memory for the data already.
std::size_t FlateDecodeInto(std::string_view Data, unsigned char* Out, std::size_t Size,
                            TPDFFilterStatus* Status = nullptr);

// Deflates Data into a zlib stream (header and Adler-32 trailer) at zlib's
// default level. Empty input gives an empty result (not a zlib stream).
std::string FlateEncode(std::string_view Data);

// FlateDecode followed by ApplyPredictor with Parms; Cap bounds both steps.
// SizeHint is the expected size after the predictor (see FlateDecode); the
// inflate step adds the PNG filter-type bytes to it.
std::string FlateDecodeWithPredictor(std::string_view Data, const TPDFFlateParms& Parms,
                                     TPDFFilterStatus* Status = nullptr,
                                     std::size_t Cap = kDefaultFilterOutputCap, std::size_t SizeHint = 0);

// Reverses a predictor over decoded data.
//  - Predictor below 2: Data unchanged.
//  - Row length is Colors x BitsPerComponent x Columns bits rounded up to
//    bytes (64-bit arithmetic). Parameters out of range (any of the three
//    not positive, more than 32 colours, a BitsPerComponent other than 1, 2,
//    4, 8 or 16) give an empty result and set Truncated.
//  - Predictor >= 10 (PNG): each row is a filter-type byte and a row of data;
//    types 1-4 (Sub, Up, Average, Paeth) are reversed, any other type leaves
//    the row as it is. Bytes per pixel: bits per pixel / 8 rounded up, at
//    least 1. The row above the first counts as zeros.
//  - Predictor 2 (TIFF horizontal differencing): every sample from the
//    second pixel of a row on has the sample of the same component in the
//    pixel before added, modulo 2^BitsPerComponent. Any number of components
//    and any sample width from 1 to 16 bits (16-bit samples big-endian);
//    rows of wider samples are copied as they are.
//  - Predictor 3-9: rows copied as they are.
// The data is cut into whole rows; a last row cut short gives only the
// bytes it has (Truncated), so the result is never longer than the data
// (and bounded by Cap).
std::string ApplyPredictor(std::string_view Data, const TPDFFlateParms& Parms,
                           TPDFFilterStatus* Status = nullptr,
                           std::size_t Cap = kDefaultFilterOutputCap);

// ASCII85: white space (space, TAB, LF, CR, FF, NUL) is skipped; a leading
// "<~" is skipped; 'z' gives four zero bytes; "~" ends the data. A final
// group of k digits (k = 2..4) gives k - 1 bytes. Any other byte ends
// decoding (Truncated), as does a single leftover digit or a 'z' inside a
// group (the group is dropped).
std::string ASCII85Decode(std::string_view Data, TPDFFilterStatus* Status = nullptr,
                          std::size_t Cap = kDefaultFilterOutputCap);

// ASCIIHex, the filter form: pairs of hex digits up to '>', white space
// ignored, an odd final digit completed with 0. Other bytes are skipped
// (Truncated); a missing '>' sets Truncated.
std::string ASCIIHexDecode(std::string_view Data, TPDFFilterStatus* Status = nullptr,
                           std::size_t Cap = kDefaultFilterOutputCap);

// RunLength: a length byte L of 0-127 copies the next L + 1 bytes, 129-255
// repeats the next byte 257 - L times, 128 ends the data. A run cut short
// gives the bytes present (Truncated).
std::string RunLengthDecode(std::string_view Data, TPDFFilterStatus* Status = nullptr,
                            std::size_t Cap = kDefaultFilterOutputCap);

}  // namespace pdf
