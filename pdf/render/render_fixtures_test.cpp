// Pages built in code, rendered through the facade and compared with
// pdftoppm's rendering of the same file (see page_metrics.h for the
// measures): vector art, clips, forms, colour spaces, shadings and
// patterns, rotated and cropped pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/core/base/pdf_byte_stream.h"
#include "pdf/core/crypto/crypto_test_util.h"
#include "pdf/core/objects/document_test_util.h"
#include "pdf/core/pdf_facade.h"
#include "pdf/render/page_metrics.h"
#include "pdf/render/page_render_entry.h"
#include "pdf/render/render_fixture_util.h"

namespace pdf {
namespace {

using testing::StreamObject;

// A one-page file: the page's extra entries, its content and further
// objects numbered from 5.
std::string OnePage(const std::string& PageEntries, const std::string& Content,
                    const std::vector<std::string>& Objects = {}) {
  return testing::OnePageFile("", PageEntries, Content, Objects);
}

struct Fixture {
  const char* name;
  std::string pdf;
  double dpi;
};

std::vector<Fixture> Fixtures() {
  const std::string circle =
      "100 150 m 127.6 150 150 127.6 150 100 c 150 72.4 127.6 50 100 50 c 72.4 50 50 72.4 50 100 c "
      "50 127.6 72.4 150 100 150 c h ";
  std::vector<Fixture> f;
  f.push_back({"paths",
               OnePage("", "1 0 0 rg 10 10 80 40 re f 0 0 1 RG 6 w 20 80 m 180 90 l S "
                           "0 1 0 rg " + circle + "f* 0.2 g 1 J 1 j 12 w 30 170 m 90 185 l 150 170 l S "
                           "0 J 0 j 3 w [12 6] 0 d 20 60 m 180 60 l S [] 0 d 0.5 0.2 0.8 rg 0 0 1 RG 2 w "
                           "120 10 m 190 10 l 155 45 l b 0 0 0 1 k 5 100 m 40 140 l 5 140 l f "
                           "1 0 0 0 k 170 100 25 25 re f 0 1 1 0 K 4 w 170 140 m 195 195 l S"),
               100});
  f.push_back({"clips",
               OnePage("", "q 20 20 160 160 re W n q " + circle + "W* n 0 0 1 rg 0 0 200 200 re f Q "
                           "1 0 0 rg 0 90 200 20 re f Q 0 g 0 0 200 5 re f "
                           "q 10 150 m 60 190 l 110 150 l h W n 0.9 0.6 0 rg 0 140 200 60 re f Q"),
               72});
  f.push_back({"forms",
               OnePage("/Resources << /XObject << /Fm 5 0 R >> >>",
                       "q 1 0 0 1 10 10 cm /Fm Do Q q 0.5 0 0 0.5 100 100 cm /Fm Do Q /Fm Do",
                       {StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 80 80] /Matrix [1 0 0 1 5 5] "
                               "/Resources << >>",
                               "0 0.5 0 rg -20 -20 200 200 re f 1 1 0 rg 10 10 30 30 re f 0 g 2 w 0 0 m 80 80 l S")}),
               100});
  f.push_back({"colour spaces",
               OnePage("/Resources << /ColorSpace << /Sep [/Separation /Spot /DeviceCMYK 5 0 R] "
                       "/DN [/DeviceN [/A /B] /DeviceRGB 6 0 R] /Idx [/Indexed /DeviceRGB 2 <FF0000 00FF00 0000FF>] "
                       "/Lab [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-100 100 -100 100] >>] "
                       "/Icc [/ICCBased 7 0 R] >> >>",
                       "/Sep cs 1 sc 0 0 50 50 re f 0.5 sc 50 0 50 50 re f /DN cs 1 0 sc 100 0 50 50 re f "
                       "0.3 0.9 sc 150 0 50 50 re f /Idx cs 0 sc 0 50 50 50 re f 2 sc 50 50 50 50 re f "
                       "/Lab cs 50 0 0 sc 100 50 50 50 re f 70 40 -30 sc 150 50 50 50 re f "
                       "/Icc cs 0.2 0.2 0.2 0 sc 0 100 100 50 re f 0.25 G 0.75 g 10 160 180 30 re B",
                       {"<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.8 0.4 0] /N 1 >>",
                        "<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Length 17 >>\nstream\n"
                        "{ 1 index sub 0 }\nendstream",
                        StreamObject("/N 4 /Alternate /DeviceCMYK", "")}),
               72});
  f.push_back({"shadings",
               OnePage("/Resources << /Shading << /Ax 5 0 R /Rad 6 0 R >> /Pattern << /P 7 0 R >> >>",
                       "q 0 0 100 100 re W n /Ax sh Q q 100 100 100 100 re W n /Rad sh Q "
                       "/Pattern cs /P scn 0 100 100 100 re f 100 0 100 100 re f",
                       {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [10 0 90 0] /Extend [true true] "
                        "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>",
                        "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [150 150 0 150 150 50] "
                        "/Extend [false true] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0.5 0] "
                        "/N 1 >> >>",
                        "<< /PatternType 2 /Matrix [1 0 0 1 0 0] /Shading << /ShadingType 2 /ColorSpace /DeviceGray "
                        "/Coords [0 0 0 200] /Extend [true true] /Function << /FunctionType 2 /Domain [0 1] "
                        "/C0 [0.1] /C1 [0.9] /N 1 >> >> >>"}),
               72});
  f.push_back({"shading pattern placed by its matrix",
               OnePage("/Resources << /Pattern << /P 5 0 R >> >>",
                       "1 0 0 -1 0 200 cm 10 10 180 120 re /Pattern cs /P scn f",
                       {"<< /PatternType 2 /Matrix [180 0 0 -120 10 190] /Shading << /ShadingType 3 "
                        "/ColorSpace /DeviceRGB /Coords [0.5 0.5 0 0.5 0.5 0.5] /Extend [true true] "
                        "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0.4 0] /N 1 >> >> >>"}),
               72});
  f.push_back({"tiling pattern",
               OnePage("/Resources << /Pattern << /T 5 0 R >> >>",
                       "/Pattern cs /T scn 10 10 180 180 re f",
                       {StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 "
                               "/Resources << >>",
                               "1 0 0 rg 0 0 10 10 re f 0 0 1 rg 10 10 10 10 re f")}),
               72});
  f.push_back({"tiling pattern placed by its matrix in a form on a turned page",
               OnePage("/Rotate 90 /Resources << /XObject << /Fm 6 0 R >> >>", "/Fm Do",
                       {StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 16 16] /XStep 20 /YStep 40 "
                               "/Matrix [1 0 0 1 3 5] /Resources << >>",
                               "1 0 0 rg 0 0 8 8 re f 0 0 1 rg 8 8 8 8 re f"),
                        StreamObject("/Subtype /Form /BBox [0 0 400 400] /Matrix [0.5 0 0 0.5 30 40] "
                               "/Resources << /Pattern << /T 5 0 R >> >>",
                               "/Pattern cs /T scn 10 10 300 300 re f")}),
               72});
  f.push_back({"uncoloured tiling patterns in the colour given with them",
               OnePage("/Resources << /ColorSpace << /PCS [/Pattern /DeviceRGB] >> /Pattern << /U 5 0 R >> >>",
                       "/PCS cs 0 0 1 /U scn 10 10 80 180 re f 1 0 0 /U scn 110 10 80 180 re f",
                       {StreamObject("/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                               "/Resources << >>",
                               "0 1 0 rg 0 0 5 10 re f")}),
               72});
  f.push_back({"tiling pattern of many small cells, coloured and uncoloured",
               OnePage("/Resources << /ColorSpace << /PCS [/Pattern /DeviceGray] >> "
                       "/Pattern << /S 5 0 R /U 6 0 R >> >>",
                       "/Pattern cs /S scn 10 10 80 180 re f /PCS cs 0.5 /U scn 110 10 80 180 re f",
                       {StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 2 2] /XStep 2 /YStep 2 "
                               "/Resources << >>",
                               "0 0 1 rg 0 0 1 2 re f"),
                        StreamObject("/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 2 2] /XStep 2 /YStep 2 "
                               "/Resources << >>",
                               "0 0 1 2 re f")}),
               144});
  {
    // A shading's bounding box bounds what it paints, for sh (in user space)
    // and for a shading pattern (in pattern space), filling a path, text or
    // a stencil mask.
    const std::string axial =
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] /BBox [30 20 120 60] /Extend [true true] "
        "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>";
    const std::string stencil("\x00\x7E\x42\x5A\x5A\x42\x7E\x00", 8);
    f.push_back({"shadings clipped to their bounding boxes",
                 OnePage("/Resources << /Shading << /Sh 5 0 R >> /Pattern << /P 6 0 R >> "
                         "/Font << /H 7 0 R >> /XObject << /St 8 0 R >> >>",
                         "q 1 0 0 1 10 110 cm /Sh sh Q /Pattern cs /P scn 50 10 50 90 re f "
                         "BT /H 60 Tf 105 10 Td (I) Tj ET q 40 0 0 40 125 25 cm /St Do Q",
                         {axial, "<< /PatternType 2 /Matrix [1 0 0 1 40 0] /Shading 5 0 R >>",
                          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                          StreamObject("/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 1 "
                                       "/ImageMask true",
                                       stencil)}),
                 72});
  }
  // A box far larger than the page (here under a turned matrix) bounds
  // the shading only where it ends on the page.
  f.push_back({"shading whose bounding box is far larger than the page",
               OnePage("/Resources << /Shading << /Sh 5 0 R >> >>", "q 0.7 0.7 -0.7 0.7 100 0 cm /Sh sh Q",
                       {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] "
                        "/BBox [-10000000 20 10000000 60] /Extend [true true] "
                        "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>"}),
               100});
  // Cells of a few pixels: thin lines cover part of a pixel, as in the
  // peers, not whole pixels; also where the cells are few enough to be
  // drawn one by one (7 points).
  f.push_back({"fine hatching in cells of a few pixels",
               OnePage("/Resources << /Pattern << /D 5 0 R /V 6 0 R /S 7 0 R >> >>",
                       "/Pattern cs /D scn 10 10 55 180 re f /V scn 75 10 55 180 re f /S scn 140 10 50 180 re f",
                       {StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 3 3] /XStep 3 /YStep 3 "
                                     "/Resources << >>",
                                     "0 0 0 RG 0.2 w 0 0 m 3 3 l S"),
                        StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 "
                                     "/Resources << >>",
                                     "0 0 0.5 rg 0 0 0.3 4 re f"),
                        StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 7 7] /XStep 7 /YStep 7 "
                                     "/Resources << >>",
                                     "0 0 0 RG 0.2 w 0 0 m 7 7 l 0 3.5 m 7 3.5 l S")}),
               72});
  {
    // Tiling patterns that cannot be painted paint nothing: no steps, no
    // box, and a cell that fills with its own pattern (drawn once, without
    // the fill that refers back to it).
    const std::string cell = "1 0 0 rg 0 0 10 10 re f";
    f.push_back({"tiling patterns that cannot be painted",
                 OnePage("/Resources << /Pattern << /X 5 0 R /B 6 0 R /S 7 0 R /T 8 0 R >> >>",
                         "0 1 0 rg /Pattern cs /X scn 10 10 80 80 re f /B scn 110 10 80 80 re f "
                         "/S scn 10 110 80 80 re f /T scn 110 110 80 80 re f",
                         {StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /Resources << >>",
                                       cell),
                          StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /XStep 20 /YStep 20 "
                                       "/Resources << >>",
                                       cell),
                          StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 "
                                       "/YStep 20 /Resources << /Pattern << /S 7 0 R >> >>",
                                       cell + " /Pattern cs /S scn 10 10 10 10 re f"),
                          StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 2 2] /XStep 2 "
                                       "/YStep 2 /Resources << /Pattern << /T 8 0 R >> >>",
                                       "0 0 1 rg 0 0 1 2 re f /Pattern cs /T scn 0 0 2 2 re f")}),
                 72});
  }
  f.push_back({"tiling pattern whose cells overlap their neighbours",
               OnePage("/Resources << /Pattern << /H 5 0 R >> >>", "/Pattern cs /H scn 10 10 180 180 re f",
                       {StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [-1 -1 5 5] /XStep 4 /YStep 4 "
                               "/Resources << >>",
                               "0 0 0.6 RG 1.2 w -0.5 -0.5 m 4.5 4.5 l S")}),
               144});
  {
    // A 4 x 4 RGB image, an 8 x 8 stencil mask painted in the fill colour,
    // an inline grey image, and an image turned by the matrix.
    std::string rgb;
    for (int i = 0; i < 16; ++i) rgb += {char(i * 16), char(255 - i * 16), char((i % 4) * 80)};
    std::string stencil = "\xFF\x81\xBD\xA5\xA5\xBD\x81\xFF";
    f.push_back({"images",
                 OnePage("/Resources << /XObject << /Im 5 0 R /St 6 0 R >> >>",
                         "q 80 0 0 80 10 110 cm /Im Do Q q 1 0 0 rg 80 0 0 80 110 110 cm /St Do Q "
                         "q 80 0 0 80 10 10 cm BI /W 2 /H 2 /BPC 8 /CS /G ID " +
                             std::string("\x00\x55\xAA\xFF", 4) + " EI Q q 0 60 -60 0 170 30 cm /Im Do Q",
                         {StreamObject("/Type /XObject /Subtype /Image /Width 4 /Height 4 /BitsPerComponent 8 "
                                 "/ColorSpace /DeviceRGB",
                                 rgb),
                          StreamObject("/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 1 /ImageMask true",
                                 stencil)}),
                 72});
  }
  {
    // Stencil masks (an image and an inline one) under pattern fills show
    // the pattern through their painted samples, not the last colour.
    const std::string stencil("\x00\x7E\x42\x5A\x5A\x42\x7E\x00", 8);
    f.push_back({"stencil masks filled with patterns",
                 OnePage("/Resources << /XObject << /St 5 0 R >> /Pattern << /T 6 0 R /S 7 0 R >> >>",
                         "0 g q /Pattern cs /T scn 90 0 0 90 5 105 cm /St Do Q "
                         "q /Pattern cs /S scn 90 0 0 90 105 105 cm /St Do Q "
                         "q /Pattern cs /T scn 90 0 0 90 55 5 cm BI /W 8 /H 8 /IM true ID " + stencil + " EI Q",
                         {StreamObject("/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 1 /ImageMask true",
                                 stencil),
                          StreamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 "
                                 "/Resources << >>",
                                 "1 0 0 rg 0 0 10 10 re f 0 0 1 rg 10 10 10 10 re f"),
                          "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [100 0 200 0] "
                          "/Extend [true true] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 1 0] /C1 [0 0.5 0] "
                          "/N 1 >> >> >>"}),
                 72});
  }
  f.push_back({"strokes under unequal and skewed scales",
               OnePage("", "q 1 0 0 6 0 0 cm 0 0 1 RG 3 w 20 4 m 180 4 l S 20 8 m 20 28 l 100 28 l S "
                           "[6 4] 0 d 1 0 0 RG 40 20 m 180 12 l S Q "
                           "q 4 0 0 1 0 0 cm 0 g 2 w 5 190 m 45 190 l 45 175 l S 1 J 10 165 m 40 165 l S Q "
                           "q 1 0 0.8 1 0 0 cm 0 0.5 0 RG 4 w 1 j 20 60 m 60 100 l 100 60 l S Q"),
               100});
  f.push_back({"rotated and cropped",
               OnePage("/Rotate 90 /CropBox [20 30 180 190]",
                       "1 0 0 rg 20 30 80 40 re f 0 0 1 rg 100 150 80 40 re f 0 g 3 w 20 30 m 180 190 l S"),
               100});
  return f;
}

// The bytes of an installed file; empty when it is missing.
std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The CFF table of an OpenType font; empty when there is none.
std::string CFFTable(const std::string& OTF) {
  auto u16 = [&](size_t at) { return at + 2 <= OTF.size() ? uint8_t(OTF[at]) << 8 | uint8_t(OTF[at + 1]) : 0; };
  auto u32 = [&](size_t at) { return uint32_t(u16(at)) << 16 | uint32_t(u16(at + 2)); };
  const int tables = u16(4);
  for (int i = 0; i < tables; ++i) {
    const size_t entry = 12 + size_t(i) * 16;
    if (OTF.compare(entry, 4, "CFF ") == 0) {
      const size_t offset = u32(entry + 8), length = u32(entry + 12);
      if (offset + length <= OTF.size()) return OTF.substr(offset, length);
    }
  }
  return {};
}

// Pages of text in embedded fonts: a simple TrueType font in every render
// mode with spacing, scaling, rise and adjustments, a text clip, composite
// TrueType and CFF fonts addressed by glyph numbers, and a Type 3 font.
std::vector<Fixture> TextFixtures() {
  std::vector<Fixture> f;
  const std::string sans = ReadFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  const std::string cff = CFFTable(ReadFile("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"));
  std::string widths = "[";
  for (int c = 32; c <= 126; ++c) widths += c == 32 ? "278 " : std::to_string(500 + (c % 7) * 40) + " ";
  widths += "]";
  const std::string simple = "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Sans /FirstChar 32 /LastChar 126 "
                             "/Widths " + widths + " /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>";
  const std::string descriptor = "<< /Type /FontDescriptor /FontName /ABCDEF+Sans /Flags 32 /FontBBox [-200 -300 1200 "
                                 "1000] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 "
                                 "/FontFile2 7 0 R >>";
  if (!sans.empty()) {
    f.push_back({"text in a simple TrueType font",
                 OnePage("/Resources << /Font << /F1 5 0 R >> >>",
                         "BT /F1 22 Tf 8 172 Td (Hello, Text!) Tj 0 -28 Td 2 Tc 6 Tw 80 Tz (a b c) Tj "
                         "0 -28 Td 0 Tc 0 Tw 100 Tz 1 Tr 0 0 1 RG 0.8 w (Stroked) Tj 2 Tr 1 0 0 rg 0 -28 Td "
                         "(Both) Tj 0 Tr 0 g 6 Ts 0 -28 Td [(Ki) 400 (ng) -300 (s)] TJ 0 Ts 3 Tr 120 0 Td (hidden) "
                         "Tj 0 Tr 0.3 0.6 0.2 rg -20 20 Td -14 TL (Quote) ' ET BT 0.2 0 0.6 rg 0.7 0.7 -0.7 0.7 120 30 Tm (Turn) Tj ET",
                         {simple, descriptor, StreamObject("/Length1 " + std::to_string(sans.size()), sans)}),
                 100});
    f.push_back({"text clip of two strings",
                 OnePage("/Resources << /Font << /F1 5 0 R >> >>",
                         "BT /F1 60 Tf 7 Tr 10 120 Td (AB) Tj 0 -70 Td 6 Tr 0 0 1 RG 0 1 0 rg (CD) Tj ET "
                         "1 0 0 rg 0 0 200 100 re f 0 0 1 rg 0 100 200 100 re f",
                         {simple, descriptor, StreamObject("/Length1 " + std::to_string(sans.size()), sans)}),
                 100});
    for (const bool vertical : {false, true}) {
      f.push_back({vertical ? "composite TrueType font, Identity-V" : "composite TrueType font, Identity-H",
                 OnePage("/Resources << /Font << /F0 5 0 R >> >>",
                         std::string(vertical ? "BT /F0 28 Tf 60 190 Td <0024002500260044> Tj 60 0 Td "
                                              : "BT /F0 28 Tf 10 150 Td <002400250026004400450046> Tj 0 -40 Td ") +
                             "3 Tc [<0027> -500 <0028> <0029>] TJ ET",
                         {std::string("<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Sans /Encoding ") +
                              (vertical ? "/Identity-V" : "/Identity-H") + " /DescendantFonts [6 0 R] >>",
                          "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Sans /CIDSystemInfo << /Registry "
                          "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R /DW 600 "
                          "/W [36 [667 667 722] 68 70 556] /CIDToGIDMap /Identity >>",
                          "<< /Type /FontDescriptor /FontName /ABCDEF+Sans /Flags 32 /FontBBox [-200 -300 1200 1000] "
                          "/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 8 0 R >>",
                          StreamObject("/Length1 " + std::to_string(sans.size()), sans)}),
                 100});
    }
  }
  if (!sans.empty()) {
    // Composite fonts with an embedded encoding CMap and a CIDToGIDMap
    // stream: each code goes through the CMap to its CID, the CID through
    // the map to its glyph (Liberation Sans keeps the Macintosh order: a
    // character c is glyph c - 29, the blank glyph 3). Two-byte codes,
    // then one-byte codes whose blank maps to a CID of its own, with word
    // spacing on it.
    const auto cidToGid = [](const std::vector<std::pair<int, int>>& Pairs) {
      int last = 0;
      for (const auto& [cid, gid] : Pairs) last = std::max(last, cid);
      std::string map(size_t(last + 1) * 2, '\0');
      for (const auto& [cid, gid] : Pairs) {
        map[size_t(cid) * 2] = char(gid >> 8);
        map[size_t(cid) * 2 + 1] = char(gid & 0xFF);
      }
      return map;
    };
    const auto cmap = [](const std::string& Name, const std::string& Space, const std::string& Ranges) {
      return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry (Adobe) "
             "/Ordering (Custom) /Supplement 0 >> def /CMapName /" + Name + " def /CMapType 1 def\n"
             "1 begincodespacerange " + Space + " endcodespacerange\n" + Ranges +
             "\nendcmap CMapName currentdict /CMap defineresource pop end end";
    };
    const auto compositeWithOwnMaps = [&](const std::string& Name, const std::string& Content,
                                          const std::string& CMap, const std::string& Widths,
                                          const std::string& Map) {
      return OnePage("/Resources << /Font << /F0 5 0 R >> >>", Content,
                     {"<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Sans /Encoding 9 0 R /DescendantFonts [6 0 R] >>",
                      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Sans /CIDSystemInfo << /Registry "
                      "(Adobe) /Ordering (Custom) /Supplement 0 >> /FontDescriptor 7 0 R /DW 500 /W " + Widths +
                          " /CIDToGIDMap 10 0 R >>",
                      "<< /Type /FontDescriptor /FontName /ABCDEF+Sans /Flags 4 /FontBBox [-200 -300 1200 1000] "
                      "/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 8 0 R >>",
                      StreamObject("/Length1 " + std::to_string(sans.size()), sans),
                      StreamObject("/Type /CMap /CMapName /" + Name + " /CIDSystemInfo << /Registry (Adobe) "
                                   "/Ordering (Custom) /Supplement 0 >>", CMap),
                      StreamObject("", Map)});
    };
    f.push_back({"composite font with its own CMap and CIDToGIDMap",
                 compositeWithOwnMaps(
                     "Custom-H", "BT /F0 26 Tf 10 150 Td <0101010201030103010401000105010401060103010701> Tj ET",
                     cmap("Custom-H", "<0000> <FFFF>", "1 begincidrange <0100> <01FF> 1000 endcidrange"),
                     "[1000 [278 722 556 222 556 944 333 556]]",
                     cidToGid({{1000, 3}, {1001, 43}, {1002, 72}, {1003, 79}, {1004, 82}, {1005, 58}, {1006, 85},
                               {1007, 71}})),
                 100});
    std::vector<std::pair<int, int>> letters{{2000, 3}};
    for (int k = 0; k < 26; ++k) letters.push_back({2001 + k, 68 + k});
    f.push_back({"composite font with a one-byte CMap mapping its blank",
                 compositeWithOwnMaps(
                     "OneByte-H",
                     "BT /F0 30 Tf 10 160 Td (a b c d e f g) Tj 0 -40 Td (quick brown fox) Tj 0 -40 Td 12 Tw "
                     "(h i j k l m) Tj ET",
                     cmap("OneByte-H", "<00> <FF>", "2 begincidrange <20> <20> 2000 <61> <7A> 2001 endcidrange"),
                     "[2000 [278 556 556 500 556 556 278 556 556 222 222 500 222 833 556 556 556 556 333 500 278 "
                     "556 500 722 500 500 500]]",
                     cidToGid(letters)),
                 100});
  }
  if (!cff.empty()) {
    f.push_back({"composite CFF font, Identity-H",
                 OnePage("/Resources << /Font << /F0 5 0 R >> >>",
                         "BT /F0 28 Tf 10 150 Td <0022002300240025002600270028> Tj 0 -40 Td 50 Tz "
                         "<0042004300440045> Tj ET",
                         {"<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Nimbus /Encoding /Identity-H "
                          "/DescendantFonts [6 0 R] >>",
                          "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /ABCDEF+Nimbus /CIDSystemInfo << "
                          "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R /DW 600 >>",
                          "<< /Type /FontDescriptor /FontName /ABCDEF+Nimbus /Flags 32 /FontBBox [-200 -300 1200 "
                          "1000] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /FontFile3 8 0 R >>",
                          StreamObject("/Subtype /CIDFontType0C", cff)}),
                 100});
  }
  // Standard fonts without a program, with and without a descriptor and
  // under Windows alias names: the references draw them with the URW
  // clones of Helvetica, Times and Courier.
  f.push_back({"standard fonts without a program",
               OnePage("/Resources << /Font << /H 5 0 R /T 6 0 R /C 7 0 R /A 8 0 R >> >>",
                       "BT /H 18 Tf 8 176 Td (Helvetica: Quick fox) Tj /T 18 Tf 0 -26 Td (Times Bold: jumps) Tj "
                       "/C 16 Tf 0 -26 Td (Courier: lazy dog) Tj /A 18 Tf 0 -26 Td (Arial Italic: Wave) Tj "
                       "/T 26 Tf 0 -34 Td (ABCabc 0123) Tj ET",
                       {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
                        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold /Encoding /WinAnsiEncoding "
                        "/FontDescriptor 9 0 R >>",
                        "<< /Type /Font /Subtype /TrueType /BaseFont /CourierNewPSMT /Encoding /WinAnsiEncoding >>",
                        "<< /Type /Font /Subtype /TrueType /BaseFont /Arial,Italic /Encoding /WinAnsiEncoding >>",
                        "<< /Type /FontDescriptor /FontName /Times-Bold /Flags 34 /FontBBox [-168 -218 1000 935] "
                        "/ItalicAngle 0 /Ascent 683 /Descent -217 /CapHeight 662 /StemV 139 >>"}),
               100});
  std::string type3Gap;
  for (int c = 33; c < 97; ++c) type3Gap += "0 ";
  // A Type 3 font (object 5, its glyph procedures 6 and 7).
  const std::vector<std::string> type3 = {
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 100 100] /FontMatrix [0.01 0 0 0.01 0 0] "
      "/CharProcs << /sq 6 0 R /tri 7 0 R >> /Encoding << /Type /Encoding /Differences "
      "[32 /space 97 /sq /tri] >> /FirstChar 32 /LastChar 98 /Widths [50 " +
          type3Gap + "100 80] >>",
      StreamObject("", "100 0 0 0 90 90 d1 5 5 80 80 re f"),
      StreamObject("", "80 0 d0 0 1 0 rg 0 0 m 70 0 l 35 80 l f 0 0 0 RG 4 w 0 0 m 70 0 l S")};
  f.push_back({"Type 3 font",
               OnePage("/Resources << /Font << /T3 5 0 R >> >>",
                       "BT 0.8 0.1 0.1 rg 0 0 1 RG /T3 20 Tf 10 150 Td (abab) Tj 0 -50 Td 150 Tz 5 Tc "
                       "[(ba) -500 (ab)] TJ 100 Tz 0 Tc 0.1 0.5 0.9 rg 0 -50 Td 10 Tw (a b) Tj ET",
                       type3),
               100});
  // Invisible Type 3 text (mode 3) runs no glyph procedure; in mode 7 the
  // procedures paint and add nothing to the clip.
  f.push_back({"Type 3 font in the invisible modes",
               OnePage("/Resources << /Font << /T3 5 0 R >> >>",
                       "BT 0.8 0.1 0.1 rg /T3 30 Tf 3 Tr 10 150 Td (abab) Tj 7 Tr 0 -50 Td (ab) Tj 0 Tr (ba) Tj ET "
                       "0 0 1 rg 0 0 200 60 re f",
                       type3),
               100});
  // A graphics-state Font selects the font at gs: a form drawn next shows
  // its text in it, not in the font of the last Tf.
  {
    std::vector<std::string> objects = type3;
    objects.push_back(StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << >>",
                                   "0 0.4 0 rg BT 10 80 Td (abba) Tj ET"));
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    f.push_back({"graphics-state font taking effect at gs",
                 OnePage("/Resources << /Font << /T3 5 0 R /H 9 0 R >> /XObject << /Fm 8 0 R >> /ExtGState << "
                         "/Squares << /Type /ExtGState /Font [5 0 R 24] >> >> >>",
                         "BT /H 30 Tf 10 150 Td (abba) Tj ET /Squares gs /Fm Do BT 10 20 Td (ab) Tj ET",
                         objects),
                 100});
  }
  return f;
}

void CheckFixtures(const std::vector<Fixture>& Fixtures) {
  testing::ScratchFolder scratch("pdftoppm", "quendral-render");
  if (!scratch.available()) GTEST_SKIP() << "pdftoppm missing";
  RegisterPageRenderer();
  for (const Fixture& fixture : Fixtures) {
    TVelcaniPDFLibrary1311 engine;
    TMemoryStream source(fixture.pdf);
    ASSERT_EQ(engine.LoadFromStream(source, u""), 1) << fixture.name;
    TMemoryStream bmp;
    ASSERT_EQ(engine.RenderPageToStream(fixture.dpi, 1, 0, bmp), 1) << fixture.name;
    EXPECT_EQ(engine.FLastRenderError, "") << fixture.name;
    TRGBPicture ours, reference;
    ASSERT_TRUE(ours.LoadBMP(std::string(bmp.Bytes()))) << fixture.name;

    scratch.Write("page.pdf", fixture.pdf);
    // To look at a fixture: QUENDRAL_KEEP_FIXTURES=folder keeps its file there.
    if (const char* keep = std::getenv("QUENDRAL_KEEP_FIXTURES"))
      std::ofstream(std::string(keep) + "/" + fixture.name + ".pdf", std::ios::binary) << fixture.pdf;
    // pdftoppm is the reference; where it differs (it rounds tiling
    // patterns and thin strokes its own way), mutool may vouch instead.
    const std::string file = scratch.path("page.pdf").string(), ref = scratch.path("ref").string();
    const std::string dpi = std::to_string(fixture.dpi);
    ASSERT_EQ(std::system(("pdftoppm -q -cropbox -r " + dpi + " -singlefile '" + file + "' '" + ref + "'").c_str()), 0);
    ASSERT_TRUE(reference.LoadPPM(ref + ".ppm")) << fixture.name;
    auto passes = [](const TPageMetrics& x) { return x.SameSize && x.ShareOff <= 0.005 && x.MeanError <= 8; };
    TPageMetrics m = ComparePictures(ours, reference);
    if (!passes(m) && std::system(("mutool draw -q -c rgb -r " + dpi + " -F pnm -o '" + ref + "2.ppm' '" + file +
                              "' 1 2>/dev/null").c_str()) == 0) {
      TRGBPicture second;
      ASSERT_TRUE(second.LoadPPM(ref + "2.ppm")) << fixture.name;
      const TPageMetrics n = ComparePictures(ours, second);
      if (passes(n)) m = n;
    }
    EXPECT_TRUE(m.SameSize) << fixture.name;
    EXPECT_LE(m.ShareOff, 0.005) << fixture.name;
    EXPECT_LE(m.MeanError, 8) << fixture.name;
  }
}

TEST(RenderFixtures, PagesMatchTheReference) { CheckFixtures(Fixtures()); }

TEST(RenderFixtures, TextPagesMatchTheReference) { CheckFixtures(TextFixtures()); }

// A tiling pattern without a tiling type or paint type it can be drawn by
// paints nothing, neither its cells nor a box in the colour set before.
TEST(RenderFixtures, TilingPatternsWithoutTheirTypesPaintNothing) {
  const std::string cell = "1 0 0 rg 0 0 10 10 re f";
  const std::string box = "/BBox [0 0 20 20] /XStep 20 /YStep 20 /Resources << >>";
  for (const std::string& types : {std::string("/PaintType 1"), std::string("/PaintType 1 /TilingType 4"),
                                   std::string("/TilingType 1"), std::string("/TilingType 1 /PaintType 3")}) {
    SCOPED_TRACE(types);
    const std::string file = OnePage("/Resources << /Pattern << /P 5 0 R >> >>",
                                     "0 1 0 rg /Pattern cs /P scn 10 10 180 180 re f",
                                     {StreamObject("/PatternType 1 " + types + " " + box, cell)});
    std::string error;
    const TRGBPicture page = testing::RenderThroughFacade(file, 72, error);
    ASSERT_EQ(page.Width, 200);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(std::all_of(page.Pixels.begin(), page.Pixels.end(), [](uint8_t v) { return v == 255; }));
  }
}

// Filled glyphs are painted from the document's glyph masks; glyphs that
// fill and clip (mode 4) are filled as paths. Both land on the same pixels,
// within the rounding of the two ways: lines of repeated glyphs at many
// sub-pixel places, in colour, under a curved clip and one of whole pixels.
// (Each text object is inside q and Q: the clip of mode 4 ends there.)
TEST(RenderFixtures, FilledGlyphsFromMasksMatchTheirOutlines) {
  const std::string sans = ReadFile("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
  if (sans.empty()) GTEST_SKIP() << "Liberation Sans missing";
  const std::string font = "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Sans /FirstChar 32 /LastChar 126 "
                           "/Widths [" + [] {
                             // Wide enough that no two glyphs overlap (where
                             // they do, a fill of their union and masks laid
                             // one over the other differ).
                             std::string w;
                             for (int c = 32; c <= 126; ++c) w += std::to_string(1000 + (c % 5) * 37) + " ";
                             return w;
                           }() + "] /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>";
  const std::string descriptor = "<< /Type /FontDescriptor /FontName /ABCDEF+Sans /Flags 32 /FontBBox [-200 -300 1200 "
                                 "1000] /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 "
                                 "/FontFile2 7 0 R >>";
  const std::string program = StreamObject("/Length1 " + std::to_string(sans.size()), sans);
  auto page = [&](int mode) {
    const std::string tr = std::to_string(mode) + " Tr ";
    return OnePage("/Resources << /Font << /F1 5 0 R >> >>",
                   "q BT /F1 11 Tf " + tr + "5 180 Td (eeeeeaaaaasssss mmmm .,;:!) Tj 0 -14 Td 0.13 Tc "
                   "(eeeeeaaaaasssss mmmm) Tj ET Q "
                   "q 20 100 m 100 60 l 150 140 l h W n BT /F1 17 Tf " + tr + "0.8 0.1 0.3 rg 3 120 Td "
                   "(Wave wave wave) Tj ET Q "
                   "q 10 10 100 40 re W n BT /F1 23 Tf " + tr + "0 0 1 rg 2 20 Td (Boxed glyphs) Tj ET Q",
                   {font, descriptor, program});
  };
  std::string error;
  for (const double dpi : {72.0, 150.0, 97.0}) {
    SCOPED_TRACE(dpi);
    const TRGBPicture masks = testing::RenderThroughFacade(page(0), dpi, error);
    const TRGBPicture paths = testing::RenderThroughFacade(page(4), dpi, error);
    ASSERT_EQ(masks.Width, paths.Width);
    ASSERT_EQ(masks.Pixels.size(), paths.Pixels.size());
    size_t differing = 0, inked = 0;
    int largest = 0;
    for (size_t i = 0; i < masks.Pixels.size(); ++i) {
      const int d = std::abs(int(masks.Pixels[i]) - int(paths.Pixels[i]));
      differing += d > 0;
      inked += paths.Pixels[i] != 255;
      largest = std::max(largest, d);
    }
    EXPECT_GT(inked, 1000u);
    EXPECT_LE(largest, 8);
    EXPECT_LE(differing, inked / 50);
  }
}

}  // namespace
}  // namespace pdf
