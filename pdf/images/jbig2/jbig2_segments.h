// Segments of a JBIG2 stream: the segment header, the flag fields, and one
// class per segment type the decoder handles (page information, generic and
// refinement regions, symbol dictionaries, text regions, pattern
// dictionaries, halftone regions, tables). Each segment reads its data from a
// reader bounded to its own data, so a segment never reads into the next one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdf/images/jbig2/jbig2_arithmetic_decoder.h"
#include "pdf/images/jbig2/jbig2_bitmap.h"
#include "pdf/images/jbig2/jbig2_huffman_decoder.h"
#include "pdf/images/jbig2/jbig2_stream_reader.h"

namespace pdf::jbig2 {

class TJBIG2StreamDecoder;

struct TSegmentHeader {
  uint32_t segmentNumber = 0;
  int segmentType = 0;
  bool pageAssociationSizeSet = false;
  bool deferredNonRetainSet = false;
  uint32_t referredToSegmentCount = 0;
  std::vector<uint8_t> rententionFlags;
  std::vector<uint32_t> referredToSegments;
  uint32_t pageAssociation = 0;
  int64_t dataLength = -1;  // -1: unknown
};

// A flags field decoded into named values (bit 0 the least significant).
class TFlags {
 public:
  virtual ~TFlags() = default;
  virtual void setFlags(uint32_t FlagsAsInt) = 0;
  int getFlagValue(const std::string& Key) const;
  uint32_t flagsAsInt() const { return fFlagsAsInt; }

 protected:
  void Store(uint32_t FlagsAsInt) {
    fFlagsAsInt = FlagsAsInt;
    fFlags.clear();
  }
  void Add(const char* Key, int Value) { fFlags.emplace_back(Key, Value); }
  int Bits(int First, int Count) const { return int((fFlagsAsInt >> First) & ((1u << Count) - 1)); }

 private:
  uint32_t fFlagsAsInt = 0;
  std::vector<std::pair<std::string, int>> fFlags;
};

class TPageInformationFlags : public TFlags {
 public:
  void setFlags(uint32_t F) override;
};
class TRegionFlags : public TFlags {
 public:
  void setFlags(uint32_t F) override;
};
class TGenericRegionFlags : public TFlags {
 public:
  void setFlags(uint32_t F) override;
};
class TRefinementRegionFlags : public TFlags {
 public:
  void setFlags(uint32_t F) override;
};
class TPatternDictionaryFlags : public TFlags {
 public:
  void setFlags(uint32_t F) override;
};
class THalftoneRegionFlags : public TFlags {
 public:
  void setFlags(uint32_t F) override;
};
class TSymbolDictionaryFlags : public TFlags {
 public:
  void setFlags(uint32_t F) override;
};
class TTextRegionFlags : public TFlags {
 public:
  void setFlags(uint32_t F) override;
};
class TTextRegionHuffmanFlags : public TFlags {
 public:
  void setFlags(uint32_t F) override;
};

class TSegment {
 public:
  TSegment(TJBIG2StreamDecoder& Decoder, TSegmentHeader Header) : decoder(Decoder), segmentHeader(std::move(Header)) {}
  virtual ~TSegment() = default;
  // Reads and decodes the segment's data from Reader (bounded to the data).
  virtual void readSegment(TStreamReader& Reader) = 0;

  TJBIG2StreamDecoder& decoder;
  TSegmentHeader segmentHeader;
};

class TPageInformationSegment : public TSegment {
 public:
  using TSegment::TSegment;
  void readSegment(TStreamReader& Reader) override;

  int64_t pageBitmapWidth = 0;
  int64_t pageBitmapHeight = -1;  // -1: unknown, the page is striped
  uint32_t xResolution = 0, yResolution = 0;
  TPageInformationFlags pageInformationFlags;
  uint32_t pageStriping = 0;
  TJBIG2Bitmap* pageBitmap = nullptr;
  int defaultPixel() const { return pageInformationFlags.getFlagValue("DEFAULT_PIXEL_VALUE"); }
  // Grows a page of unknown height to Rows rows.
  void growTo(int64_t Rows);
};

// Base of the region segments: the region segment information field.
class TRegionSegment : public TSegment {
 public:
  using TSegment::TSegment;
  int64_t regionBitmapWidth = 0, regionBitmapHeight = 0;
  int64_t regionBitmapXLocation = 0, regionBitmapYLocation = 0;
  TRegionFlags regionFlags;
  // The decoded region of an intermediate segment, kept for later segments.
  TJBIG2Bitmap* result = nullptr;

 protected:
  void readRegionInfo(TStreamReader& Reader);
  bool immediate() const;
  // Combines the region into its page (immediate) or keeps it (intermediate).
  void finish(TJBIG2Bitmap& Region);
};

class TGenericRegionSegment : public TRegionSegment {
 public:
  using TRegionSegment::TRegionSegment;
  void readSegment(TStreamReader& Reader) override;
  TGenericRegionFlags genericRegionFlags;
};

class TRefinementRegionSegment : public TRegionSegment {
 public:
  using TRegionSegment::TRegionSegment;
  void readSegment(TStreamReader& Reader) override;
  TRefinementRegionFlags refinementRegionFlags;
};

class TSymbolDictionarySegment : public TSegment {
 public:
  using TSegment::TSegment;
  void readSegment(TStreamReader& Reader) override;

  uint32_t noOfExportedSymbols = 0, noOfNewSymbols = 0;
  int8_t symbolDictionaryAdaptiveTemplateX[4] = {}, symbolDictionaryAdaptiveTemplateY[4] = {};
  int8_t symbolDictionaryRAdaptiveTemplateX[2] = {}, symbolDictionaryRAdaptiveTemplateY[2] = {};
  TSymbolDictionaryFlags symbolDictionaryFlags;
  std::vector<TJBIG2Bitmap*> bitmaps;  // the exported symbols
  // Arithmetic contexts kept for later dictionaries (when retained).
  std::unique_ptr<TArithmeticDecoderStats> genericRegionStats, refinementRegionStats;
};

class TTextRegionSegment : public TRegionSegment {
 public:
  using TRegionSegment::TRegionSegment;
  void readSegment(TStreamReader& Reader) override;
  TTextRegionFlags textRegionFlags;
  TTextRegionHuffmanFlags textRegionHuffmanFlags;
  uint32_t noOfSymbolInstances = 0;
};

class TPatternDictionarySegment : public TSegment {
 public:
  using TSegment::TSegment;
  void readSegment(TStreamReader& Reader) override;
  TPatternDictionaryFlags patternDictionaryFlags;
  int width = 0, height = 0;
  uint32_t grayMax = 0;
  std::vector<TJBIG2Bitmap*> bitmaps;
};

class THalftoneRegionSegment : public TRegionSegment {
 public:
  using TRegionSegment::TRegionSegment;
  void readSegment(TStreamReader& Reader) override;
  THalftoneRegionFlags halftoneRegionFlags;
};

// A table segment: a user-defined Huffman table.
class TTableSegment : public TSegment {
 public:
  using TSegment::TSegment;
  void readSegment(TStreamReader& Reader) override;
  THuffmanTable table;
};

// Segments whose data is passed over (end of stripe, extension, profiles).
class TSkippedSegment : public TSegment {
 public:
  using TSegment::TSegment;
  void readSegment(TStreamReader& Reader) override {}
};

class TEndOfStripeSegment : public TSegment {
 public:
  using TSegment::TSegment;
  void readSegment(TStreamReader& Reader) override;
};

}  // namespace pdf::jbig2
