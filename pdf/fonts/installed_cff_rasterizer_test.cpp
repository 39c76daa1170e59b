#include "pdf/fonts/installed_cff_rasterizer.h"

#include <gtest/gtest.h>

#include "pdf/fonts/font_program_loaders.h"
#include "pdf/fonts/font_test_util.h"

namespace pdf {
namespace {

using namespace fonttest;

constexpr TPDFXForm kIdentity{1, 0, 0, 1, 0, 0};

// The Helvetica clone read as an sfnt and as a CFF program; null when the
// URW fonts are not installed.
std::unique_ptr<TPDFInstalledCFFRasterizer> Clone() {
  auto tables = std::make_unique<TPDFTrueTypeRasterizer2>();
  sysfont::FontRequest font;
  font.family = "Helvetica";
  if (!tables->LoadFromFont(font) || !tables->HasCFFTable()) return nullptr;
  TPDFLoadedFontProgram cff = LoadCFFProgram(tables->FontData().substr(tables->FontDataOffset()), {});
  if (!cff.Rasterizer) return nullptr;
  return std::make_unique<TPDFInstalledCFFRasterizer>(std::move(cff.Rasterizer), std::move(tables));
}

// Names the program lists draw as they are; other names of the same glyph
// (by Unicode value) draw the same outline; unknown names draw nothing.
TEST(InstalledCFFRasterizer, NamesOutsideTheProgramGoThroughTheCmap) {
  auto r = Clone();
  if (!r) GTEST_SKIP() << "no CFF-flavoured Helvetica clone installed";
  EXPECT_EQ(r->Kind(), TPDFRasterizerKind::rkType1);
  EXPECT_EQ(r->SystemFamily(), "Nimbus Sans");
  const auto draw = [&](std::string_view Name, bool& Found) {
    RecordingCanvas canvas;
    Found = r->RenderToCanvas(0, 0, canvas, kIdentity, Name, TPDFEncodingVector::peStandard);
    return canvas.commands;
  };
  bool found = false;
  const std::vector<std::string> listed = draw("afii10017", found);  // Cyrillic A as the program names it
  EXPECT_TRUE(found);
  EXPECT_FALSE(listed.empty());
  EXPECT_EQ(draw("uni0410", found), listed);
  EXPECT_TRUE(found);
  const std::vector<std::string> aogonek = draw("Aogonek", found);
  EXPECT_EQ(draw("uni0104", found), aogonek);
  EXPECT_TRUE(draw("no-such-glyph", found).empty());
  EXPECT_FALSE(found);
  EXPECT_TRUE(draw(".notdef", found).empty());
  EXPECT_FALSE(found);
}

}  // namespace
}  // namespace pdf
