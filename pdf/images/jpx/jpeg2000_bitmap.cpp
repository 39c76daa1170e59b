#include "pdf/images/jpx/jpeg2000_bitmap.h"

#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace pdf {

namespace {

// ---------------------------------------------------------------------------
// Format detection and the size checks made before OpenJPEG sees the data.

enum class TJpxFormat { Unknown, JP2, Codestream };

TJpxFormat Sniff(std::span<const uint8_t> d) {
  static constexpr uint8_t kJP2[8] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
  static constexpr uint8_t kJ2K[4] = {0xFF, 0x4F, 0xFF, 0x51};
  if (d.size() < 8) return TJpxFormat::Unknown;
  if (std::memcmp(d.data(), kJP2, 8) == 0) return TJpxFormat::JP2;
  if (std::memcmp(d.data(), kJ2K, 4) == 0) return TJpxFormat::Codestream;
  return TJpxFormat::Unknown;
}

uint32_t BE(std::span<const uint8_t> d, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | d[at + size_t(i)];
  return v;
}

// One box: its type and its contents [Begin, End) inside the data.
struct TBox {
  uint32_t Type = 0;
  size_t Begin = 0, End = 0;
};

// The boxes of the range [Begin, End); stops at the first malformed box. A
// box that claims more bytes than there are ends with the data.
std::vector<TBox> Boxes(std::span<const uint8_t> d, size_t Begin, size_t End) {
  std::vector<TBox> boxes;
  size_t at = Begin;
  while (at + 8 <= End && boxes.size() < 1024) {
    uint64_t length = BE(d, at, 4);
    const uint32_t type = BE(d, at + 4, 4);
    size_t header = 8;
    if (length == 1) {
      if (at + 16 > End) break;
      length = uint64_t(BE(d, at + 8, 4)) << 32 | BE(d, at + 12, 4);
      header = 16;
    } else if (length == 0) {
      length = End - at;
    }
    if (length < header) break;
    if (length > End - at) length = End - at;
    boxes.push_back({type, at + header, at + size_t(length)});
    at += size_t(length);
  }
  return boxes;
}

constexpr uint32_t BoxType(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}

uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// Where the codestream lies: from its SOC marker to the end of the data or
// of its JP2 box. Empty when a JP2 file has no codestream box.
struct TCodestream {
  size_t Begin = 0, End = 0;
};

TCodestream FindCodestream(std::span<const uint8_t> d, TJpxFormat format) {
  if (format == TJpxFormat::Codestream) return {0, d.size()};
  for (const TBox& box : Boxes(d, 0, d.size()))
    if (box.Type == BoxType("jp2c")) return {box.Begin, box.End};
  return {};
}

// Steps over the marker segments and tile parts of a codestream. Returns
// the position after its EOC marker, or End when it cannot be told; Psot,
// when given, receives the position of the length field of the first tile
// part that claims more bytes than remain (0 when none does).
size_t WalkCodestream(std::span<const uint8_t> d, TCodestream cs, size_t* Psot = nullptr) {
  if (Psot) *Psot = 0;
  size_t at = cs.Begin + 2;  // after SOC
  while (at + 2 <= cs.End) {
    const uint32_t marker = BE(d, at, 2);
    if (marker == 0xFFD9) return at + 2;
    if (at + 4 > cs.End || (marker >> 8) != 0xFF) break;
    if (marker == 0xFF90) {  // SOT: Psot counts from the marker, 0 up to the end
      if (at + 12 > cs.End) break;
      const uint32_t psot = BE(d, at + 6, 4);
      if (psot == 0) break;
      if (psot > cs.End - at) {
        if (Psot) *Psot = at + 6;
        break;
      }
      if (psot < 12) break;
      at += psot;
    } else {
      at += 2 + BE(d, at + 2, 2);
    }
  }
  return cs.End;
}

// The bytes the decoder uses: a JP2 file up to the end of its codestream box,
// a codestream up to its EOC marker; the whole data when that cannot be told.
size_t UsedBytes(std::span<const uint8_t> d, TJpxFormat format) {
  const TCodestream cs = FindCodestream(d, format);
  if (cs.End == 0) return d.size();
  return format == TJpxFormat::JP2 ? cs.End : WalkCodestream(d, cs);
}

// Refuses, before any allocation, images beyond the limits: read from the
// codestream's SIZ marker and (for JP2 files) the palette box, which
// OpenJPEG expands into further components. Anything malformed is left to
// OpenJPEG, which rejects it.
void CheckLimits(std::span<const uint8_t> d, TJpxFormat format) {
  uint64_t paletteColumns = 0;
  if (format == TJpxFormat::JP2) {
    for (const TBox& box : Boxes(d, 0, d.size())) {
      if (box.Type == BoxType("jp2h"))
        for (const TBox& inner : Boxes(d, box.Begin, box.End))
          if (inner.Type == BoxType("pclr") && inner.End - inner.Begin >= 3) paletteColumns = d[inner.Begin + 2];
      if (box.Type == BoxType("jp2c")) break;
    }
  }
  const TCodestream where = FindCodestream(d, format);
  if (where.End == 0) return;
  const size_t cs = where.Begin;
  // FF4F FF51 Lsiz Rsiz Xsiz Ysiz XOsiz YOsiz XTsiz YTsiz XTOsiz YTOsiz Csiz
  if (cs + 42 > where.End || BE(d, cs, 4) != 0xFF4FFF51) return;
  const uint64_t x1 = BE(d, cs + 8, 4), y1 = BE(d, cs + 12, 4), x0 = BE(d, cs + 16, 4), y0 = BE(d, cs + 20, 4);
  const uint64_t tw = BE(d, cs + 24, 4), th = BE(d, cs + 28, 4), tx0 = BE(d, cs + 32, 4), ty0 = BE(d, cs + 36, 4);
  const uint64_t comps = BE(d, cs + 40, 2);
  if (x1 <= x0 || y1 <= y0 || tw == 0 || th == 0 || tx0 > x0 || ty0 > y0 || comps == 0) return;
  const auto tooLarge = [] { throw EJpeg2000Error("JPEG 2000 image too large"); };
  const uint64_t width = x1 - x0, height = y1 - y0;
  if (width > uint64_t(TBitmap::kMaxSide) || height > uint64_t(TBitmap::kMaxSide)) tooLarge();
  if (comps > uint64_t(TJpeg2000Bitmap::kMaxComponents)) tooLarge();
  const uint64_t tiles = CeilDiv(x1 - tx0, tw) * CeilDiv(y1 - ty0, th);
  if (tiles * comps > TJpeg2000Bitmap::kMaxTileComponents) tooLarge();
  uint64_t samples = paletteColumns * width * height;
  for (uint64_t c = 0; c < comps; ++c) {
    const size_t at = cs + 42 + 3 * size_t(c);
    if (at + 3 > where.End) return;
    const uint64_t dx = d[at + 1], dy = d[at + 2];
    if (dx == 0 || dy == 0) return;
    samples += (CeilDiv(x1, dx) - CeilDiv(x0, dx)) * (CeilDiv(y1, dy) - CeilDiv(y0, dy));
  }
  if (samples > TJpeg2000Bitmap::kMaxSamples) tooLarge();
}

// ---------------------------------------------------------------------------
// OpenJPEG over memory.

struct TMemoryInput {
  std::span<const uint8_t> Data;
  uint64_t Pos = 0;
};

OPJ_SIZE_T InputRead(void* buffer, OPJ_SIZE_T n, void* user) {
  auto* in = static_cast<TMemoryInput*>(user);
  if (in->Pos >= in->Data.size()) return OPJ_SIZE_T(-1);
  const size_t k = size_t(std::min<uint64_t>(n, in->Data.size() - in->Pos));
  std::memcpy(buffer, in->Data.data() + in->Pos, k);
  in->Pos += k;
  return k;
}

OPJ_OFF_T InputSkip(OPJ_OFF_T n, void* user) {
  auto* in = static_cast<TMemoryInput*>(user);
  if (n < 0) {
    if (uint64_t(-n) > in->Pos) return -1;
  } else if (uint64_t(n) > in->Data.size() - std::min<uint64_t>(in->Pos, in->Data.size())) {
    n = OPJ_OFF_T(in->Data.size() - std::min<uint64_t>(in->Pos, in->Data.size()));
  }
  in->Pos = uint64_t(OPJ_OFF_T(in->Pos) + n);
  return n;
}

OPJ_BOOL InputSeek(OPJ_OFF_T n, void* user) {
  auto* in = static_cast<TMemoryInput*>(user);
  if (n < 0 || uint64_t(n) > in->Data.size()) return OPJ_FALSE;
  in->Pos = uint64_t(n);
  return OPJ_TRUE;
}

struct TMemoryOutput {
  std::string Data;
  uint64_t Pos = 0;
};

OPJ_SIZE_T OutputWrite(void* buffer, OPJ_SIZE_T n, void* user) {
  auto* out = static_cast<TMemoryOutput*>(user);
  if (out->Data.size() < out->Pos + n) out->Data.resize(out->Pos + n);
  std::memcpy(out->Data.data() + out->Pos, buffer, n);
  out->Pos += n;
  return n;
}

OPJ_OFF_T OutputSkip(OPJ_OFF_T n, void* user) {
  auto* out = static_cast<TMemoryOutput*>(user);
  if (n < 0 && uint64_t(-n) > out->Pos) return -1;
  out->Pos = uint64_t(OPJ_OFF_T(out->Pos) + n);
  return n;
}

OPJ_BOOL OutputSeek(OPJ_OFF_T n, void* user) {
  if (n < 0) return OPJ_FALSE;
  static_cast<TMemoryOutput*>(user)->Pos = uint64_t(n);
  return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

struct TCodecDeleter {
  void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct TStreamDeleter {
  void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct TImageDeleter {
  void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};
using TCodec = std::unique_ptr<opj_codec_t, TCodecDeleter>;
using TOpjStream = std::unique_ptr<opj_stream_t, TStreamDeleter>;
using TImage = std::unique_ptr<opj_image_t, TImageDeleter>;

void Silence(opj_codec_t* codec) {
  opj_set_info_handler(codec, Quiet, nullptr);
  opj_set_warning_handler(codec, Quiet, nullptr);
  opj_set_error_handler(codec, Quiet, nullptr);
}

// Decodes with OpenJPEG's default parameters (all layers; all resolutions
// but the Reduction highest, fewer when the codestream has fewer, the
// number dropped in Applied); truncated codestreams give what was decoded.
// Null when nothing was.
TImage Decode(TMemoryInput& input, TJpxFormat format, int Reduction, int& Applied) {
  Applied = 0;
  TCodec codec(opj_create_decompress(format == TJpxFormat::JP2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  TOpjStream stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
  if (!codec || !stream) return nullptr;
  Silence(codec.get());
  opj_stream_set_read_function(stream.get(), InputRead);
  opj_stream_set_skip_function(stream.get(), InputSkip);
  opj_stream_set_seek_function(stream.get(), InputSeek);
  opj_stream_set_user_data(stream.get(), &input, nullptr);
  opj_stream_set_user_data_length(stream.get(), input.Data.size());
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(codec.get(), &parameters)) return nullptr;
  opj_decoder_set_strict_mode(codec.get(), OPJ_FALSE);
  opj_image_t* raw = nullptr;
  if (!opj_read_header(stream.get(), codec.get(), &raw)) {
    opj_image_destroy(raw);
    return nullptr;
  }
  TImage image(raw);
  for (int levels = Reduction; levels > 0; --levels)
    if (opj_set_decoded_resolution_factor(codec.get(), OPJ_UINT32(levels))) {
      Applied = levels;
      break;
    }
  // OpenJPEG keeps a factor it refused; decoding with it reads beyond the
  // levels the codestream has.
  if (Reduction > 0 && Applied == 0) opj_set_decoded_resolution_factor(codec.get(), 0);
  if (!opj_decode(codec.get(), stream.get(), image.get())) return nullptr;
  opj_end_decompress(codec.get(), stream.get());
  for (OPJ_UINT32 i = 0; i < image->numcomps; ++i)
    if (!image->comps[i].data) return nullptr;
  return image;
}

// ---------------------------------------------------------------------------
// Components onto pixel bytes.

// Channel types: 0 undefined, 1-3 red, green, blue, 4-6 luminance (Y), Cb,
// Cr, 7 opacity. OpenJPEG applies the JP2 channel definitions itself: it
// puts colour channels in their order and flags opacity channels, so the
// types are rebuilt from that order and the colour space. Four components
// without an opacity channel stay undefined (raw bytes for CMYK).
int ChannelType(const opj_image_t& image, OPJ_UINT32 index) {
  if (image.comps[index].alpha) return 7;
  bool anyAlpha = false;
  for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) anyAlpha = anyAlpha || image.comps[i].alpha;
  if (image.numcomps == 4 && !anyAlpha) return 0;
  OPJ_UINT32 colour = 0;
  for (OPJ_UINT32 i = 0; i < index; ++i)
    if (!image.comps[i].alpha) ++colour;
  switch (image.color_space) {
    case OPJ_CLRSPC_SRGB: return colour < 3 ? int(colour) + 1 : 0;
    case OPJ_CLRSPC_GRAY: return colour == 0 ? 4 : 0;
    case OPJ_CLRSPC_SYCC: return colour < 3 ? int(colour) + 4 : 0;
    default: return 0;
  }
}

// Byte of the pixel (blue, green, red, alpha order) a component lands on.
int BytePosition(int type, int index, int channels, OPJ_COLOR_SPACE space) {
  switch (type) {
    case 0: return channels - 1 - index;
    case 1: return 2;
    case 2:
    case 5: return 1;
    case 3:
    case 6: return 0;
    case 4: return space == OPJ_CLRSPC_SYCC ? 2 : 0;
    default: return 3;
  }
}

void PlaceComponent(TBitmap& bmp, const opj_image_comp_t& comp, int pos, int bytesPerPixel, bool raw = false) {
  const int W = bmp.Width(), H = bmp.Height();
  const uint32_t prec = comp.prec;
  if (prec < 1 || prec > 31 || comp.dx == 0 || comp.dy == 0) return;
  const int64_t shift = comp.sgnd ? int64_t{1} << (prec - 1) : 0;
  const int64_t maxValue = (int64_t{1} << prec) - 1;
  auto sample = [&](OPJ_INT32 v) -> uint8_t {
    const int64_t s = int64_t(v) + shift;
    if (prec == 8) return uint8_t(s & 0xFF);
    if (raw) return uint8_t(std::clamp<int64_t>(s, 0, 255));
    return uint8_t(std::clamp<int64_t>(s, 0, maxValue) * 255 / maxValue);
  };
  const uint32_t cw = comp.w, ch = comp.h, dx = comp.dx, dy = comp.dy;
  if (dx == 1 && dy == 1) {
    const uint32_t rows = std::min<uint32_t>(ch, uint32_t(H)), cols = std::min<uint32_t>(cw, uint32_t(W));
    for (uint32_t y = 0; y < rows; ++y) {
      const OPJ_INT32* src = comp.data + size_t(y) * cw;
      uint8_t* dst = bmp.ScanLine(int(y)) + pos;
      if (prec == 8 && !comp.sgnd) {
        for (uint32_t x = 0; x < cols; ++x) dst[size_t(x) * size_t(bytesPerPixel)] = uint8_t(src[x]);
      } else {
        for (uint32_t x = 0; x < cols; ++x) dst[size_t(x) * size_t(bytesPerPixel)] = sample(src[x]);
      }
    }
    return;
  }
  // Subsampled: sample (j, i) fills the block at column j * dx, row i * dy.
  for (uint64_t i = 0; i < ch && i * dy < uint64_t(H); ++i) {
    const int y0 = int(i * dy), y1 = int(std::min<uint64_t>(uint64_t(y0) + dy, uint64_t(H)));
    uint8_t* row = bmp.ScanLine(y0) + pos;
    for (uint64_t j = 0; j < cw && j * dx < uint64_t(W); ++j) {
      const uint8_t b = sample(comp.data[i * cw + j]);
      const uint64_t x1 = std::min<uint64_t>(j * dx + dx, uint64_t(W));
      for (uint64_t x = j * dx; x < x1; ++x) row[x * uint64_t(bytesPerPixel)] = b;
    }
    for (int y = y0 + 1; y < y1; ++y) {
      uint8_t* copy = bmp.ScanLine(y) + pos;
      for (int x = 0; x < W; ++x) copy[size_t(x) * size_t(bytesPerPixel)] = row[size_t(x) * size_t(bytesPerPixel)];
    }
  }
}

// sYCC to RGB in place: Y at byte 2, Cb at byte 1, Cr at byte 0.
void ConvertSYCC(TBitmap& bmp, int bytesPerPixel) {
  auto clampByte = [](double v) { return uint8_t(std::clamp(std::nearbyint(v), 0.0, 255.0)); };
  for (int y = 0; y < bmp.Height(); ++y) {
    uint8_t* p = bmp.ScanLine(y);
    for (int x = 0; x < bmp.Width(); ++x, p += bytesPerPixel) {
      const double Y = p[2], cb = p[1] - 128.0, cr = p[0] - 128.0;
      p[2] = clampByte(Y + 1.402 * cr);
      p[1] = clampByte(Y - 0.34414 * cb - 0.71414 * cr);
      p[0] = clampByte(Y + 1.772 * cb);
    }
  }
}

}  // namespace

size_t TJpeg2000Bitmap::LoadFromBytes(std::span<const uint8_t> Data) {
  const TJpxFormat format = Sniff(Data);
  if (format == TJpxFormat::Unknown) throw EJpeg2000Error("Unknown JPEG 2000 file type");
  CheckLimits(Data, format);
  // A tile part that claims more bytes than the data holds (truncated data)
  // is read up to the end instead: OpenJPEG would first allocate what it
  // claims.
  std::vector<uint8_t> patched;
  std::span<const uint8_t> coded = Data;
  const TCodestream where = FindCodestream(Data, format);
  size_t psot = 0;
  if (where.End != 0) WalkCodestream(Data, where, &psot);
  if (psot != 0) {
    patched.assign(Data.begin(), Data.end());
    std::fill_n(patched.begin() + long(psot), 4, uint8_t(0));
    coded = patched;
  }
  TMemoryInput input{coded, 0};
  FAlpha = TBitmap();
  const TImage image = Decode(input, format, FReduction, FReductionApplied);
  FDecodeFailed = !image || image->x1 <= image->x0 || image->y1 <= image->y0 || image->numcomps == 0;
  if (FDecodeFailed) {
    TBitmap::operator=(TBitmap(1, 1, TPixelFormat::pf8bit));
    return UsedBytes(Data, format);
  }
  // The size of the (possibly reduced) image.
  const uint32_t r = uint32_t(FReductionApplied);
  const int width = int(CeilDiv(image->x1, uint64_t{1} << r) - CeilDiv(image->x0, uint64_t{1} << r));
  const int height = int(CeilDiv(image->y1, uint64_t{1} << r) - CeilDiv(image->y0, uint64_t{1} << r));
  const OPJ_UINT32 n = image->numcomps;
  if (FSeparateAlpha) {
    LoadSeparatingAlpha(*image, width, height);
    return UsedBytes(Data, format);
  }
  const int channels = n == 3 ? 3 : n == 4 ? 4 : 1;
  const TPixelFormat pixelFormat =
      channels == 3 ? TPixelFormat::pf24bit : channels == 4 ? TPixelFormat::pf32bit : TPixelFormat::pf8bit;
  TBitmap bmp(width, height, pixelFormat);
  for (int i = 0; i < channels; ++i) {
    const int pos = BytePosition(ChannelType(*image, OPJ_UINT32(i)), i, channels, image->color_space);
    if (pos >= 0 && pos < channels) PlaceComponent(bmp, image->comps[i], pos, channels, FRawSamples);
  }
  if (image->color_space == OPJ_CLRSPC_SYCC && channels >= 3) ConvertSYCC(bmp, channels);
  if (channels == 4 && !FUseCMYK) bmp.SetAlphaFormat(TAlphaFormat::afDefined);
  TBitmap::operator=(std::move(bmp));
  return UsedBytes(Data, format);
}

void TJpeg2000Bitmap::LoadSeparatingAlpha(const opj_image_t& Image, int Width, int Height) {
  const OPJ_UINT32 n = Image.numcomps;
  // The opacity channel: one the file marks, else (AlphaLast) a component
  // beyond the colour components.
  int alpha = -1;
  for (OPJ_UINT32 i = 0; i < n && alpha < 0; ++i)
    if (Image.comps[i].alpha) alpha = int(i);
  const OPJ_UINT32 colours = FUseCMYK ? 4 : n >= 3 ? 3 : 1;
  if (alpha < 0 && FAlphaLast && n == colours + 1) alpha = int(n - 1);
  // The colour components: the first ones besides the opacity channel.
  std::vector<OPJ_UINT32> colour;
  for (OPJ_UINT32 i = 0; i < n && colour.size() < colours; ++i)
    if (int(i) != alpha) colour.push_back(i);
  const int channels = colour.size() == 3 ? 3 : colour.size() == 4 ? 4 : 1;
  const TPixelFormat pixelFormat =
      channels == 3 ? TPixelFormat::pf24bit : channels == 4 ? TPixelFormat::pf32bit : TPixelFormat::pf8bit;
  TBitmap bmp(Width, Height, pixelFormat);
  for (int k = 0; k < channels && size_t(k) < colour.size(); ++k) {
    const OPJ_UINT32 i = colour[size_t(k)];
    // Types of colour channels count colour components only; undefined
    // types take the colour component's place.
    const int type = Image.comps[i].alpha ? 0 : ChannelType(Image, i);
    const int pos = type == 7 ? -1 : BytePosition(type, k, channels, Image.color_space);
    if (pos >= 0 && pos < channels) PlaceComponent(bmp, Image.comps[i], pos, channels, FRawSamples);
  }
  if (Image.color_space == OPJ_CLRSPC_SYCC && channels >= 3) ConvertSYCC(bmp, channels);
  TBitmap::operator=(std::move(bmp));
  if (alpha >= 0) {
    FAlpha = TBitmap(Width, Height, TPixelFormat::pf8bit);
    PlaceComponent(FAlpha, Image.comps[alpha], 0, 1);
  }
}

void TJpeg2000Bitmap::LoadFromStream(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  const int64_t size = Stream.GetSize() - start;
  std::string bytes(size_t(std::max<int64_t>(size, 0)), '\0');
  const int64_t got = bytes.empty() ? 0 : Stream.Read(bytes.data(), int64_t(bytes.size()));
  bytes.resize(size_t(std::max<int64_t>(got, 0)));
  size_t consumed = 0;
  try {
    consumed = LoadFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  } catch (...) {
    Stream.SetPosition(start);
    throw;
  }
  Stream.SetPosition(start + int64_t(consumed));
}

std::string TJpeg2000Bitmap::SaveToBytes() const {
  TBitmap source = *this;
  if (source.PixelFormat() != TPixelFormat::pf24bit && source.PixelFormat() != TPixelFormat::pf32bit)
    source.SetPixelFormat(TPixelFormat::pf24bit);
  const int comps = source.PixelFormat() == TPixelFormat::pf32bit ? 4 : 3;
  const int W = source.Width(), H = source.Height();

  opj_image_cmptparm_t parms[4];
  std::memset(parms, 0, sizeof(parms));
  for (auto& p : parms) {
    p.dx = p.dy = 1;
    p.w = OPJ_UINT32(W);
    p.h = OPJ_UINT32(H);
    p.prec = 8;
    p.sgnd = 0;
  }
  TImage image(W > 0 && H > 0 ? opj_image_create(OPJ_UINT32(comps), parms, OPJ_CLRSPC_SRGB) : nullptr);
  if (!image) throw EJpeg2000Error("Failed to create JPEG 2000 image struct for saving");
  image->x0 = image->y0 = 0;
  image->x1 = OPJ_UINT32(W);
  image->y1 = OPJ_UINT32(H);
  if (comps == 4) image->comps[3].alpha = 1;
  static constexpr int kByte[4] = {2, 1, 0, 3};  // red, green, blue, opacity
  for (int y = 0; y < H; ++y) {
    const uint8_t* row = source.ScanLine(y);
    for (int c = 0; c < comps; ++c) {
      OPJ_INT32* dst = image->comps[c].data + size_t(y) * size_t(W);
      for (int x = 0; x < W; ++x) dst[x] = row[size_t(x) * size_t(comps) + size_t(kByte[c])];
    }
  }

  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.numresolution = 6;
  while (parameters.numresolution > 1 && (std::min(W, H) >> (parameters.numresolution - 1)) < 1)
    --parameters.numresolution;
  parameters.tcp_numlayers = 1;
  parameters.cp_disto_alloc = 1;
  parameters.tcp_mct = 1;
  if (FLossless) {
    parameters.tcp_rates[0] = 0;
  } else {
    const double n = double(W) * double(H) * comps;
    const double q = 115.0 - FQuality;
    parameters.tcp_rates[0] = float(n / (n * 100.0 / (q * q) + 550.0 + 142.0 * (comps - 1)));
  }

  TCodec codec(opj_create_compress(OPJ_CODEC_JP2));
  TMemoryOutput output;
  TOpjStream stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
  if (!codec || !stream) throw EJpeg2000Error("JPEG 2000 image encoding failed");
  Silence(codec.get());
  opj_stream_set_write_function(stream.get(), OutputWrite);
  opj_stream_set_skip_function(stream.get(), OutputSkip);
  opj_stream_set_seek_function(stream.get(), OutputSeek);
  opj_stream_set_user_data(stream.get(), &output, nullptr);
  if (!opj_setup_encoder(codec.get(), &parameters, image.get()) ||
      !opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
      !opj_end_compress(codec.get(), stream.get()))
    throw EJpeg2000Error("JPEG 2000 image encoding failed");
  stream.reset();
  return output.Data;
}

void TJpeg2000Bitmap::SaveToStream(TStream& Stream) const {
  const std::string bytes = SaveToBytes();
  Stream.WriteBuffer(bytes.data(), int64_t(bytes.size()));
}

}  // namespace pdf
