#include "pdf/images/pdf_png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "pdf/core/base/pdf_errors.h"
#include "pdf/core/filters/pdf_filters.h"
#include "pdf/images/image_test_util.h"

namespace pdf {
namespace {

using namespace image_testing;

struct Chunk {
  std::string type, data;
  uint32_t crc = 0;
};

std::vector<Chunk> Chunks(const std::string& png) {
  std::vector<Chunk> chunks;
  size_t at = 8;
  auto u32 = [&](size_t i) {
    return (uint32_t(uint8_t(png[i])) << 24) | (uint32_t(uint8_t(png[i + 1])) << 16) |
           (uint32_t(uint8_t(png[i + 2])) << 8) | uint8_t(png[i + 3]);
  };
  while (at + 12 <= png.size()) {
    const uint32_t length = u32(at);
    chunks.push_back({png.substr(at + 4, 4), png.substr(at + 8, length), u32(at + 8 + length)});
    at += 12 + length;
  }
  return chunks;
}

const Chunk* Find(const std::vector<Chunk>& chunks, const std::string& type) {
  for (const Chunk& c : chunks)
    if (c.type == type) return &c;
  return nullptr;
}

TBitmap Solid(int w, int h, TColor color) {
  TBitmap b(w, h, TPixelFormat::pf24bit);
  b.Fill(color);
  return b;
}

bool PassesPngfix(const std::string& png) {
  if (!HaveTool("pngfix")) return true;
  ScratchDir dir;
  WriteFile(dir.File("t.png"), png);
  int status = -1;
  RunCommand("pngfix " + Quote(dir.File("t.png")) + " >/dev/null 2>&1", &status);
  return status == 0;
}

TEST(PNGWriter, RedBitmapWithoutMask) {
  const std::string png = TPNGWriter(Solid(2, 1, 0x0000FF)).SaveToBytes();
  const auto chunks = Chunks(png);
  ASSERT_GE(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[0].data, std::string("\0\0\0\x02\0\0\0\x01\x08\x02\0\0\0", 13));
  EXPECT_EQ(chunks[1].type, "pHYs");
  EXPECT_EQ(chunks[1].data, std::string("\0\0\x0E\xC4\0\0\x0E\xC4\x01", 9));  // 3780 per metre
  EXPECT_EQ(FlateDecode(Find(chunks, "IDAT")->data), std::string("\0\xFF\0\0\xFF\0\0", 7));
  EXPECT_EQ(chunks.back().type, "IEND");
  EXPECT_TRUE(PassesPngfix(png));
}

TEST(PNGWriter, ResolutionTransparencyAndProfile) {
  TPNGWriter writer(Solid(3, 3, 0));
  writer.SetDPI(300);
  writer.SetTransparencyColor(0xFF0000);  // pure blue
  writer.AddColorProfile("profile bytes");
  const std::string png = writer.SaveToBytes();
  const auto chunks = Chunks(png);
  EXPECT_EQ(Find(chunks, "pHYs")->data.substr(0, 4), std::string("\0\0\x2E\x24", 4));  // 11812
  EXPECT_EQ(Find(chunks, "tRNS")->data, std::string("\0\0\0\0\0\xFF", 6));
  const std::string iccp = Find(chunks, "iCCP")->data;
  EXPECT_EQ(iccp.substr(0, 12), std::string("ZJQProfile\0\0", 12));
  EXPECT_EQ(FlateDecode(iccp.substr(12)), "profile bytes");
  EXPECT_TRUE(PassesPngfix(png));
}

TEST(PNGWriter, AlphaFromMasks) {
  // One mask pixel for a 4 x 4 image; a white mask reversed.
  TBitmap mask(1, 1, TPixelFormat::pf8bit);
  mask.ScanLine(0)[0] = 77;
  TPNGWriter small(Solid(4, 4, 0x123456));
  small.SetAlphaChannel(&mask, false);
  std::string raw = FlateDecode(Find(Chunks(small.SaveToBytes()), "IDAT")->data);
  ASSERT_EQ(raw.size(), 4u * (1 + 16));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(uint8_t(raw[size_t(y * 17 + 1 + x * 4 + 3)]), 77);

  TBitmap white = Solid(2, 2, 0xFFFFFF);
  TPNGWriter reversed(Solid(2, 2, 0));
  reversed.SetAlphaChannel(&white, true);
  const std::string png = reversed.SaveToBytes();
  EXPECT_EQ(Find(Chunks(png), "IHDR")->data[9], 6);
  raw = FlateDecode(Find(Chunks(png), "IDAT")->data);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(uint8_t(raw[size_t(y * 9 + 1 + x * 4 + 3)]), 0);
  EXPECT_TRUE(PassesPngfix(png));
}

TEST(PNGWriter, EveryPixelFormatWrittenRowByRowInBoundedChunks) {
  // Noise (which deflate cannot shrink) in every source format, read in
  // place: the pixels libpng decodes are the source's; the image data comes
  // in several chunks, none longer than the bound.
  uint32_t seed = 1;
  auto noise = [&](TBitmap b) {
    for (int y = 0; y < b.Height(); ++y)
      for (size_t i = 0; i < b.Stride(); ++i) b.ScanLine(y)[i] = uint8_t((seed = seed * 1103515245u + 12345u) >> 23);
    return b;
  };
  TBitmap withAlpha = noise(TBitmap(400, 240, TPixelFormat::pf32bit));
  withAlpha.SetAlphaFormat(TAlphaFormat::afDefined);
  TBitmap palette = noise(TBitmap(300, 200, TPixelFormat::pf8bit));
  palette.SetPalette({{10, 20, 30, 255}, {200, 100, 0, 255}, {1, 2, 3, 255}});  // indices beyond: black
  const struct {
    const char* name;
    TBitmap source;
    bool alpha;
  } cases[] = {
      {"24-bit", noise(TBitmap(400, 240, TPixelFormat::pf24bit)), false},
      {"32-bit, alpha ignored", noise(TBitmap(400, 240, TPixelFormat::pf32bit)), false},
      {"32-bit with alpha", withAlpha, true},
      {"8-bit palette", palette, false},
      {"1-bit", noise(TBitmap(301, 7, TPixelFormat::pf1bit)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string png = TPNGWriter(c.source).SaveToBytes();
    const auto chunks = Chunks(png);
    EXPECT_EQ(Find(chunks, "IHDR")->data[9], c.alpha ? 6 : 2);
    std::vector<size_t> dataChunks;
    for (const Chunk& chunk : chunks)
      if (chunk.type == "IDAT") dataChunks.push_back(chunk.data.size());
    ASSERT_FALSE(dataChunks.empty());
    // Every chunk but the last is full, the last one no longer.
    for (size_t i = 0; i + 1 < dataChunks.size(); ++i) EXPECT_EQ(dataChunks[i], TPNGWriter::kMaxDataChunk);
    EXPECT_LE(dataChunks.back(), TPNGWriter::kMaxDataChunk);
    const size_t raw = size_t(c.source.Width()) * size_t(c.source.Height()) * (c.alpha ? 4 : 3);
    if (raw > TPNGWriter::kMaxDataChunk) {
      EXPECT_GE(dataChunks.size(), 2u);
    }
    EXPECT_TRUE(PassesPngfix(png));
    TBitmap decoded;
    ASSERT_TRUE(gfx::DecodePng(Bytes(png), decoded, nullptr));
    ASSERT_EQ(decoded.Width(), c.source.Width());
    ASSERT_EQ(decoded.Height(), c.source.Height());
    int64_t wrong = 0;
    for (int y = 0; y < decoded.Height(); ++y)
      for (int x = 0; x < decoded.Width(); ++x) {
        wrong += decoded.GetPixel(x, y) != c.source.GetPixel(x, y);
        if (c.alpha) wrong += decoded.ScanLine(y)[4 * x + 3] != c.source.ScanLine(y)[4 * x + 3];
      }
    EXPECT_EQ(wrong, 0);
    // Written to a stream: the same bytes.
    TMemoryStream stream;
    TPNGWriter(c.source).SaveToStream(stream);
    EXPECT_EQ(stream.Bytes(), png);
  }
}

// A stream that takes Room bytes and then fails to write.
class TFailingStream : public TMemoryStream {
 public:
  explicit TFailingStream(int64_t Room) : FRoom(Room) {}
  int64_t Write(const void* Buffer, int64_t Count) override {
    const int64_t taken = std::min(Count, FRoom);
    FRoom -= taken;
    return TMemoryStream::Write(Buffer, taken);
  }

 private:
  int64_t FRoom;
};

TEST(PNGWriter, SharedDeflaterWritesTheSameBytesFileAfterFile) {
  // Files of several chunks, files smaller than the first chunk buffer, and
  // a file whose stream failed after its first chunk, in turns through one
  // deflater: each file's bytes are those of a writer with its own.
  uint32_t seed = 7;
  TBitmap noise(500, 300, TPixelFormat::pf24bit);
  for (int y = 0; y < noise.Height(); ++y)
    for (size_t i = 0; i < noise.Stride(); ++i) noise.ScanLine(y)[i] = uint8_t((seed = seed * 1103515245u + 12345u) >> 23);
  TBitmap gradient(61, 47, TPixelFormat::pf32bit);
  for (int y = 0; y < gradient.Height(); ++y)
    for (int x = 0; x < gradient.Width(); ++x) {
      uint8_t* p = gradient.ScanLine(y) + 4 * x;
      p[0] = uint8_t(4 * x), p[1] = uint8_t(5 * y), p[2] = uint8_t(x * y), p[3] = uint8_t(255 - x);
    }
  gradient.SetAlphaFormat(TAlphaFormat::afDefined);
  const TBitmap tiny = Solid(3, 2, 0x336699);
  TBitmap mask(7, 5, TPixelFormat::pf8bit);
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) mask.ScanLine(y)[x] = uint8_t(30 * x + 7 * y);

  auto write = [&](const TBitmap& bitmap, TPNGDeflater* deflater, bool masked) {
    TPNGWriter writer(bitmap);
    if (masked) writer.SetAlphaChannel(&mask, false);
    writer.SetDeflater(deflater);
    return writer.SaveToBytes();
  };
  TPNGDeflater shared;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(write(noise, &shared, false), write(noise, nullptr, false));
    EXPECT_EQ(write(tiny, &shared, false), write(tiny, nullptr, false));
    EXPECT_EQ(write(gradient, &shared, false), write(gradient, nullptr, false));
    EXPECT_EQ(write(tiny, &shared, true), write(tiny, nullptr, true));
    TPNGWriter broken(noise);
    broken.SetDeflater(&shared);
    TFailingStream stream(int64_t(TPNGWriter::kMaxDataChunk));
    EXPECT_THROW(broken.SaveToStream(stream), EWriteError);
    EXPECT_EQ(write(gradient, &shared, true), write(gradient, nullptr, true));
  }
  TBitmap decoded;
  ASSERT_TRUE(gfx::DecodePng(Bytes(write(tiny, &shared, false)), decoded, nullptr));
  EXPECT_EQ(decoded.GetPixel(2, 1), TColor(0x336699));
}

TEST(PNGReader, ChunkPositionsAndData) {
  std::string png = TPNGWriter(Solid(5, 2, 0x00FF00)).SaveToBytes();
  // Split the image data into two chunks.
  const auto chunks = Chunks(png);
  const std::string idat = Find(chunks, "IDAT")->data;
  std::string split(png.substr(0, 8));
  auto put = [&](const std::string& type, const std::string& data) {
    for (int s = 24; s >= 0; s -= 8) split += char(data.size() >> s);
    split += type + data;
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>((type + data).data()), uInt(4 + data.size())));
    for (int s = 24; s >= 0; s -= 8) split += char(crc >> s);
  };
  put("IHDR", Find(chunks, "IHDR")->data);
  put("pHYs", Find(chunks, "pHYs")->data);
  const size_t firstIdat = split.size();
  put("IDAT", idat.substr(0, 3));
  put("IDAT", idat.substr(3));
  put("IEND", "");
  TPNGReader reader;
  TMemoryStream stream(split);
  reader.LoadFromStream(stream);
  EXPECT_EQ(reader.Width(), 5u);
  EXPECT_EQ(reader.Height(), 2u);
  EXPECT_EQ(reader.ColorType(), 2);
  EXPECT_EQ(reader.FirstDataPosition(), int64_t(firstIdat));
  EXPECT_EQ(reader.SourceData(), idat);
  EXPECT_EQ(reader.HorizontalDPI(), 96);

  // A first chunk that is not IHDR: nothing is recorded.
  std::string bad = split;
  bad.replace(12, 4, "IHDX");
  TPNGReader empty;
  empty.LoadFromBytes(bad);
  EXPECT_EQ(empty.Width(), 0u);
  EXPECT_EQ(empty.FirstDataPosition(), 0);
}

TEST(PNGPalette, SwapSetTransAndResetKeepTheFileValid) {
  // A two-entry palette PNG: entry 0 black, entry 1 white, painted pixels 1.
  TBitmap stencil(8, 2, TPixelFormat::pf1bit);
  stencil.ScanLine(0)[0] = 0xF0;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(gfx::EncodePng(stencil, bytes, nullptr));
  std::string png(bytes.begin(), bytes.end());
  const std::string original = png;
  TPNGPalettePair saved{};

  ASSERT_TRUE(PatchPNGPalette(png, TPNGPaletteAction::paSetTrans, 0x0000FF, saved));
  auto chunks = Chunks(png);
  EXPECT_EQ(Find(chunks, "PLTE")->data, std::string("\0\0\0\xFF\0\0", 6));  // entry 1 red
  EXPECT_EQ(Find(chunks, "tRNS")->data, std::string("\0\xFF", 2));
  EXPECT_TRUE(PassesPngfix(png));
  TBitmap decoded;
  ASSERT_TRUE(gfx::DecodePng(Bytes(png), decoded, nullptr));
  EXPECT_EQ(decoded.Palette()[1], (TPaletteEntry{0, 0, 255, 255}));
  EXPECT_EQ(decoded.Palette()[0].Alpha, 0);

  // Drawn again in another colour: the tRNS chunk is replaced, not added.
  ASSERT_TRUE(PatchPNGPalette(png, TPNGPaletteAction::paReset, 0, saved));
  ASSERT_TRUE(PatchPNGPalette(png, TPNGPaletteAction::paSetTrans, 0x00FF00, saved));
  chunks = Chunks(png);
  EXPECT_EQ(std::count_if(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.type == "tRNS"; }), 1);
  EXPECT_EQ(Find(chunks, "PLTE")->data, std::string("\0\0\0\0\xFF\0", 6));
  ASSERT_TRUE(PatchPNGPalette(png, TPNGPaletteAction::paReset, 0, saved));
  EXPECT_EQ(Find(Chunks(png), "PLTE")->data, std::string("\0\0\0\xFF\xFF\xFF", 6));
  EXPECT_TRUE(PassesPngfix(png));

  // Swap exchanges the entries; a first entry that is not black paints entry 0.
  std::string swapped = original;
  ASSERT_TRUE(PatchPNGPalette(swapped, TPNGPaletteAction::paSwap, 0, saved));
  EXPECT_EQ(Find(Chunks(swapped), "PLTE")->data, std::string("\xFF\xFF\xFF\0\0\0", 6));
  ASSERT_TRUE(PatchPNGPalette(swapped, TPNGPaletteAction::paSetTrans, 0x0000FF, saved));
  EXPECT_EQ(Find(Chunks(swapped), "PLTE")->data, std::string("\xFF\0\0\0\0\0", 6));
  EXPECT_EQ(Find(Chunks(swapped), "tRNS")->data, std::string("\xFF\0", 2));
  EXPECT_TRUE(PassesPngfix(swapped));

  // An RGB PNG has no palette to patch.
  std::string rgb = TPNGWriter(Solid(2, 2, 0)).SaveToBytes();
  EXPECT_FALSE(PatchPNGPalette(rgb, TPNGPaletteAction::paSwap, 0, saved));
}

}  // namespace
}  // namespace pdf
