// Symbol dictionary segments: height classes of symbols coded as generic
// regions, refinements or aggregates of earlier symbols, or (Huffman) as one
// collective bitmap per height class; then the export flags.
#include <algorithm>

#include "pdf/images/jbig2/jbig2_coding_helpers.h"
#include "pdf/images/jbig2/jbig2_generic_region.h"
#include "pdf/images/jbig2/jbig2_mmr_decoder.h"
#include "pdf/images/jbig2/jbig2_text_region.h"

namespace pdf::jbig2 {

using namespace coding;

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
    budget.Charge(4 * kIntegerWork);
    hcHeight += arithOrHuff(A.iadhStats, tDH, nullptr);
    if (hcHeight < 0 || hcHeight > INT32_MAX) throw EJBIG2Error("JBIG2: invalid symbol height");
    int64_t symWidth = 0, totWidth = 0;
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
      budget.Charge(4 * kIntegerWork);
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
    budget.Charge(run + kIntegerWork);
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

}  // namespace pdf::jbig2
