#include "pdf/fonts/truetype_parser.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/fonts/font_test_util.h"
#include "pdf/fonts/truetype_rasterizer.h"

namespace pdf {
namespace {

using namespace fonttest;

// ---- FreeType as the oracle

struct FreeTypeFont {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FreeTypeFont(const std::string& data, int index) {
    FT_Init_FreeType(&library);
    FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()), FT_Long(data.size()), index, &face);
  }
  ~FreeTypeFont() {
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
};

// An outline as points with on-curve flags and contour ends, in font units.
struct Outline {
  std::vector<double> x, y;
  std::vector<bool> on;
  std::vector<int> ends;
  bool transformed = false;  // a component was scaled: coordinates may differ by rounding
};

void Flatten(const TPDFTrueTypeParser& p, int32_t glyph, const TPDFXForm& m, Outline& out, int depth) {
  const TPDFTTGlyph g = p.GetGlyphData(glyph);
  if (g.numberOfContours > 0) {
    const int base = static_cast<int>(out.x.size());
    for (size_t i = 0; i < g.Points.size(); ++i) {
      const TPDFDoublePoint q = TransformPoint(m, {double(g.Points[i].X), double(g.Points[i].Y)});
      out.x.push_back(q.X);
      out.y.push_back(q.Y);
      out.on.push_back(g.Flags[i] & 1);
    }
    for (uint16_t e : g.endPtsOfContours) out.ends.push_back(base + e);
    return;
  }
  if (depth > 16) return;
  for (const TPDFTTComposite& c : g.Composites) {
    TPDFXForm cm{c.xscale, c.scale01, c.scale10, c.yscale, double(c.argument1), double(c.argument2)};
    if (c.xscale != 1 || c.yscale != 1 || c.scale01 != 0 || c.scale10 != 0) out.transformed = true;
    Flatten(p, c.glyphIndex, MultiplyXForm(cm, m), out, depth + 1);
  }
}

// The left side bearing of a glyph from hmtx, read directly: FreeType
// moves an outline horizontally so that its xMin equals this bearing.
int LeftSideBearing(const std::string& data, const TPDFTrueTypeParser& p, int gid) {
  const TPDFTTDirectoryEntry* hmtx = p.FindTable("hmtx");
  if (!hmtx) return 0;
  const int metrics = p.GetHheaTable().numberOfHMetrics;
  const size_t at = gid < metrics ? hmtx->offset + 4 * size_t(gid) + 2 : hmtx->offset + 4 * size_t(metrics) + 2 * size_t(gid - metrics);
  if (at + 2 > data.size() || at + 2 > size_t(hmtx->offset) + hmtx->length) return 0;
  return int16_t((uint8_t(data[at]) << 8) | uint8_t(data[at + 1]));
}

// Whether the glyph and all its components have a left side bearing equal
// to their xMin. FreeType places an outline so that its origin is the first
// phantom point (xMin - lsb, passed on by USE_MY_METRICS components): for
// glyphs whose metrics disagree with their outline it moves the outline
// horizontally as a whole.
bool ConsistentMetrics(const std::string& data, const TPDFTrueTypeParser& p, int gid, int depth = 0) {
  const TPDFTTGlyph g = p.GetGlyphData(gid);
  if (LeftSideBearing(data, p, gid) != g.xMin) return false;
  if (depth > 8) return true;
  for (const TPDFTTComposite& c : g.Composites) {
    if (!ConsistentMetrics(data, p, c.glyphIndex, depth + 1)) return false;
  }
  return true;
}

// FreeType's decomposition of an outline as M/L/Q commands (no closes).
struct Decomposed {
  std::vector<RecordingCanvas::Command> commands;
};
int DMove(const FT_Vector* to, void* user) {
  static_cast<Decomposed*>(user)->commands.push_back({'M', {double(to->x), double(to->y)}});
  return 0;
}
int DLine(const FT_Vector* to, void* user) {
  static_cast<Decomposed*>(user)->commands.push_back({'L', {double(to->x), double(to->y)}});
  return 0;
}
int DConic(const FT_Vector* c, const FT_Vector* to, void* user) {
  static_cast<Decomposed*>(user)->commands.push_back({'Q', {double(c->x), double(c->y), double(to->x), double(to->y)}});
  return 0;
}
int DCubic(const FT_Vector*, const FT_Vector*, const FT_Vector*, void* user) {
  static_cast<Decomposed*>(user)->commands.push_back({'C', {}});
  return 0;
}

// Whether a recorded glyph shape (glyph space, closes after each contour)
// equals FreeType's decomposition of the unscaled outline after the upem
// scale, within FreeType's midpoint truncation and the origin shift.
bool ShapeMatches(const TPDFGlyphOutline& shape, const FT_Outline& outline, double scale, double shift) {
  Decomposed d;
  FT_Outline_Funcs funcs{DMove, DLine, DConic, DCubic, 0, 0};
  FT_Outline copy = outline;
  if (FT_Outline_Decompose(&copy, &funcs, &d) != 0) return false;
  RecordingCanvas ours;
  shape.Replay(ours, TPDFXForm{1, 0, 0, 1, 0, 0});
  size_t k = 0;
  const double tolerance = 0.5 * scale + 1e-9;
  for (const auto& c : ours.raw) {
    if (c.kind == 'Z') continue;
    if (k >= d.commands.size()) return false;
    const auto& f = d.commands[k++];
    if (c.kind != f.kind) return false;
    for (int v = 0; v < (c.kind == 'Q' ? 4 : 2); ++v) {
      const double theirs = (f.v[v] - (v % 2 == 0 ? shift : 0)) * scale;
      if (std::abs(c.v[v] - theirs) > tolerance) return false;
    }
  }
  return k == d.commands.size();
}

// Compares every glyph's points, contours, advance, post name and the
// Unicode cmap with FreeType's unscaled data; also the rasterizer's shape
// with FreeType's decomposition. Returns the number of glyphs compared.
int CompareWithFreeType(const std::string& data, uint32_t faceOffset, int faceIndex, const std::string& label) {
  TPDFTrueTypeParser parser;
  EXPECT_TRUE(parser.Load(data, faceOffset)) << label;
  FreeTypeFont ft(data, faceIndex);
  EXPECT_NE(ft.face, nullptr) << label;
  if (!ft.face) return 0;
  EXPECT_EQ(parser.GlyphCount(), ft.face->num_glyphs) << label;
  EXPECT_EQ(parser.UnitsPerEm(), ft.face->units_per_EM) << label;
  const double scale = 1000.0 / parser.UnitsPerEm();

  TPDFTrueTypeRasterizer2 rasterizer;
  rasterizer.LoadFromProgram(data, faceOffset);

  int mismatches = 0;
  for (int gid = 0; gid < ft.face->num_glyphs && mismatches < 5; ++gid) {
    if (FT_Load_Glyph(ft.face, FT_UInt(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
    const FT_Outline& o = ft.face->glyph->outline;
    Outline ours;
    Flatten(parser, gid, TPDFXForm{1, 0, 0, 1, 0, 0}, ours, 0);
    const double tolerance = ours.transformed ? 1.0 : 0.0;
    // A uniform horizontal shift only where the metrics disagree with the outline.
    const double shift = o.n_points > 0 && !ours.x.empty() && !ConsistentMetrics(data, parser, gid)
                             ? std::round(o.points[0].x - ours.x[0])
                             : 0;
    bool same = ours.x.size() == size_t(o.n_points) && ours.ends.size() == size_t(o.n_contours);
    for (int c = 0; same && c < o.n_contours; ++c) same = ours.ends[size_t(c)] == o.contours[c];
    int i = 0;
    for (; same && i < o.n_points; ++i) {
      same = std::abs(ours.x[size_t(i)] + shift - o.points[i].x) <= tolerance &&
             std::abs(ours.y[size_t(i)] - o.points[i].y) <= tolerance &&
             ours.on[size_t(i)] == ((FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON));
    }
    if (!same) {
      ADD_FAILURE() << label << " glyph " << gid << ": points differ (" << ours.x.size() << " vs " << o.n_points
                    << ") at " << i - 1 << " shift " << shift << ": "
                    << (i > 0 && size_t(i) <= ours.x.size() ? ours.x[size_t(i - 1)] : 0) << " vs "
                    << (i > 0 ? o.points[i - 1].x : 0);
      ++mismatches;
      continue;
    }
    // The rasterizer's shape in glyph space against FreeType's
    // decomposition, which takes midpoints in whole font units; the
    // rasterizer places the outline by the metrics as FreeType does.
    if (!ShapeMatches(*rasterizer.GlyphShape("GID:" + std::to_string(gid)), o, scale, 0)) {
      ADD_FAILURE() << label << " glyph " << gid << ": shape differs";
      ++mismatches;
    }
    // Advance in 1/1000 em.
    const int32_t advance = static_cast<int32_t>(ft.face->glyph->metrics.horiAdvance * 1000 / parser.UnitsPerEm());
    if (parser.GetWidth(gid) != advance) {
      ADD_FAILURE() << label << " glyph " << gid << ": width " << parser.GetWidth(gid) << " vs " << advance;
      ++mismatches;
    }
    // Post name.
    if (FT_HAS_GLYPH_NAMES(ft.face)) {
      char name[256] = {};
      FT_Get_Glyph_Name(ft.face, FT_UInt(gid), name, sizeof name);
      if (parser.PostName(gid) != name) {
        ADD_FAILURE() << label << " glyph " << gid << ": name " << parser.PostName(gid) << " vs " << name;
        ++mismatches;
      }
    }
  }

  // The Unicode cmap.
  const int32_t table = parser.Findcmap(3, 1);
  if (table >= 0 && FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE) == 0) {
    FT_UInt gid = 0;
    int mapped = 0;
    for (FT_ULong code = FT_Get_First_Char(ft.face, &gid); gid != 0; code = FT_Get_Next_Char(ft.face, code, &gid)) {
      if (code > 0xFFFF) continue;
      ++mapped;
      if (parser.Getcmap(table).GlyphOfCode(uint32_t(code)) != int32_t(gid)) {
        ADD_FAILURE() << label << " U+" << std::hex << code << ": glyph " << std::dec
                      << parser.Getcmap(table).GlyphOfCode(uint32_t(code)) << " vs " << gid;
        if (++mismatches > 10) break;
      }
    }
    EXPECT_GT(mapped, 0) << label;
  }
  EXPECT_EQ(mismatches, 0) << label;
  (void)scale;
  return ft.face->num_glyphs;
}

std::vector<std::string> FontsIn(const std::string& dir) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".ttf") files.push_back(e.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(TrueTypeParser, EveryGlyphOfLiberationEqualsFreeType) {
  const auto files = FontsIn("/usr/share/fonts/truetype/liberation2");
  if (files.empty()) GTEST_SKIP() << "Liberation is not installed";
  for (const auto& file : files) CompareWithFreeType(ReadFile(file), 0, 0, file);
}

TEST(TrueTypeParser, EveryGlyphOfDejaVuEqualsFreeType) {
  const auto files = FontsIn("/usr/share/fonts/truetype/dejavu");
  if (files.empty()) GTEST_SKIP() << "DejaVu is not installed";
  for (const auto& file : files) CompareWithFreeType(ReadFile(file), 0, 0, file);
}

TEST(TrueTypeParser, CollectionMembersEqualFreeType) {
  const std::string a = ReadFile("/usr/share/fonts/truetype/liberation2/LiberationSerif-Italic.ttf");
  const std::string b = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
  if (a.empty() || b.empty()) GTEST_SKIP() << "fonts not installed";
  const std::string ttc = BuildCollection({a, b});
  // Loading the collection file itself uses its first font.
  TPDFTrueTypeParser first;
  ASSERT_TRUE(first.Load(ttc));
  EXPECT_EQ(first.GetTtcfTable().numFonts, 2u);
  EXPECT_EQ(first.GlyphCount(), FreeTypeFont(a, 0).face->num_glyphs);
  CompareWithFreeType(ttc, 0, 0, "collection member 0");
  const uint32_t second = (uint32_t(uint8_t(ttc[16])) << 24) | (uint32_t(uint8_t(ttc[17])) << 16) |
                          (uint32_t(uint8_t(ttc[18])) << 8) | uint32_t(uint8_t(ttc[19]));
  CompareWithFreeType(ttc, second, 1, "collection member 1");
}

// ---- Edge cases on small generated fonts

TEST(TrueTypeParser, HeadDefaultsAndUnitsPerEmOutOfRange) {
  FontSpec spec;
  spec.glyphs = {"", SimpleGlyph({{{0, 0, true}, {10, 0, true}, {0, 10, true}}})};
  spec.withHead = false;
  TPDFTrueTypeParser p;
  ASSERT_TRUE(p.Load(BuildFont(spec)));
  EXPECT_EQ(p.UnitsPerEm(), 2048);
  for (uint16_t upem : {0, 15, 16385}) {
    spec.withHead = true;
    spec.unitsPerEm = upem;
    spec.advances = {500, 1000};
    ASSERT_TRUE(p.Load(BuildFont(spec)));
    EXPECT_EQ(p.UnitsPerEm(), 1000) << upem;
    EXPECT_EQ(p.GetWidth(1), 1000) << upem;
  }
}

TEST(TrueTypeParser, WidthsOutsideTheTable) {
  FontSpec spec;
  spec.glyphs = {"", "", ""};
  spec.advances = {100, 200};
  TPDFTrueTypeParser p;
  ASSERT_TRUE(p.Load(BuildFont(spec)));
  EXPECT_EQ(p.GetWidth(-1), 750);
  EXPECT_EQ(p.GetWidth(1), 200);
  EXPECT_EQ(p.GetWidth(5), 200);
}

TEST(TrueTypeParser, PostTableVersions) {
  FontSpec spec;
  spec.glyphs = {"", "", "", "", "", "", ""};
  spec.post = Post2({".notdef", "space", "a", "b", "own", "x", "y"}, {0, 3, 68, 69, -1, -1, -1});
  TPDFTrueTypeParser p;
  ASSERT_TRUE(p.Load(BuildFont(spec)));
  EXPECT_EQ(p.PostName(1), "space");
  EXPECT_EQ(p.PostName(4), "own");  // index 258: the first string
  EXPECT_EQ(p.PostName(6), "y");
  EXPECT_EQ(p.HasPostName("b"), 3);
  // Version 3.0 has no names; with a cmap the list still has one per glyph.
  Bytes post3;
  post3.U32(0x00030000).U32(0).I16(0).I16(0).U32(0).U32(0).U32(0).U32(0).U32(0);
  spec.post = post3.data;
  spec.cmap = Cmap({{3, 1, Format4({{32, 32, -29}})}});
  ASSERT_TRUE(p.Load(BuildFont(spec)));
  EXPECT_EQ(p.PostCount(), 7);
  EXPECT_EQ(p.PostName(1), "");
  EXPECT_FALSE(p.HasPostNames());
  EXPECT_EQ(p.Getcmap(p.Findcmap(3, 1)).GlyphOfCode(32), 3);  // idDelta -29
}

TEST(TrueTypeParser, OverlappingFormat4SegmentsMapEachCodeOnce) {
  // 3000 segments that each claim almost every code.
  std::vector<Segment> segments(3000, Segment{0, 0xFFFE, 1});
  segments[0] = {0x41, 0x41, 5};  // the first mapping of "A" wins
  FontSpec spec;
  spec.glyphs = {""};
  spec.cmap = Cmap({{3, 1, Format4(segments)}});
  TPDFTrueTypeParser p;
  ASSERT_TRUE(p.Load(BuildFont(spec)));
  const TPDFTTEncodingRecord& rec = p.Getcmap(p.Findcmap(3, 1));
  EXPECT_EQ(rec.Codes.size(), 0xFFFFu);
  EXPECT_EQ(rec.GlyphOfCode(0x41), 0x46);
  EXPECT_EQ(rec.GlyphOfCode(0x42), 0x43);
}

// cmap subtables of the formats beyond 0, 4 and 6, in the byte layout
// OpenType gives each format.
std::string Format2() {
  // Subheader 0 maps the single bytes 0x20..0x7F, subheader 1 the two-byte
  // codes 0x8140..0x8145 (one entry 0: unmapped) with idDelta 100.
  Bytes t;
  t.U16(2).U16(0).U16(0);
  for (int high = 0; high < 256; ++high) t.U16(high == 0x81 ? 8 : 0);
  t.U16(0x20).U16(0x60).I16(0).U16(10);
  t.U16(0x40).U16(6).I16(100).U16(2 + 2 * 0x60);
  for (int code = 0x20; code < 0x80; ++code) t.U16(static_cast<unsigned>(code - 29));
  for (unsigned g : {1, 2, 0, 4, 5, 6}) t.U16(g);
  t.data[2] = char(t.data.size() >> 8);
  t.data[3] = char(t.data.size() & 0xFF);
  return t.data;
}
std::string Format10(uint32_t First, const std::vector<uint16_t>& Glyphs) {
  Bytes t;
  t.U16(10).U16(0).U32(20 + 2 * uint32_t(Glyphs.size())).U32(0).U32(First).U32(uint32_t(Glyphs.size()));
  for (uint16_t g : Glyphs) t.U16(g);
  return t.data;
}
struct Group {
  uint32_t first, last, glyph;
};
std::string Format12Or13(int Format, const std::vector<Group>& Groups) {
  Bytes t;
  t.U16(static_cast<unsigned>(Format)).U16(0).U32(16 + 12 * uint32_t(Groups.size())).U32(0);
  t.U32(uint32_t(Groups.size()));
  for (const Group& g : Groups) t.U32(g.first).U32(g.last).U32(g.glyph);
  return t.data;
}

TEST(TrueTypeParser, CmapFormatsMapEveryCodeAsFreeTypeDoes) {
  struct Case {
    const char* name;
    uint16_t platform, encoding;
    std::string subtable;
  } cases[] = {
      {"format 2", 3, 2, Format2()},
      {"format 10", 3, 10, Format10(0x20, {3, 4, 5, 0, 7})},
      {"format 12", 3, 10,
       Format12Or13(12, {{0x20, 0x7E, 3}, {0x4E00, 0x4E05, 200}, {0xFFF0, 0x10005, 210}, {0x1F600, 0x1F601, 250}})},
      {"format 12 on the Unicode platform", 0, 4, Format12Or13(12, {{0x41, 0x5A, 36}})},
      {"format 13", 3, 10, Format12Or13(13, {{0x30, 0x39, 7}, {0x2000, 0x200A, 3}})},
  };
  for (const Case& c : cases) {
    FontSpec spec;
    spec.glyphs.assign(300, "");
    spec.advances.assign(300, 500);
    spec.cmap = Cmap({{c.platform, c.encoding, c.subtable}});
    const std::string font = BuildFont(spec);
    TPDFTrueTypeParser p;
    ASSERT_TRUE(p.Load(font)) << c.name;
    ASSERT_EQ(p.cmapCount(), 1) << c.name;
    const TPDFTTEncodingRecord& rec = p.Getcmap(0);
    FreeTypeFont ft(font, 0);
    ASSERT_NE(ft.face, nullptr) << c.name;
    ASSERT_EQ(ft.face->num_charmaps, 1) << c.name;
    ASSERT_EQ(FT_Set_Charmap(ft.face, ft.face->charmaps[0]), 0) << c.name;
    int mapped = 0, differing = 0;
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
      const int32_t theirs = int32_t(FT_Get_Char_Index(ft.face, code));
      const int32_t ours = std::max(rec.GlyphOfCode(code), 0);
      mapped += theirs != 0;
      if (ours != theirs && ++differing < 5) ADD_FAILURE() << c.name << " code " << code << ": " << ours << " vs " << theirs;
    }
    EXPECT_GE(mapped, 4) << c.name;
  }
}

TEST(TrueTypeParser, GlyphDataBeyondSixteenMebibytes) {
  FontSpec spec;
  spec.glyphs = {std::string(17 << 20, '\0'), SimpleGlyph({{{0, 0, true}, {7, 0, true}, {0, 7, true}}})};
  TPDFTrueTypeParser p;
  ASSERT_TRUE(p.Load(BuildFont(spec)));
  const TPDFTTGlyph g = p.GetGlyphData(1);
  ASSERT_EQ(g.numberOfContours, 1);
  EXPECT_EQ(g.Points[1].X, 7);
}

TEST(TrueTypeParser, DecreasingLocaAndCompositeScales) {
  FontSpec spec;
  spec.glyphs = {"", SimpleGlyph({{{0, 0, true}, {7, 0, true}, {0, 7, true}}}),
                 CompositeGlyph({{1, 3, 4, 8, {0x2000}}, {1, 0, 0, 0x80, {0xC000, 0x4000, 0, 0x7000}}})};
  std::string font = BuildFont(spec);
  TPDFTrueTypeParser p;
  ASSERT_TRUE(p.Load(font));
  const TPDFTTGlyph c = p.GetGlyphData(2);
  ASSERT_EQ(c.Composites.size(), 2u);
  EXPECT_EQ(c.Composites[0].xscale, 0.5);
  EXPECT_EQ(c.Composites[0].yscale, 0.5);
  EXPECT_EQ(c.Composites[0].argument1, 3);
  EXPECT_EQ(c.Composites[1].xscale, -1);
  EXPECT_EQ(c.Composites[1].scale01, 1);
  EXPECT_EQ(c.Composites[1].yscale, 1.75);
  // Glyphs 1 and 2 stored the other way round: loca[1] points at the
  // composite, loca[2] (smaller) at the triangle, and each glyph is read
  // from its own offset.
  const TPDFTTDirectoryEntry* loca = p.FindTable("loca");
  ASSERT_NE(loca, nullptr);
  std::swap_ranges(font.begin() + loca->offset + 4, font.begin() + loca->offset + 8, font.begin() + loca->offset + 8);
  ASSERT_TRUE(p.Load(font));
  EXPECT_EQ(p.GetGlyphData(1).Composites.size(), 2u);
  EXPECT_EQ(p.GetGlyphData(2).numberOfContours, 1);
  EXPECT_EQ(p.GetGlyphData(2).Points.size(), 3u);
}

TEST(TrueTypeParser, GlyphsStoredOutOfOrderEqualFreeType) {
  for (const char* file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"}) {
    const std::string font = ReadFile(file);
    if (font.empty()) continue;
    const std::string reversed = WithGlyphsReversed(font);
    ASSERT_FALSE(reversed.empty()) << file;
    EXPECT_GT(CompareWithFreeType(reversed, 0, 0, std::string(file) + " reversed"), 100) << file;
    // And the reshaped font's glyphs are the original ones.
    TPDFTrueTypeParser a, b;
    ASSERT_TRUE(a.Load(font));
    ASSERT_TRUE(b.Load(reversed));
    int differing = 0;
    for (int32_t gid = 0; gid < a.GlyphCount(); ++gid) {
      const TPDFTTGlyph x = a.GetGlyphData(gid), y = b.GetGlyphData(gid);
      const bool same = x.numberOfContours == y.numberOfContours && x.Points.size() == y.Points.size() &&
                        x.Composites.size() == y.Composites.size() &&
                        std::equal(x.Points.begin(), x.Points.end(), y.Points.begin(),
                                   [](const TPDFTTPoint& p, const TPDFTTPoint& q) { return p.X == q.X && p.Y == q.Y; });
      if (!same && ++differing < 5) ADD_FAILURE() << file << " glyph " << gid << " changed";
    }
  }
}

TEST(TrueTypeParser, GlyphsOfRepeatedFlagsDecodeOnRequest) {
  // 2000 glyphs of a few bytes, each claiming 65,536 points by repeated flags.
  Bytes g;
  g.I16(1).I16(0).I16(0).I16(0).I16(0).U16(0xFFFF).U16(0);
  for (int i = 0; i < 256; ++i) g.U8(0x31 | 8).U8(255);  // on-curve, x and y unchanged, repeated
  FontSpec spec;
  spec.glyphs.assign(2000, g.data);
  TPDFTrueTypeParser p;
  ASSERT_TRUE(p.Load(BuildFont(spec)));
  EXPECT_EQ(p.GetGlyphData(1999).Points.size(), 65536u);
}

// The font with each directory entry's checksum filled in.
std::string WithChecksums(std::string font) {
  auto u32 = [&font](size_t at) {
    return uint32_t(uint8_t(font[at])) << 24 | uint32_t(uint8_t(font[at + 1])) << 16 |
           uint32_t(uint8_t(font[at + 2])) << 8 | uint32_t(uint8_t(font[at + 3]));
  };
  const size_t count = (uint8_t(font[4]) << 8) | uint8_t(font[5]);
  for (size_t k = 0; k < count; ++k) {
    const size_t entry = 12 + 16 * k;
    const uint32_t offset = u32(entry + 8), length = u32(entry + 12);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < length; i += 4) {
      uint32_t word = 0;
      for (uint32_t b = 0; b < 4; ++b) word = word << 8 | (i + b < length ? uint8_t(font[offset + i + b]) : 0u);
      sum += word;
    }
    for (int b = 0; b < 4; ++b) font[entry + 4 + size_t(b)] = char(sum >> (24 - 8 * b));
  }
  return font;
}

TEST(TrueTypeParser, TablesAfterALostByteAreFoundByTheirChecksums) {
  FontSpec spec;
  spec.unitsPerEm = 2048;
  // A glyph whose header read one byte late has xMin > xMax.
  std::string glyph = SimpleGlyph({{{112, 0, true}, {128, 0, true}, {120, 10, true}}});
  glyph.replace(2, 8, std::string("\x00\x70\x00\x00\x00\x80\x00\x0a", 8));  // box 112 0 128 10
  spec.glyphs = {"", glyph, glyph};
  spec.advances = {500, 600, 700};
  spec.cmap = Cmap({Subtable{3, 1, Format4({Segment{0x41, 0x42, 0}})}});
  const std::string whole = WithChecksums(BuildFont(spec));
  TPDFTrueTypeParser p;
  ASSERT_TRUE(p.Load(whole));
  EXPECT_FALSE(p.GlyphsDamaged());
  const int32_t glyphB = p.Getcmap(p.Findcmap(3, 1)).GlyphOfCode(0x42);
  EXPECT_EQ(glyphB, 0x42);

  // Drop the first byte of glyph 2: every table after the glyph data moves
  // one byte down while the directory still lists the old places.
  std::string damaged = whole;
  damaged.erase(p.FindTable("glyf")->offset + ((glyph.size() + 3) & ~size_t{3}), 1);
  ASSERT_TRUE(p.Load(damaged));
  EXPECT_EQ(p.UnitsPerEm(), 2048);
  EXPECT_EQ(p.GlyphCount(), 3);
  EXPECT_EQ(p.GetWidth(2), 700 * 1000 / 2048);
  EXPECT_EQ(p.Getcmap(p.Findcmap(3, 1)).GlyphOfCode(0x42), glyphB);
  EXPECT_TRUE(p.GlyphsDamaged());
}

TEST(TrueTypeParser, NotAFont) {
  TPDFTrueTypeParser p;
  EXPECT_FALSE(p.Load(""));
  EXPECT_FALSE(p.Load("%!PS-AdobeFont-1.0"));
  EXPECT_EQ(p.GlyphCount(), 0);
  EXPECT_EQ(p.GetGlyphData(3).numberOfContours, 0);
  EXPECT_EQ(p.Getcmap(7).platformID, 0);
}

}  // namespace
}  // namespace pdf
