#include "pdf/images/pdf_png.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>

#include "pdf/core/filters/pdf_filters.h"
#include "pdf/images/pdf_image_pixels.h"

namespace pdf {

namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1A\n", 8);

void PutU32(std::string& out, uint32_t v) {
  out += char(v >> 24);
  out += char(v >> 16);
  out += char(v >> 8);
  out += char(v);
}

uint32_t GetU32(std::string_view s, size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
         (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

uint32_t ChunkCRC(std::string_view typeAndData) {
  return uint32_t(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(typeAndData.data()),
                        uInt(typeAndData.size())));
}

void PutChunk(std::string& out, std::string_view type, std::string_view data) {
  PutU32(out, uint32_t(data.size()));
  const size_t start = out.size();
  out += type;
  out += data;
  PutU32(out, ChunkCRC(std::string_view(out).substr(start)));
}

}  // namespace

// ---------------------------------------------------------------------------
// Writer

// The deflate state and the chunk buffer. Each file deflates its image data
// as rows arrive and hands the compressed bytes on as IDAT chunks of at most
// TPNGWriter::kMaxDataChunk bytes. The chunk buffer starts small and doubles
// as the compressed bytes fill it, up to that bound: a small image costs
// about its own size, not the bound's, and a chunk ends only at the bound.
// A state used again is reset, which deflates exactly as a new one.
struct TPNGDeflater::TState {
  z_stream Z{};
  bool Ready = false;  // Z initialised
  std::string Buffer;
  size_t Produced = 0;
  bool AnyChunk = false;
  const std::function<void(std::string_view)>* Out = nullptr;

  static constexpr size_t kFirstBuffer = 4096;

  TState() = default;
  TState(const TState&) = delete;
  TState& operator=(const TState&) = delete;
  ~TState() {
    if (Ready) deflateEnd(&Z);
  }

  void Begin(const std::function<void(std::string_view)>& To) {
    Out = &To;
    Produced = 0;
    AnyChunk = false;
    if (Ready && deflateReset(&Z) == Z_OK) return;
    if (Ready) deflateEnd(&Z);
    Ready = false;
    Z = z_stream{};
    if (deflateInit(&Z, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::bad_alloc();
    Ready = true;
  }
  void Add(const uint8_t* Data, size_t Size) { Deflate(Data, Size, Z_NO_FLUSH); }
  void Finish() {
    Deflate(nullptr, 0, Z_FINISH);
    if (Produced > 0 || !AnyChunk) Emit();
  }

 private:
  void Deflate(const uint8_t* Data, size_t Size, int Flush) {
    Z.next_in = const_cast<Bytef*>(Data);
    Z.avail_in = uInt(Size);
    for (;;) {
      if (Produced == Buffer.size()) {
        if (Buffer.size() < TPNGWriter::kMaxDataChunk)
          Buffer.resize(std::clamp(2 * Buffer.size(), kFirstBuffer, TPNGWriter::kMaxDataChunk));
        else
          Emit();
      }
      Z.next_out = reinterpret_cast<Bytef*>(Buffer.data() + Produced);
      Z.avail_out = uInt(Buffer.size() - Produced);
      const int rc = deflate(&Z, Flush);
      Produced = Buffer.size() - Z.avail_out;
      if (Produced == Buffer.size()) continue;
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) throw std::runtime_error("PNG: deflate failed");
      if (Flush == Z_FINISH ? rc == Z_STREAM_END : Z.avail_in == 0) return;
    }
  }
  void Emit() {
    std::string chunk;
    PutChunk(chunk, "IDAT", std::string_view(Buffer.data(), Produced));
    (*Out)(chunk);
    Produced = 0;
    AnyChunk = true;
  }
};

TPNGDeflater::TPNGDeflater() : FState(std::make_unique<TState>()) {}
TPNGDeflater::~TPNGDeflater() = default;

TPNGWriter::TPNGWriter(const TBitmap& FromBitmap)
    : FBitmap(&FromBitmap),
      FBitmapAlpha(FromBitmap.PixelFormat() == TPixelFormat::pf32bit &&
                   FromBitmap.AlphaFormat() == TAlphaFormat::afDefined) {}

TPNGWriter::TPNGWriter(TBitmap&& FromBitmap) : TPNGWriter(static_cast<const TBitmap&>(FromBitmap)) {
  FOwn = std::move(FromBitmap);
  FBitmap = &FOwn;
}

void TPNGWriter::SetTransparencyColor(TColor Color) {
  FHasTransparencyColor = true;
  FTransparencyColor = Color;
}

void TPNGWriter::SetAlphaChannel(const TBitmap* Mask, bool Reverse) {
  if (!Mask || Mask->Empty()) return;
  FMask = Mask;
  FReverseMask = Reverse;
}

void TPNGWriter::AddColorProfile(std::string_view ProfileData) { FCompressedColorProfileData = FlateEncode(ProfileData); }

void TPNGWriter::Save(const std::function<void(std::string_view)>& Out) const {
  const TBitmap& bm = *FBitmap;
  const uint32_t w = uint32_t(bm.Width()), h = uint32_t(bm.Height());
  const bool alpha = HasAlpha();
  std::string head(kSignature);

  std::string ihdr;
  PutU32(ihdr, w);
  PutU32(ihdr, h);
  ihdr += char(8);
  ihdr += char(alpha ? 6 : 2);
  ihdr += std::string(3, '\0');
  PutChunk(head, "IHDR", ihdr);

  const uint32_t dpi = FDPI > 0 ? uint32_t(FDPI) : 96;
  const uint32_t ppm = uint32_t(uint64_t(dpi) * 10000 / 254 + 1);
  std::string phys;
  PutU32(phys, ppm);
  PutU32(phys, ppm);
  phys += char(1);
  PutChunk(head, "pHYs", phys);

  if (FHasTransparencyColor) {
    const char trns[6] = {0, char(FTransparencyColor & 0xFF), 0, char((FTransparencyColor >> 8) & 0xFF), 0,
                          char((FTransparencyColor >> 16) & 0xFF)};
    PutChunk(head, "tRNS", std::string_view(trns, 6));
  }
  if (!FCompressedColorProfileData.empty()) {
    std::string iccp = "ZJQProfile";
    iccp += '\0';
    iccp += '\0';
    iccp += FCompressedColorProfileData;
    PutChunk(head, "iCCP", iccp);
  }
  Out(head);

  // One row at a time: the source row as blue, green, red (read in place
  // from 24- and 32-bit bitmaps), the mask's row when it changes, and the
  // PNG row (filter byte 0, then red, green, blue and maybe alpha).
  const size_t channels = alpha ? 4 : 3;
  const size_t sourceBytes = bm.PixelFormat() == TPixelFormat::pf32bit ? 4 : 3;
  const bool direct = bm.PixelFormat() == TPixelFormat::pf24bit || bm.PixelFormat() == TPixelFormat::pf32bit;
  std::vector<uint8_t> expanded(direct ? 0 : size_t(w) * 3), row(1 + size_t(w) * channels);
  std::vector<uint8_t> maskRow(FMask ? size_t(FMask->Width()) : 0);
  std::vector<uint32_t> maskColumns(FMask ? size_t(w) : 0);
  for (size_t x = 0; x < maskColumns.size(); ++x)
    maskColumns[x] = w > 1 ? uint32_t(uint64_t(FMask->Width() - 1) * x / (w - 1)) : 0;
  int lastMaskRow = -1;
  std::optional<TPNGDeflater> ownDeflater;
  TPNGDeflater::TState& data = *(FDeflater ? FDeflater : &ownDeflater.emplace())->FState;
  data.Begin(Out);
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* src = bm.ScanLine(int(y));
    if (!direct) {
      ExpandRowBGR(bm, int(y), expanded.data());
      src = expanded.data();
    }
    const size_t step = direct ? sourceBytes : 3;
    uint8_t* dst = row.data() + 1;
    if (FMask) {
      const int my = h > 1 ? int(uint64_t(FMask->Height() - 1) * y / (h - 1)) : 0;
      if (my != lastMaskRow) {
        MaskRowBlue(*FMask, my, maskRow.data());
        lastMaskRow = my;
      }
      for (uint32_t x = 0; x < w; ++x, src += step, dst += 4) {
        const uint8_t a = maskRow[maskColumns[x]];
        dst[0] = src[2], dst[1] = src[1], dst[2] = src[0], dst[3] = FReverseMask ? uint8_t(~a) : a;
      }
    } else if (alpha) {
      for (uint32_t x = 0; x < w; ++x, src += 4, dst += 4) dst[0] = src[2], dst[1] = src[1], dst[2] = src[0], dst[3] = src[3];
    } else {
      for (uint32_t x = 0; x < w; ++x, src += step, dst += 3) dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
    }
    data.Add(row.data(), row.size());
  }
  data.Finish();

  std::string end;
  PutChunk(end, "IEND", {});
  Out(end);
}

std::string TPNGWriter::SaveToBytes() const {
  std::string out;
  Save([&](std::string_view piece) { out += piece; });
  return out;
}

void TPNGWriter::SaveToStream(TStream& Stream) const {
  Save([&](std::string_view piece) { Stream.WriteBytes(piece); });
}

void TPNGWriter::SaveToFile(std::u16string_view FileName) const {
  // Made whole before the file is created: a failure leaves no torn file.
  const std::string bytes = SaveToBytes();
  TZerpaPDFWideFileStream file(FileName, TZerpaPDFWideFileStream::fmCreate);
  file.WriteBytes(bytes);
}

// ---------------------------------------------------------------------------
// Reader

void TPNGReader::LoadFromStream(TStream& InStream) {
  const int64_t start = InStream.GetPosition(), size = InStream.GetSize();
  std::string data;
  if (size > start) {
    data.resize(size_t(size - start));
    data.resize(size_t(std::max<int64_t>(0, InStream.Read(data.data(), int64_t(data.size())))));
  }
  LoadFromBytes(data);
  auto shift = [&](int64_t& p) {
    if (p > 0) p += start;
  };
  shift(FPalettePosition);
  shift(FTransparencyPosition);
  shift(FFirstDataPosition);
}

void TPNGReader::LoadFromBytes(std::string_view Data) {
  if (Data.size() < 8 || Data.substr(0, 8) != kSignature) return;
  size_t at = 8;
  bool first = true;
  while (at + 8 <= Data.size()) {
    const size_t chunkStart = at;
    const uint32_t length = GetU32(Data, at);
    const std::string_view type = Data.substr(at + 4, 4);
    at += 8;
    if (first && type != "IHDR") return;
    first = false;
    if (length > Data.size() - at) return;  // beyond the end, or data shorter than its length
    const std::string_view body = Data.substr(at, length);
    if (type == "IHDR") {
      if (length >= 13) {
        FWidth = GetU32(body, 0);
        FHeight = GetU32(body, 4);
        FSourceBitDepth = uint8_t(body[8]);
        FColorType = uint8_t(body[9]);
        FCompressionMethod = uint8_t(body[10]);
        FFilterMethod = uint8_t(body[11]);
        FInterlaceMethod = uint8_t(body[12]);
      }
    } else if (type == "PLTE") {
      FPaletteData = std::string(body);
      FPalettePosition = int64_t(at);
      FPaletteSize = int(length / 3);
    } else if (type == "tRNS") {
      FTransparencyData = std::string(body);
      if (FTransparencyData.size() < 256) FTransparencyData.resize(256, '\0');
      FTransparencyPosition = int64_t(chunkStart);
    } else if (type == "IDAT") {
      if (FFirstDataPosition == 0) FFirstDataPosition = int64_t(chunkStart);
      if (!SkipImageData) FSourceData += body;
    } else if (type == "pHYs") {
      if (length >= 9) {
        int64_t hx = GetU32(body, 0), vy = GetU32(body, 4);
        const uint8_t unit = uint8_t(body[8]);
        if (hx == 0 || vy == 0) hx = vy = 96;
        if (unit == 1) {
          FHorizontalDPI = int(hx * 254 / 10000);
          FVerticalDPI = int(vy * 254 / 10000);
        } else {
          FVerticalDPI = int(vy * 96 / hx);
          FHorizontalDPI = 96;
        }
      }
    } else if (type == "iCCP") {
      const size_t nameEnd = body.find('\0');
      if (nameEnd != std::string_view::npos && nameEnd + 2 <= body.size()) FICCData = std::string(body.substr(nameEnd + 2));
    } else if (type == "IEND") {
      return;
    }
    at += length;
    if (at + 4 > Data.size()) return;  // no CRC
    at += 4;
  }
}

// ---------------------------------------------------------------------------
// Palette patching

bool PatchPNGPalette(std::string& Png, TPNGPaletteAction Action, TColor Color, TPNGPalettePair& Saved) {
  TPNGReader reader;
  reader.SkipImageData = true;
  reader.LoadFromBytes(Png);
  if (reader.PaletteSize() != 2 || reader.PalettePosition() < 8) return false;
  const size_t palette = size_t(reader.PalettePosition());
  const size_t paletteLength = reader.PaletteData().size();
  auto entry = [&](int i, int c) -> char& { return Png[palette + size_t(3 * i + c)]; };
  auto rewritePaletteCRC = [&] {
    const uint32_t crc = ChunkCRC(std::string_view(Png).substr(palette - 4, paletteLength + 4));
    std::string bytes;
    PutU32(bytes, crc);
    Png.replace(palette + paletteLength, 4, bytes);
  };

  switch (Action) {
    case TPNGPaletteAction::paSwap:
      for (int c = 0; c < 3; ++c) std::swap(entry(0, c), entry(1, c));
      for (int c = 0; c < 6; ++c) Saved[size_t(c)] = uint8_t(entry(c / 3, c % 3));
      rewritePaletteCRC();
      return true;
    case TPNGPaletteAction::paReset:
      for (int c = 0; c < 6; ++c) entry(c / 3, c % 3) = char(Saved[size_t(c)]);
      rewritePaletteCRC();
      return true;
    case TPNGPaletteAction::paSetTrans: {
      for (int c = 0; c < 6; ++c) Saved[size_t(c)] = uint8_t(entry(c / 3, c % 3));
      const bool firstBlack = Saved[0] == 0 && Saved[1] == 0 && Saved[2] == 0;
      const int painted = firstBlack ? 1 : 0;
      entry(painted, 0) = char(Color & 0xFF);
      entry(painted, 1) = char((Color >> 8) & 0xFF);
      entry(painted, 2) = char((Color >> 16) & 0xFF);
      rewritePaletteCRC();
      std::string chunk;
      const char data[2] = {firstBlack ? '\0' : '\xFF', firstBlack ? '\xFF' : '\0'};
      PutChunk(chunk, "tRNS", std::string_view(data, 2));
      if (reader.TransparencyPosition() > 0) {
        const size_t at = size_t(reader.TransparencyPosition());
        const size_t oldLength = GetU32(Png, at);
        Png.replace(at, oldLength + 12, chunk);
      } else if (reader.FirstDataPosition() > 0) {
        Png.insert(size_t(reader.FirstDataPosition()), chunk);
      } else {
        return false;
      }
      return true;
    }
  }
  return false;
}

}  // namespace pdf
