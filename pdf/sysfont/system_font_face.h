// Glyph outlines and advances of an installed font, read through FreeType.
//
// Outlines come unhinted in a chosen em size (pixels per em), y growing
// upwards, relative to the glyph origin. Quadratic curves are raised to
// cubics by the 2/3 rule: from the current point S with control Q to the end
// E the cubic has the controls (S + 2Q) / 3 and (E + 2Q) / 3. Cubic curves of
// CFF-flavoured fonts are kept as they are.
//
// A face is used by one thread at a time. Shared() hands out faces from a
// small cache that belongs to the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf/sysfont/system_fonts.h"

namespace pdf::sysfont {

struct OutlinePoint {
  double x = 0;
  double y = 0;
};

struct OutlineSegment {
  enum class Kind { kLine, kCubic };
  Kind kind = Kind::kLine;
  OutlinePoint control_a;  // cubic only
  OutlinePoint control_b;  // cubic only
  OutlinePoint end;
};

// One closed contour. The closing straight line back to the start is not
// stored (a consumer closes the contour); a closing curve is.
struct OutlineContour {
  OutlinePoint start;
  std::vector<OutlineSegment> segments;
};

struct GlyphOutline {
  std::vector<OutlineContour> contours;
  double advance = 0;  // horizontal advance in the em size asked for
};

class SystemFontFace {
 public:
  ~SystemFontFace();
  SystemFontFace(const SystemFontFace&) = delete;
  SystemFontFace& operator=(const SystemFontFace&) = delete;

  // Opens a face with its own FreeType library; empty when the file cannot
  // be read as a font.
  static std::unique_ptr<SystemFontFace> Open(const FontLocation& location);

  // A face from the calling thread's cache (a few faces, least recently used
  // dropped first); empty when the file cannot be read as a font.
  static std::shared_ptr<SystemFontFace> Shared(const FontLocation& location);

  const FontLocation& location() const { return location_; }
  int units_per_em() const { return units_per_em_; }
  int glyph_count() const;

  // The glyph index of a character: the Unicode map first, then a symbol
  // map (as a symbol font answers codes 0x20..0xFF through U+F020..U+F0FF).
  // 0 when the font has no glyph for it.
  uint32_t GlyphIndex(char32_t code) const;

  // The outline and advance of a glyph at em_pixels pixels per em. Empty when
  // the glyph cannot be loaded; a blank glyph gives no contours and its
  // advance.
  std::optional<GlyphOutline> GlyphOutlineOf(uint32_t glyph_index, double em_pixels) const;

  // The outline of a character; empty when the font has no glyph for it.
  std::optional<GlyphOutline> CharacterOutline(char32_t code, double em_pixels) const;

 private:
  struct Impl;
  explicit SystemFontFace(std::unique_ptr<Impl> impl, FontLocation location, int units_per_em);

  std::unique_ptr<Impl> impl_;
  FontLocation location_;
  int units_per_em_ = 1000;
};

}  // namespace pdf::sysfont
