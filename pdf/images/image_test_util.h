// Test helpers of the image decoder: a scratch folder, command-line oracles,
// PNG and PNM reading into bitmaps, and JPEG, one-bit and page fixtures made
// in code. For tests and benchmarks only.
#pragma once

#include <jpeglib.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/canvas/bitmap.h"
#include "pdf/canvas/gfx/image_codecs.h"
#include "pdf/core/objects/document_test_util.h"

namespace pdf::image_testing {

// A folder under /tmp removed with everything in it at the end of the scope.
class ScratchDir {
 public:
  ScratchDir() {
    std::string templ = "/tmp/quendral-images-XXXXXX";
    if (mkdtemp(templ.data()) != nullptr) fPath = templ;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!fPath.empty()) std::filesystem::remove_all(fPath, ec);
  }
  const std::string& Path() const { return fPath; }
  std::string File(const std::string& name) const { return fPath + "/" + name; }

 private:
  std::string fPath;
};

inline bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; its standard output, and the exit status in Status.
inline std::string RunCommand(const std::string& command, int* Status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  if (Status) *Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The bitmap as 24-bit pixels (indexed formats through their palette).
inline TBitmap As24(TBitmap b) {
  if (b.PixelFormat() != TPixelFormat::pf24bit) b.SetPixelFormat(TPixelFormat::pf24bit);
  return b;
}

// A PNG file decoded by libpng through the canvas codec, as 24-bit pixels.
inline bool LoadPng(const std::string& path, TBitmap& out) {
  const std::string data = ReadFile(path);
  TBitmap b;
  if (!gfx::DecodePng(Bytes(data), b, nullptr)) return false;
  out = As24(std::move(b));
  return true;
}

// A binary PPM (P6) or PGM (P5) file of 8-bit samples as a 24-bit bitmap.
inline bool LoadPnm(const std::string& data, TBitmap& out) {
  std::istringstream in(data);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  in.get();
  if ((magic != "P6" && magic != "P5") || w <= 0 || h <= 0 || maxval != 255) return false;
  const int n = magic == "P6" ? 3 : 1;
  const size_t start = size_t(in.tellg());
  if (data.size() < start + size_t(w) * size_t(h) * size_t(n)) return false;
  out = TBitmap(w, h, TPixelFormat::pf24bit);
  const auto* p = reinterpret_cast<const uint8_t*>(data.data()) + start;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = out.ScanLine(y);
    for (int x = 0; x < w; ++x, p += n) {
      row[3 * x] = p[n == 3 ? 2 : 0];
      row[3 * x + 1] = p[n == 3 ? 1 : 0];
      row[3 * x + 2] = p[0];
    }
  }
  return true;
}

// Pixels of two 24-bit bitmaps of the same size that differ by more than Tolerance in a channel.
inline int64_t CountDifferences(const TBitmap& a, const TBitmap& b, int Tolerance = 0) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int64_t count = 0;
  for (int y = 0; y < a.Height(); ++y) {
    const uint8_t* p = a.ScanLine(y);
    const uint8_t* q = b.ScanLine(y);
    for (int x = 0; x < a.Width() * 3; x += 3)
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[x + c]) - int(q[x + c])) > Tolerance) {
          ++count;
          break;
        }
  }
  return count;
}

// A JPEG of w x h pixels: components 1 (grey), 3 (RGB) or 4 (CMYK, written
// as plain ink amounts or, with Adobe, inverted with an Adobe marker);
// sample(x, y, c) gives each sample.
inline std::string MakeJpeg(int w, int h, int components, const std::function<uint8_t(int, int, int)>& sample,
                            int quality = 90, bool adobe = false) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&c);
  if (components == 4) c.write_Adobe_marker = adobe ? TRUE : FALSE;
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(size_t(w) * size_t(components));
  while (c.next_scanline < c.image_height) {
    const int y = int(c.next_scanline);
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < components; ++k) row[size_t(x * components + k)] = sample(x, y, k);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string out(reinterpret_cast<char*>(buffer), size);
  free(buffer);
  return out;
}

// One-bit samples of W x H pixels, a bit set where Ink(x, y) says, deflated
// a row at a time (the samples are never held whole).
template <typename F>
std::string DeflatedBits(int W, int H, F Ink) {
  z_stream z{};
  deflateInit(&z, Z_DEFAULT_COMPRESSION);
  std::string out;
  std::vector<uint8_t> row((size_t(W) + 7) / 8);
  uint8_t buffer[65536];
  for (int y = 0; y < H; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < W; ++x)
      if (Ink(x, y)) row[size_t(x) >> 3] |= uint8_t(0x80 >> (x & 7));
    z.next_in = row.data();
    z.avail_in = uInt(row.size());
    const int flush = y + 1 == H ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(reinterpret_cast<char*>(buffer), sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

// An image XObject of the dictionary entries (besides its type and length) and data.
inline std::string ImageObject(const std::string& Entries, const std::string& Data) {
  return "<< /Type /XObject /Subtype /Image " + Entries + " /Length " + std::to_string(Data.size()) +
         " >>\nstream\n" + Data + "\nendstream";
}

// A one-page file of W x H points: the page's content, its image XObject
// /Im (object 5, the first of Objects) and further objects numbered from 6.
inline std::string PageWithImageFile(int W, int H, const std::string& Content, const std::vector<std::string>& Objects) {
  pdf::testing::TestPdf pdf;
  pdf.Objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(W) + " " + std::to_string(H) +
                     "] /Contents 4 0 R /Resources << /XObject << /Im 5 0 R >> >> >>",
                 "<< /Length " + std::to_string(Content.size()) + " >>\nstream\n" + Content + "\nendstream"};
  pdf.Objects.insert(pdf.Objects.end(), Objects.begin(), Objects.end());
  return pdf.Build();
}

// The mask of the next file: thin bars and a block, the rest clear.
inline bool BarsAndBlock(int x, int y) { return (y % 1400 < 60 && x % 5000 < 4000) || (x > 20000 && x < 26000 && y > 2000); }

// A page (792 x 612 points) with a 2 x 2 RGB image, grey 0x40, drawn 720 x
// 90 points large, whose /SMask (object 6) is a one-bit image of 34862 x
// 4332 pixels painted by BarsAndBlock, deflated: a file of some 40 KB.
inline std::string SmallImageUnderHugeMaskFile() {
  return PageWithImageFile(
      792, 612, "q 720 0 0 90 36 400 cm /Im Do Q",
      {ImageObject("/Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 6 0 R", std::string(12, '\x40')),
       ImageObject("/Width 34862 /Height 4332 /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode",
                   DeflatedBits(34862, 4332, BarsAndBlock))});
}

}  // namespace pdf::image_testing
