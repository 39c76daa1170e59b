#pragma once
// Test helpers: glyph outlines from FreeType (the oracle) and from recorded
// shapes in one comparable form, and the URW font files of the system.
//
// An outline is a list of contours; each contour is its start point and its
// segments (lines and cubic curves). Both sources are normalised alike:
// every contour ends at its start (a closing line is added where needed),
// lines of zero length are dropped, and contours without segments vanish.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_CID_H

#include <cmath>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <type_traits>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/canvas/generic_canvas.h"

namespace pdf::testing {

struct OutlineSegment {
  bool Curve = false;
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X = 0, Y = 0;  // control points (curves) and end point
};

struct OutlineContour {
  double X = 0, Y = 0;
  std::vector<OutlineSegment> Segments;
};

using Outline = std::vector<OutlineContour>;

class OutlineCollector {
 public:
  void Move(double X, double Y) {
    Finish();
    FCurrent = OutlineContour{X, Y, {}};
    FOpen = true;
    FX = X;
    FY = Y;
  }
  void Line(double X, double Y) {
    if (!FOpen) Move(FX, FY);
    if (X == FX && Y == FY) return;
    FCurrent.Segments.push_back({false, 0, 0, 0, 0, X, Y});
    FX = X;
    FY = Y;
  }
  void Curve(double X1, double Y1, double X2, double Y2, double X, double Y) {
    if (!FOpen) Move(FX, FY);
    FCurrent.Segments.push_back({true, X1, Y1, X2, Y2, X, Y});
    FX = X;
    FY = Y;
  }
  void Close() {
    Finish();
  }
  Outline Take() {
    Finish();
    return std::move(FOutline);
  }

 private:
  void Finish() {
    if (!FOpen) return;
    FOpen = false;
    if (FX != FCurrent.X || FY != FCurrent.Y) FCurrent.Segments.push_back({false, 0, 0, 0, 0, FCurrent.X, FCurrent.Y});
    FX = FCurrent.X;
    FY = FCurrent.Y;
    if (!FCurrent.Segments.empty()) FOutline.push_back(std::move(FCurrent));
  }

  Outline FOutline;
  OutlineContour FCurrent;
  bool FOpen = false;
  double FX = 0, FY = 0;
};

// The shape's outline. FreeType keeps the points of Type 1 and CFF glyphs in
// whole font units (rounded down); WholeUnits does the same to the shape's
// points, so that glyphs with fractional coordinates compare exactly.
// Matrix (when given) maps the points afterwards, as a font's FontMatrix
// does where FreeType applies it: CFF glyphs are kept in whole units first
// and then mapped, Type 1 glyphs (RoundAfterMatrix) are mapped and then
// rounded to whole units.
inline Outline ShapeOutline(const TPDFGenericShape& Shape, bool WholeUnits = true, const TPDFXForm* Matrix = nullptr,
                            bool RoundAfterMatrix = false) {
  OutlineCollector c;
  const auto u = [&](double V) { return WholeUnits && !(Matrix && RoundAfterMatrix) ? std::floor(V + 1e-6) : V; };
  const auto m = [&](double X, double Y) {
    if (!Matrix) return TPDFDoublePoint{u(X), u(Y)};
    TPDFDoublePoint p = TransformPoint(*Matrix, {u(X), u(Y)});
    if (RoundAfterMatrix) p = {std::round(p.X), std::round(p.Y)};
    return p;
  };
  using T = TPDFGenericShapeCommandType;
  for (int i = 0; i < Shape.CommandCount(); ++i) {
    const TPDFGenericShapeCommand& k = Shape.Command(i);
    switch (k.CommandType) {
      case T::ctMove: {
        const TPDFDoublePoint p = m(k.X1, k.Y1);
        c.Move(p.X, p.Y);
        break;
      }
      case T::ctLine: {
        const TPDFDoublePoint p = m(k.X1, k.Y1);
        c.Line(p.X, p.Y);
        break;
      }
      case T::ctBezier: {
        const TPDFDoublePoint p1 = m(k.X1, k.Y1), p2 = m(k.X2, k.Y2), p3 = m(k.X3, k.Y3);
        c.Curve(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y);
        break;
      }
      case T::ctClose: c.Close(); break;
      default: break;
    }
  }
  return c.Take();
}

// The glyph's outline in font units as FreeType loads it without hinting.
// FreeType's unscaled loads truncate coordinates to whole units, so the
// glyph is loaded at 16 times its em in pixels (1/1024 unit in 26.6
// coordinates) and scaled back.
inline Outline FreeTypeOutline(FT_Face Face, FT_UInt Glyph, bool& Ok) {
  const double upem = Face->units_per_EM > 0 ? Face->units_per_EM : 1000;
  Ok = FT_Set_Pixel_Sizes(Face, 0, static_cast<FT_UInt>(upem * 16)) == 0;
  const double scale = 64.0 * 16;
  const FT_Int32 Flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
  const double Scale = scale;
  Ok = Ok && FT_Load_Glyph(Face, Glyph, Flags) == 0 && Face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
  OutlineCollector c;
  if (!Ok) return {};
  struct Ctx {
    OutlineCollector* C;
    double S;
  } ctx{&c, Scale};
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* to, void* user) {
    auto* x = static_cast<Ctx*>(user);
    x->C->Move(to->x / x->S, to->y / x->S);
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* user) {
    auto* x = static_cast<Ctx*>(user);
    x->C->Line(to->x / x->S, to->y / x->S);
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* x = static_cast<Ctx*>(user);
    x->C->Curve(control->x / x->S, control->y / x->S, control->x / x->S, control->y / x->S, to->x / x->S,
                to->y / x->S);
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* x = static_cast<Ctx*>(user);
    x->C->Curve(c1->x / x->S, c1->y / x->S, c2->x / x->S, c2->y / x->S, to->x / x->S, to->y / x->S);
    return 0;
  };
  Ok = FT_Outline_Decompose(&Face->glyph->outline, &funcs, &ctx) == 0;
  return c.Take();
}

// An empty text when the contours agree within Tolerance, else what differs.
inline std::string CompareContours(const OutlineContour& a, const OutlineContour& b, size_t i, double Tolerance) {
  std::ostringstream why;
  const auto near = [&](double A, double B) { return std::fabs(A - B) <= Tolerance; };
  {
    if (!near(a.X, b.X) || !near(a.Y, b.Y)) {
      why << "contour " << i << " starts at " << a.X << "," << a.Y << " vs " << b.X << "," << b.Y;
      return why.str();
    }
    if (a.Segments.size() != b.Segments.size()) {
      why << "contour " << i << " segments " << a.Segments.size() << " vs " << b.Segments.size();
      return why.str();
    }
    for (size_t k = 0; k < a.Segments.size(); ++k) {
      const OutlineSegment& s = a.Segments[k];
      const OutlineSegment& t = b.Segments[k];
      const bool same = s.Curve == t.Curve && near(s.X, t.X) && near(s.Y, t.Y) &&
                        (!s.Curve || (near(s.X1, t.X1) && near(s.Y1, t.Y1) && near(s.X2, t.X2) && near(s.Y2, t.Y2)));
      if (!same) {
        why << "contour " << i << " segment " << k << (s.Curve ? " curve " : " line ") << s.X << "," << s.Y << " vs "
            << (t.Curve ? "curve " : "line ") << t.X << "," << t.Y;
        return why.str();
      }
    }
  }
  return {};
}

// An empty text when the outlines agree within Tolerance, else what differs.
// Contours are compared in order; where the orders differ (FreeType draws
// the accent of an accented CFF glyph first), each contour may match any
// unmatched one.
inline std::string CompareOutlines(const Outline& Ours, const Outline& Theirs, double Tolerance) {
  if (Ours.size() != Theirs.size()) {
    return "contours " + std::to_string(Ours.size()) + " vs " + std::to_string(Theirs.size());
  }
  std::string first;
  for (size_t i = 0; i < Ours.size() && first.empty(); ++i) first = CompareContours(Ours[i], Theirs[i], i, Tolerance);
  if (first.empty()) return {};
  std::vector<bool> used(Theirs.size(), false);
  for (size_t i = 0; i < Ours.size(); ++i) {
    bool matched = false;
    for (size_t k = 0; k < Theirs.size() && !matched; ++k) {
      if (used[k] || !CompareContours(Ours[i], Theirs[k], i, Tolerance).empty()) continue;
      used[k] = matched = true;
    }
    if (!matched) return first;
  }
  return {};
}

class FreeTypeLibrary {
 public:
  FreeTypeLibrary() { FT_Init_FreeType(&FLibrary); }
  ~FreeTypeLibrary() { FT_Done_FreeType(FLibrary); }
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
  FT_Library Get() const { return FLibrary; }

 private:
  FT_Library FLibrary = nullptr;
};

struct FaceCloser {
  void operator()(FT_Face Face) const { FT_Done_Face(Face); }
};
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

// A face over Data, which must outlive it.
inline FacePtr OpenFace(FT_Library Library, const std::string& Data) {
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(Library, reinterpret_cast<const FT_Byte*>(Data.data()), static_cast<FT_Long>(Data.size()), 0,
                         &face) != 0)
    return nullptr;
  return FacePtr(face);
}

// The URW base-35 font files of one format ("t1" or "otf"), sorted; empty
// when the package is not installed.
inline std::vector<std::filesystem::path> UrwFonts(const std::string& Extension) {
  const std::filesystem::path dir = Extension == "t1" ? "/usr/share/fonts/type1/urw-base35"
                                                      : "/usr/share/fonts/opentype/urw-base35";
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() == "." + Extension) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace pdf::testing
