#include "pdf/render/page_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pdf/canvas/pdf_test_objects.h"
#include "pdf/render/pdf_renderer.h"

namespace pdf {
namespace {

TPDFDoublePoint Map(const TPDFPageSetup& s, double x, double y) { return TransformPoint(s.DeviceMatrix, {x, y}); }

TEST(PageSetup, SizesRotationsAndBoxes) {
  const TPDFBox letter{0, 0, 612, 792};
  struct Case {
    const char* what;
    TPDFBox chosen, media;
    double rotate, dpi;
    int width, height, rotation;
  } cases[] = {
      {"letter at 72", letter, letter, 0, 72, 612, 792, 0},
      {"letter at 100", letter, letter, 0, 100, 850, 1100, 0},
      {"rounding grows", letter, letter, 0, 97, 825, 1067, 0},
      {"crop cut to media", {-50, -50, 700, 900}, letter, 0, 72, 612, 792, 0},
      {"crop of zero width", {0, 0, 0, 792}, letter, 0, 72, 1, 792, 0},
      {"crop outside media", {700, 0, 800, 792}, letter, 0, 72, 1, 792, 0},
      {"crop inside", {100, 200, 450, 650}, letter, 0, 100, 487, 625, 0},
      {"decimal box exact", {0, 0, 595.44, 841.68}, {0, 0, 595.44, 841.68}, 0, 100, 827, 1169, 0},
      {"rotate 90", letter, letter, 90, 72, 792, 612, 90},
      {"rotate 45 is none", letter, letter, 45, 72, 612, 792, 0},
      {"rotate 135", letter, letter, 135, 72, 792, 612, 90},
      {"rotate -90", letter, letter, -90, 72, 792, 612, 270},
      {"rotate 450", letter, letter, 450, 72, 792, 612, 90},
      {"rotate 180", letter, letter, 180, 72, 612, 792, 180},
      {"rotate huge saturates", letter, letter, 1e30, 72, 792, 612, 90},
      {"box not finite", {0, 0, 1e308 * 10, 792}, {0, 0, 1e308 * 10, 792}, 0, 72, 1, 792, 0},
      {"dpi 0", letter, letter, 0, 0, 9, 11, 0},
      {"dpi negative", letter, letter, 0, -5, 9, 11, 0},
      {"dpi not a number", letter, letter, 0, std::nan(""), 9, 11, 0},
  };
  for (const Case& c : cases) {
    const TPDFPageSetup s = TPDFPageGeometry::Compute(c.chosen, c.media, c.rotate, c.dpi);
    EXPECT_EQ(s.Width, c.width) << c.what;
    EXPECT_EQ(s.Height, c.height) << c.what;
    EXPECT_EQ(s.Rotation, c.rotation) << c.what;
  }
}

TEST(PageSetup, DeviceMatrixAnchorsTheBoxAndTurnsIt) {
  const TPDFBox box{10, 20, 622, 812};
  const TPDFPageSetup plain = TPDFPageGeometry::Compute(box, box, 0, 144);
  const TPDFDoublePoint lowerLeft = Map(plain, 10, 20), upperRight = Map(plain, 622, 812);
  EXPECT_DOUBLE_EQ(lowerLeft.X, 0);
  EXPECT_DOUBLE_EQ(lowerLeft.Y, plain.Height);
  EXPECT_DOUBLE_EQ(upperRight.X, plain.Width);
  EXPECT_DOUBLE_EQ(upperRight.Y, 0);

  // The page's upper-left corner lands at the bitmap's upper-right corner.
  const TPDFPageSetup turned = TPDFPageGeometry::Compute(box, box, 90, 72);
  const TPDFDoublePoint upperLeft = Map(turned, 10, 812);
  EXPECT_NEAR(upperLeft.X, 792, 1e-9);
  EXPECT_NEAR(upperLeft.Y, 0, 1e-9);
  const TPDFPageSetup upsideDown = TPDFPageGeometry::Compute(box, box, 180, 72);
  EXPECT_NEAR(Map(upsideDown, 10, 20).X, 612, 1e-9);
  EXPECT_NEAR(Map(upsideDown, 10, 20).Y, 0, 1e-9);
  const TPDFPageSetup left = TPDFPageGeometry::Compute(box, box, 270, 72);
  EXPECT_NEAR(Map(left, 10, 20).X, 792, 1e-9);
  EXPECT_NEAR(Map(left, 10, 20).Y, 612, 1e-9);
}

TEST(PageSetup, AbsurdSizesAreRefused) {
  const TPDFBox huge{0, 0, 1e6, 1e6};
  EXPECT_THROW(TPDFPageGeometry::Compute(huge, huge, 0, 72), EPDFRenderError);
  const TPDFBox wide{0, 0, 30000, 30000};
  EXPECT_THROW(TPDFPageGeometry::Compute(wide, wide, 0, 72), EPDFRenderError);  // 900 million pixels
  EXPECT_THROW(TPDFPageGeometry::Compute(TPDFBox{}, TPDFBox{}, 0, std::numeric_limits<double>::max()),
               EPDFRenderError);
}

TEST(PageSetup, TileResolution) {
  EXPECT_DOUBLE_EQ(TPDFRenderer::TileDPI(2, 2, 96), 960);
  EXPECT_DOUBLE_EQ(TPDFRenderer::TileDPI(5000, 100, 96), 43.2);
  EXPECT_DOUBLE_EQ(TPDFRenderer::TileDPI(100, 100, 96), 96);
  EXPECT_DOUBLE_EQ(TPDFRenderer::TileDPI(100, 5000, 0), 1);
}

TEST(PageSetup, BoxesAndRotationAreReadWithInheritance) {
  testing_objects::ObjectBook book;
  book.Define(1, book.Dict("<< /Type /Pages /Rotate 90 /MediaBox [612 792 0 0] /Parent 1 0 R >>"));
  TPDFDictionary* page = book.Dict("<< /Type /Page /Parent 1 0 R /CropBox [0 0 300] >>");
  TPDFRenderer renderer(nullptr);
  renderer.FPageDict = page;
  TPDFBox box;
  ASSERT_TRUE(renderer.GetPageBox("MediaBox", box));
  EXPECT_EQ(box.Left, 0);
  EXPECT_EQ(box.Right, 612);
  EXPECT_EQ(box.Top, 792);
  EXPECT_FALSE(renderer.GetPageBox("CropBox", box));  // three numbers only
  EXPECT_FALSE(renderer.GetPageBox("TrimBox", box));  // falls back to the broken crop box
  EXPECT_EQ(renderer.FindInheritedValue(page, "Nothing"), nullptr);  // the /Parent loop ends

  // Numbers given by reference count; a reference to no number does not.
  book.Define(6, book.Parse("250"));
  book.Define(7, book.Parse("50"));
  book.Define(8, book.Parse("(x)"));
  TPDFRenderer byReference(nullptr);
  byReference.FPageDict = book.Dict("<< /Type /Page /MediaBox [0 0 6 0 R 7 0 R] /CropBox [0 0 8 0 R 7 0 R] >>");
  ASSERT_TRUE(byReference.GetPageBox("MediaBox", box));
  EXPECT_EQ(box.Right, 250);
  EXPECT_EQ(box.Top, 50);
  EXPECT_FALSE(byReference.GetPageBox("CropBox", box));

  renderer.FDPI = 72;
  renderer.Render();
  EXPECT_EQ(renderer.FBitmap.Width(), 792);
  EXPECT_EQ(renderer.FBitmap.Height(), 612);
  EXPECT_EQ(renderer.FBitmap.GetPixel(10, 10), 0xFFFFFFu);

  TPDFRenderer none(nullptr);
  none.Render();  // no page: the default box at 1 DPI, white
  EXPECT_EQ(none.FBitmap.Width(), 9);
  EXPECT_EQ(none.FBitmap.Height(), 11);
  EXPECT_EQ(none.FBitmap.GetPixel(4, 4), 0xFFFFFFu);
}

}  // namespace
}  // namespace pdf
