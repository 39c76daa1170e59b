#pragma once
// Test helpers for the fax codec: bi-level test images, libtiff's fax
// encoder and decoder as oracles (through tiffcp and in memory), and a small
// encoder of our own built on the code lists, for streams libtiff does not
// write (byte-aligned Group 4 rows, hand-made corner cases).

#include <tiffio.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "pdf/core/crypto/crypto_test_util.h"
#include "pdf/images/ccitt/fax_codes.h"

namespace pdf::testing {

// A bi-level image in the decoder's output layout: rows of ceil(W / 8)
// bytes, leftmost pixel in the most significant bit, 1 = black.
struct TBilevel {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Bits;

  TBilevel() = default;
  TBilevel(int W, int H) : Width(W), Height(H), Bits(RowBytes(W) * size_t(H), 0) {}
  static size_t RowBytes(int W) { return (size_t(W) + 7) / 8; }
  size_t RowBytes() const { return RowBytes(Width); }
  uint8_t* Row(int y) { return Bits.data() + size_t(y) * RowBytes(); }
  const uint8_t* Row(int y) const { return Bits.data() + size_t(y) * RowBytes(); }
  bool Get(int x, int y) const { return (Row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
  void Set(int x, int y, bool black = true) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return;
    uint8_t& b = Row(y)[x >> 3];
    const uint8_t m = uint8_t(0x80 >> (x & 7));
    b = black ? uint8_t(b | m) : uint8_t(b & ~m);
  }
  void FillRect(int x0, int y0, int x1, int y1, bool black = true) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, black);
  }
};

// Noise: each pixel black with the given probability.
inline TBilevel NoiseImage(int W, int H, unsigned Seed, double Black = 0.3) {
  TBilevel img(W, H);
  std::mt19937 rng(Seed);
  std::bernoulli_distribution black(Black);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (black(rng)) img.Set(x, y);
  return img;
}

// A page-like image: lines of letter-sized blobs with holes, a diagonal, a
// disc, a bar across the whole width, a dithered patch and empty rows.
inline TBilevel ScannedImage(int W, int H, unsigned Seed) {
  TBilevel img(W, H);
  std::mt19937 rng(Seed);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int line = 4; line + 12 < H; line += uni(14, 22)) {
    for (int x = uni(0, 6); x < W;) {
      const int letters = uni(1, 8);
      for (int l = 0; l < letters && x < W; ++l) {
        const int w = uni(2, 7), h = uni(5, 10), top = line + 10 - h;
        img.FillRect(x, top, x + w, line + 10);
        if (w > 3 && h > 4) img.FillRect(x + 1, top + 1, x + w - 1, top + h / 2, false);
        x += w + uni(1, 2);
      }
      x += uni(4, 12);
    }
  }
  for (int i = 0; i < std::min(W, H); ++i) img.Set(i, i);
  const int cx = W / 2, cy = H / 2, r = std::min(W, H) / 4;
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) img.Set(x, y, ((x ^ y) & 7) != 0);
  if (H > 10) img.FillRect(0, H - 6, W, H - 4);
  std::bernoulli_distribution dot(0.5);
  for (int y = H / 3; y < H / 3 + 8 && y < H; ++y)
    for (int x = 0; x < W / 3; ++x)
      if (dot(rng)) img.Set(x, y);
  return img;
}

// ---------------------------------------------------------------------------
// libtiff as the oracle.

struct TMemoryTiff {
  std::string Data;
  uint64_t Pos = 0;
};

inline tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
  auto* f = static_cast<TMemoryTiff*>(h);
  if (f->Pos >= f->Data.size()) return 0;
  const size_t k = std::min<size_t>(size_t(n), f->Data.size() - f->Pos);
  std::memcpy(buf, f->Data.data() + f->Pos, k);
  f->Pos += k;
  return tmsize_t(k);
}
inline tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* f = static_cast<TMemoryTiff*>(h);
  if (f->Data.size() < f->Pos + size_t(n)) f->Data.resize(f->Pos + size_t(n));
  std::memcpy(f->Data.data() + f->Pos, buf, size_t(n));
  f->Pos += size_t(n);
  return n;
}
inline toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<TMemoryTiff*>(h);
  const uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->Pos : f->Data.size();
  f->Pos = base + off;
  return f->Pos;
}
inline int MemClose(thandle_t) { return 0; }
inline toff_t MemSize(thandle_t h) { return static_cast<TMemoryTiff*>(h)->Data.size(); }
inline int MemMap(thandle_t, void**, toff_t*) { return 0; }
inline void MemUnmap(thandle_t, void*, toff_t) {}

inline TIFF* OpenMemoryTiff(TMemoryTiff& file, const char* mode) {
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  return TIFFClientOpen("memory", mode, &file, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
}

// A one-strip bi-level TIFF (min-is-white, so 1 = black as in the image).
// Compression: a libtiff COMPRESSION_* value; Group3Options for fax 3.
inline std::string WriteTiff(const TBilevel& img, int Compression, uint32_t Group3Options = 0) {
  TMemoryTiff file;
  TIFF* t = OpenMemoryTiff(file, "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(img.Width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(img.Height));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_COMPRESSION, Compression);
  if (Compression == COMPRESSION_CCITTFAX3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, Group3Options);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(img.Height));
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  std::vector<uint8_t> row(img.RowBytes());
  for (int y = 0; y < img.Height; ++y) {
    std::memcpy(row.data(), img.Row(y), row.size());
    TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
  }
  TIFFClose(t);
  return file.Data;
}

// A one-strip TIFF around already coded data.
inline std::string WriteRawTiff(int W, int H, int Compression, const std::vector<uint8_t>& Raw,
                                uint32_t Group3Options = 0) {
  TMemoryTiff file;
  TIFF* t = OpenMemoryTiff(file, "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(W));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(H));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_COMPRESSION, Compression);
  if (Compression == COMPRESSION_CCITTFAX3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, Group3Options);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(H));
  TIFFWriteRawStrip(t, 0, const_cast<uint8_t*>(Raw.data()), tmsize_t(Raw.size()));
  TIFFClose(t);
  return file.Data;
}

// The raw data of the first strip of a TIFF file.
inline std::vector<uint8_t> RawStrip(const std::string& tiff) {
  TMemoryTiff file{tiff, 0};
  TIFF* t = OpenMemoryTiff(file, "r");
  if (!t) return {};
  uint64_t* counts = nullptr;
  TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts);
  std::vector<uint8_t> raw(counts ? size_t(counts[0]) : 0);
  if (!raw.empty() && TIFFReadRawStrip(t, 0, raw.data(), tmsize_t(raw.size())) != tmsize_t(raw.size())) raw.clear();
  TIFFClose(t);
  return raw;
}

// libtiff's decode of a whole TIFF file's first page (1 = black for
// min-is-white data); an empty image when libtiff fails.
inline TBilevel DecodeTiff(const std::string& tiff) {
  TMemoryTiff file{tiff, 0};
  TIFF* t = OpenMemoryTiff(file, "r");
  if (!t) return {};
  uint32_t w = 0, h = 0;
  uint16_t photometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
  TBilevel img{int(w), int(h)};
  bool ok = true;
  for (uint32_t y = 0; y < h && ok; ++y) ok = TIFFReadScanline(t, img.Row(int(y)), y, 0) >= 0;
  TIFFClose(t);
  if (!ok) return {};
  if (photometric == PHOTOMETRIC_MINISBLACK)
    for (auto& b : img.Bits) b = uint8_t(~b);
  if (w % 8)
    for (uint32_t y = 0; y < h; ++y) img.Row(int(y))[img.RowBytes() - 1] &= uint8_t(0xFF << (8 - w % 8));
  return img;
}

// The fax strip tiffcp writes for the image: Mode is its -c argument ("g3",
// "g3:2d", "g3:2d:fill", "g4"). Empty when tiffcp is missing or fails.
inline std::vector<uint8_t> EncodeWithTiffcp(const TBilevel& img, const std::string& Mode) {
  ScratchFolder dir("tiffcp", "quendral-fax");
  if (!dir.available()) return {};
  dir.Write("in.tif", WriteTiff(img, COMPRESSION_NONE));
  const std::string cmd = "cd '" + dir.dir().string() + "' && tiffcp -c " + Mode + " -r " +
                          std::to_string(img.Height) + " in.tif out.tif >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return {};
  return RawStrip(dir.Read("out.tif"));
}

// ---------------------------------------------------------------------------
// Our own encoder on the code lists.

class TBitWriter {
 public:
  void Put(const char* Bits) {
    for (int i = 0; Bits[i]; ++i) PutBit(Bits[i] == '1');
  }
  void PutBit(bool b) {
    if (fBits % 8 == 0) Data.push_back(0);
    if (b) Data.back() |= uint8_t(0x80 >> (fBits % 8));
    ++fBits;
  }
  void Align() {
    while (fBits % 8) PutBit(false);
  }
  size_t BitCount() const { return fBits; }
  std::vector<uint8_t> Data;

 private:
  size_t fBits = 0;
};

// One run with make-up and terminating codes, as T.4 prescribes for long
// runs: 2560 repeated while the rest is at least 2624.
inline void PutRun(TBitWriter& out, int run, bool black) {
  const auto& term = black ? fax::kBlackTerminatingCodes : fax::kWhiteTerminatingCodes;
  const auto& makeup = black ? fax::kBlackMakeUpCodes : fax::kWhiteMakeUpCodes;
  while (run >= 2624) {
    out.Put(fax::kExtendedMakeUpCodes[12].Bits);
    run -= 2560;
  }
  if (run >= 64) {
    const int m = run / 64;  // 1..40
    out.Put(m <= 27 ? makeup[m - 1].Bits : fax::kExtendedMakeUpCodes[m - 28].Bits);
    run -= m * 64;
  }
  out.Put(term[run].Bits);
}

// Changing elements of a row: columns where the colour differs from the
// pixel to the left (white left of column 0).
inline std::vector<int> Changes(const TBilevel& img, int y) {
  std::vector<int> c;
  bool prev = false;
  for (int x = 0; x < img.Width; ++x)
    if (img.Get(x, y) != prev) {
      c.push_back(x);
      prev = !prev;
    }
  return c;
}

// Modified Huffman rows (Group 3 one-dimensional), each optionally preceded
// by an EOL and optionally ending on a byte boundary.
inline std::vector<uint8_t> EncodeMH(const TBilevel& img, bool Eol, bool Align) {
  TBitWriter out;
  for (int y = 0; y < img.Height; ++y) {
    if (Eol) out.Put(fax::kEndOfLine);
    std::vector<int> c = Changes(img, y);
    c.push_back(img.Width);
    int pos = 0;
    bool black = false;
    for (size_t i = 0; i < c.size(); ++i) {
      PutRun(out, c[i] - pos, black);
      pos = c[i];
      black = !black;
    }
    if (Align) out.Align();
  }
  return out.Data;
}

// Group 4 (T.6) coding, optionally with every row starting on a byte
// boundary, optionally ended by EOFB (two EOLs) as libtiff writes it.
inline std::vector<uint8_t> EncodeG4(const TBilevel& img, bool Align, bool Eofb) {
  TBitWriter out;
  const int W = img.Width;
  std::vector<int> ref;  // changing elements of the reference row
  for (int y = 0; y < img.Height; ++y) {
    std::vector<int> cur = Changes(img, y);
    auto at = [W](const std::vector<int>& v, size_t i) { return i < v.size() ? v[i] : W; };
    int a0 = -1;
    int colour = 0;
    while (a0 < W) {
      // a1, a2: the next changes of the coding row right of a0.
      size_t i = 0;
      while (i < cur.size() && cur[i] <= a0) ++i;
      const int a1 = at(cur, i), a2 = at(cur, i + 1);
      // b1: the first change of the reference row right of a0 to the colour
      // opposite of a0's; b2 the one after it.
      size_t j = size_t(colour);
      while (at(ref, j) <= a0) j += 2;
      const int b1 = at(ref, j), b2 = at(ref, j + 1);
      if (b2 < a1) {
        out.Put("0001");
        a0 = b2;
      } else if (std::abs(a1 - b1) <= 3) {
        static const char* kVertical[7] = {"0000010", "000010", "010", "1", "011", "000011", "0000011"};
        out.Put(kVertical[a1 - b1 + 3]);
        a0 = a1;
        colour ^= 1;
      } else {
        out.Put("001");
        PutRun(out, a1 - std::max(a0, 0), colour != 0);
        PutRun(out, a2 - a1, colour == 0);
        a0 = a2;
      }
    }
    if (Align) out.Align();
    ref = cur;
  }
  if (Eofb) {
    out.Put(fax::kEndOfLine);
    out.Put(fax::kEndOfLine);
  }
  out.Align();
  return out.Data;
}

}  // namespace pdf::testing
