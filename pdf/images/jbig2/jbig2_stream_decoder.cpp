#include "pdf/images/jbig2/jbig2_stream_decoder.h"

#include <algorithm>
#include <cstring>

namespace pdf::jbig2 {

namespace {

constexpr uint8_t kFileId[8] = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};

// End of the data of an immediate generic region of unknown length: after
// the end sequence (0xFF 0xAC, or 0x00 0x00 for MMR) and the 4-byte row count.
// SIZE_MAX when the sequence is missing.
size_t FindGenericRegionEnd(std::span<const uint8_t> Data, size_t Start) {
  if (Start + 18 > Data.size()) return SIZE_MAX;
  const bool mmr = Data[Start + 17] & 1;  // generic region flags byte
  const uint8_t a = mmr ? 0x00 : 0xFF, b = mmr ? 0x00 : 0xAC;
  for (size_t i = Start + 18; i + 1 < Data.size(); ++i)
    if (Data[i] == a && Data[i + 1] == b) return i + 6 <= Data.size() ? i + 6 : SIZE_MAX;
  return SIZE_MAX;
}

}  // namespace

TJBIG2StreamDecoder::TJBIG2StreamDecoder() : fFactory(fBudget) {}

bool TJBIG2StreamDecoder::readHeader(TStreamReader& R, TSegmentHeader& H) {
  H.segmentNumber = R.readUInt32();
  const uint8_t flags = R.readByte();
  if (R.overrun()) return false;
  H.segmentType = flags & 0x3F;
  H.pageAssociationSizeSet = flags & 0x40;
  H.deferredNonRetainSet = flags & 0x80;
  const uint8_t countByte = R.readByte();
  uint32_t count = countByte >> 5;
  if (count == 7) {
    count = uint32_t(countByte & 0x1F) << 24 | R.readByte() << 16;
    count |= R.readUInt16();
    const uint64_t retentionBytes = (uint64_t(count) + 8) / 8;
    if (retentionBytes > R.remaining()) return false;
    H.rententionFlags.resize(size_t(retentionBytes));
    for (auto& b : H.rententionFlags) b = R.readByte();
  } else {
    H.rententionFlags.assign(1, uint8_t(countByte & 0x1F));
  }
  const int refSize = H.segmentNumber <= 256 ? 1 : H.segmentNumber <= 65536 ? 2 : 4;
  // Each referred-to number takes bytes of the data: a count the data
  // cannot hold is not believed.
  if (uint64_t(count) * uint64_t(refSize) > R.remaining()) return false;
  H.referredToSegmentCount = count;
  H.referredToSegments.resize(count);
  for (auto& n : H.referredToSegments) n = refSize == 1 ? R.readByte() : refSize == 2 ? R.readUInt16() : R.readUInt32();
  H.pageAssociation = H.pageAssociationSizeSet ? R.readUInt32() : R.readByte();
  const uint32_t length = R.readUInt32();
  H.dataLength = length == 0xFFFFFFFFu ? -1 : int64_t(length);
  return !R.overrun();
}

std::unique_ptr<TSegment> TJBIG2StreamDecoder::createSegment(const TSegmentHeader& H) {
  switch (H.segmentType) {
    case 0: return std::make_unique<TSymbolDictionarySegment>(*this, H);
    case 4:
    case 6:
    case 7: return std::make_unique<TTextRegionSegment>(*this, H);
    case 16: return std::make_unique<TPatternDictionarySegment>(*this, H);
    case 20:
    case 22:
    case 23: return std::make_unique<THalftoneRegionSegment>(*this, H);
    case 36:
    case 38:
    case 39: return std::make_unique<TGenericRegionSegment>(*this, H);
    case 40:
    case 42:
    case 43: return std::make_unique<TRefinementRegionSegment>(*this, H);
    case 48: return std::make_unique<TPageInformationSegment>(*this, H);
    case 50: return std::make_unique<TEndOfStripeSegment>(*this, H);
    case 53: return std::make_unique<TTableSegment>(*this, H);
    case 49:
    case 52:
    case 62: return std::make_unique<TSkippedSegment>(*this, H);
    default: return nullptr;
  }
}

void TJBIG2StreamDecoder::runSegment(std::unique_ptr<TSegment> Segment, std::span<const uint8_t> Data) {
  TSegment* s = Segment.get();
  segments.push_back(std::move(Segment));
  fByNumber.emplace(s->segmentHeader.segmentNumber, s);
  TStreamReader reader(Data);
  s->readSegment(reader);
}

bool TJBIG2StreamDecoder::readSegments(std::span<const uint8_t> Data, bool FileHeaderAllowed) {
  TStreamReader reader(Data);
  randomAccessOrganisation = false;
  if (FileHeaderAllowed && Data.size() >= 8 && std::memcmp(Data.data(), kFileId, 8) == 0) {
    reader.movePointer(8);
    const uint8_t flags = reader.readByte();
    randomAccessOrganisation = !(flags & 1);
    noOfPagesKnown = !(flags & 2);
    if (noOfPagesKnown) noOfPages = reader.readUInt32();
  }
  try {
    if (randomAccessOrganisation) {
      // All headers first, then the data of each segment in order.
      std::vector<TSegmentHeader> headers;
      while (!reader.isFinished()) {
        TSegmentHeader h;
        if (!readHeader(reader, h)) break;
        headers.push_back(std::move(h));
        fBudget.Charge(1);
        if (headers.back().segmentType == 51) break;
      }
      for (TSegmentHeader& h : headers) {
        if (h.segmentType == 51) break;
        if (h.dataLength < 0) throw EJBIG2Error("JBIG2: segment of unknown length in a random-access file");
        const size_t start = reader.position();
        const size_t length = size_t(std::min<int64_t>(h.dataLength, int64_t(reader.remaining())));
        reader.movePointer(h.dataLength);
        std::unique_ptr<TSegment> segment = createSegment(h);
        if (!segment) return false;
        runSegment(std::move(segment), Data.subspan(start, length));
      }
      return true;
    }
    while (!reader.isFinished()) {
      TSegmentHeader h;
      if (!readHeader(reader, h)) break;
      fBudget.Charge(1);
      if (h.segmentType == 51) break;
      const size_t start = reader.position();
      int64_t length = h.dataLength;
      if (length < 0) {
        if (h.segmentType != 38 && h.segmentType != 39)
          throw EJBIG2Error("JBIG2: segment of unknown length");
        const size_t end = FindGenericRegionEnd(Data, start);
        if (end == SIZE_MAX) throw EJBIG2Error("JBIG2: end of a generic region of unknown length not found");
        length = int64_t(end - start);
      }
      std::unique_ptr<TSegment> segment = createSegment(h);
      if (!segment) return false;  // an undefined segment type ends the reading
      const size_t available = size_t(std::min<int64_t>(length, int64_t(reader.remaining())));
      reader.movePointer(length);
      runSegment(std::move(segment), Data.subspan(start, available));
    }
  } catch (const EJBIG2Error& e) {
    fError = e.what();
    return false;
  } catch (const std::bad_alloc&) {
    fError = "JBIG2: out of memory";
    return false;
  }
  return true;
}

void TJBIG2StreamDecoder::decodeJBIG2(std::span<const uint8_t> Data) {
  noOfPagesKnown = true;
  noOfPages = 1;
  if (!globalData.empty()) {
    // Global segments, then the page's own; neither carries a file header.
    // Globals that stop early (damaged or of an unknown type) still leave
    // what they defined, and the page data is read all the same.
    readSegments(globalData, false);
    readSegments(Data, false);
    return;
  }
  readSegments(Data, true);
}

TPageInformationSegment* TJBIG2StreamDecoder::findPageSegment(uint32_t Page) const {
  for (const auto& s : segments)
    if (s->segmentHeader.segmentType == 48 && s->segmentHeader.pageAssociation == Page)
      return static_cast<TPageInformationSegment*>(s.get());
  return nullptr;
}

TSegment* TJBIG2StreamDecoder::findSegment(uint32_t SegmentNumber) const {
  const auto it = fByNumber.find(SegmentNumber);
  return it == fByNumber.end() ? nullptr : it->second;
}

TJBIG2Bitmap* TJBIG2StreamDecoder::getPageAsJBIG2Bitmap() const {
  TPageInformationSegment* page = findPageSegment(1);
  return page ? page->pageBitmap : nullptr;
}

}  // namespace pdf::jbig2
