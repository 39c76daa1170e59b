#include "pdf/fonts/symbol_font_rasterizer.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>

#include "pdf/fonts/font_test_util.h"

namespace pdf {
namespace {

TEST(SymbolFontKind, NamesAsWritersSpellThem) {
  const std::pair<const char*, TPDFSymbolFontKind> cases[] = {
      {"Wingdings", TPDFSymbolFontKind::sfWingdings},
      {"Wingdings-Regular", TPDFSymbolFontKind::sfWingdings},
      {"ABCDEF+Wingdings,Bold", TPDFSymbolFontKind::sfWingdings},
      {"WINGDINGS", TPDFSymbolFontKind::sfWingdings},
      {"Wingdings 2", TPDFSymbolFontKind::sfWingdings2},
      {"Wingdings2", TPDFSymbolFontKind::sfWingdings2},
      {"Wingdings3-Regular", TPDFSymbolFontKind::sfWingdings3},
      {"Webdings", TPDFSymbolFontKind::sfWebdings},
      {"Wingdings4", TPDFSymbolFontKind::sfNone},
      {"WingdingsX", TPDFSymbolFontKind::sfNone},
      {"Symbol", TPDFSymbolFontKind::sfNone},
      {"", TPDFSymbolFontKind::sfNone},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(SymbolFontKindOf(name), kind) << name;
}

TEST(SymbolFontKind, UnicodeOfCommonCodes) {
  const std::tuple<TPDFSymbolFontKind, int, uint32_t> cases[] = {
      {TPDFSymbolFontKind::sfWingdings, 0x6C, 0x26AB},   {TPDFSymbolFontKind::sfWingdings, 0xA7, 0x25AA},
      {TPDFSymbolFontKind::sfWingdings, 0xFC, 0x2713},   {TPDFSymbolFontKind::sfWingdings, 0x21, 0x1F589},
      {TPDFSymbolFontKind::sfWingdings2, 0x52, 0x2611},  {TPDFSymbolFontKind::sfWingdings3, 0x75, 0x25B6},
      {TPDFSymbolFontKind::sfWebdings, 0x61, 0x2714},    {TPDFSymbolFontKind::sfWingdings, 0x10, 0},
      {TPDFSymbolFontKind::sfNone, 0x6C, 0},
  };
  for (const auto& [kind, code, unicode] : cases) EXPECT_EQ(SymbolFontUnicode(kind, uint8_t(code)), unicode) << code;
}

// FreeType's glyph of a character (a symbol font's symbol codes when it
// has no Unicode cmap); 0 for none.
unsigned FreeTypeGlyph(const char* File, uint32_t Code) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  unsigned glyph = 0;
  if (FT_Init_FreeType(&library) != 0) return 0;
  if (FT_New_Face(library, File, 0, &face) == 0) {
    if (!face->charmap) FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
    glyph = FT_Get_Char_Index(face, Code);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return glyph;
}

// Codes the installed font of the same codes has come from it; others
// from the first stand-in that has their character; characters nobody has
// draw nothing.
TEST(SymbolFontRasterizer, EachCodeComesFromTheFirstFontThatHasIt) {
  const char* wine = "/usr/share/wine/fonts/wingding.ttf";
  const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(wine) || !std::filesystem::exists(dejavu)) GTEST_SKIP() << "fonts not installed";
  TPDFSymbolFontRasterizer wingdings(TPDFSymbolFontKind::sfWingdings, {});
  EXPECT_EQ(wingdings.SystemFamily(), "Wingdings");
  struct Case {
    int code;
    int font;  // 0 Wine's Wingdings, 1 DejaVu Sans, -1 none
    unsigned glyph;
  };
  const Case cases[] = {
      {0x6C, 0, FreeTypeGlyph(wine, 0xF06C)},
      {0xD8, 0, FreeTypeGlyph(wine, 0xF0D8)},
      {0x4A, 1, FreeTypeGlyph(dejavu, 0x263A)},
      {0x22, 1, FreeTypeGlyph(dejavu, 0x2702)},
      {0x21, -1, 0},  // U+1F589, in no installed font here
  };
  for (const Case& c : cases) {
    const auto drawn = wingdings.GlyphOf("CID:" + std::to_string(c.code));
    EXPECT_EQ(drawn.Font, c.font) << c.code;
    if (c.font >= 0) {
      EXPECT_GT(c.glyph, 0u) << c.code;
      EXPECT_EQ(drawn.Glyph, int32_t(c.glyph)) << c.code;
    }
    fonttest::RecordingCanvas canvas;
    EXPECT_EQ(wingdings.RenderToCanvas(0, 0, canvas, {1, 0, 0, 1, 0, 0}, "CID:" + std::to_string(c.code),
                                       TPDFEncodingVector::peStandard),
              c.font >= 0)
        << c.code;
  }
  // Wingdings 2 has no font of its own: its check box comes from DejaVu Sans.
  TPDFSymbolFontRasterizer second(TPDFSymbolFontKind::sfWingdings2, {});
  EXPECT_EQ(second.SystemFamily(), "");
  EXPECT_EQ(second.GlyphOf("CID:82").Glyph, int32_t(FreeTypeGlyph(dejavu, 0x2611)));
  EXPECT_EQ(second.GlyphOf("l").Font, -1);
  EXPECT_EQ(second.GlyphOf("CID:999").Font, -1);
  // Widths come from the font that draws each code.
  TPDFCharsetWidths widths{};
  widths[0x21] = 123;
  wingdings.GetWidths(TPDFSymbolFontRasterizer::CodeNames(), widths);
  EXPECT_GT(widths[0x6C], 0);
  EXPECT_GT(widths[0x4A], 0);
  EXPECT_EQ(widths[0x21], 123);
}

}  // namespace
}  // namespace pdf
