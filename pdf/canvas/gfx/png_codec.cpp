// PNG reading and writing through libpng. CRC errors are tolerated (palette
// patches rewrite palette bytes without the chunk's CRC); every other error
// ends the decode. libpng reports errors by longjmp: the functions below keep
// every object with a destructor outside the region that a longjmp can leave.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "pdf/canvas/gfx/image_codecs.h"

namespace pdf::gfx {

namespace {

constexpr png_alloc_size_t kMaxChunkBytes = 64u << 20;

struct ReadSource {
  std::span<const uint8_t> data;
  size_t pos = 0;
  char message[200] = {0};
};

void ErrorFn(png_structp png, png_const_charp msg) {
  auto* src = static_cast<ReadSource*>(png_get_error_ptr(png));
  if (src) std::snprintf(src->message, sizeof(src->message), "%s", msg ? msg : "PNG-Fehler");
  png_longjmp(png, 1);
}

void WarningFn(png_structp, png_const_charp) {}

void ReadFn(png_structp png, png_bytep out, png_size_t length) {
  auto* src = static_cast<ReadSource*>(png_get_io_ptr(png));
  if (length > src->data.size() - src->pos) png_error(png, "PNG-Daten abgeschnitten");
  std::memcpy(out, src->data.data() + src->pos, length);
  src->pos += length;
}

// Owns the libpng read structures.
struct ReadStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStruct() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

struct WriteStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteStruct() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

enum class Target { Indexed1, Indexed8, Gray8, Rgb24, Argb32 };

// Everything the decode needs after the header, chosen before pixels are read.
struct Plan {
  Target target = Target::Rgb24;
  int width = 0, height = 0;
  std::vector<TPaletteEntry> palette;
};

bool Fail(std::string* error, const char* text) {
  if (error) *error = text;
  return false;
}

}  // namespace

bool ReadPngHeader(std::span<const uint8_t> d, ImageHeader& header, std::string* error) {
  if (d.size() < 8 + 8 + 13 || std::memcmp(d.data() + 12, "IHDR", 4) != 0)
    return Fail(error, "PNG ohne IHDR");
  const uint32_t w = Be32(d.data() + 16), h = Be32(d.data() + 20);
  if (w == 0 || h == 0 || w > uint32_t(TBitmap::kMaxSide) || h > uint32_t(TBitmap::kMaxSide))
    return Fail(error, "PNG-Größe ungültig");
  header = ImageHeader{int(w), int(h), 1};
  return true;
}

namespace {

// What the decoder needs, kept in memory the longjmp cannot clobber.
struct PngReadJob {
  Plan plan;
  size_t rowBytes = 0;
  TBitmap bitmap;
  std::vector<png_bytep> rows;
};

// Reads the header and chooses the transformations.
bool ReadHeader(ReadStruct& rs, ReadSource& src, PngReadJob& job, std::string* error) {
  if (setjmp(png_jmpbuf(rs.png))) return Fail(error, src.message[0] ? src.message : "PNG-Fehler");
  png_set_read_fn(rs.png, &src, ReadFn);
  png_set_crc_action(rs.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_set_user_limits(rs.png, TBitmap::kMaxSide, TBitmap::kMaxSide);
  png_set_chunk_malloc_max(rs.png, kMaxChunkBytes);
  png_read_info(rs.png, rs.info);

  png_uint_32 w = 0, h = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(rs.png, rs.info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
  Plan& plan = job.plan;
  plan.width = int(w);
  plan.height = int(h);
  const bool hasTrns = png_get_valid(rs.png, rs.info, PNG_INFO_tRNS) != 0;

  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp pal = nullptr;
    int count = 0;
    png_get_PLTE(rs.png, rs.info, &pal, &count);
    png_bytep trans = nullptr;
    int transCount = 0;
    if (hasTrns) png_get_tRNS(rs.png, rs.info, &trans, &transCount, nullptr);
    for (int i = 0; i < count; ++i)
      plan.palette.push_back(TPaletteEntry{pal[i].blue, pal[i].green, pal[i].red,
                                           uint8_t(i < transCount && trans ? trans[i] : 255)});
    if (depth == 1 && count <= 2) {
      plan.target = Target::Indexed1;
    } else {
      plan.target = Target::Indexed8;
      if (depth < 8) png_set_packing(rs.png);
    }
  } else if (colorType == PNG_COLOR_TYPE_GRAY && !hasTrns) {
    if (depth == 1) {
      plan.target = Target::Indexed1;
      plan.palette = {TPaletteEntry{0, 0, 0, 255}, TPaletteEntry{255, 255, 255, 255}};
    } else {
      plan.target = Target::Gray8;
      if (depth < 8) png_set_expand_gray_1_2_4_to_8(rs.png);
      if (depth == 16) png_set_strip_16(rs.png);
    }
  } else if (colorType == PNG_COLOR_TYPE_RGB && !hasTrns) {
    plan.target = Target::Rgb24;
    if (depth == 16) png_set_strip_16(rs.png);
    png_set_bgr(rs.png);
  } else {
    plan.target = Target::Argb32;
    png_set_expand(rs.png);
    if (depth == 16) png_set_strip_16(rs.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(rs.png);
    png_set_bgr(rs.png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTrns)
      png_set_filler(rs.png, 0xFF, PNG_FILLER_AFTER);
    else if (!(colorType & PNG_COLOR_MASK_ALPHA))
      png_set_add_alpha(rs.png, 0xFF, PNG_FILLER_AFTER);
  }
  if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(rs.png);
  png_read_update_info(rs.png, rs.info);
  job.rowBytes = png_get_rowbytes(rs.png, rs.info);
  return true;
}

bool ReadRows(ReadStruct& rs, ReadSource& src, PngReadJob& job, std::string* error) {
  if (setjmp(png_jmpbuf(rs.png))) return Fail(error, src.message[0] ? src.message : "PNG-Fehler");
  png_read_image(rs.png, job.rows.data());
  return true;
}

}  // namespace

bool DecodePng(std::span<const uint8_t> data, TBitmap& out, std::string* error) {
  ReadSource src{data};
  ReadStruct rs;
  PngReadJob job;
  rs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, ErrorFn, WarningFn);
  if (!rs.png) return Fail(error, "PNG: kein Speicher");
  rs.info = png_create_info_struct(rs.png);
  if (!rs.info) return Fail(error, "PNG: kein Speicher");
  if (!ReadHeader(rs, src, job, error)) return false;

  const Plan& plan = job.plan;
  const TPixelFormat format = plan.target == Target::Indexed1   ? TPixelFormat::pf1bit
                              : plan.target == Target::Indexed8 ? TPixelFormat::pf8bit
                              : plan.target == Target::Gray8    ? TPixelFormat::pf8bit
                              : plan.target == Target::Rgb24    ? TPixelFormat::pf24bit
                                                                : TPixelFormat::pf32bit;
  try {
    job.bitmap = TBitmap(plan.width, plan.height, format);
  } catch (const EBitmapError& e) {
    if (error) *error = e.what();
    return false;
  }
  if (job.rowBytes > job.bitmap.Stride()) return Fail(error, "PNG-Zeilenlänge unerwartet");
  if (plan.target == Target::Indexed1 || plan.target == Target::Indexed8) job.bitmap.SetPalette(plan.palette);
  if (plan.target == Target::Argb32) job.bitmap.SetAlphaFormat(TAlphaFormat::afDefined);
  job.rows.resize(size_t(plan.height));
  for (int y = 0; y < plan.height; ++y) job.rows[size_t(y)] = job.bitmap.ScanLine(y);
  if (!ReadRows(rs, src, job, error)) return false;
  out = std::move(job.bitmap);
  return true;
}

namespace {

void WriteFn(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushFn(png_structp) {}

}  // namespace

namespace {

// What the encoder needs, kept in memory the longjmp cannot clobber.
struct PngJob {
  int colorType = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  bool bgr = true;
  bool stripFiller = false;
  std::vector<png_color> palette;
  std::vector<png_byte> trans;
  std::vector<png_const_bytep> rows;
  std::vector<uint8_t> result;
};

bool WritePng(const TBitmap& bitmap, PngJob& job, WriteStruct& ws, ReadSource& errors, std::string* error) {
  if (setjmp(png_jmpbuf(ws.png))) return Fail(error, errors.message[0] ? errors.message : "PNG-Fehler");
  png_set_write_fn(ws.png, &job.result, WriteFn, FlushFn);
  // The fastest deflate level: a rendered page is written in a few
  // milliseconds and is only some per cent larger than at the default.
  png_set_compression_level(ws.png, 1);
  png_set_filter(ws.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(ws.png, ws.info, png_uint_32(bitmap.Width()), png_uint_32(bitmap.Height()), job.depth,
               job.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (job.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(ws.png, ws.info, job.palette.data(), int(job.palette.size()));
    if (!job.trans.empty()) png_set_tRNS(ws.png, ws.info, job.trans.data(), int(job.trans.size()), nullptr);
  }
  png_write_info(ws.png, ws.info);
  if (job.bgr) png_set_bgr(ws.png);
  if (job.stripFiller) png_set_filler(ws.png, 0, PNG_FILLER_AFTER);
  png_write_rows(ws.png, const_cast<png_bytepp>(job.rows.data()), png_uint_32(job.rows.size()));
  png_write_end(ws.png, nullptr);
  return true;
}

}  // namespace

bool EncodePng(const TBitmap& bitmap, std::vector<uint8_t>& out, std::string* error) {
  if (bitmap.Empty()) return Fail(error, "leere Bitmap");
  PngJob job;
  job.rows.resize(size_t(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y) job.rows[size_t(y)] = bitmap.ScanLine(y);
  switch (bitmap.PixelFormat()) {
    case TPixelFormat::pf1bit:
    case TPixelFormat::pf8bit: {
      job.colorType = PNG_COLOR_TYPE_PALETTE;
      job.depth = bitmap.PixelFormat() == TPixelFormat::pf1bit ? 1 : 8;
      job.bgr = false;
      std::vector<TPaletteEntry> entries = bitmap.Palette();
      if (entries.empty()) entries = TBitmap(1, 1, bitmap.PixelFormat()).Palette();
      bool anyTransparent = false;
      for (const TPaletteEntry& e : entries) {
        job.palette.push_back(png_color{e.Red, e.Green, e.Blue});
        job.trans.push_back(e.Alpha);
        anyTransparent = anyTransparent || e.Alpha != 255;
      }
      if (!anyTransparent) job.trans.clear();
      break;
    }
    case TPixelFormat::pf24bit: break;
    case TPixelFormat::pf32bit:
      if (bitmap.AlphaFormat() == TAlphaFormat::afDefined)
        job.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
      else
        job.stripFiller = true;
      break;
  }
  ReadSource errors{};
  WriteStruct ws;
  ws.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, ErrorFn, WarningFn);
  if (!ws.png) return Fail(error, "PNG: kein Speicher");
  ws.info = png_create_info_struct(ws.png);
  if (!ws.info) return Fail(error, "PNG: kein Speicher");
  if (!WritePng(bitmap, job, ws, errors, error)) return false;
  out = std::move(job.result);
  return true;
}

}  // namespace pdf::gfx
