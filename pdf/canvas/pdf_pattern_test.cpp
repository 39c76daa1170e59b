#include "pdf/canvas/pdf_pattern.h"

#include <gtest/gtest.h>

#include <string>

#include "pdf/canvas/pdf_test_objects.h"
#include "pdf/canvas/picasso_test_util.h"

namespace pdf {
namespace {

using testing_objects::ObjectBook;

constexpr const char* kRedToBlue = "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";

std::unique_ptr<TZJQPattern> Populated(ObjectBook& book, TPDFColorManager& cm, const std::string& dict) {
  auto p = std::make_unique<TZJQPattern>(&cm);
  p->Populate(book.Dict(dict));
  return p;
}

TEST(Pattern, AxialStops) {
  ObjectBook book;
  TPDFSimpleColorManager cm;
  auto p = Populated(book, cm, std::string("<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] ") +
                                   kRedToBlue + " >> >>");
  EXPECT_EQ(p->PatternType(), TZJQPatternType::ptAxial);
  EXPECT_EQ(p->PDFPatternType(), TZJQPDFPatternType::ptShading);
  ASSERT_EQ(p->GetRGBCount(), 2);
  EXPECT_EQ(p->GetRGB(0, 0), 1);
  EXPECT_EQ(p->GetRGB(1, 2), 1);
  EXPECT_EQ(p->GetCoords(2), 100);
  EXPECT_EQ(p->GetRGB(0, 3), 0);
  EXPECT_EQ(p->GetRGB(5, 0), 0);
  EXPECT_EQ(p->GetMatrix(0), 1);
  EXPECT_EQ(p->GetMatrix(6), 0);

  // Sampled function of Size [256]: 256 stops; stitching of two exponentials: 6.
  TPDFStream* sampled = book.Stream("<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [256] /BitsPerSample 8 >>",
                                    std::string(768, '\x80'));
  book.Define(3, sampled);
  auto s = Populated(book, cm, "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function 3 0 R >>");
  EXPECT_EQ(s->PDFPatternType(), TZJQPDFPatternType::ptShading);
  EXPECT_EQ(s->GetRGBCount(), 256);
  auto st = Populated(book, cm, "<< /ShadingType 2 /ColorSpace /DeviceRGB /Function << /FunctionType 3 /Domain [0 1] "
                                "/Bounds [0.5] /Encode [0 1 0 1] /Functions [<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 1 0] >> "
                                "<< /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 0 1] >>] >> >>");
  EXPECT_EQ(st->PatternType(), TZJQPatternType::ptAxial);  // Coords absent: zeros
  EXPECT_EQ(st->GetRGBCount(), 6);
  EXPECT_NEAR(st->GetRGB(2, 1), 0.8, 1e-9);  // t = 0.4: first function at 0.8

  // Domain [0 2]: the stops span the whole domain.
  auto d = Populated(book, cm, "<< /ShadingType 2 /ColorSpace /DeviceGray /Domain [0 2] /Function << /FunctionType 2 /Domain [0 2] /C0 [0] /C1 [0.5] >> >>");
  ASSERT_EQ(d->GetRGBCount(), 2);
  EXPECT_NEAR(d->GetRGB(1, 0), 1, 1e-9);

  // CMYK stops through the polynomial.
  auto k = Populated(book, cm, "<< /ShadingType 2 /ColorSpace /DeviceCMYK /Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] >> >>");
  ASSERT_EQ(k->GetRGBCount(), 2);
  EXPECT_EQ(k->GetRGB(0, 0), 1);
  EXPECT_NEAR(k->GetRGB(1, 0), 0.1373, 1e-9);
}

TEST(Pattern, UnreadableShadingsStayUnknown) {
  ObjectBook book;
  TPDFSimpleColorManager cm;
  for (const std::string& dict : {
           std::string("<< /ShadingType 2 /ColorSpace /Pattern ") + kRedToBlue + " >>",
           std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 /x] ") + kRedToBlue + " >>",
           std::string("<< /ShadingType 2 /ColorSpace /DeviceGray ") + kRedToBlue + " >>",  // 3 outputs for 1 component
           std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB >>"),
           std::string("<< /ShadingType 9 /ColorSpace /DeviceRGB ") + kRedToBlue + " >>",
           std::string("<< /ShadingType 4 /ColorSpace /DeviceRGB >>"),  // a mesh needs a stream
           std::string("<< /PatternType 1 /TilingType 4 /PaintType 1 /BBox [0 0 1 1] >>"),
       }) {
    SCOPED_TRACE(dict);
    auto p = Populated(book, cm, dict);
    EXPECT_EQ(p->PatternType(), TZJQPatternType::ptUnknown);
    EXPECT_EQ(p->GetRGBCount(), 0);
  }
  auto t = Populated(book, cm, "<< /PatternType 1 /TilingType 4 /PaintType 1 /BBox [0 0 1 1] >>");
  EXPECT_EQ(t->GetPaintType(), 0);
}

TEST(Pattern, ShadingBoxes) {
  ObjectBook book;
  TPDFSimpleColorManager cm;
  const std::string axial = std::string("/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] ") + kRedToBlue;
  struct Case {
    std::string Dict;
    bool Has;
    double Box[4];
  } cases[] = {
      {"<< " + axial + " /BBox [50 60 10 20] >>", true, {10, 20, 50, 60}},
      {"<< /PatternType 2 /Shading << " + axial + " /BBox [0 0 5 5] >> >>", true, {0, 0, 5, 5}},
      // A shading that cannot be painted keeps its box.
      {"<< /ShadingType 2 /ColorSpace /Pattern /BBox [1 2 3 4] >>", true, {1, 2, 3, 4}},
      {"<< " + axial + " >>", false, {0, 0, 0, 0}},
      {"<< " + axial + " /BBox [0 0 5] >>", false, {0, 0, 0, 0}},
      {"<< " + axial + " /BBox [0 0 5 /x] >>", false, {0, 0, 0, 0}},
      // A tiling pattern's box is its cell's, not a shading's.
      {"<< /PatternType 1 /TilingType 1 /PaintType 1 /BBox [0 0 5 5] >>", false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Dict);
    auto p = Populated(book, cm, c.Dict);
    double box[4] = {-1, -1, -1, -1};
    EXPECT_EQ(p->GetShadingBox(box), c.Has);
    if (c.Has) {
      for (int i = 0; i < 4; ++i) EXPECT_EQ(box[i], c.Box[i]);
    }
  }
}

TEST(Pattern, StopsAreBounded) {
  ObjectBook book;
  TPDFSimpleColorManager cm;
  // Size [2^31] asks for billions of stops; Size [1] for one.
  for (const char* size : {"2147483647", "1"}) {
    TPDFStream* f = book.Stream(std::string("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [") + size +
                                    "] /BitsPerSample 8 /Encode [0 0] >>",
                                std::string("\xFF", 1));
    book.Define(4, f);
    auto p = Populated(book, cm, "<< /ShadingType 2 /ColorSpace /DeviceGray /Function 4 0 R >>");
    if (p->PatternType() == TZJQPatternType::ptAxial) {
      EXPECT_GE(p->GetRGBCount(), 2);
      EXPECT_LE(p->GetRGBCount(), TZJQPattern::kMaxStops);
    }
  }
}

TEST(Pattern, Tiling) {
  ObjectBook book;
  TPDFSimpleColorManager cm;
  auto p = Populated(book, cm, "<< /PatternType 1 /TilingType 1 /PaintType 2 /BBox [10 10 0 0] /Matrix [1 0 0 1 0 700] >>");
  EXPECT_EQ(p->PatternType(), TZJQPatternType::ptColorTile);
  EXPECT_EQ(p->PDFPatternType(), TZJQPDFPatternType::ptTiling);
  EXPECT_EQ(p->GetBBox(0), 0);
  EXPECT_EQ(p->GetBBox(2), 10);
  EXPECT_EQ(p->GetBBox(4), 0);
  EXPECT_EQ(p->GetStep(0), 10);
  EXPECT_EQ(p->GetStep(1), 10);
  EXPECT_EQ(p->GetStep(2), 1);
  EXPECT_EQ(p->GetPaintType(), 2);
  EXPECT_EQ(p->GetMatrix(5), 700);
}

TEST(Pattern, RadialFunctionBasedAndMeshes) {
  ObjectBook book;
  TPDFSimpleColorManager cm;
  auto r = Populated(book, cm, std::string("<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [50 50 0 50 50 40] /Extend [true true] ") +
                                   kRedToBlue + " >>");
  EXPECT_EQ(r->PatternType(), TZJQPatternType::ptRadial);
  EXPECT_TRUE(r->GetExtend(1));
  EXPECT_EQ(r->GetCoords(5), 40);

  auto f = Populated(book, cm, "<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] /Matrix [100 0 0 100 0 0] "
                               "/Function << /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >> >>");
  EXPECT_EQ(f->PatternType(), TZJQPatternType::ptUnknown);  // type 4 needs a stream
  TPDFStream* calc = book.Stream("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >>", "{ 0 }");
  book.Define(11, calc);
  auto f2 = Populated(book, cm, "<< /ShadingType 1 /ColorSpace /DeviceRGB /Matrix [100 0 0 100 0 0] /Function 11 0 R >>");
  EXPECT_EQ(f2->PatternType(), TZJQPatternType::ptFunctionBased);
  EXPECT_EQ(f2->Patches().size(), size_t(TZJQPattern::kFunctionGrid * TZJQPattern::kFunctionGrid));

  // Free-form triangles: one triangle of 8-bit coordinates and colours.
  std::string tri = {0, 0, 0, '\xFF', 0, 0,  0, '\xFF', 0, '\xFF', 0, '\xFF', 0, 0, '\xFF', 0, 0, '\xFF',
                     2, 0, '\xFF', 0, 0, 0};
  TPDFStream* mesh = book.Stream("<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
                                 "/BitsPerFlag 8 /Decode [0 100 0 100 0 1 0 1 0 1] >>",
                                 tri);
  TZJQPattern m(&cm);
  m.Populate(mesh->Dictionary(), mesh, nullptr);
  EXPECT_EQ(m.PatternType(), TZJQPatternType::ptMesh);
  ASSERT_EQ(m.Patches().size(), 2u);
  EXPECT_TRUE(m.Patches()[0].Triangle);
  EXPECT_EQ(m.Patches()[0].P[6], 100);

  // Hostile mesh data: truncated, flags out of range, zero widths.
  for (const char* d : {"<< /ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1 0 1 0 1] >>",
                        "<< /ShadingType 5 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 /VerticesPerRow 1 /Decode [0 1 0 1 0 1 0 1 0 1] >>",
                        "<< /ShadingType 7 /ColorSpace /DeviceRGB /BitsPerCoordinate 0 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 1 0 1 0 1 0 1 0 1] >>"}) {
    TPDFStream* bad = book.Stream(d, std::string("\x01\x02\x03\x04\x05\x06\x07", 7));
    TZJQPattern b(&cm);
    b.Populate(bad->Dictionary(), bad, nullptr);
    EXPECT_EQ(b.PatternType(), TZJQPatternType::ptUnknown) << d;
  }
}

// ---- Painting

using testing::CanvasPage;
using testing::DefaultSettings;

uint8_t R(uint32_t c) { return c & 0xFF; }
uint8_t B(uint32_t c) { return (c >> 16) & 0xFF; }

void FillWithPattern(CanvasPage& page, TZJQPattern& p) {
  page.canvas.SetFillPattern(&p);
  page.canvas.BeginPath();
  page.Rect(0, 0, 100, 20);
  page.canvas.FillPath();
}

TEST(PatternBrush, AxialExtendAndMatrixOrder) {
  ObjectBook book;
  TPDFSimpleColorManager cm;
  const std::string base = std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [25 0 75 0] ") + kRedToBlue;
  struct Case {
    const char* extend;
    uint32_t left, right;  // pixels at x 5 and 95
  };
  const Case cases[] = {{"", 0xFFFFFF, 0xFFFFFF},
                        {"/Extend [true true]", 0x0000FF, 0xFF0000},
                        {"/Extend [true false]", 0x0000FF, 0xFFFFFF},
                        {"/Extend [false true]", 0xFFFFFF, 0xFF0000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extend);
    auto p = Populated(book, cm, base + " " + c.extend + " >>");
    ASSERT_EQ(p->PatternType(), TZJQPatternType::ptAxial);
    CanvasPage page(DefaultSettings());
    FillWithPattern(page, *p);
    EXPECT_EQ(page.At(5, 10), c.left);
    EXPECT_EQ(page.At(95, 10), c.right);
    const uint32_t mid = page.At(50, 10);
    EXPECT_NEAR(R(mid), 128, 8);
    EXPECT_NEAR(B(mid), 128, 8);
  }
  // Current transform scale 2, then the pattern matrix translate 10: x0 = 0 lands at 10.
  auto p = Populated(book, cm, std::string("<< /PatternType 2 /Matrix [1 0 0 1 10 0] /Shading << /ShadingType 2 "
                                           "/ColorSpace /DeviceRGB /Coords [0 0 20 0] ") + kRedToBlue + " >> >>");
  CanvasPage page(DefaultSettings());
  page.canvas.SetCurrentXForm({2, 0, 0, 2, 0, 0});
  FillWithPattern(page, *p);
  EXPECT_EQ(page.At(5, 10), 0xFFFFFFu);        // before the axis: nothing
  EXPECT_GT(R(page.At(11, 10)), 200);          // just after 10: red
  EXPECT_GT(B(page.At(49, 10)), 200);          // just before 50: blue
  EXPECT_EQ(page.At(60, 10), 0xFFFFFFu);
}

TEST(PatternBrush, RadialAndMeshPaint) {
  ObjectBook book;
  TPDFSimpleColorManager cm;
  auto r = Populated(book, cm, std::string("<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [50 10 0 50 10 40] ") +
                                   kRedToBlue + " >>");
  CanvasPage page(DefaultSettings());
  FillWithPattern(page, *r);
  EXPECT_GT(R(page.At(50, 10)), 240);
  EXPECT_GT(B(page.At(88, 10)), 200);
  EXPECT_EQ(page.At(98, 10), 0xFFFFFFu);  // beyond the end circle without Extend

  TPDFStream* calc = book.Stream("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >>", "{ pop dup 0 exch 1 exch sub }");
  book.Define(12, calc);
  auto f = Populated(book, cm, "<< /ShadingType 1 /ColorSpace /DeviceRGB /Matrix [100 0 0 20 0 0] /Function 12 0 R >>");
  ASSERT_EQ(f->PatternType(), TZJQPatternType::ptFunctionBased);
  CanvasPage page2(DefaultSettings());
  FillWithPattern(page2, *f);
  // { x y } -> (x, 0, 1 - x): red grows to the right.

  EXPECT_LT(R(page2.At(5, 10)), 30);
  EXPECT_GT(R(page2.At(95, 10)), 225);
  EXPECT_GT(B(page2.At(5, 10)), 225);
}

TEST(PatternBrush, UnknownAndEmptyTilePaintTheSolidColourOrNothing) {
  ObjectBook book;
  TPDFSimpleColorManager cm;
  auto t = Populated(book, cm, "<< /PatternType 1 /TilingType 1 /PaintType 1 /BBox [0 0 10 10] >>");
  t->TileImageData() = {1, 2, 3};  // not an image
  CanvasPage page(DefaultSettings());
  FillWithPattern(page, *t);
  EXPECT_EQ(page.At(50, 10), 0xFFFFFFu);
}

TEST(PatternBrush, TilingTextureAtPageHeight) {
  ObjectBook book;
  TPDFSimpleColorManager cm;
  auto t = Populated(book, cm, "<< /PatternType 1 /TilingType 1 /PaintType 1 /BBox [0 0 10 10] /Matrix [1 0 0 1 0 95] >>");
  // A 10 x 10 tile: left half red, right half blue.
  TBitmap tile(10, 10, TPixelFormat::pf24bit);
  tile.Fill(0xFF0000);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 5; ++x) tile.SetPixel(x, y, 0x0000FF);
  t->TileImageData() = tile.SaveToBytes();
  CanvasPage page(DefaultSettings());
  page.canvas.SetPageHeight(100);  // f' = 100 - 95 = 5
  FillWithPattern(page, *t);
  EXPECT_EQ(page.At(2, 10), 0x0000FFu);
  EXPECT_EQ(page.At(7, 10), 0xFF0000u);
  EXPECT_EQ(page.At(12, 10), 0x0000FFu);
  t->SetTileScale(2);  // the tile doubled before the matrix
  CanvasPage page2(DefaultSettings());
  page2.canvas.SetPageHeight(100);
  FillWithPattern(page2, *t);
  EXPECT_EQ(page2.At(7, 10), 0x0000FFu);
  EXPECT_EQ(page2.At(12, 10), 0xFF0000u);
}

}  // namespace
}  // namespace pdf
