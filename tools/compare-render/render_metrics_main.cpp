// render-metrics OURS.ppm REFERENCE.ppm [SECOND.ppm] [--side OUT.png]
//     prints the comparison metrics of two renderings of one page, and with
//     a second reference also those of the two references:
//     "size=same|differ A=<share %> B=<mean error> raw=<share %> [refA=.. refB=..]"
//     --side writes the two pictures side by side, with a third picture of
//     the channel values that differ by more than 64 marked in red;
//     --crop X Y W H (before --side) shows only that part of them.
// Exit status: 0 compared, 2 a file is no binary PPM.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/canvas/bitmap.h"
#include "pdf/canvas/gfx/image.h"
#include "pdf/render/page_metrics.h"

namespace {

void WriteSide(const pdf::TRGBPicture& a, const pdf::TRGBPicture& b, const std::string& out) {
  const int h = std::max(a.Height, b.Height), gap = 8;
  const int w = a.Width + b.Width + std::min(a.Width, b.Width) + 2 * gap;
  pdf::TBitmap bitmap(w, h, pdf::TPixelFormat::pf24bit);
  bitmap.Fill(0x808080);
  auto put = [&](const pdf::TRGBPicture& p, int left) {
    for (int y = 0; y < p.Height; ++y)
      for (int x = 0; x < p.Width; ++x)
        bitmap.SetPixel(left + x, y, uint32_t(p.At(x, y, 0)) | uint32_t(p.At(x, y, 1)) << 8 | uint32_t(p.At(x, y, 2)) << 16);
  };
  put(a, 0);
  put(b, a.Width + gap);
  const int left = a.Width + b.Width + 2 * gap;
  for (int y = 0; y < std::min(a.Height, b.Height); ++y)
    for (int x = 0; x < std::min(a.Width, b.Width); ++x) {
      bool off = false;
      for (int c = 0; c < 3; ++c) off = off || std::abs(a.At(x, y, c) - b.At(x, y, c)) > 64;
      const int grey = (a.At(x, y, 0) + a.At(x, y, 1) + a.At(x, y, 2)) / 12 + 192;
      bitmap.SetPixel(left + x, y, off ? 0x0000FF : uint32_t(grey) * 0x010101u);
    }
  std::vector<uint8_t> png;
  if (pdf::gfx::Image::FromBitmap(bitmap)->Save(png, pdf::gfx::kPngEncoder) == pdf::TGPStatus::gsOk)
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

}  // namespace

pdf::TRGBPicture Cropped(const pdf::TRGBPicture& p, int x0, int y0, int w, int h) {
  pdf::TRGBPicture out;
  x0 = std::clamp(x0, 0, p.Width);
  y0 = std::clamp(y0, 0, p.Height);
  out.Width = std::clamp(w, 0, p.Width - x0);
  out.Height = std::clamp(h, 0, p.Height - y0);
  out.Pixels.resize(size_t(out.Width) * size_t(out.Height) * 3);
  for (int y = 0; y < out.Height; ++y)
    for (int x = 0; x < out.Width; ++x)
      for (int c = 0; c < 3; ++c) out.Pixels[(size_t(y) * size_t(out.Width) + size_t(x)) * 3 + size_t(c)] = p.At(x0 + x, y0 + y, c);
  return out;
}

int main(int argc, char** argv) {
  std::string side;
  int crop[4] = {0, 0, 0, 0};
  if (argc >= 3 && std::string(argv[argc - 2]) == "--side") {
    side = argv[argc - 1];
    argc -= 2;
  }
  if (argc >= 7 && std::string(argv[argc - 5]) == "--crop") {
    for (int i = 0; i < 4; ++i) crop[i] = std::atoi(argv[argc - 4 + i]);
    argc -= 5;
  }
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: render-metrics OURS.ppm REFERENCE.ppm [SECOND.ppm] [--side OUT.png]\n");
    return 2;
  }
  pdf::TRGBPicture ours, reference, second;
  if (!ours.LoadPPM(argv[1]) || !reference.LoadPPM(argv[2]) || (argc == 4 && !second.LoadPPM(argv[3]))) {
    std::fprintf(stderr, "render-metrics: cannot read the pictures\n");
    return 2;
  }
  if (!side.empty()) {
    if (crop[2] > 0 && crop[3] > 0)
      WriteSide(Cropped(ours, crop[0], crop[1], crop[2], crop[3]), Cropped(reference, crop[0], crop[1], crop[2], crop[3]), side);
    else
      WriteSide(ours, reference, side);
  }
  const pdf::TPageMetrics m = pdf::ComparePictures(ours, reference);
  std::printf("size=%s A=%.4f B=%.3f raw=%.4f", m.SameSize ? "same" : "differ", m.ShareOff * 100, m.MeanError,
              m.RawShareOff * 100);
  if (argc == 4) {
    const pdf::TPageMetrics r = pdf::ComparePictures(second, reference);
    std::printf(" refA=%.4f refB=%.3f", r.ShareOff * 100, r.MeanError);
  }
  std::printf("\n");
  return 0;
}
