// The stream decoder of the JBIG2 decoder: reads the segment headers of one
// data block (an embedded stream after its global segments, or a file with
// its file header), hands each segment its own data, and keeps every segment
// and bitmap until it is destroyed.
//
// Hostile data is bounded: segment data never runs into the next segment,
// referred-to counts are bounded by the data left, every bitmap is checked
// against the area budget and all work against the work budget. A segment
// that fails (EJBIG2Error) ends the reading; what reached the pages stays.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "pdf/images/jbig2/jbig2_bitmap.h"
#include "pdf/images/jbig2/jbig2_segments.h"
#include "pdf/images/jbig2/jbig2_stream_reader.h"

namespace pdf::jbig2 {

class TJBIG2StreamDecoder {
 public:
  TJBIG2StreamDecoder();
  TJBIG2StreamDecoder(const TJBIG2StreamDecoder&) = delete;
  TJBIG2StreamDecoder& operator=(const TJBIG2StreamDecoder&) = delete;

  // Global segments read before the data of decodeJBIG2 (embedded streams).
  void setGlobalData(std::span<const uint8_t> Data) { globalData.assign(Data.begin(), Data.end()); }
  // Reads every segment of Data. Never raises EJBIG2Error: a failure ends the
  // reading and is kept in error().
  void decodeJBIG2(std::span<const uint8_t> Data);

  // The page information segment of the page, or null.
  TPageInformationSegment* findPageSegment(uint32_t Page) const;
  // The first segment with the number, or null.
  TSegment* findSegment(uint32_t SegmentNumber) const;
  // The bitmap of page 1, or null.
  TJBIG2Bitmap* getPageAsJBIG2Bitmap() const;

  bool isNumberOfPagesKnown() const { return noOfPagesKnown; }
  int64_t getNumberOfPages() const { return noOfPages; }
  bool isRandomAccessOrganisationUsed() const { return randomAccessOrganisation; }
  const std::vector<std::unique_ptr<TSegment>>& getAllSegments() const { return segments; }

  TJBIG2BitmapFactory& BitmapFactory() { return fFactory; }
  TJBIG2Budget& Budget() { return fBudget; }
  // The message of the failure that ended the reading; empty when none did.
  const std::string& error() const { return fError; }

 private:
  // False when the header could not be read completely.
  bool readHeader(TStreamReader& Reader, TSegmentHeader& Header);
  std::unique_ptr<TSegment> createSegment(const TSegmentHeader& Header);
  // Reads the segments of one block; false when a failure or an undefined
  // segment type ended it.
  bool readSegments(std::span<const uint8_t> Data, bool FileHeaderAllowed);
  void runSegment(std::unique_ptr<TSegment> Segment, std::span<const uint8_t> Data);

  bool noOfPagesKnown = false;
  bool randomAccessOrganisation = false;
  int64_t noOfPages = -1;
  std::vector<std::unique_ptr<TSegment>> segments;
  std::unordered_map<uint32_t, TSegment*> fByNumber;
  std::vector<uint8_t> globalData;
  TJBIG2Budget fBudget;
  TJBIG2BitmapFactory fFactory;
  std::string fError;
};

}  // namespace pdf::jbig2
