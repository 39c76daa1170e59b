#include "pdf/fonts/system_truetype_rasterizer.h"

#include "pdf/core/base/pdf_number_text.h"
#include "pdf/core/base/pdf_text_helpers.h"
#include "pdf/sysfont/system_font_face.h"

namespace pdf {

namespace {

// One em of the outlines asked for: the font size round(72000 / DPI) points
// at the screen resolution, 1000 pixels.
constexpr double kEmPixels = 1000;

}  // namespace

TPDFSimpleTrueTypeRasterizer::TPDFSimpleTrueTypeRasterizer() = default;
TPDFSimpleTrueTypeRasterizer::~TPDFSimpleTrueTypeRasterizer() = default;

void TPDFSimpleTrueTypeRasterizer::SetFont(const sysfont::FontRequest& Value) {
  FFont = Value;
  FPrimary.reset();
  FPrimaryTried = false;
  FCharacterFaces.clear();
  FFaces.clear();
}

int32_t TPDFSimpleTrueTypeRasterizer::CodeOfName(std::string_view CharName) {
  if (!StartsWithA(CharName, "CID:") && !StartsWithA(CharName, "GID:")) return 0;
  return StrToIntDefA(CharName.substr(4), 0);
}

std::shared_ptr<sysfont::SystemFontFace> TPDFSimpleTrueTypeRasterizer::OpenFace(const sysfont::FontLocation& Location) {
  // Faces of this rasterizer's own, so that it may move between threads.
  const auto key = std::make_pair(Location.file, Location.index);
  auto found = FFaces.find(key);
  if (found != FFaces.end()) return found->second;
  std::shared_ptr<sysfont::SystemFontFace> face = sysfont::SystemFontFace::Open(Location);
  FFaces.emplace(key, face);
  return face;
}

std::shared_ptr<sysfont::SystemFontFace> TPDFSimpleTrueTypeRasterizer::FaceFor(char32_t Code) {
  auto& catalog = sysfont::SystemFontCatalog::Instance();
  if (!FPrimaryTried) {
    FPrimaryTried = true;
    if (auto location = catalog.FindTrueType(FFont)) FPrimary = OpenFace(*location);
  }
  if (FPrimary && FPrimary->GlyphIndex(Code) != 0) return FPrimary;
  // Another installed font of the script that has the character.
  auto found = FCharacterFaces.find(Code);
  if (found != FCharacterFaces.end()) return found->second;
  std::shared_ptr<sysfont::SystemFontFace> face;
  if (FCharacterFaces.size() < kMaxFallbackLookups) {
    if (auto location = catalog.FindForCharacter(FFont, Code)) face = OpenFace(*location);
  }
  if (!face) face = FPrimary;
  FCharacterFaces.emplace(Code, face);
  return face;
}

bool TPDFSimpleTrueTypeRasterizer::RenderToCanvas(double RX, double RY, TPDFGenericCanvas& Canvas,
                                                  const TPDFXForm& Mat, std::string_view CharName,
                                                  TPDFEncodingVector) {
  const int32_t code = CodeOfName(CharName);
  if (code <= 0) return false;
  const std::shared_ptr<sysfont::SystemFontFace> face = FaceFor(static_cast<char32_t>(code));
  if (!face) return true;
  const auto outline = face->CharacterOutline(static_cast<char32_t>(code), kEmPixels);
  if (!outline) return true;
  const TPDFXForm tm = MultiplyXForm(TPDFXForm{1, 0, 0, 1, RX, RY}, Mat);
  auto map = [&tm](const sysfont::OutlinePoint& p) { return TransformPoint(tm, {p.x, p.y}); };
  for (const sysfont::OutlineContour& contour : outline->contours) {
    const TPDFDoublePoint start = map(contour.start);
    Canvas.MoveTo(start.X, start.Y);
    for (const sysfont::OutlineSegment& s : contour.segments) {
      const TPDFDoublePoint end = map(s.end);
      if (s.kind == sysfont::OutlineSegment::Kind::kLine) {
        Canvas.AddLineToPath(end.X, end.Y);
      } else {
        const TPDFDoublePoint a = map(s.control_a), b = map(s.control_b);
        Canvas.AddBezierToPath(a.X, a.Y, b.X, b.Y, end.X, end.Y);
      }
    }
    Canvas.ClosePath();
  }
  return true;
}

std::string TPDFSimpleTrueTypeRasterizer::SystemFamily() const {
  if (FPrimary) return FPrimary->location().family;
  auto location = sysfont::SystemFontCatalog::Instance().FindTrueType(FFont);
  return location ? location->family : FFont.family;
}

}  // namespace pdf
