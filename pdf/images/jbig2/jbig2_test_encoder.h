#pragma once
// A small JBIG2 encoder for tests and benchmarks: the MQ arithmetic encoder
// (the encoding procedures of the standard's annex on arithmetic coding),
// generic regions with every template, adaptive pixel and typical
// prediction, refinement regions, symbol dictionaries and text regions of
// the arithmetic integer coding, and embedded streams of one page. What it writes is checked
// against jbig2dec, so it is an oracle-backed source of streams, not a second
// decoder.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace pdf::testing {

// A bi-level picture: 1 = black.
struct TBilevelPicture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;  // one byte per pixel
  TBilevelPicture() = default;
  TBilevelPicture(int W, int H) : Width(W), Height(H), Pixels(size_t(W) * size_t(H), 0) {}
  int Get(int x, int y) const {
    return x < 0 || y < 0 || x >= Width || y >= Height ? 0 : Pixels[size_t(y) * size_t(Width) + size_t(x)];
  }
  void Set(int x, int y, int v = 1) {
    if (x >= 0 && y >= 0 && x < Width && y < Height) Pixels[size_t(y) * size_t(Width) + size_t(x)] = uint8_t(v);
  }
  // Rows of ceil(Width / 8) bytes, leftmost pixel in the most significant bit.
  std::vector<uint8_t> Packed() const {
    const size_t rb = size_t(Width + 7) / 8;
    std::vector<uint8_t> out(rb * size_t(Height), 0);
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x)
        if (Get(x, y)) out[size_t(y) * rb + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    return out;
  }
};

// A page-like picture: lines of letter-sized blobs, rules, a dithered patch,
// empty bands (where typical prediction helps) and some noise.
inline TBilevelPicture PagePicture(int W, int H, unsigned Seed) {
  TBilevelPicture p(W, H);
  std::mt19937 rng(Seed);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int scale = std::max(1, W / 600);
  for (int line = 8 * scale; line + 12 * scale < H; line += uni(16, 24) * scale) {
    if (uni(0, 9) == 0) {
      line += 30 * scale;  // a blank band
      continue;
    }
    for (int x = uni(0, 8) * scale; x < W - 10 * scale;) {
      const int letters = uni(1, 8);
      for (int l = 0; l < letters && x < W; ++l) {
        const int w = uni(2, 7) * scale, h = uni(5, 10) * scale, top = line + 10 * scale - h;
        for (int y = top; y < line + 10 * scale; ++y)
          for (int xx = x; xx < x + w; ++xx) p.Set(xx, y, !(w > 3 && y < top + h / 2 && xx > x && xx < x + w - 1));
        x += w + uni(1, 2) * scale;
      }
      x += uni(4, 12) * scale;
    }
  }
  for (int x = 0; x < W; ++x) p.Set(x, H / 3);
  for (int y = H / 2; y < H / 2 + H / 10; ++y)
    for (int x = W / 4; x < W / 2; ++x) p.Set(x, y, ((x ^ y) & 3) == 0);
  for (int i = 0; i < W * H / 2000; ++i) p.Set(uni(0, W - 1), uni(0, H - 1));
  return p;
}

inline TBilevelPicture NoisePicture(int W, int H, unsigned Seed, double Black) {
  TBilevelPicture p(W, H);
  std::mt19937 rng(Seed);
  std::bernoulli_distribution b(Black);
  for (auto& v : p.Pixels) v = b(rng);
  return p;
}

class TMQEncoder {
 public:
  TMQEncoder() { fOut.push_back(0); }

  void Encode(uint8_t& Cx, int D) {
    const int i = Cx >> 1, mps = Cx & 1;
    const uint32_t qe = kQe[i].Qe;
    fA -= qe;
    if (D != mps) {
      if (fA < qe)
        fC += qe;
      else
        fA = qe;
      Cx = uint8_t(kQe[i].Nlps << 1 | (kQe[i].Switch ? 1 - mps : mps));
      Renorm();
    } else if ((fA & 0x8000) == 0) {
      if (fA < qe)
        fA = qe;
      else
        fC += qe;
      Cx = uint8_t(kQe[i].Nmps << 1 | mps);
      Renorm();
    } else {
      fC += qe;
    }
  }

  // Ends the code and returns it, followed by the 0xFF 0xAC end marker.
  std::string Finish() {
    const uint32_t temp = fC + fA;
    fC |= 0xFFFF;
    if (fC >= temp) fC -= 0x8000;
    fC <<= fCT;
    ByteOut();
    fC <<= fCT;
    ByteOut();
    if (fOut.back() != 0xFF) fOut.push_back(0xFF);
    fOut.push_back(0xAC);
    return std::string(fOut.begin() + 1, fOut.end());
  }

 private:
  struct TQe {
    uint16_t Qe;
    uint8_t Nmps, Nlps, Switch;
  };
  static constexpr TQe kQe[47] = {
      {0x5601, 1, 1, 1},   {0x3401, 2, 6, 0},   {0x1801, 3, 9, 0},   {0x0AC1, 4, 12, 0},  {0x0521, 5, 29, 0},
      {0x0221, 38, 33, 0}, {0x5601, 7, 6, 1},   {0x5401, 8, 14, 0},  {0x4801, 9, 14, 0},  {0x3801, 10, 14, 0},
      {0x3001, 11, 17, 0}, {0x2401, 12, 18, 0}, {0x1C01, 13, 20, 0}, {0x1601, 29, 21, 0}, {0x5601, 15, 14, 1},
      {0x5401, 16, 14, 0}, {0x5101, 17, 15, 0}, {0x4801, 18, 16, 0}, {0x3801, 19, 17, 0}, {0x3401, 20, 18, 0},
      {0x3001, 21, 19, 0}, {0x2801, 22, 19, 0}, {0x2401, 23, 20, 0}, {0x2201, 24, 21, 0}, {0x1C01, 25, 22, 0},
      {0x1801, 26, 23, 0}, {0x1601, 27, 24, 0}, {0x1401, 28, 25, 0}, {0x1201, 29, 26, 0}, {0x1101, 30, 27, 0},
      {0x0AC1, 31, 28, 0}, {0x09C1, 32, 29, 0}, {0x08A1, 33, 30, 0}, {0x0521, 34, 31, 0}, {0x0441, 35, 32, 0},
      {0x02A1, 36, 33, 0}, {0x0221, 37, 34, 0}, {0x0141, 38, 35, 0}, {0x0111, 39, 36, 0}, {0x0085, 40, 37, 0},
      {0x0049, 41, 38, 0}, {0x0025, 42, 39, 0}, {0x0015, 43, 40, 0}, {0x0009, 44, 41, 0}, {0x0005, 45, 42, 0},
      {0x0001, 45, 43, 0}, {0x5601, 46, 46, 0},
  };

  void Renorm() {
    do {
      fA <<= 1;
      fC <<= 1;
      if (--fCT == 0) ByteOut();
    } while ((fA & 0x8000) == 0);
  }
  void ByteOut() {
    uint8_t& b = fOut.back();
    if (b == 0xFF) {
      fOut.push_back(uint8_t(fC >> 20));
      fC &= 0xFFFFF;
      fCT = 7;
    } else if (fC < 0x8000000) {
      fOut.push_back(uint8_t(fC >> 19));
      fC &= 0x7FFFF;
      fCT = 8;
    } else {
      ++b;
      if (b == 0xFF) {
        fC &= 0x7FFFFFF;
        fOut.push_back(uint8_t(fC >> 20));
        fC &= 0xFFFFF;
        fCT = 7;
      } else {
        fOut.push_back(uint8_t(fC >> 19));
        fC &= 0x7FFFF;
        fCT = 8;
      }
    }
  }

  uint32_t fA = 0x8000, fC = 0;
  int fCT = 12;
  std::vector<uint8_t> fOut;
};

struct TGenericEncoding {
  int Template = 0;
  bool TPGDON = false;
  int ATX[4] = {3, -3, 2, -2};
  int ATY[4] = {-1, -1, -2, -2};
};

// The pixels of a generic region coded with Enc in the contexts Cx (which
// a symbol dictionary shares between its symbols).
inline void EncodeGenericPixels(TMQEncoder& Enc, std::vector<uint8_t>& Cx, const TBilevelPicture& P,
                                const TGenericEncoding& E) {
  TMQEncoder& enc = Enc;
  std::vector<uint8_t>& cx = Cx;
  cx.resize(size_t(1) << 16, 0);
  auto g = [&](int x, int y) { return uint32_t(P.Get(x, y)); };
  const int t = E.Template;
  const uint32_t sltp[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};
  int ltp = 0;
  for (int y = 0; y < P.Height; ++y) {
    if (E.TPGDON) {
      bool same = true;
      for (int x = 0; x < P.Width && same; ++x) same = P.Get(x, y) == P.Get(x, y - 1);
      enc.Encode(cx[sltp[t]], int(same) != ltp);
      ltp = same;
      if (ltp) continue;
    }
    for (int x = 0; x < P.Width; ++x) {
      uint32_t c = 0;
      const int* ax = E.ATX;
      const int* ay = E.ATY;
      if (t == 0) {
        c = g(x - 1, y) | g(x - 2, y) << 1 | g(x - 3, y) << 2 | g(x - 4, y) << 3 | g(x + ax[0], y + ay[0]) << 4 |
            g(x + 2, y - 1) << 5 | g(x + 1, y - 1) << 6 | g(x, y - 1) << 7 | g(x - 1, y - 1) << 8 |
            g(x - 2, y - 1) << 9 | g(x + ax[1], y + ay[1]) << 10 | g(x + ax[2], y + ay[2]) << 11 |
            g(x + 1, y - 2) << 12 | g(x, y - 2) << 13 | g(x - 1, y - 2) << 14 | g(x + ax[3], y + ay[3]) << 15;
      } else if (t == 1) {
        c = g(x - 1, y) | g(x - 2, y) << 1 | g(x - 3, y) << 2 | g(x + ax[0], y + ay[0]) << 3 | g(x + 2, y - 1) << 4 |
            g(x + 1, y - 1) << 5 | g(x, y - 1) << 6 | g(x - 1, y - 1) << 7 | g(x - 2, y - 1) << 8 |
            g(x + 2, y - 2) << 9 | g(x + 1, y - 2) << 10 | g(x, y - 2) << 11 | g(x - 1, y - 2) << 12;
      } else if (t == 2) {
        c = g(x - 1, y) | g(x - 2, y) << 1 | g(x + ax[0], y + ay[0]) << 2 | g(x + 1, y - 1) << 3 | g(x, y - 1) << 4 |
            g(x - 1, y - 1) << 5 | g(x - 2, y - 1) << 6 | g(x + 1, y - 2) << 7 | g(x, y - 2) << 8 |
            g(x - 1, y - 2) << 9;
      } else {
        c = g(x - 1, y) | g(x - 2, y) << 1 | g(x - 3, y) << 2 | g(x - 4, y) << 3 | g(x + ax[0], y + ay[0]) << 4 |
            g(x + 1, y - 1) << 5 | g(x, y - 1) << 6 | g(x - 1, y - 1) << 7 | g(x - 2, y - 1) << 8 |
            g(x - 3, y - 1) << 9;
      }
      enc.Encode(cx[c], P.Get(x, y));
    }
  }
}

// The arithmetic-coded data of a generic region.
inline std::string EncodeGenericRegion(const TBilevelPicture& P, const TGenericEncoding& E) {
  TMQEncoder enc;
  std::vector<uint8_t> cx;
  EncodeGenericPixels(enc, cx, P, E);
  return enc.Finish();
}

// The arithmetic-coded data of a refinement region of P against the
// reference R (same size, no offset), template 0 (nominal adaptive pixels)
// or 1, with or without typical prediction.
inline std::string EncodeRefinementRegion(const TBilevelPicture& P, const TBilevelPicture& R, int Template,
                                          bool TPGRON) {
  TMQEncoder enc;
  std::vector<uint8_t> cx(size_t(1) << 13, 0);
  auto g = [&](int x, int y) { return uint32_t(P.Get(x, y)); };
  auto r = [&](int x, int y) { return uint32_t(R.Get(x, y)); };
  const uint32_t sltp = Template == 0 ? 0x0100 : 0x0080;
  int ltp = 0;
  for (int y = 0; y < P.Height; ++y) {
    if (TPGRON) {
      // Typical: every pixel with a uniform reference neighbourhood equals it.
      bool typical = true;
      for (int x = 0; x < P.Width && typical; ++x) {
        uint32_t sum = 0;
        for (int j = -1; j <= 1; ++j)
          for (int i = -1; i <= 1; ++i) sum += r(x + i, y + j);
        if ((sum == 0 && g(x, y) != 0) || (sum == 9 && g(x, y) != 1)) typical = false;
      }
      enc.Encode(cx[sltp], int(typical) != ltp);
      ltp = typical;
    }
    for (int x = 0; x < P.Width; ++x) {
      if (ltp) {
        uint32_t sum = 0;
        for (int j = -1; j <= 1; ++j)
          for (int i = -1; i <= 1; ++i) sum += r(x + i, y + j);
        if (sum == 0 || sum == 9) continue;
      }
      uint32_t c;
      if (Template == 0)
        c = g(x - 1, y) | g(x + 1, y - 1) << 1 | g(x, y - 1) << 2 | g(x - 1, y - 1) << 3 | r(x + 1, y + 1) << 4 |
            r(x, y + 1) << 5 | r(x - 1, y + 1) << 6 | r(x + 1, y) << 7 | r(x, y) << 8 | r(x - 1, y) << 9 |
            r(x + 1, y - 1) << 10 | r(x, y - 1) << 11 | r(x - 1, y - 1) << 12;
      else
        c = g(x - 1, y) | g(x + 1, y - 1) << 1 | g(x, y - 1) << 2 | g(x - 1, y - 1) << 3 | r(x + 1, y + 1) << 4 |
            r(x, y + 1) << 5 | r(x + 1, y) << 6 | r(x, y) << 7 | r(x - 1, y) << 8 | r(x, y - 1) << 9;
      enc.Encode(cx[c], P.Get(x, y));
    }
  }
  return enc.Finish();
}

inline void PutU32(std::string& S, uint32_t V) {
  for (int i = 3; i >= 0; --i) S += char((V >> (8 * i)) & 0xFF);
}

// A segment header of the embedded organisation (page 1, no references
// unless given).
inline std::string SegmentHeader(uint32_t Number, int Type, uint32_t DataLength,
                                 const std::vector<uint8_t>& ReferredTo = {}) {
  std::string s;
  PutU32(s, Number);
  s += char(Type);
  s += char(ReferredTo.size() << 5);
  for (uint8_t r : ReferredTo) s += char(r);
  s += char(1);
  PutU32(s, DataLength);
  return s;
}

inline std::string PageInformation(uint32_t W, uint32_t H, int DefaultPixel = 0, uint16_t Striping = 0) {
  std::string d;
  PutU32(d, W);
  PutU32(d, H);
  PutU32(d, 0);
  PutU32(d, 0);
  d += char(DefaultPixel ? 4 : 0);
  d += char(Striping >> 8);
  d += char(Striping & 0xFF);
  return d;
}

inline std::string RegionInfo(uint32_t W, uint32_t H, uint32_t X, uint32_t Y, int CombOp) {
  std::string d;
  PutU32(d, W);
  PutU32(d, H);
  PutU32(d, X);
  PutU32(d, Y);
  d += char(CombOp);
  return d;
}

// The data of an immediate generic region segment (arithmetic coding).
inline std::string GenericRegionData(const TBilevelPicture& P, const TGenericEncoding& E, uint32_t X = 0,
                                     uint32_t Y = 0, int CombOp = 0) {
  std::string d = RegionInfo(uint32_t(P.Width), uint32_t(P.Height), X, Y, CombOp);
  d += char((E.Template << 1) | (E.TPGDON ? 8 : 0));
  const int pairs = E.Template == 0 ? 4 : 1;
  for (int i = 0; i < pairs; ++i) {
    d += char(int8_t(E.ATX[i]));
    d += char(int8_t(E.ATY[i]));
  }
  return d + EncodeGenericRegion(P, E);
}

// An embedded stream: page information, one immediate generic region
// covering the page, end of page.
inline std::string GenericPageStream(const TBilevelPicture& P, const TGenericEncoding& E) {
  const std::string page = PageInformation(uint32_t(P.Width), uint32_t(P.Height));
  const std::string region = GenericRegionData(P, E);
  return SegmentHeader(0, 48, uint32_t(page.size())) + page + SegmentHeader(1, 38, uint32_t(region.size())) +
         region + SegmentHeader(2, 49, 0);
}

// Integers of the arithmetic integer coding (the IAx procedures): a sign,
// a range prefix and the value's bits, each decision in the context of the
// bits coded so far; out of band is minus zero.
inline void EncodeArithInt(TMQEncoder& Enc, std::vector<uint8_t>& Cx, int64_t V, bool Oob = false) {
  Cx.resize(512, 0);
  uint32_t prev = 1;
  auto bit = [&](int d) {
    Enc.Encode(Cx[prev], d);
    prev = prev < 256 ? (prev << 1 | uint32_t(d)) : (((prev << 1 | uint32_t(d)) & 511) | 256);
  };
  if (Oob) {
    for (int d : {1, 0, 0, 0}) bit(d);
    return;
  }
  const uint64_t m = uint64_t(V < 0 ? -V : V);
  struct TRange {
    int Ones, Bits;
    uint64_t Low;
  };
  static constexpr TRange kRanges[6] = {{0, 2, 0}, {1, 4, 4}, {2, 6, 20}, {3, 8, 84}, {4, 12, 340}, {5, 32, 4436}};
  int r = 5;
  while (r > 0 && m < kRanges[r].Low) --r;
  bit(V < 0);
  for (int i = 0; i < kRanges[r].Ones; ++i) bit(1);
  if (r < 5) bit(0);
  for (int i = kRanges[r].Bits - 1; i >= 0; --i) bit(int(((m - kRanges[r].Low) >> i) & 1));
}

// A symbol ID of CodeLen bits (the IAID procedure).
inline void EncodeArithId(TMQEncoder& Enc, std::vector<uint8_t>& Cx, uint32_t Id, int CodeLen) {
  Cx.resize(size_t(2) << CodeLen, 0);
  uint32_t prev = 1;
  for (int i = CodeLen - 1; i >= 0; --i) {
    const int d = int((Id >> i) & 1);
    Enc.Encode(Cx[prev], d);
    prev = prev << 1 | uint32_t(d);
  }
}

// A symbol dictionary of new symbols of one height, arithmetic coded: each
// symbol a generic region of template 0 (nominal adaptive pixels, contexts
// shared by the symbols), all of them exported. The widths must not
// decrease.
inline std::string SymbolDictionaryData(const std::vector<TBilevelPicture>& Symbols) {
  const TGenericEncoding e;
  std::string d;
  d += char(0);
  d += char(0);  // arithmetic, template 0, no refinement
  for (int i = 0; i < 4; ++i) {
    d += char(int8_t(e.ATX[i]));
    d += char(int8_t(e.ATY[i]));
  }
  PutU32(d, uint32_t(Symbols.size()));
  PutU32(d, uint32_t(Symbols.size()));
  TMQEncoder enc;
  std::vector<uint8_t> generic, iadh, iadw, iaex;
  EncodeArithInt(enc, iadh, Symbols.front().Height);
  int previous = 0;
  for (const TBilevelPicture& s : Symbols) {
    EncodeArithInt(enc, iadw, s.Width - previous);
    previous = s.Width;
    EncodeGenericPixels(enc, generic, s, e);
  }
  EncodeArithInt(enc, iadw, 0, true);
  EncodeArithInt(enc, iaex, 0);
  EncodeArithInt(enc, iaex, int64_t(Symbols.size()));
  return d + enc.Finish();
}

// One symbol instance of a text region strip: the symbol ID and the gap
// (IDS) coded after it; a negative gap ends the strip.
struct TSymbolInstance {
  uint32_t Id;
  int Gap;
};

// An arithmetic-coded text region with top-left reference corner and one
// strip starting at (FirstS, T) over NumSymbols symbols, OR-combined.
inline std::string TextRegionData(uint32_t W, uint32_t H, int T, int FirstS,
                                  const std::vector<TSymbolInstance>& Instances, size_t NumSymbols) {
  std::string d = RegionInfo(W, H, 0, 0, 0);
  d += char(0);
  d += char(0x10);  // REF_CORNER top-left
  PutU32(d, uint32_t(Instances.size()));
  int codeLen = 0;
  while ((size_t(1) << codeLen) < NumSymbols) ++codeLen;
  TMQEncoder enc;
  std::vector<uint8_t> iadt, iafs, iads, iaid;
  EncodeArithInt(enc, iadt, 0);
  EncodeArithInt(enc, iadt, T);
  EncodeArithInt(enc, iafs, FirstS);
  for (const TSymbolInstance& i : Instances) {
    EncodeArithId(enc, iaid, i.Id, codeLen);
    EncodeArithInt(enc, iads, i.Gap, i.Gap < 0);
  }
  return d + enc.Finish();
}

}  // namespace pdf::testing
