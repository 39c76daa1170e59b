/*
 * Builds the whole TIFF file in a zero-filled string and then writes it to the stream in one call.
 * The strip, the optional resolution rationals and the directory go at offsets computed first, so
 * gaps, padding and the final next-directory offset stay zero without being written. The entry
 * list is rebuilt on each write, so writing twice gives the same bytes.
 */
#include "pdf/images/ccitt/tiff_maker.h"

#include <algorithm>

namespace pdf {

namespace {

constexpr uint32_t kStripOffset = 128;

uint64_t RoundUp32(uint64_t v) { return (v + 31) / 32 * 32; }

void PutLE(std::string& out, uint64_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + uint64_t(i)] = char((value >> (8 * i)) & 0xFF);
}

}  // namespace

void TPDFTIFFMaker::WriteTIFFToStream(TStream& FStream) {
  const uint64_t length = Source.size();
  const bool resolution = HorizontalDPI > 0 && VerticalDPI > 0;
  // With a 1000-byte strip, E = RoundUp32(1128) = 1152 and D = RoundUp32(1152 + 16 + 32) = 1216;
  // without resolutions D is 1184.
  const uint64_t e = RoundUp32(kStripOffset + length);
  const uint64_t d = RoundUp32(e + (resolution ? 16 : 0) + 32);

  constexpr uint16_t kShort = 3, kLong = 4, kRational = 5;
  FTags.clear();
  // Every entry has count 1, so its value sits inline. Tags must be added in ascending order
  // because the directory is written in list order.
  auto add = [&](uint16_t tag, uint16_t type, uint32_t value) { FTags.push_back({tag, type, 1, value}); };
  add(256, kLong, uint32_t(Width));
  add(257, kLong, uint32_t(Height));
  add(258, kShort, 1);
  switch (Compression) {
    case TTIFFCompression::ttCCITT4: add(259, kShort, 4); break;
    case TTIFFCompression::ttComp: add(259, kShort, 5); break;
    case TTIFFCompression::ttCCITT31d:
    case TTIFFCompression::ttCCITT32d: add(259, kShort, 3); break;
    default: break;
  }
  add(262, kShort, Reversed ? 1 : 0);
  add(266, kShort, 1);
  add(273, kLong, kStripOffset);
  add(277, kShort, 1);
  add(278, kLong, uint32_t(Height));
  add(279, kLong, uint32_t(length));
  if (resolution) {
    add(282, kRational, uint32_t(e));
    add(283, kRational, uint32_t(e + 8));
  }
  if (Compression == TTIFFCompression::ttCCITT31d || Compression == TTIFFCompression::ttCCITT32d) {
    uint32_t options = 0;
    if (Compression == TTIFFCompression::ttCCITT32d) options |= 1;
    if (EncodedByteAlign) options |= 4;
    add(292, kLong, options);
  }
  if (Compression == TTIFFCompression::ttCCITT4) add(293, kLong, 0);
  if (resolution) add(296, kShort, 2);

  // The directory at D is a 2-byte count, 12 bytes per entry, then the 4-byte zero that means no
  // next directory.
  std::string file(d + 2 + 12 * FTags.size() + 4, '\0');
  file[0] = file[1] = 'I';
  PutLE(file, 2, 42, 2);
  PutLE(file, 4, uint32_t(d), 4);
  std::copy(Source.begin(), Source.end(), file.begin() + kStripOffset);
  if (resolution) {
    PutLE(file, e, uint32_t(HorizontalDPI), 4);
    PutLE(file, e + 4, 1, 4);
    PutLE(file, e + 8, uint32_t(VerticalDPI), 4);
    PutLE(file, e + 12, 1, 4);
  }
  PutLE(file, d, uint32_t(FTags.size()), 2);
  uint64_t at = d + 2;
  for (const TTIFFEntry& t : FTags) {
    PutLE(file, at, t.Tag, 2);
    PutLE(file, at + 2, t.FieldType, 2);
    PutLE(file, at + 4, t.Count, 4);
    // A SHORT value fills the first two bytes of its 4-byte field; the other two stay zero from
    // the fill.
    PutLE(file, at + 8, t.Value, t.FieldType == kShort ? 2 : 4);
    at += 12;
  }
  FStream.Seek(0, TSeekOrigin::soBeginning);
  FStream.WriteBuffer(file.data(), int64_t(file.size()));
}

std::string TPDFTIFFMaker::FillerStrip(int Count) {
  // Count 100 gives 13 bytes, and any Count of -8 or less gives an empty strip.
  return std::string(size_t(std::max(Count / 8 + 1, 0)), char(0xFF));
}

}  // namespace pdf
