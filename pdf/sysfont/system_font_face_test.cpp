/*
 * Checks SystemFontFace against fonts that the built-in catalogue resolves on the host: contour
 * counts and advances, scaling with the em size, the 2/3 raising of quadratics, trimming of the
 * closing line, misses, symbol-font lookup and per-thread reuse. FaceFor asks the catalogue for a
 * family and goes through Shared, so the tests on one thread share cached faces. The expected
 * numbers depend on which font files the configuration maps each requested family to.
 */
#include "pdf/sysfont/system_font_face.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pdf::sysfont {
namespace {

// Returns null when the catalogue has no candidate, which the tests turn into an assertion
// failure.
std::shared_ptr<SystemFontFace> FaceFor(const char* family, bool bold = false) {
  auto location = SystemFontCatalog::Instance().Find({family, bold, false});
  if (!location) return nullptr;
  return SystemFontFace::Shared(*location);
}

TEST(SystemFontFace, LetterOHasTwoContoursAndAdvance) {
  auto face = FaceFor("Arial");
  ASSERT_TRUE(face);
  EXPECT_EQ(face->location().family, "Liberation Sans");
  // At 1000 px/em the advance is the font-unit advance times 1000 divided by the units per em.
  auto outline = face->CharacterOutline(U'O', 1000);
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->contours.size(), 2u);
  // Liberation Sans keeps Arial's advance: 1593 of 2048 units.
  EXPECT_NEAR(outline->advance, 1593.0 * 1000 / 2048, 1e-9);
  for (const auto& contour : outline->contours) EXPECT_FALSE(contour.segments.empty());
}

TEST(SystemFontFace, SpaceHasAdvanceButNoContour) {
  auto face = FaceFor("Arial");
  ASSERT_TRUE(face);
  auto outline = face->CharacterOutline(U' ', 1000);
  ASSERT_TRUE(outline);
  EXPECT_TRUE(outline->contours.empty());
  // 569 of 2048 units at 1000 px/em is about 277.83.
  EXPECT_NEAR(outline->advance, 569.0 * 1000 / 2048, 1e-9);
  // Scaling follows the em size.
  auto small = face->CharacterOutline(U' ', 10);
  ASSERT_TRUE(small);
  EXPECT_NEAR(small->advance, 569.0 * 10 / 2048, 1e-9);
}

// A cubic raised from a quadratic keeps its control point recoverable from
// both ends: S + 3/2 (A - S) = E + 3/2 (B - E) = Q.
bool IsRaisedQuadratic(const OutlinePoint& s, const OutlineSegment& segment) {
  // With S=(0,0) and A=(20,40), this gives 0 + 1.5·20 = 30 and 0 + 1.5·40 = 60, which recovers
  // Q=(30,60).
  const double qx1 = s.x + 1.5 * (segment.control_a.x - s.x);
  const double qy1 = s.y + 1.5 * (segment.control_a.y - s.y);
  const double qx2 = segment.end.x + 1.5 * (segment.control_b.x - segment.end.x);
  const double qy2 = segment.end.y + 1.5 * (segment.control_b.y - segment.end.y);
  // The tolerance absorbs rounding from the division by 3 and from scaling.
  return std::abs(qx1 - qx2) < 1e-6 && std::abs(qy1 - qy2) < 1e-6;
}

struct CurveCount {
  int cubics = 0;
  int raised = 0;
};

CurveCount CountCurves(const GlyphOutline& outline) {
  CurveCount count;
  for (const auto& contour : outline.contours) {
    // Segments store only their end, so the start of each one is tracked here.
    OutlinePoint current = contour.start;
    for (const auto& segment : contour.segments) {
      if (segment.kind == OutlineSegment::Kind::kCubic) {
        ++count.cubics;
        if (IsRaisedQuadratic(current, segment)) ++count.raised;
      }
      current = segment.end;
    }
  }
  return count;
}

TEST(SystemFontFace, QuadraticsAreRaisedByTwoThirdsAndCubicsKept) {
  auto truetype = FaceFor("Arial");
  ASSERT_TRUE(truetype);
  auto o = truetype->CharacterOutline(U'O', 1000);
  ASSERT_TRUE(o);
  const CurveCount tt = CountCurves(*o);
  EXPECT_GT(tt.cubics, 0);
  // Every curve of a quadratic-outline glyph must come out as a raised quadratic.
  EXPECT_EQ(tt.raised, tt.cubics);

  // Nimbus Sans Narrow comes as CFF OpenType: its curves are true cubics.
  auto cff = FaceFor("Arial Narrow");
  ASSERT_TRUE(cff);
  ASSERT_FALSE(cff->location().truetype_outlines);
  auto cff_o = cff->CharacterOutline(U'O', 1000);
  ASSERT_TRUE(cff_o);
  EXPECT_EQ(cff_o->contours.size(), 2u);
  const CurveCount c = CountCurves(*cff_o);
  EXPECT_GT(c.cubics, 0);
  // A true cubic may still pass the test by coincidence, so only strictly fewer raised curves is
  // required.
  EXPECT_LT(c.raised, c.cubics);
}

TEST(SystemFontFace, ContoursDoNotRepeatTheClosingLine) {
  auto face = FaceFor("Arial");
  ASSERT_TRUE(face);
  auto outline = face->CharacterOutline(U'H', 1000);  // straight lines only
  ASSERT_TRUE(outline);
  ASSERT_EQ(outline->contours.size(), 1u);
  const auto& contour = outline->contours[0];
  ASSERT_FALSE(contour.segments.empty());
  const auto& last = contour.segments.back().end;
  EXPECT_FALSE(last.x == contour.start.x && last.y == contour.start.y);
  EXPECT_EQ(contour.segments.size(), 11u);  // 12 corners, the closing edge implied
}

TEST(SystemFontFace, MissingCharactersAndGlyphs) {
  auto face = FaceFor("Arial");
  ASSERT_TRUE(face);
  // The resolved font is expected to lack this code point, so both the index lookup and the
  // outline fail.
  EXPECT_EQ(face->GlyphIndex(U'\u0915'), 0u);
  EXPECT_FALSE(face->CharacterOutline(U'\u0915', 1000));
  // glyph_count itself is one past the last valid index.
  EXPECT_FALSE(face->GlyphOutlineOf(static_cast<uint32_t>(face->glyph_count()), 1000));
  EXPECT_FALSE(face->GlyphOutlineOf(0xFFFFFFFFu, 1000));
}

TEST(SystemFontFace, SymbolFontAnswersItsCodes) {
  auto face = FaceFor("Symbol");
  ASSERT_TRUE(face);
  // Code 0x61 of the Symbol encoding is alpha.
  EXPECT_NE(face->GlyphIndex(U'a'), 0u);
  auto alpha = face->CharacterOutline(U'a', 1000);
  ASSERT_TRUE(alpha);
  EXPECT_FALSE(alpha->contours.empty());
}

TEST(SystemFontFace, SharedFacesAreReusedPerThread) {
  auto location = SystemFontCatalog::Instance().Find({"Arial"});
  ASSERT_TRUE(location);
  auto a = SystemFontFace::Shared(*location);
  auto b = SystemFontFace::Shared(*location);
  // Two lookups on one thread return the same object from the cache.
  EXPECT_EQ(a.get(), b.get());
  FontLocation missing;
  missing.file = "/nonexistent/font.ttf";
  EXPECT_FALSE(SystemFontFace::Open(missing));
  // A failed open is never cached: Shared returns empty exactly as Open does.
  EXPECT_FALSE(SystemFontFace::Shared(missing));
}

}  // namespace
}  // namespace pdf::sysfont
