#include "pdf/images/jbig2/jbig2_text_region.h"

#include <algorithm>

#include "pdf/images/jbig2/jbig2_generic_region.h"
#include "pdf/images/jbig2/jbig2_mmr_decoder.h"
#include "pdf/images/jbig2/jbig2_segments.h"
#include "pdf/images/jbig2/jbig2_stream_decoder.h"

namespace pdf::jbig2 {

namespace {

// Arithmetic decoding stops trusting a count loop once the decoder has
// read this many bytes beyond its data.
constexpr uint32_t kMaxPastEnd = 1024;

int32_t ArithInt(TArithmeticDecoder& A, TArithmeticDecoderStats& Stats, bool* Oob = nullptr) {
  const TDecodeIntResult r = A.decodeInt(Stats);
  if (Oob) *Oob = !r.booleanResult;
  else if (!r.booleanResult) throw EJBIG2Error("JBIG2: unexpected out-of-band value");
  return r.intResult;
}

int32_t HuffInt(TStreamReader& R, const THuffmanTable* Table, bool* Oob = nullptr) {
  if (!Table) throw EJBIG2Error("JBIG2: Huffman table missing");
  int32_t v = 0;
  const bool ok = Table->decode(R, v);
  if (R.overrun()) throw EJBIG2Error("JBIG2: Huffman data ends early");
  if (Oob) *Oob = !ok;
  else if (!ok) throw EJBIG2Error("JBIG2: unexpected out-of-band value");
  return v;
}

int CodeLength(uint64_t Count) {
  int n = 0;
  while ((uint64_t{1} << n) < Count) ++n;
  return n;
}

}  // namespace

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
    budget.Charge(1);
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
      budget.Charge(1);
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
      if (id < 0 || id >= int64_t(symbols.size())) throw EJBIG2Error("JBIG2: symbol ID out of range");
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
// Symbol dictionary segments

namespace {

// The user tables a dictionary or text region refers to, handed out in order.
class TUserTables {
 public:
  TUserTables(TJBIG2StreamDecoder& Decoder, const TSegmentHeader& Header) {
    for (uint32_t n : Header.referredToSegments)
      if (auto* t = dynamic_cast<TTableSegment*>(Decoder.findSegment(n))) fTables.push_back(&t->table);
  }
  const THuffmanTable* Next() {
    if (fNext >= fTables.size()) throw EJBIG2Error("JBIG2: a user-defined Huffman table is missing");
    return fTables[fNext++];
  }

 private:
  std::vector<const THuffmanTable*> fTables;
  size_t fNext = 0;
};

}  // namespace

void TSymbolDictionarySegment::readSegment(TStreamReader& R) {
  symbolDictionaryFlags.setFlags(R.readUInt16());
  const TSymbolDictionaryFlags& f = symbolDictionaryFlags;
  const bool huff = f.getFlagValue("SD_HUFF"), refAgg = f.getFlagValue("SD_REF_AGG");
  const int tmpl = f.getFlagValue("SD_TEMPLATE"), rTmpl = f.getFlagValue("SD_R_TEMPLATE");
  if (!huff) {
    const int pairs = tmpl == 0 ? 4 : 1;
    for (int i = 0; i < pairs; ++i) {
      symbolDictionaryAdaptiveTemplateX[i] = R.readSignedByte();
      symbolDictionaryAdaptiveTemplateY[i] = R.readSignedByte();
    }
  }
  if (refAgg && rTmpl == 0)
    for (int i = 0; i < 2; ++i) {
      symbolDictionaryRAdaptiveTemplateX[i] = R.readSignedByte();
      symbolDictionaryRAdaptiveTemplateY[i] = R.readSignedByte();
    }
  noOfExportedSymbols = R.readUInt32();
  noOfNewSymbols = R.readUInt32();
  if (R.overrun()) throw EJBIG2Error("JBIG2: symbol dictionary segment too short");

  TJBIG2BitmapFactory& factory = decoder.BitmapFactory();
  TJBIG2Budget& budget = decoder.Budget();
  std::vector<TJBIG2Bitmap*> symbols;  // input symbols, then the new ones
  TSymbolDictionarySegment* last = nullptr;
  for (uint32_t n : segmentHeader.referredToSegments)
    if (auto* d = dynamic_cast<TSymbolDictionarySegment*>(decoder.findSegment(n))) {
      symbols.insert(symbols.end(), d->bitmaps.begin(), d->bitmaps.end());
      last = d;
    }
  const uint64_t numInputs = symbols.size();
  if (numInputs + noOfNewSymbols > uint64_t(TJBIG2Budget::kMaxBitmaps))
    throw EJBIG2Error("JBIG2: too many symbols");
  const int symCodeLen = CodeLength(numInputs + noOfNewSymbols);
  TUserTables user(decoder, segmentHeader);
  const THuffmanTable *tDH = nullptr, *tDW = nullptr, *tBMSize = nullptr, *tAggInst = nullptr;
  if (huff) {
    auto pick = [&](int v, int a, int b) {
      if (v == 0) return &StandardHuffmanTable(a);
      if (v == 1 && b) return &StandardHuffmanTable(b);
      if (v == 3 || (v == 1 && !b)) return user.Next();
      throw EJBIG2Error("JBIG2: invalid Huffman table selection");
    };
    tDH = pick(f.getFlagValue("SD_HUFF_DH"), 4, 5);
    tDW = pick(f.getFlagValue("SD_HUFF_DW"), 2, 3);
    tBMSize = pick(f.getFlagValue("SD_HUFF_BM_SIZE"), 1, 0);
    tAggInst = pick(f.getFlagValue("SD_HUFF_AGG_INST"), 1, 0);
  }

  TArithmeticDecoder A;
  const bool ccUsed = f.getFlagValue("BITMAP_CC_USED") && last;
  if (!huff) {
    A.resetGenericStats(tmpl, ccUsed ? last->genericRegionStats.get() : nullptr);
    A.resetIntStats(symCodeLen);
  }
  if (refAgg) A.resetRefinementStats(rTmpl, ccUsed ? last->refinementRegionStats.get() : nullptr);
  if (!huff) A.start(R.rest());

  TGenericRegionParams gp;
  gp.Template = tmpl;
  for (int i = 0; i < 4; ++i) {
    gp.ATX[i] = symbolDictionaryAdaptiveTemplateX[i];
    gp.ATY[i] = symbolDictionaryAdaptiveTemplateY[i];
  }
  auto arithOrHuff = [&](TArithmeticDecoderStats& Stats, const THuffmanTable* Table, bool* Oob) -> int64_t {
    return huff ? HuffInt(R, Table, Oob) : ArithInt(A, Stats, Oob);
  };

  int64_t hcHeight = 0;
  uint32_t decoded = 0;
  std::vector<int64_t> widths;
  while (decoded < noOfNewSymbols) {
    if (!huff && A.pastEnd() > kMaxPastEnd) throw EJBIG2Error("JBIG2: symbol dictionary data ends early");
    budget.Charge(1);
    hcHeight += arithOrHuff(A.iadhStats, tDH, nullptr);
    if (hcHeight < 0 || hcHeight > INT32_MAX) throw EJBIG2Error("JBIG2: invalid symbol height");
    int64_t symWidth = 0, totWidth = 0;
    const size_t firstInClass = symbols.size();
    widths.clear();
    for (;;) {
      bool oob = false;
      const int64_t dw = arithOrHuff(A.iadwStats, tDW, &oob);
      if (oob) break;
      if (decoded >= noOfNewSymbols) throw EJBIG2Error("JBIG2: more symbols than declared");
      if (!huff && A.pastEnd() > kMaxPastEnd) throw EJBIG2Error("JBIG2: symbol dictionary data ends early");
      symWidth += dw;
      totWidth += symWidth;
      if (symWidth < 0 || totWidth > INT32_MAX) throw EJBIG2Error("JBIG2: invalid symbol width");
      budget.Charge(1);
      if (huff && !refAgg) {
        widths.push_back(symWidth);
        ++decoded;
        continue;
      }
      TJBIG2Bitmap* sym = factory.CreateBitmap(symWidth, hcHeight);
      if (!refAgg) {
        DecodeGenericRegion(A, gp, *sym, budget);
      } else {
        const int64_t instances = arithOrHuff(A.iaaiStats, tAggInst, nullptr);
        if (instances <= 0) throw EJBIG2Error("JBIG2: invalid aggregate instance count");
        if (instances == 1) {
          int64_t id, rdx, rdy;
          if (huff) {
            id = R.readBits(symCodeLen);
            rdx = HuffInt(R, &StandardHuffmanTable(15));
            rdy = HuffInt(R, &StandardHuffmanTable(15));
          } else {
            id = A.decodeIAID(symCodeLen, A.iaidStats);
            rdx = ArithInt(A, A.iardxStats);
            rdy = ArithInt(A, A.iardyStats);
          }
          if (id < 0 || id >= int64_t(symbols.size())) throw EJBIG2Error("JBIG2: symbol ID out of range");
          TRefinementParams rp;
          rp.Template = rTmpl;
          rp.Reference = symbols[size_t(id)];
          rp.DX = rdx;
          rp.DY = rdy;
          for (int i = 0; i < 2; ++i) {
            rp.ATX[i] = symbolDictionaryRAdaptiveTemplateX[i];
            rp.ATY[i] = symbolDictionaryRAdaptiveTemplateY[i];
          }
          if (huff) {
            const int64_t size = HuffInt(R, &StandardHuffmanTable(1));
            R.consumeRemainingBits();
            const size_t start = R.position();
            if (size < 0 || uint64_t(size) > R.remaining()) throw EJBIG2Error("JBIG2: refinement data ends early");
            A.start(R.rest(size_t(size)));
            DecodeRefinementRegion(A, rp, *sym, budget);
            R.seek(start + size_t(size));
          } else {
            DecodeRefinementRegion(A, rp, *sym, budget);
          }
        } else {
          TTextRegionParams tp;
          tp.Huffman = huff;
          tp.Refine = true;
          tp.NumInstances = uint32_t(std::min<int64_t>(instances, UINT32_MAX));
          tp.Symbols = &symbols;
          tp.SymCodeLen = symCodeLen;
          tp.FS = &StandardHuffmanTable(6);
          tp.DS = &StandardHuffmanTable(8);
          tp.DT = &StandardHuffmanTable(11);
          tp.RDW = tp.RDH = tp.RDX = tp.RDY = &StandardHuffmanTable(15);
          tp.RSize = &StandardHuffmanTable(1);
          tp.RTemplate = rTmpl;
          for (int i = 0; i < 2; ++i) {
            tp.RATX[i] = symbolDictionaryRAdaptiveTemplateX[i];
            tp.RATY[i] = symbolDictionaryRAdaptiveTemplateY[i];
          }
          DecodeTextRegion(A, R, tp, *sym, factory);
        }
      }
      symbols.push_back(sym);
      ++decoded;
    }
    if (huff && !refAgg) {
      // The height class's collective bitmap, cut into its symbols.
      const int64_t size = HuffInt(R, tBMSize);
      R.consumeRemainingBits();
      TJBIG2Bitmap* collective = factory.CreateBitmap(totWidth, hcHeight);
      const size_t start = R.position();
      if (size == 0) {
        const size_t rowBytes = collective->Stride();
        if (rowBytes * size_t(hcHeight) > R.remaining()) throw EJBIG2Error("JBIG2: symbol bitmap data ends early");
        for (int32_t y = 0; y < collective->getHeight(); ++y) {
          std::copy_n(R.rest().data() + size_t(y) * rowBytes, rowBytes, collective->Row(y));
          if (totWidth & 7) collective->Row(y)[rowBytes - 1] &= uint8_t(0xFF00 >> (totWidth & 7));
        }
        R.seek(start + rowBytes * size_t(hcHeight));
      } else {
        if (size < 0 || uint64_t(size) > R.remaining()) throw EJBIG2Error("JBIG2: symbol bitmap data ends early");
        TMMRDecoder::Decode(R.rest(size_t(size)), *collective, budget);
        R.seek(start + size_t(size));
      }
      int64_t x = 0;
      for (int64_t w : widths) {
        symbols.push_back(factory.getSlice(*collective, x, 0, w, hcHeight));
        x += w;
      }
    }
    (void)firstInClass;
  }

  // Export flags: runs alternating between not exported and exported.
  const uint64_t total = symbols.size();
  uint64_t index = 0;
  bool exportFlag = false;
  std::vector<bool> exported(size_t(total), false);
  while (index < total) {
    if (!huff && A.pastEnd() > kMaxPastEnd) throw EJBIG2Error("JBIG2: symbol dictionary data ends early");
    const int64_t run = huff ? HuffInt(R, &StandardHuffmanTable(1)) : ArithInt(A, A.iaexStats);
    if (run < 0 || index + uint64_t(run) > total) throw EJBIG2Error("JBIG2: export run beyond the symbols");
    budget.Charge(run + 1);
    if (exportFlag) std::fill(exported.begin() + std::ptrdiff_t(index), exported.begin() + std::ptrdiff_t(index + run), true);
    index += uint64_t(run);
    exportFlag = !exportFlag;
  }
  for (size_t i = 0; i < total; ++i)
    if (exported[i]) bitmaps.push_back(symbols[i]);

  if (!huff && f.getFlagValue("BITMAP_CC_RETAINED")) {
    genericRegionStats = std::make_unique<TArithmeticDecoderStats>(A.genericRegionStats);
    if (refAgg) refinementRegionStats = std::make_unique<TArithmeticDecoderStats>(A.refinementRegionStats);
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
