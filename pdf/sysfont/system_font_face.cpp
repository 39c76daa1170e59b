/*
 * Loads a font file into its own FreeType library and face, maps characters to glyph indices, and
 * turns a glyph's unhinted outline into contours of lines and cubics scaled to a requested em
 * size. Open builds the Impl that owns both FreeType handles. Shared wraps Open in a per-thread
 * most-recently-used list keyed by file and face index. GlyphOutlineOf loads a glyph in font
 * units, then FT_Outline_Decompose drives the OutlineBuilder callbacks, which append to the last
 * contour and track the current point; FinishContour must run once decomposition ends. GlyphIndex
 * switches the face's active charmap on every call, so the face carries state between calls.
 */
#include "pdf/sysfont/system_font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <list>
#include <utility>

namespace pdf::sysfont {

// Owns both FreeType handles; the destructor releases the face before the library that created it.
struct SystemFontFace::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;

  ~Impl() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

namespace {

// Cap on each thread's cache: Shared drops the least recently used face when a ninth one is added.
constexpr size_t kSharedFacesPerThread = 8;

// Builds contours from FreeType's decomposition in font units, scaled.
struct OutlineBuilder {
  // Target of every callback; new contours are appended to it, and only the back contour is ever
  // extended.
  GlyphOutline* outline = nullptr;
  // Multiplier from font units to the requested em size; at 1000 px/em and 2048 units per em it is
  // 1000/2048 = 0.48828125.
  double scale = 1;
  // End point of the last segment, needed as the start S when a quadratic is raised to a cubic.
  OutlinePoint current;
  // True between a MoveTo and FinishContour; the drawing callbacks refuse to run while it is
  // false.
  bool open = false;

  OutlinePoint Point(const FT_Vector* v) const {
    return {static_cast<double>(v->x) * scale, static_cast<double>(v->y) * scale};
  }

  // Drops a final straight segment that lands exactly on the contour start, because consumers
  // close contours themselves; a closing curve stays. For example, with start (0,0) and lines to
  // (10,0), (10,10) and (0,0), only the first two lines are kept. The open flag makes a second
  // call do nothing.
  void FinishContour() {
    if (!open) return;
    auto& contour = outline->contours.back();
    // The closing line back to the start is implied by the contour.
    if (!contour.segments.empty()) {
      const auto& last = contour.segments.back();
      if (last.kind == OutlineSegment::Kind::kLine && last.end.x == contour.start.x &&
          last.end.y == contour.start.y) {
        contour.segments.pop_back();
      }
    }
    open = false;
  }

  static OutlineBuilder& Of(void* user) { return *static_cast<OutlineBuilder*>(user); }

  // Each move starts a new contour, so the previous one is trimmed first; returning 0 lets
  // FreeType continue.
  static int MoveTo(const FT_Vector* to, void* user) {
    auto& b = Of(user);
    b.FinishContour();
    b.current = b.Point(to);
    b.outline->contours.push_back(OutlineContour{b.current, {}});
    b.open = true;
    return 0;
  }

  static int LineTo(const FT_Vector* to, void* user) {
    auto& b = Of(user);
    // A nonzero return aborts FT_Outline_Decompose, and GlyphOutlineOf then returns empty; this
    // rejects a segment that arrives before any contour exists.
    if (!b.open) return 1;
    OutlineSegment segment;
    segment.kind = OutlineSegment::Kind::kLine;
    segment.end = b.Point(to);
    b.outline->contours.back().segments.push_back(segment);
    b.current = segment.end;
    return 0;
  }

  static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto& b = Of(user);
    if (!b.open) return 1;
    const OutlinePoint q = b.Point(control);
    const OutlinePoint e = b.Point(to);
    const OutlinePoint s = b.current;
    OutlineSegment segment;
    segment.kind = OutlineSegment::Kind::kCubic;
    // Degree elevation: with S=(0,0), Q=(30,60) and E=(90,0), the controls become (20,40) and
    // (50,40).
    segment.control_a = {(s.x + 2 * q.x) / 3, (s.y + 2 * q.y) / 3};
    segment.control_b = {(e.x + 2 * q.x) / 3, (e.y + 2 * q.y) / 3};
    segment.end = e;
    b.outline->contours.back().segments.push_back(segment);
    b.current = e;
    return 0;
  }

  static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto& b = Of(user);
    if (!b.open) return 1;
    OutlineSegment segment;
    segment.kind = OutlineSegment::Kind::kCubic;
    segment.control_a = b.Point(c1);
    segment.control_b = b.Point(c2);
    segment.end = b.Point(to);
    b.outline->contours.back().segments.push_back(segment);
    b.current = segment.end;
    return 0;
  }
};

struct ThreadFaceCache {
  std::list<std::shared_ptr<SystemFontFace>> faces;  // most recently used first
};

// Each thread gets its own list, so Shared takes no lock and only ever returns a face cached by
// the calling thread.
ThreadFaceCache& FaceCache() {
  thread_local ThreadFaceCache cache;
  return cache;
}

}  // namespace

SystemFontFace::SystemFontFace(std::unique_ptr<Impl> impl, FontLocation location, int units_per_em)
    : impl_(std::move(impl)), location_(std::move(location)), units_per_em_(units_per_em) {}

SystemFontFace::~SystemFontFace() = default;

std::unique_ptr<SystemFontFace> SystemFontFace::Open(const FontLocation& location) {
  auto impl = std::make_unique<Impl>();
  if (FT_Init_FreeType(&impl->library) != 0) {
    impl->library = nullptr;
    return nullptr;
  }
  // The handle is reset on failure so that Impl's destructor frees only the library.
  if (FT_New_Face(impl->library, location.file.c_str(), location.index, &impl->face) != 0) {
    impl->face = nullptr;
    return nullptr;
  }
  // Bitmap-only faces are refused because this class only produces outlines.
  if (!FT_IS_SCALABLE(impl->face)) return nullptr;
  int units = impl->face->units_per_EM;
  // A broken head table: treat it as the common 1000 units per em.
  if (units < 16 || units > 16384) units = 1000;
  return std::unique_ptr<SystemFontFace>(new SystemFontFace(std::move(impl), location, units));
}

std::shared_ptr<SystemFontFace> SystemFontFace::Shared(const FontLocation& location) {
  auto& faces = FaceCache().faces;
  for (auto it = faces.begin(); it != faces.end(); ++it) {
    const FontLocation& cached = (*it)->location();
    if (cached.file == location.file && cached.index == location.index) {
      // Moves the hit to the front without copying, which keeps the list in most-recently-used
      // order.
      faces.splice(faces.begin(), faces, it);
      return faces.front();
    }
  }
  std::shared_ptr<SystemFontFace> face = Open(location);
  if (!face) return nullptr;
  faces.push_front(face);
  // An evicted face stays alive for as long as any caller still holds its shared_ptr.
  if (faces.size() > kSharedFacesPerThread) faces.pop_back();
  return face;
}

int SystemFontFace::glyph_count() const { return static_cast<int>(impl_->face->num_glyphs); }

uint32_t SystemFontFace::GlyphIndex(char32_t code) const {
  FT_Face face = impl_->face;
  // If the font has no Unicode map, selection fails and the symbol map is tried next.
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index != 0) return index;
  }
  if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0) {
    FT_UInt index = FT_Get_Char_Index(face, code);
    // For example, 'a' (0x61) is retried as 0xF061.
    if (index == 0 && code < 0x100) index = FT_Get_Char_Index(face, 0xF000 | code);
    if (index != 0) return index;
  }
  return 0;
}

std::optional<GlyphOutline> SystemFontFace::GlyphOutlineOf(uint32_t glyph_index, double em_pixels) const {
  FT_Face face = impl_->face;
  // Rejects indices past the last glyph, 0xFFFFFFFF included, before FreeType sees them.
  if (glyph_index >= static_cast<uint32_t>(face->num_glyphs)) return std::nullopt;
  // Loading unscaled and unhinted keeps coordinates in font units, so one scale factor serves
  // every em size.
  if (FT_Load_Glyph(face, glyph_index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
    return std::nullopt;
  }
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return std::nullopt;
  GlyphOutline outline;
  // A NaN or infinite em size collapses every coordinate and the advance to 0 instead of spreading
  // non-finite values.
  const double scale = std::isfinite(em_pixels) ? em_pixels / units_per_em_ : 0.0;
  outline.advance = static_cast<double>(slot->advance.x) * scale;
  OutlineBuilder builder;
  builder.outline = &outline;
  builder.scale = scale;
  FT_Outline_Funcs funcs{};
  funcs.move_to = &OutlineBuilder::MoveTo;
  funcs.line_to = &OutlineBuilder::LineTo;
  funcs.conic_to = &OutlineBuilder::ConicTo;
  funcs.cubic_to = &OutlineBuilder::CubicTo;
  // Any callback's nonzero return, or a FreeType error, yields empty.
  if (FT_Outline_Decompose(&slot->outline, &funcs, &builder) != 0) return std::nullopt;
  // Decomposition sends no event after the last contour, so that contour is trimmed here.
  builder.FinishContour();
  return outline;
}

std::optional<GlyphOutline> SystemFontFace::CharacterOutline(char32_t code, double em_pixels) const {
  const uint32_t index = GlyphIndex(code);
  // Index 0 is the missing-glyph slot, so an unmapped character gives empty instead of that
  // glyph's shape.
  if (index == 0) return std::nullopt;
  return GlyphOutlineOf(index, em_pixels);
}

}  // namespace pdf::sysfont
