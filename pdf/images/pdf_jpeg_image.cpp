#include "pdf/images/pdf_jpeg_image.h"

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

#include "pdf/images/pdf_cmyk_converter.h"

namespace pdf {

namespace {

// More scans than this are taken as a hostile progressive file.
constexpr int kMaxScans = 1000;

struct TErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {0};
};

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void OutputMessage(j_common_ptr) {}

void ProgressMonitor(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    auto* err = reinterpret_cast<TErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "too many scans");
    std::longjmp(err->jump, 1);
  }
}

// Everything the decoding touches after setjmp lives here, not in locals
// that a longjmp could leave stale.
struct TDecodeJob {
  jpeg_decompress_struct cinfo;
  TErrorManager err;
  jpeg_progress_mgr progress;
  bool created = false;
  TBitmap bitmap;
  std::vector<JSAMPLE> row;
  bool cmyk = false;
  bool sizeError = false;
  ~TDecodeJob() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

void SetUp(TDecodeJob& job) {
  std::memset(&job.cinfo, 0, sizeof(job.cinfo));
  job.cinfo.err = jpeg_std_error(&job.err.pub);
  job.err.pub.error_exit = ErrorExit;
  job.err.pub.output_message = OutputMessage;
}

// Header only; false after a fatal error.
bool RunHeader(TDecodeJob& job, std::span<const uint8_t> data) {
  if (setjmp(job.err.jump)) return false;
  jpeg_create_decompress(&job.cinfo);
  job.created = true;
  job.cinfo.mem->max_memory_to_use = long(TBitmap::kMaxBytes);
  job.progress.progress_monitor = ProgressMonitor;
  job.cinfo.progress = &job.progress;
  jpeg_mem_src(&job.cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_save_markers(&job.cinfo, JPEG_APP0 + 14, 256);
  jpeg_read_header(&job.cinfo, TRUE);
  return true;
}

bool RunDecode(TDecodeJob& job, const TJPEGDecodeOptions& o, const TPDFCMYKConverter* converter) {
  jpeg_decompress_struct& c = job.cinfo;
  if (setjmp(job.err.jump)) return false;
  c.scale_num = 1;
  c.scale_denom = 1u << int(o.Scale);
  if (o.Eighths >= 1 && o.Eighths <= 16) {
    c.scale_num = unsigned(o.Eighths);
    c.scale_denom = 8;
  }
  c.do_fancy_upsampling = o.Smoothing ? TRUE : FALSE;
  job.cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
  if (o.Grayscale || c.num_components == 1) {
    c.out_color_space = JCS_GRAYSCALE;
    job.cmyk = false;
  } else if (job.cmyk) {
    c.out_color_space = JCS_CMYK;
  } else {
    c.out_color_space = o.SurfacePixels && !o.Quantize ? JCS_EXT_BGRX : JCS_EXT_BGR;
  }
  const bool quantize = o.Quantize && !job.cmyk;
  if (quantize) {
    c.quantize_colors = TRUE;
    c.desired_number_of_colors = 236;
    if (o.BestSpeed) {
      c.two_pass_quantize = FALSE;
      c.dither_mode = JDITHER_ORDERED;
    }
  }
  if (o.BestSpeed) c.dct_method = JDCT_IFAST;
  jpeg_calc_output_dimensions(&c);
  const bool eightBit = quantize || c.out_color_space == JCS_GRAYSCALE;
  const bool surface = c.out_color_space == JCS_EXT_BGRX;
  const uint64_t w = c.output_width, h = c.output_height;
  if (w == 0 || h == 0 || w > uint64_t(TBitmap::kMaxSide) || h > uint64_t(TBitmap::kMaxSide) ||
      w * h * (eightBit ? 1 : surface ? 4 : 3) > TBitmap::kMaxBytes) {
    job.sizeError = true;
    return false;
  }
  jpeg_start_decompress(&c);
  job.bitmap = TBitmap(int(w), int(h),
                       eightBit ? TPixelFormat::pf8bit : surface ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
  if (job.cmyk) job.row.resize(size_t(w) * 4);
  while (c.output_scanline < c.output_height) {
    uint8_t* dst = job.bitmap.ScanLine(int(c.output_scanline));
    JSAMPROW target = job.cmyk ? job.row.data() : dst;
    if (jpeg_read_scanlines(&c, &target, 1) != 1) break;
    if (job.cmyk) converter->ToBGR(job.row.data(), dst, size_t(w), !o.InvertedCMYK);
  }
  if (eightBit) {
    std::vector<TPaletteEntry> palette(256);
    const bool oneComponent = c.out_color_components == 1;
    const int count = quantize ? c.actual_number_of_colors : 256;
    for (int i = 0; i < 256; ++i) {
      uint8_t r = uint8_t(i), g = uint8_t(i), b = uint8_t(i);
      if (quantize && i < count) {
        r = c.colormap[0][i];
        g = oneComponent ? r : c.colormap[1][i];
        b = oneComponent ? r : c.colormap[2][i];
      }
      if (oneComponent && o.InvertedGreyPalette) r = g = b = uint8_t(255 - r);
      palette[size_t(i)] = TPaletteEntry{b, g, r, 255};
    }
    if (quantize) palette.resize(size_t(count));
    job.bitmap.SetPalette(std::move(palette));
  }
  if (c.output_scanline < c.output_height)
    jpeg_abort_decompress(&c);
  else
    jpeg_finish_decompress(&c);
  return true;
}

}  // namespace

TJPEGData ReadJPEGHeader(std::string Data) {
  TJPEGData result;
  if (!Data.empty()) {
    TDecodeJob job;
    SetUp(job);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(Data.data()), Data.size());
    if (!RunHeader(job, bytes)) throw EJPEGError(job.err.message[0] ? job.err.message : "JPEG error");
    result.Width = int(job.cinfo.image_width);
    result.Height = int(job.cinfo.image_height);
    result.Components = job.cinfo.num_components;
    result.Grayscale = job.cinfo.jpeg_color_space == JCS_GRAYSCALE;
    result.Progressive = jpeg_has_multiple_scans(&job.cinfo) != 0;
  }
  result.Data = std::move(Data);
  return result;
}

void DecodeJPEG(std::span<const uint8_t> Data, const TJPEGDecodeOptions& Options, TBitmap& Out) {
  auto job = std::make_unique<TDecodeJob>();
  SetUp(*job);
  if (!RunHeader(*job, Data)) throw EJPEGError(job->err.message[0] ? job->err.message : "JPEG error");
  std::unique_ptr<TPDFCMYKConverter> converter;
  const J_COLOR_SPACE space = job->cinfo.jpeg_color_space;
  if ((space == JCS_CMYK || space == JCS_YCCK) && !Options.Grayscale) {
    TPDFSimpleColorManager fallback;
    converter = std::make_unique<TPDFCMYKConverter>(Options.ColorManager ? *Options.ColorManager : fallback);
  }
  bool ok;
  try {
    ok = RunDecode(*job, Options, converter.get());
  } catch (const EBitmapError& e) {
    throw EJPEGError(e.what());
  }
  if (!ok) throw EJPEGError(job->sizeError ? "JPEG size beyond the limits" : job->err.message[0] ? job->err.message : "JPEG error");
  Out = std::move(job->bitmap);
}

// ---------------------------------------------------------------------------

TPDFJPEGImage::TPDFJPEGImage()
    : FImage(std::make_shared<TJPEGData>()),
      FOwnColorManager(std::make_unique<TPDFSimpleColorManager>()),
      FColorManager(FOwnColorManager.get()) {}

TPDFJPEGImage::~TPDFJPEGImage() = default;

void TPDFJPEGImage::LoadFromStream(TStream& Stream) {
  const int64_t position = Stream.GetPosition(), size = Stream.GetSize();
  std::string data;
  if (size > position) {
    data.resize(size_t(size - position));
    data.resize(size_t(std::max<int64_t>(0, Stream.Read(data.data(), int64_t(data.size())))));
  }
  LoadFromBytes(std::move(data));
}

void TPDFJPEGImage::LoadFromBytes(std::string Data) {
  auto image = std::make_shared<TJPEGData>(ReadJPEGHeader(std::move(Data)));
  FProgressiveEncoding = image->Progressive;
  FImage = std::move(image);
  DropBitmap();
}

void TPDFJPEGImage::SetColorManager(TPDFColorManager* Value) {
  if (!Value) return;
  FColorManager = Value;
  FOwnColorManager.reset();
}

void TPDFJPEGImage::InvertCMYK() {
  if (FInverted) return;
  FInverted = true;
  DropBitmap();
  if (!FImage->Data.empty()) Decode();
}

void TPDFJPEGImage::Decode() {
  TJPEGDecodeOptions o;
  o.Scale = FScale;
  o.Smoothing = FSmoothing;
  o.Grayscale = FGrayScale;
  o.Quantize = FPixelFormat == TJPEGPixelFormat::jf8Bit || FGrayScale || FImage->Components == 1;
  o.BestSpeed = FPerformance == TJPEGPerformance::jpBestSpeed;
  o.InvertedCMYK = FInverted;
  o.InvertedGreyPalette = FInverted;
  o.ColorManager = FColorManager;
  auto bitmap = std::make_unique<TBitmap>();
  DecodeJPEG(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(FImage->Data.data()), FImage->Data.size()),
             o, *bitmap);
  FBitmap = std::move(bitmap);
}

const TBitmap& TPDFJPEGImage::Bitmap() {
  if (!FBitmap) {
    if (FImage->Data.empty())
      FBitmap = std::make_unique<TBitmap>();
    else
      Decode();
  }
  return *FBitmap;
}

void TPDFJPEGImage::SaveBitmapToStream(TStream& Stream) { Bitmap().SaveToStream(Stream); }

void TPDFJPEGImage::Assign(const TPDFJPEGImage& Source) {
  if (&Source == this) return;
  FImage = Source.FImage;
  FBitmap = Source.FBitmap ? std::make_unique<TBitmap>(*Source.FBitmap) : nullptr;
  FProgressiveEncoding = Source.FProgressiveEncoding;
}

void TPDFJPEGImage::LoadFromBitmap(const TBitmap& Source) {
  FImage = std::make_shared<TJPEGData>();
  FBitmap = std::make_unique<TBitmap>(Source);
}

const std::string& TPDFJPEGImage::Data() const { return FImage->Data; }

namespace {

struct TEncodeJob {
  jpeg_compress_struct cinfo;
  TErrorManager err;
  bool created = false;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  ~TEncodeJob() {
    if (created) jpeg_destroy_compress(&cinfo);
    std::free(buffer);
  }
};

bool RunEncode(TEncodeJob& job, const TBitmap& bm, int quality, int dpi, bool grey) {
  jpeg_compress_struct& c = job.cinfo;
  if (setjmp(job.err.jump)) return false;
  jpeg_create_compress(&c);
  job.created = true;
  jpeg_mem_dest(&c, &job.buffer, &job.size);
  c.image_width = JDIMENSION(bm.Width());
  c.image_height = JDIMENSION(bm.Height());
  c.input_components = 3;
  c.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  c.density_unit = 1;
  c.X_density = UINT16(dpi);
  c.Y_density = UINT16(dpi);
  jpeg_set_quality(&c, quality, TRUE);
  if (grey) jpeg_set_colorspace(&c, JCS_GRAYSCALE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(bm.ScanLine(int(c.next_scanline)));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  return true;
}

}  // namespace

void TPDFJPEGImage::Compress() {
  if (!FBitmap || FBitmap->Empty()) return;
  TBitmap bm = *FBitmap;
  if (bm.PixelFormat() != TPixelFormat::pf24bit) bm.SetPixelFormat(TPixelFormat::pf24bit);
  auto job = std::make_unique<TEncodeJob>();
  std::memset(&job->cinfo, 0, sizeof(job->cinfo));
  job->cinfo.err = jpeg_std_error(&job->err.pub);
  job->err.pub.error_exit = ErrorExit;
  job->err.pub.output_message = OutputMessage;
  if (!RunEncode(*job, bm, FQuality, FDPI, FGrayScale))
    throw EJPEGError(job->err.message[0] ? job->err.message : "JPEG error");
  auto image = std::make_shared<TJPEGData>();
  image->Data.assign(reinterpret_cast<const char*>(job->buffer), job->size);
  image->Width = bm.Width();
  image->Height = bm.Height();
  image->Grayscale = FGrayScale;
  image->Components = FGrayScale ? 1 : 3;
  FImage = std::move(image);
}

void TPDFJPEGImage::JPEGNeeded() {
  if (FImage->Data.empty()) Compress();
}

void TPDFJPEGImage::SaveToStream(TStream& Stream) {
  JPEGNeeded();
  Stream.WriteBytes(FImage->Data);
}

int TPDFJPEGImage::Width() const { return FBitmap ? FBitmap->Width() : FImage->Width; }
int TPDFJPEGImage::Height() const { return FBitmap ? FBitmap->Height() : FImage->Height; }
bool TPDFJPEGImage::Empty() const { return FImage->Data.empty() && (!FBitmap || FBitmap->Empty()); }

bool TPDFJPEGImage::Equals(const TPDFJPEGImage& Other) const {
  if (FImage == Other.FImage) return true;
  return !FImage->Data.empty() && FImage->Data == Other.FImage->Data;
}

void TPDFJPEGImage::SetGrayscale(bool Value) {
  FGrayScale = Value;
  DropBitmap();
}

void TPDFJPEGImage::SetPixelFormat(TJPEGPixelFormat Value) {
  FPixelFormat = Value;
  DropBitmap();
}

void TPDFJPEGImage::SetPerformance(TJPEGPerformance Value) {
  FPerformance = Value;
  DropBitmap();
}

void TPDFJPEGImage::SetScale(TJPEGScale Value) {
  FScale = Value;
  DropBitmap();
}

void TPDFJPEGImage::SetSmoothing(bool Value) {
  FSmoothing = Value;
  DropBitmap();
}

}  // namespace pdf
