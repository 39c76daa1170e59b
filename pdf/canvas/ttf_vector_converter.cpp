#include "pdf/canvas/ttf_vector_converter.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <string>

#include "pdf/sysfont/system_fonts.h"

namespace pdf {

// ---- Curve collection

void TFontCurveCollection::NewPart(double StartX, double StartY) {
  FStartPoints.push_back({StartX, StartY});
  FParts.emplace_back();
}

void TFontCurveCollection::AddLine(double EndX, double EndY) {
  if (FParts.empty()) return;
  TFontCurve c;
  c.EndPoint = {EndX, EndY};
  FParts.back().push_back(c);
}

void TFontCurveCollection::AddCurve(double CtAX, double CtAY, double CtBX, double CtBY, double EndX, double EndY) {
  if (FParts.empty()) return;
  TFontCurve c;
  c.IsSpline = true;
  c.ControlA = {CtAX, CtAY};
  c.ControlB = {CtBX, CtBY};
  c.EndPoint = {EndX, EndY};
  FParts.back().push_back(c);
}

void TFontCurveCollection::Clear() {
  FStartPoints.clear();
  FParts.clear();
}

// ---- Converter

struct TTTFToVectorConverter::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

TTTFToVectorConverter::TTTFToVectorConverter() = default;
TTTFToVectorConverter::~TTTFToVectorConverter() = default;

void TTTFToVectorConverter::SetFont(const TConverterFont& Value) {
  FFont = Value;
  FFace.reset();
  FFaceTried = false;
  FFontFile.clear();
}

void TTTFToVectorConverter::SetFontConfig(void* Config) {
  FConfig = Config;
  SetFont(FFont);
}

bool TTTFToVectorConverter::EnsureFace() {
  if (FFaceTried) return FFace != nullptr;
  FFaceTried = true;
  // Without a configuration from the caller the converter loads the
  // default one (FONTCONFIG_FILE or the system's) for this lookup and frees
  // it again: fontconfig's process-wide configuration is never released.
  FcConfig* owned = nullptr;
  FcConfig* config = static_cast<FcConfig*>(FConfig);
  if (!config) {
    owned = FcInitLoadConfigAndFonts();
    if (!owned) return false;
    config = owned;
  }
  struct ConfigRelease {
    FcConfig* c;
    ~ConfigRelease() {
      if (c) FcConfigDestroy(c);
    }
  } release{owned};
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(FFont.Name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FFont.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FFont.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  const std::string lang(sysfont::LanguageForCharset(FFont.Charset));
  if (!lang.empty()) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) FFontFile = reinterpret_cast<char*>(file);
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  FcPatternDestroy(match);
  if (FFontFile.empty()) return false;
  auto face = std::make_unique<Face>();
  if (FT_Init_FreeType(&face->library) != 0) return false;
  if (FT_New_Face(face->library, FFontFile.c_str(), index, &face->face) != 0) return false;
  // Pixels per em from the size in points at the screen resolution, in 26.6.
  double pixels = FFont.Size * kScreenDPI / 72;
  if (!(pixels >= 1)) pixels = 1;
  if (pixels > 20000) pixels = 20000;
  if (FT_Set_Char_Size(face->face, 0, static_cast<FT_F26Dot6>(std::lround(pixels * 64)), 72, 72) != 0) return false;
  FFace = std::move(face);
  return true;
}

namespace {

struct DecomposeState {
  TFontCurveCollection* out;
  double x = 0, y = 0;  // current point
};

double Px(FT_Pos v) { return static_cast<double>(v) / 64.0; }

int MoveTo(const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  s->x = Px(to->x);
  s->y = Px(to->y);
  s->out->NewPart(s->x, s->y);
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  s->x = Px(to->x);
  s->y = Px(to->y);
  s->out->AddLine(s->x, s->y);
  return 0;
}

// A quadratic segment from the current point S with control Q to E is the
// cubic with controls (S + 2Q) / 3 and (E + 2Q) / 3.
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  const double qx = Px(control->x), qy = Px(control->y), ex = Px(to->x), ey = Px(to->y);
  s->out->AddCurve((s->x + 2 * qx) / 3, (s->y + 2 * qy) / 3, (ex + 2 * qx) / 3, (ey + 2 * qy) / 3, ex, ey);
  s->x = ex;
  s->y = ey;
  return 0;
}

int CubicTo(const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* user) {
  auto* s = static_cast<DecomposeState*>(user);
  s->x = Px(to->x);
  s->y = Px(to->y);
  s->out->AddCurve(Px(a->x), Px(a->y), Px(b->x), Px(b->y), s->x, s->y);
  return 0;
}

}  // namespace

void TTTFToVectorConverter::GetCharacterGlyphs(int CharCode) {
  if (CharCode < 0 || !EnsureFace()) return;
  FT_Face face = FFace->face;
  const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<FT_ULong>(CharCode));
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return;
  FCharWidth = static_cast<int>(std::lround(Px(face->glyph->advance.x)));
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return;
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  DecomposeState state{&FCurveCollection};
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &state);
}

}  // namespace pdf
