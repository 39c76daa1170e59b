// The fax and JPEG 2000 images of a few corpus files, written by
// "pdfprobe --images", against poppler's "pdfimages -png" of the same
// objects: every image loads, fax images match bit for bit (up to the
// polarity, which pdfimages leaves to Decode and the mask semantics), JPEG
// 2000 images within one level per channel. (Images with /SMaskInData are
// left out: poppler removes a /Matte pre-multiplication, which the engine
// does not read.) A small image under a huge soft mask is written reduced,
// its alpha the mask pdfimages writes, averaged.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "pdf/canvas/gfx/image_codecs.h"
#include "pdf/core/crypto/crypto_test_util.h"
#include "pdf/images/image_test_util.h"
#include "pdf/images/pdf_image_decoder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Grey level of a pixel, transparent pixels white.
int Lightness(const pdf::TBitmap& b, int x, int y) {
  const uint32_t c = b.GetPixel(x, y);
  int alpha = 255;
  if (b.PixelFormat() == pdf::TPixelFormat::pf1bit || b.PixelFormat() == pdf::TPixelFormat::pf8bit) {
    const uint8_t* row = b.ScanLine(y);
    const size_t i = b.PixelFormat() == pdf::TPixelFormat::pf1bit ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x];
    if (i < b.Palette().size()) alpha = b.Palette()[i].Alpha;
  } else if (b.PixelFormat() == pdf::TPixelFormat::pf32bit && b.AlphaFormat() == pdf::TAlphaFormat::afDefined) {
    alpha = b.ScanLine(y)[4 * x + 3];
  }
  return alpha == 0 ? 255 : int((c >> 8) & 255);
}

bool LoadPng(const fs::path& p, pdf::TBitmap& out) {
  const std::string bytes = ReadFile(p);
  return pdf::gfx::DecodeImage(pdf::gfx::ImageFormat::Png,
                               {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, 0, out, nullptr);
}

int RunQuietly(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()); }

struct TListed {
  int Page, Object;
  std::string Type, Encoding;
};

// pdfimages -list: image index -> page, object and encoding (image XObjects only).
std::map<int, TListed> ListImages(const std::string& pdf, const fs::path& dir) {
  std::map<int, TListed> images;
  const fs::path list = dir / "list.txt";
  std::system(("pdfimages -list '" + pdf + "' > '" + list.string() + "' 2>/dev/null").c_str());
  std::istringstream in(ReadFile(list));
  std::string line;
  for (int n = 0; std::getline(in, line); ++n) {
    if (n < 2) continue;
    std::istringstream fields(line);
    int page, num, w, h, comps, bpc, object;
    std::string type, colour, enc, interp;
    if (fields >> page >> num >> type >> w >> h >> colour >> comps >> bpc >> enc >> interp >> object)
      images[num] = {page, object, type, enc};
  }
  return images;
}

TEST(PdfprobeCodecs, CorpusFaxAndJpegImagesMatchPoppler) {
  const fs::path corpus = QUENDRAL_CORPUS_DIR;
  pdf::testing::ScratchFolder dir("pdfimages", "quendral-probe-codecs");
  if (!dir.available() || !fs::exists(corpus)) GTEST_SKIP() << "pdfimages or the corpus is missing";
  const char* files[] = {"real/007-imagemagick-images_imagemagick-CCITTFaxDecode.pdf",
                         "pdfjs/issue1985.pdf",
                         "pdfjs/issue13561_reduced.pdf",
                         "pdfjs/images_1bit_grayscale.pdf",
                         "pdfjs/bug1795263.pdf",
                         "pdfjs/bug_jpx.pdf",
                         "pdfjs/S2.pdf"};
  int compared = 0;
  for (const char* name : files) {
    const std::string pdf = (corpus / name).string();
    if (!fs::exists(pdf)) continue;
    SCOPED_TRACE(name);
    const fs::path out = dir.dir() / fs::path(name).stem();
    fs::create_directories(out);
    const fs::path report = out / "report.txt";
    ASSERT_EQ(std::system((std::string(PDFPROBE_PATH) + " '" + pdf + "' --images '" + out.string() + "' > '" +
                           report.string() + "' 2>/dev/null")
                              .c_str()),
              0);
    std::istringstream lines(ReadFile(report));
    for (std::string line; std::getline(lines, line);) EXPECT_NE(line.find("status=ok"), std::string::npos) << line;
    ASSERT_EQ(RunQuietly("pdfimages -png '" + pdf + "' '" + (out / "ref").string() + "'"), 0);
    for (const auto& [index, image] : ListImages(pdf, out)) {
      if ((image.Encoding != "ccitt" && image.Encoding != "jpx") || (image.Type != "image" && image.Type != "stencil"))
        continue;
      char refName[32];
      std::snprintf(refName, sizeof(refName), "ref-%03d.png", index);
      const fs::path ours = out / ("p" + std::to_string(image.Page) + "-x" + std::to_string(image.Object) + ".png");
      pdf::TBitmap a, b;
      ASSERT_TRUE(LoadPng(ours, a)) << ours;
      ASSERT_TRUE(LoadPng(out / refName, b)) << refName;
      ASSERT_EQ(a.Width(), b.Width()) << ours;
      ASSERT_EQ(a.Height(), b.Height()) << ours;
      SCOPED_TRACE(ours.filename().string());
      if (image.Encoding == "ccitt") {
        // Black or white everywhere; the same pattern, possibly inverted.
        int64_t same = 0, total = 0;
        for (int y = 0; y < a.Height(); ++y)
          for (int x = 0; x < a.Width(); ++x, ++total) same += (Lightness(a, x, y) < 128) == (Lightness(b, x, y) < 128);
        EXPECT_TRUE(same == total || same == 0) << same << " of " << total << " pixels alike";
      } else {
        int worst = 0;
        for (int y = 0; y < a.Height(); ++y)
          for (int x = 0; x < a.Width(); ++x) {
            const uint32_t p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            for (int s = 0; s < 24; s += 8) worst = std::max(worst, std::abs(int((p >> s) & 255) - int((q >> s) & 255)));
          }
        EXPECT_LE(worst, 1);
      }
      ++compared;
    }
  }
  EXPECT_GE(compared, 14);
}

// A 2 x 2 image under a one-bit soft mask of 34862 x 4332 pixels is written
// with no more pixels than the decoder's budget for masks of no known size
// drawn, reduced by whole factors; each pixel's alpha is the mean of the
// block of the mask (as pdfimages writes it) that it covers.
TEST(PdfprobeCodecs, ASmallImageUnderAHugeMaskIsWrittenReduced) {
  pdf::testing::ScratchFolder dir("pdfimages", "quendral-probe-mask");
  if (!dir.available()) GTEST_SKIP() << "pdfimages is missing";
  dir.Write("mask.pdf", pdf::image_testing::SmallImageUnderHugeMaskFile());
  const std::string pdf = dir.path("mask.pdf").string();
  ASSERT_EQ(RunQuietly(std::string(PDFPROBE_PATH) + " '" + pdf + "' --images '" + dir.dir().string() + "'"), 0);
  ASSERT_EQ(RunQuietly("pdfimages -png '" + pdf + "' '" + dir.path("ref").string() + "'"), 0);
  pdf::TBitmap ours, mask;
  ASSERT_TRUE(LoadPng(dir.path("p1-x5.png"), ours));
  ASSERT_TRUE(LoadPng(dir.path("ref-001.png"), mask));
  ASSERT_EQ(mask.PixelFormat(), pdf::TPixelFormat::pf1bit);
  ASSERT_EQ(mask.Width(), 34862);
  ASSERT_EQ(ours.PixelFormat(), pdf::TPixelFormat::pf32bit);
  EXPECT_LE(int64_t(ours.Width()) * ours.Height(), pdf::TPDFImageDecoder::kMaxUndrawnMaskPixels);
  const int fx = (mask.Width() + ours.Width() - 1) / ours.Width(), fy = (mask.Height() + ours.Height() - 1) / ours.Height();
  ASSERT_GT(fx, 1);
  ASSERT_EQ((mask.Width() + fx - 1) / fx, ours.Width());
  ASSERT_EQ((mask.Height() + fy - 1) / fy, ours.Height());
  std::vector<uint32_t> sums(size_t(ours.Width()));
  const uint8_t grey[2] = {mask.Palette()[0].Blue, mask.Palette()[1].Blue};
  int worst = 0, wrongColour = 0;
  for (int oy = 0; oy < ours.Height(); ++oy) {
    std::fill(sums.begin(), sums.end(), 0);
    const int y0 = oy * fy, y1 = std::min(mask.Height(), y0 + fy);
    for (int y = y0; y < y1; ++y) {
      const uint8_t* bits = mask.ScanLine(y);
      for (int x = 0; x < mask.Width(); ++x) sums[size_t(x / fx)] += grey[(bits[x >> 3] >> (7 - (x & 7))) & 1];
    }
    const uint8_t* row = ours.ScanLine(oy);
    for (int ox = 0; ox < ours.Width(); ++ox) {
      const uint32_t count = uint32_t(std::min(fx, mask.Width() - ox * fx) * (y1 - y0));
      worst = std::max(worst, std::abs(int(row[4 * ox + 3]) - int((sums[size_t(ox)] + count / 2) / count)));
      wrongColour += row[4 * ox] != 0x40 || row[4 * ox + 1] != 0x40 || row[4 * ox + 2] != 0x40;
    }
  }
  EXPECT_LE(worst, 1);
  EXPECT_EQ(wrongColour, 0);
}

}  // namespace
