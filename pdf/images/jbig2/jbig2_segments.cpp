#include "pdf/images/jbig2/jbig2_segments.h"

#include <algorithm>

#include "pdf/images/jbig2/jbig2_generic_region.h"
#include "pdf/images/jbig2/jbig2_mmr_decoder.h"
#include "pdf/images/jbig2/jbig2_stream_decoder.h"

namespace pdf::jbig2 {

// ---------------------------------------------------------------------------
// Flags

int TFlags::getFlagValue(const std::string& Key) const {
  for (const auto& [k, v] : fFlags)
    if (k == Key) return v;
  return 0;
}

void TPageInformationFlags::setFlags(uint32_t F) {
  Store(F);
  Add("DEFAULT_PIXEL_VALUE", Bits(2, 1));
  Add("DEFAULT_COMBINATION_OPERATOR", Bits(3, 2));
}

void TRegionFlags::setFlags(uint32_t F) {
  Store(F);
  Add("EXTERNAL_COMBINATION_OPERATOR", Bits(0, 3));
}

void TGenericRegionFlags::setFlags(uint32_t F) {
  Store(F);
  Add("MMR", Bits(0, 1));
  Add("GB_TEMPLATE", Bits(1, 2));
  Add("TPGDON", Bits(3, 1));
}

void TRefinementRegionFlags::setFlags(uint32_t F) {
  Store(F);
  Add("GR_TEMPLATE", Bits(0, 1));
  Add("TPGDON", Bits(1, 1));
}

void TPatternDictionaryFlags::setFlags(uint32_t F) {
  Store(F);
  Add("HD_MMR", Bits(0, 1));
  Add("HD_TEMPLATE", Bits(1, 2));
}

void THalftoneRegionFlags::setFlags(uint32_t F) {
  Store(F);
  Add("H_MMR", Bits(0, 1));
  Add("H_TEMPLATE", Bits(1, 2));
  Add("H_ENABLE_SKIP", Bits(3, 1));
  Add("H_COMB_OP", Bits(4, 3));
  Add("H_DEF_PIXEL", Bits(7, 1));
}

void TSymbolDictionaryFlags::setFlags(uint32_t F) {
  Store(F);
  Add("SD_HUFF", Bits(0, 1));
  Add("SD_REF_AGG", Bits(1, 1));
  Add("SD_HUFF_DH", Bits(2, 2));
  Add("SD_HUFF_DW", Bits(4, 2));
  Add("SD_HUFF_BM_SIZE", Bits(6, 1));
  Add("SD_HUFF_AGG_INST", Bits(7, 1));
  Add("BITMAP_CC_USED", Bits(8, 1));
  Add("BITMAP_CC_RETAINED", Bits(9, 1));
  Add("SD_TEMPLATE", Bits(10, 2));
  Add("SD_R_TEMPLATE", Bits(12, 1));
}

void TTextRegionFlags::setFlags(uint32_t F) {
  Store(F);
  Add("SB_HUFF", Bits(0, 1));
  Add("SB_REFINE", Bits(1, 1));
  Add("LOG_SB_STRIPES", Bits(2, 2));
  Add("REF_CORNER", Bits(4, 2));
  Add("TRANSPOSED", Bits(6, 1));
  Add("SB_COMB_OP", Bits(7, 2));
  Add("SB_DEF_PIXEL", Bits(9, 1));
  const int offset = Bits(10, 5);
  Add("SB_DS_OFFSET", offset >= 16 ? offset - 32 : offset);
  Add("SB_R_TEMPLATE", Bits(15, 1));
}

void TTextRegionHuffmanFlags::setFlags(uint32_t F) {
  Store(F);
  Add("SB_HUFF_FS", Bits(0, 2));
  Add("SB_HUFF_DS", Bits(2, 2));
  Add("SB_HUFF_DT", Bits(4, 2));
  Add("SB_HUFF_RDW", Bits(6, 2));
  Add("SB_HUFF_RDH", Bits(8, 2));
  Add("SB_HUFF_RDX", Bits(10, 2));
  Add("SB_HUFF_RDY", Bits(12, 2));
  Add("SB_HUFF_RSIZE", Bits(14, 1));
}

// ---------------------------------------------------------------------------
// Page information and end of stripe

void TPageInformationSegment::readSegment(TStreamReader& R) {
  pageBitmapWidth = R.readUInt32();
  const uint32_t height = R.readUInt32();
  xResolution = R.readUInt32();
  yResolution = R.readUInt32();
  pageInformationFlags.setFlags(R.readByte());
  pageStriping = R.readUInt16();
  if (R.overrun()) throw EJBIG2Error("JBIG2: page information segment too short");
  pageBitmapHeight = height == 0xFFFFFFFFu ? -1 : int64_t(height);
  const int64_t rows = pageBitmapHeight >= 0 ? pageBitmapHeight : 0;
  decoder.Budget().CheckBitmap(pageBitmapWidth, rows);
  decoder.Budget().AddPage(pageBitmapWidth * rows);
  pageBitmap = decoder.BitmapFactory().CreateBitmap(pageBitmapWidth, rows);
  pageBitmap->clear(defaultPixel());
}

void TPageInformationSegment::growTo(int64_t Rows) {
  if (pageBitmapHeight >= 0 || !pageBitmap || Rows <= pageBitmap->getHeight()) return;
  const int64_t added = pageBitmap->getWidth() * (Rows - pageBitmap->getHeight());
  decoder.BitmapFactory().expand(*pageBitmap, Rows, defaultPixel());
  decoder.Budget().AddPage(added);
}

void TEndOfStripeSegment::readSegment(TStreamReader& R) {
  const uint32_t endRow = R.readUInt32();
  if (R.overrun()) return;
  if (TPageInformationSegment* page = decoder.findPageSegment(segmentHeader.pageAssociation))
    page->growTo(int64_t(endRow) + 1);
}

// ---------------------------------------------------------------------------
// Regions

void TRegionSegment::readRegionInfo(TStreamReader& R) {
  regionBitmapWidth = R.readUInt32();
  regionBitmapHeight = R.readUInt32();
  regionBitmapXLocation = R.readUInt32();
  regionBitmapYLocation = R.readUInt32();
  regionFlags.setFlags(R.readByte());
  if (R.overrun()) throw EJBIG2Error("JBIG2: region segment too short");
}

bool TRegionSegment::immediate() const { return segmentHeader.segmentType & 2; }

void TRegionSegment::finish(TJBIG2Bitmap& Region) {
  if (!immediate()) {
    Region.setBitmapNumber(int32_t(segmentHeader.segmentNumber));
    result = &Region;
    return;
  }
  TPageInformationSegment* page = decoder.findPageSegment(segmentHeader.pageAssociation);
  if (!page || !page->pageBitmap) return;
  page->growTo(regionBitmapYLocation + Region.getHeight());
  const int op = regionFlags.getFlagValue("EXTERNAL_COMBINATION_OPERATOR");
  if (op > 4) return;
  decoder.Budget().Charge(
      page->pageBitmap->combine(Region, regionBitmapXLocation, regionBitmapYLocation, TCombOp(op)));
}

void TGenericRegionSegment::readSegment(TStreamReader& R) {
  readRegionInfo(R);
  genericRegionFlags.setFlags(R.readByte());
  const bool mmr = genericRegionFlags.getFlagValue("MMR");
  TGenericRegionParams p;
  p.Template = genericRegionFlags.getFlagValue("GB_TEMPLATE");
  p.TPGDON = genericRegionFlags.getFlagValue("TPGDON");
  if (!mmr) {
    const int pairs = p.Template == 0 ? 4 : 1;
    for (int i = 0; i < pairs; ++i) {
      p.ATX[i] = R.readSignedByte();
      p.ATY[i] = R.readSignedByte();
    }
  }
  std::span<const uint8_t> data = R.rest();
  int64_t height = regionBitmapHeight;
  if (segmentHeader.dataLength < 0 && data.size() >= 4) {
    // Unknown length: the data ends with the row count of the region.
    const uint8_t* c = data.data() + data.size() - 4;
    const int64_t rows = int64_t(uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | c[3]);
    height = std::min(height, rows);
    data = data.first(data.size() - 4);
  }
  TJBIG2Bitmap* region = decoder.BitmapFactory().CreateBitmap(regionBitmapWidth, height);
  if (mmr) {
    TMMRDecoder::Decode(data, *region, decoder.Budget());
  } else {
    TArithmeticDecoder dec;
    dec.resetGenericStats(p.Template, nullptr);
    dec.start(data);
    DecodeGenericRegion(dec, p, *region, decoder.Budget());
  }
  finish(*region);
}

void TRefinementRegionSegment::readSegment(TStreamReader& R) {
  readRegionInfo(R);
  refinementRegionFlags.setFlags(R.readByte());
  TRefinementParams p;
  p.Template = refinementRegionFlags.getFlagValue("GR_TEMPLATE");
  p.TPGRON = refinementRegionFlags.getFlagValue("TPGDON");
  if (p.Template == 0)
    for (int i = 0; i < 2; ++i) {
      p.ATX[i] = R.readSignedByte();
      p.ATY[i] = R.readSignedByte();
    }
  if (R.overrun()) throw EJBIG2Error("JBIG2: refinement region segment too short");
  const auto& refs = segmentHeader.referredToSegments;
  if (refs.size() >= 2) return;  // the reference is ambiguous: the segment has no effect
  TPageInformationSegment* page = decoder.findPageSegment(segmentHeader.pageAssociation);
  if (refs.empty() || immediate()) {
    if (page) page->growTo(regionBitmapYLocation + regionBitmapHeight);
  }
  const TJBIG2Bitmap* reference = nullptr;
  if (refs.size() == 1) {
    auto* s = dynamic_cast<TRegionSegment*>(decoder.findSegment(refs[0]));
    if (s) reference = s->result;
  } else if (page && page->pageBitmap) {
    reference = decoder.BitmapFactory().getSlice(*page->pageBitmap, regionBitmapXLocation, regionBitmapYLocation,
                                                 regionBitmapWidth, regionBitmapHeight);
  }
  if (!reference) throw EJBIG2Error("JBIG2: refinement region without a reference bitmap");
  p.Reference = reference;
  TJBIG2Bitmap* region = decoder.BitmapFactory().CreateBitmap(regionBitmapWidth, regionBitmapHeight);
  TArithmeticDecoder dec;
  dec.resetRefinementStats(p.Template, nullptr);
  dec.start(R.rest());
  DecodeRefinementRegion(dec, p, *region, decoder.Budget());
  finish(*region);
}

// ---------------------------------------------------------------------------
// Pattern dictionaries and halftone regions

void TPatternDictionarySegment::readSegment(TStreamReader& R) {
  patternDictionaryFlags.setFlags(R.readByte());
  width = R.readByte();
  height = R.readByte();
  grayMax = R.readUInt32();
  if (R.overrun()) throw EJBIG2Error("JBIG2: pattern dictionary segment too short");
  if (width == 0 || height == 0) throw EJBIG2Error("JBIG2: empty pattern size");
  const int64_t count = int64_t(grayMax) + 1;
  if (count > TJBIG2Budget::kMaxBitmaps) throw EJBIG2Error("JBIG2: too many patterns");
  TJBIG2Bitmap* collective = decoder.BitmapFactory().CreateBitmap(count * width, height);
  if (patternDictionaryFlags.getFlagValue("HD_MMR")) {
    TMMRDecoder::Decode(R.rest(), *collective, decoder.Budget());
  } else {
    TGenericRegionParams p;
    p.Template = patternDictionaryFlags.getFlagValue("HD_TEMPLATE");
    p.ATX[0] = -width;
    p.ATY[0] = 0;
    TArithmeticDecoder dec;
    dec.resetGenericStats(p.Template, nullptr);
    dec.start(R.rest());
    DecodeGenericRegion(dec, p, *collective, decoder.Budget());
  }
  bitmaps.reserve(size_t(count));
  for (int64_t i = 0; i < count; ++i)
    bitmaps.push_back(decoder.BitmapFactory().getSlice(*collective, i * width, 0, width, height));
}

void THalftoneRegionSegment::readSegment(TStreamReader& R) {
  readRegionInfo(R);
  halftoneRegionFlags.setFlags(R.readByte());
  const int64_t gridW = R.readUInt32(), gridH = R.readUInt32();
  const int64_t gridX = R.readInt32(), gridY = R.readInt32();
  const int64_t stepX = R.readUInt16(), stepY = R.readUInt16();
  if (R.overrun()) throw EJBIG2Error("JBIG2: halftone region segment too short");
  decoder.Budget().CheckBitmap(gridW, gridH);  // the grid is a bitmap's area at most
  TPatternDictionarySegment* dict = nullptr;
  if (!segmentHeader.referredToSegments.empty())
    dict = dynamic_cast<TPatternDictionarySegment*>(decoder.findSegment(segmentHeader.referredToSegments[0]));
  if (!dict || dict->bitmaps.empty()) throw EJBIG2Error("JBIG2: halftone region without a pattern dictionary");
  const int64_t patterns = int64_t(dict->bitmaps.size());
  int bpp = 0;
  while ((int64_t{1} << bpp) < patterns) ++bpp;
  const int64_t patW = dict->width, patH = dict->height;
  const bool mmr = halftoneRegionFlags.getFlagValue("H_MMR");
  const int tmpl = halftoneRegionFlags.getFlagValue("H_TEMPLATE");
  const int combOp = halftoneRegionFlags.getFlagValue("H_COMB_OP");

  TJBIG2BitmapFactory& factory = decoder.BitmapFactory();
  TJBIG2Bitmap* region = factory.CreateBitmap(regionBitmapWidth, regionBitmapHeight);
  region->clear(halftoneRegionFlags.getFlagValue("H_DEF_PIXEL"));

  auto cellX = [&](int64_t mg, int64_t ng) { return (gridX + mg * stepY + ng * stepX) >> 8; };
  auto cellY = [&](int64_t mg, int64_t ng) { return (gridY + mg * stepX - ng * stepY) >> 8; };
  TJBIG2Bitmap* skip = nullptr;
  if (halftoneRegionFlags.getFlagValue("H_ENABLE_SKIP")) {
    skip = factory.CreateBitmap(gridW, gridH);
    decoder.Budget().Charge(gridW * gridH);
    for (int64_t mg = 0; mg < gridH; ++mg)
      for (int64_t ng = 0; ng < gridW; ++ng) {
        const int64_t x = cellX(mg, ng), y = cellY(mg, ng);
        if (x + patW <= 0 || x >= regionBitmapWidth || y + patH <= 0 || y >= regionBitmapHeight)
          skip->setPixel(ng, mg, 1);
      }
  }

  // Gray-scale image: bit planes from the most significant down, each coded
  // as the exclusive or with the plane above (Gray code).
  std::vector<TJBIG2Bitmap*> planes(size_t(bpp), nullptr);
  TGenericRegionParams p;
  p.Template = tmpl;
  p.Skip = skip;
  p.ATX[0] = tmpl <= 1 ? 3 : 2;
  p.ATY[0] = -1;
  TArithmeticDecoder dec;
  std::span<const uint8_t> data = R.rest();
  if (!mmr) {
    dec.resetGenericStats(tmpl, nullptr);
    dec.start(data);
  }
  for (int j = bpp - 1; j >= 0; --j) {
    TJBIG2Bitmap* plane = factory.CreateBitmap(gridW, gridH);
    if (mmr) {
      const uint64_t bits = TMMRDecoder::Decode(data, *plane, decoder.Budget());
      data = data.subspan(std::min<size_t>(data.size(), size_t((bits + 7) / 8)));
    } else {
      DecodeGenericRegion(dec, p, *plane, decoder.Budget());
    }
    if (j + 1 < bpp) decoder.Budget().Charge(plane->combine(*planes[size_t(j + 1)], 0, 0, TCombOp::Xor));
    planes[size_t(j)] = plane;
  }

  decoder.Budget().Charge(gridW * gridH);
  for (int64_t mg = 0; mg < gridH; ++mg)
    for (int64_t ng = 0; ng < gridW; ++ng) {
      if (skip && skip->getPixel(ng, mg)) continue;
      int64_t value = 0;
      for (int j = bpp - 1; j >= 0; --j) value = value << 1 | planes[size_t(j)]->getPixel(ng, mg);
      value = std::min(value, patterns - 1);
      if (combOp <= 4)
        decoder.Budget().Charge(
            region->combine(*dict->bitmaps[size_t(value)], cellX(mg, ng), cellY(mg, ng), TCombOp(combOp)) + 1);
    }
  finish(*region);
}

// ---------------------------------------------------------------------------
// Tables

void TTableSegment::readSegment(TStreamReader& R) {
  const uint8_t flags = R.readByte();
  const bool oob = flags & 1;
  const int prefBits = ((flags >> 1) & 7) + 1, rangeBits = ((flags >> 4) & 7) + 1;
  const int64_t low = R.readInt32(), high = R.readInt32();
  if (R.overrun() || low >= high) throw EJBIG2Error("JBIG2: malformed table segment");
  std::vector<THuffmanLine> lines;
  for (int64_t cur = low; cur < high;) {
    THuffmanLine l;
    l.RangeLow = int32_t(cur);
    l.PrefLen = int(R.readBits(prefBits));
    l.RangeLen = int(R.readBits(rangeBits));
    if (R.overrun() || l.RangeLen > 32) throw EJBIG2Error("JBIG2: malformed table segment");
    lines.push_back(l);
    cur += int64_t{1} << l.RangeLen;
  }
  THuffmanLine lower;
  lower.RangeLow = int32_t(low - 1);
  lower.PrefLen = int(R.readBits(prefBits));
  lower.RangeLen = 32;
  lower.Kind = THuffmanLineKind::Lower;
  lines.push_back(lower);
  THuffmanLine upper;
  upper.RangeLow = int32_t(high);
  upper.PrefLen = int(R.readBits(prefBits));
  upper.RangeLen = 32;
  lines.push_back(upper);
  if (oob) {
    THuffmanLine o;
    o.PrefLen = int(R.readBits(prefBits));
    o.Kind = THuffmanLineKind::OOB;
    lines.push_back(o);
  }
  if (R.overrun()) throw EJBIG2Error("JBIG2: malformed table segment");
  table = THuffmanTable(std::move(lines));
}

}  // namespace pdf::jbig2
