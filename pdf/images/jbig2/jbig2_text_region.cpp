#include "pdf/images/jbig2/jbig2_text_region.h"

#include <algorithm>

#include "pdf/images/jbig2/jbig2_coding_helpers.h"
#include "pdf/images/jbig2/jbig2_generic_region.h"
#include "pdf/images/jbig2/jbig2_segments.h"
#include "pdf/images/jbig2/jbig2_stream_decoder.h"

namespace pdf::jbig2 {

using namespace coding;

void DecodeTextRegion(TArithmeticDecoder& A, TStreamReader& R, const TTextRegionParams& P, TJBIG2Bitmap& Region,
                      TJBIG2BitmapFactory& Factory) {
  TJBIG2Budget& budget = Factory.Budget();
  const std::vector<TJBIG2Bitmap*>& symbols = *P.Symbols;
  const int64_t strips = int64_t{1} << P.LogStrips;
  Region.clear(P.DefPixel);
  auto dt = [&] { return P.Huffman ? HuffInt(R, P.DT) : ArithInt(A, A.iadtStats); };
  int64_t stripT = -int64_t(dt()) * strips;
  int64_t firstS = 0;
  uint32_t instances = 0;
  while (instances < P.NumInstances) {
    if (!P.Huffman && A.pastEnd() > kMaxPastEnd) throw EJBIG2Error("JBIG2: text region data ends early");
    budget.Charge(4 * kIntegerWork);
    stripT += int64_t(dt()) * strips;
    bool first = true;
    int64_t curS = 0;
    for (;;) {
      if (first) {
        firstS += P.Huffman ? HuffInt(R, P.FS) : ArithInt(A, A.iafsStats);
        curS = firstS;
        first = false;
      } else {
        bool oob = false;
        const int64_t ids = P.Huffman ? HuffInt(R, P.DS, &oob) : ArithInt(A, A.iadsStats, &oob);
        if (oob) break;
        curS += ids + P.DSOffset;
      }
      if (instances >= P.NumInstances) throw EJBIG2Error("JBIG2: more symbol instances than declared");
      if (!P.Huffman && A.pastEnd() > kMaxPastEnd) throw EJBIG2Error("JBIG2: text region data ends early");
      budget.Charge(4 * kIntegerWork);
      int64_t curT = 0;
      if (strips > 1) curT = P.Huffman ? int64_t(R.readBits(P.LogStrips)) : ArithInt(A, A.iaitStats);
      const int64_t t = stripT + curT;
      int64_t id;
      if (P.Huffman) {
        if (P.SymbolCodes)
          id = HuffInt(R, P.SymbolCodes);
        else
          id = R.readBits(P.SymCodeLen);
      } else {
        id = A.decodeIAID(P.SymCodeLen, A.iaidStats);
      }
      if (id < 0 || id >= int64_t(symbols.size())) {
        // A symbol that does not exist: this instance draws nothing and
        // leaves CURS where it is; the region goes on.
        ++instances;
        continue;
      }
      const TJBIG2Bitmap* sym = symbols[size_t(id)];
      int ri = 0;
      if (P.Refine) ri = P.Huffman ? R.readBit() : ArithInt(A, A.iariStats);
      if (ri) {
        int64_t rdw, rdh, rdx, rdy;
        if (P.Huffman) {
          rdw = HuffInt(R, P.RDW);
          rdh = HuffInt(R, P.RDH);
          rdx = HuffInt(R, P.RDX);
          rdy = HuffInt(R, P.RDY);
        } else {
          rdw = ArithInt(A, A.iardwStats);
          rdh = ArithInt(A, A.iardhStats);
          rdx = ArithInt(A, A.iardxStats);
          rdy = ArithInt(A, A.iardyStats);
        }
        TRefinementParams rp;
        rp.Template = P.RTemplate;
        rp.Reference = sym;
        rp.DX = (rdw >> 1) + rdx;
        rp.DY = (rdh >> 1) + rdy;
        for (int i = 0; i < 2; ++i) {
          rp.ATX[i] = P.RATX[i];
          rp.ATY[i] = P.RATY[i];
        }
        TJBIG2Bitmap* refined = Factory.CreateBitmap(sym->getWidth() + rdw, sym->getHeight() + rdh);
        if (P.Huffman) {
          // The refinement data: its size, then arithmetic-coded bytes.
          const int64_t size = HuffInt(R, P.RSize);
          R.consumeRemainingBits();
          const size_t start = R.position();
          if (size < 0 || uint64_t(size) > R.remaining()) throw EJBIG2Error("JBIG2: refinement data ends early");
          A.start(R.rest(size_t(size)));
          DecodeRefinementRegion(A, rp, *refined, budget);
          R.seek(start + size_t(size));
        } else {
          DecodeRefinementRegion(A, rp, *refined, budget);
        }
        sym = refined;
      }
      const int64_t wi = sym->getWidth(), hi = sym->getHeight();
      const bool right = P.RefCorner == 2 || P.RefCorner == 3;
      const bool bottom = P.RefCorner == 0 || P.RefCorner == 2;
      if (!P.Transposed && right) curS += wi - 1;
      if (P.Transposed && bottom) curS += hi - 1;
      int64_t x, y;
      if (!P.Transposed) {
        x = curS - (right ? wi - 1 : 0);
        y = t - (bottom ? hi - 1 : 0);
      } else {
        x = t - (right ? wi - 1 : 0);
        y = curS - (bottom ? hi - 1 : 0);
      }
      budget.Charge(Region.combine(*sym, x, y, P.CombOp));
      if (!P.Transposed && !right) curS += wi - 1;
      if (P.Transposed && !bottom) curS += hi - 1;
      ++instances;
    }
  }
}


// ---------------------------------------------------------------------------
// Text region segments

void TTextRegionSegment::readSegment(TStreamReader& R) {
  readRegionInfo(R);
  textRegionFlags.setFlags(R.readUInt16());
  const TTextRegionFlags& f = textRegionFlags;
  TTextRegionParams p;
  p.Huffman = f.getFlagValue("SB_HUFF");
  p.Refine = f.getFlagValue("SB_REFINE");
  p.LogStrips = f.getFlagValue("LOG_SB_STRIPES");
  p.RefCorner = f.getFlagValue("REF_CORNER");
  p.Transposed = f.getFlagValue("TRANSPOSED");
  p.CombOp = TCombOp(f.getFlagValue("SB_COMB_OP"));
  p.DefPixel = f.getFlagValue("SB_DEF_PIXEL");
  p.DSOffset = f.getFlagValue("SB_DS_OFFSET");
  p.RTemplate = f.getFlagValue("SB_R_TEMPLATE");
  if (p.Huffman) textRegionHuffmanFlags.setFlags(R.readUInt16());
  if (p.Refine && p.RTemplate == 0)
    for (int i = 0; i < 2; ++i) {
      p.RATX[i] = R.readSignedByte();
      p.RATY[i] = R.readSignedByte();
    }
  noOfSymbolInstances = R.readUInt32();
  if (R.overrun()) throw EJBIG2Error("JBIG2: text region segment too short");
  p.NumInstances = noOfSymbolInstances;

  std::vector<TJBIG2Bitmap*> symbols;
  for (uint32_t n : segmentHeader.referredToSegments)
    if (auto* d = dynamic_cast<TSymbolDictionarySegment*>(decoder.findSegment(n)))
      symbols.insert(symbols.end(), d->bitmaps.begin(), d->bitmaps.end());
  p.Symbols = &symbols;
  p.SymCodeLen = CodeLength(symbols.size());

  TArithmeticDecoder A;
  THuffmanTable symbolCodes;
  if (p.Huffman) {
    const TTextRegionHuffmanFlags& h = textRegionHuffmanFlags;
    TUserTables user(decoder, segmentHeader);
    auto pick = [&](int v, std::initializer_list<int> standard) -> const THuffmanTable* {
      if (v == 3 || (standard.size() == 1 && v == 1)) return user.Next();
      if (v < int(standard.size())) return &StandardHuffmanTable(*(standard.begin() + v));
      throw EJBIG2Error("JBIG2: invalid Huffman table selection");
    };
    p.FS = pick(h.getFlagValue("SB_HUFF_FS"), {6, 7});
    p.DS = pick(h.getFlagValue("SB_HUFF_DS"), {8, 9, 10});
    p.DT = pick(h.getFlagValue("SB_HUFF_DT"), {11, 12, 13});
    p.RDW = pick(h.getFlagValue("SB_HUFF_RDW"), {14, 15});
    p.RDH = pick(h.getFlagValue("SB_HUFF_RDH"), {14, 15});
    p.RDX = pick(h.getFlagValue("SB_HUFF_RDX"), {14, 15});
    p.RDY = pick(h.getFlagValue("SB_HUFF_RDY"), {14, 15});
    p.RSize = pick(h.getFlagValue("SB_HUFF_RSIZE"), {1});

    // The symbol ID codes: code lengths coded with a table of run codes.
    std::vector<THuffmanLine> runLines(35);
    for (int i = 0; i < 35; ++i) {
      runLines[size_t(i)].RangeLow = i;
      runLines[size_t(i)].PrefLen = int(R.readBits(4));
    }
    const THuffmanTable runTable(std::move(runLines));
    std::vector<THuffmanLine> lines(symbols.size());
    size_t i = 0;
    int previous = 0;
    while (i < lines.size()) {
      const int32_t code = HuffInt(R, &runTable);
      int64_t repeat = 1;
      int length = 0;
      if (code < 32) {
        length = code;
      } else if (code == 32) {
        repeat = R.readBits(2) + 3;
        length = previous;
      } else if (code == 33) {
        repeat = R.readBits(3) + 3;
      } else {
        repeat = R.readBits(7) + 11;
      }
      if (R.overrun()) throw EJBIG2Error("JBIG2: symbol ID table ends early");
      for (int64_t k = 0; k < repeat && i < lines.size(); ++k, ++i) {
        lines[i].RangeLow = int32_t(i);
        lines[i].PrefLen = length;
      }
      previous = length;
    }
    R.consumeRemainingBits();
    symbolCodes = THuffmanTable(std::move(lines));
    p.SymbolCodes = &symbolCodes;
  } else {
    A.resetIntStats(p.SymCodeLen);
  }
  if (p.Refine) A.resetRefinementStats(p.RTemplate, nullptr);
  if (!p.Huffman) A.start(R.rest());

  TJBIG2Bitmap* region = decoder.BitmapFactory().CreateBitmap(regionBitmapWidth, regionBitmapHeight);
  DecodeTextRegion(A, R, p, *region, decoder.BitmapFactory());
  finish(*region);
}

}  // namespace pdf::jbig2
