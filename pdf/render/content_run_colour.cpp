// Colour spaces and colours, patterns and shadings, and graphics-state
// dictionaries of the interpreter.
//
// A colour space is named in the graphics state by its designator (see
// graphics_state.h). Spaces that need an object (Separation, DeviceN,
// Indexed, Lab) are made once per colour-space array and kept by the
// renderer; the designator carries the object's integer handle.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "pdf/render/content_run.h"
#include "pdf/render/pdf_renderer.h"
#include "pdf/render/render_numbers.h"

namespace pdf {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The handle after the family word of a designator; 0 when there is none.
int32_t HandleOf(std::string_view Designator, std::string_view Family) {
  const std::string_view digits = Designator.substr(Family.size());
  int32_t value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return result.ec == std::errc() && result.ptr == digits.data() + digits.size() ? value : 0;
}

std::string NameOfObject(TPDFObject* Obj) {
  auto* name = PDFObjAs<TPDFName>(Obj);
  return name ? name->Name() : std::string();
}

}  // namespace

// ---------------------------------------------------------------------------
// Colour spaces

std::string TPDFContentRun::ResolveColorSpace(std::string_view Operand) {
  if (Operand == "/DeviceRGB") return "DeviceRGB";
  if (Operand == "/DeviceGray") return "DeviceGray";
  if (Operand == "/DeviceCMYK") return "DeviceCMYK";
  if (Operand == "/Pattern") return "Pattern";
  std::string result;
  TPDFObject* space = NamedResource("ColorSpace", Operand);
  if (auto* name = PDFObjAs<TPDFName>(space)) {
    const std::string& n = name->Name();
    if (n == "DeviceRGB" || n == "DeviceGray" || n == "DeviceCMYK" || n == "Pattern") result = n;
  } else if (auto* array = PDFObjAs<TPDFArray>(space); array && array->Count() >= 1) {
    const auto known = R.FColorSpaceDesignators.find(array);
    if (known != R.FColorSpaceDesignators.end()) return known->second;
    const std::string family = NameOfObject(R.Resolve(array->GetItem(0)));
    const std::string resName(Operand);
    if (family == "Separation") {
      auto cs = std::make_unique<TPDFSeparationColorSpace>(R.FColorManager.get());
      cs->OnFindObject = R.FOnFindObject;
      cs->OnDecrypt = R.FOnDecrypt;
      cs->OnEncrypt = R.FOnEncrypt;
      cs->LoadFromArray(array, resName);
      result = "Separation" + std::to_string(R.AddIntCast(cs.get()));
      R.FSeparationColors.push_back(std::move(cs));
    } else if (family == "Lab") {
      auto cs = std::make_unique<TPDFLabColorSpace>();
      cs->OnFindObject = R.FOnFindObject;
      cs->LoadFromArray(array);
      result = "Lab" + std::to_string(R.AddIntCast(cs.get()));
      R.FLabColors.push_back(std::move(cs));
    } else if (family == "DeviceN") {
      auto cs = std::make_unique<TPDFDeviceNColorSpace>(R.FColorManager.get());
      cs->OnFindObject = R.FOnFindObject;
      cs->OnDecrypt = R.FOnDecrypt;
      cs->OnEncrypt = R.FOnEncrypt;
      cs->LoadFromArray(array, resName);
      result = "DeviceN" + std::to_string(R.AddIntCast(cs.get()));
      R.FDeviceNColors.push_back(std::move(cs));
    } else if (family == "Indexed" || family == "I") {
      auto cs = std::make_unique<TPDFIndexedColorSpace>();
      cs->OnFindObject = R.FOnFindObject;
      cs->LoadFromArray(array);
      result = "Indexed" + std::to_string(R.AddIntCast(cs.get()));
      R.FIndexedColors.push_back(std::move(cs));
    } else if (family == "CalGray" || family == "DeviceGray") {
      result = "DeviceGray";
    } else if (family == "DeviceRGB") {
      result = "DeviceRGB";
    } else if (family == "DeviceCMYK") {
      result = "DeviceCMYK";
    } else if (family == "Pattern") {
      result = "Pattern";
      if (auto* base = PDFObjAs<TPDFName>(array->GetItem(1))) result += "[" + base->Name() + "]";
    } else if (family == "ICCBased") {
      if (auto* stream = PDFObjAs<TPDFStream>(R.Resolve(array->GetItem(1)))) {
        TPDFDictionary* dict = stream->Dictionary();
        if (auto* alternate = PDFObjAs<TPDFName>(R.Resolve(dict->FindValueByKeyName("Alternate")))) {
          result = alternate->Name();
        } else if (auto* n = PDFObjAs<TPDFNumeric>(R.Resolve(dict->FindValueByKeyName("N")))) {
          const int32_t count = n->AsInteger();
          result = count == 1 ? "DeviceGray" : count == 3 ? "DeviceRGB" : count == 4 ? "DeviceCMYK" : "";
        }
      }
    }
    if (result.empty()) result = "DeviceRGB";
    R.FColorSpaceDesignators.emplace(array, result);
    return result;
  }
  return result.empty() ? "DeviceRGB" : result;
}

void TPDFContentRun::OpColorSpace(bool Fill) {
  std::string designator = ResolveColorSpace(PopOperand());
  (Fill ? FState.FillColorSpace : FState.StrokeColorSpace) = std::move(designator);
}

void TPDFContentRun::OpSetColor(bool Fill, bool WithPattern) {
  if (WithPattern) {
    std::string& designator = Fill ? FState.FillColorSpace : FState.StrokeColorSpace;
    if (StartsWith(designator, "Pattern")) {
      const size_t colon = designator.find(':');
      if (colon != std::string::npos) designator.resize(colon);
      designator += ':';
      designator += PopOperand();
    }
  }
  if (Fill)
    SetFillColorFromOperands();
  else
    SetStrokeColorFromOperands();
}

void TPDFContentRun::OpDeviceColor(bool Fill, const char* Designator) {
  (Fill ? FState.FillColorSpace : FState.StrokeColorSpace) = Designator;
  if (Fill)
    SetFillColorFromOperands();
  else
    SetStrokeColorFromOperands();
}

// ---------------------------------------------------------------------------
// Colours

void TPDFContentRun::SetFillColorFromOperands() {
  if (FUncolouredGlyph || FState.Knockout) return;
  FCanvas.SetBlendMode(FState.BlendMode);
  FState.FillPattern = nullptr;
  FState.AlternateFillCS.clear();
  ColorFromOperands(FState.FillColorSpace, FState.FillColor, &FState.FillColorCMYK, FState.FillPattern, true);
}

void TPDFContentRun::SetStrokeColorFromOperands() {
  if (FUncolouredGlyph) return;
  FState.StrokePattern = nullptr;
  ColorFromOperands(FState.StrokeColorSpace, FState.StrokeColor, nullptr, FState.StrokePattern, false);
}

void TPDFContentRun::ColorFromOperands(const std::string& Designator, TColor& Color, TPDFCMYKColor* CMYK,
                                       TZJQPattern*& Pattern, bool Fill) {
  TPDFColorManager& manager = *R.FColorManager;
  if (Designator == "DeviceRGB") {
    TPDFRGBColor rgb;
    rgb.Blue = PopNumber();
    rgb.Green = PopNumber();
    rgb.Red = PopNumber();
    Color = manager.RGB2Color(rgb);
  } else if (Designator == "DeviceCMYK") {
    TPDFCMYKColor cmyk;
    cmyk.Black = PopNumber();
    cmyk.Yellow = PopNumber();
    cmyk.Magenta = PopNumber();
    cmyk.Cyan = PopNumber();
    if (CMYK) *CMYK = cmyk;
    TPDFRGBColor rgb = manager.CMYK2RGB(cmyk);
    Color = manager.RGB2Color(rgb);
  } else if (Designator == "DeviceGray") {
    const double g = std::clamp(FiniteOr(PopNumber(), 0.0), 0.0, 1.0);
    Color = TColor(std::nearbyint(g * 255)) * 65793u;
  } else if (StartsWith(Designator, "Separation")) {
    auto* cs = static_cast<TPDFSeparationColorSpace*>(R.GetIntCast(HandleOf(Designator, "Separation")));
    if (!cs) return;
    cs->GetColor(PopNumber(), true);
    Color = cs->ResultColor();
    FState.AlternateFillCS = cs->Alternate();
    if (CMYK && cs->Alternate() == "DeviceCMYK") *CMYK = cs->CMYKColor();
  } else if (StartsWith(Designator, "DeviceN")) {
    auto* cs = static_cast<TPDFDeviceNColorSpace*>(R.GetIntCast(HandleOf(Designator, "DeviceN")));
    if (!cs) return;
    TPDFDeviceNColor input(size_t(std::max(cs->ComponentCount(), 0)), 0.0);
    for (size_t i = input.size(); i-- > 0;) input[i] = PopNumber();
    cs->GetColor(input, true);
    Color = cs->ResultColor();
  } else if (StartsWith(Designator, "Indexed")) {
    auto* cs = static_cast<TPDFIndexedColorSpace*>(R.GetIntCast(HandleOf(Designator, "Indexed")));
    if (!cs) return;
    const int32_t index = SaturatingTrunc(PopNumber());
    Color = cs->GetColor(uint8_t(std::clamp(index, 0, 255)), manager);
  } else if (StartsWith(Designator, "Lab")) {
    auto* cs = static_cast<TPDFLabColorSpace*>(R.GetIntCast(HandleOf(Designator, "Lab")));
    if (!cs) return;
    TPDFLabColor lab;
    lab.b = PopNumber();
    lab.a = PopNumber();
    lab.L = PopNumber();
    Color = cs->GetColor(lab, manager);
  } else if (StartsWith(Designator, "Pattern")) {
    const size_t colon = Designator.find(':');
    if (colon != std::string::npos) Pattern = FindPattern(std::string_view(Designator).substr(colon + 1));
    if (!Pattern) Color = 0xFFFFFF;
  }
  (void)Fill;
}

// ---------------------------------------------------------------------------
// Patterns and shadings

TZJQPattern* TPDFContentRun::FindPattern(std::string_view Name) {
  if (!FResources) return nullptr;
  TPDFIndRef* ref = nullptr;
  TPDFObject* object = NamedResource("Pattern", Name, &ref);
  if (!object) object = NamedResource("Shading", Name, &ref);
  TPDFStream* stream = PDFObjAs<TPDFStream>(object);
  TPDFDictionary* source = stream ? stream->Dictionary() : PDFObjAs<TPDFDictionary>(object);
  if (!source) return nullptr;
  const auto known = R.FPatternsBySource.find(source);
  if (known != R.FPatternsBySource.end()) return known->second;

  auto pattern = std::make_unique<TZJQPattern>(R.FColorManager.get());
  pattern->OnFindObject = R.FOnFindObject;
  pattern->OnDecrypt = R.FOnDecrypt;
  pattern->OnEncrypt = R.FOnEncrypt;
  pattern->Populate(source, stream, ref);
  if (FCanvas.RendersTiles() && stream && pattern->PatternType() == TZJQPatternType::ptColorTile)
    RenderTile(*pattern, stream, ref);
  TZJQPattern* made = pattern.get();
  R.FPatterns.push_back(std::move(pattern));
  R.FPatternsBySource.emplace(source, made);
  return made;
}

void TPDFContentRun::RenderTile(TZJQPattern& Pattern, TPDFStream* Stream, TPDFIndRef* Ref) {
  const double left = Pattern.GetBBox(0), bottom = Pattern.GetBBox(1);
  const double boxWidth = Pattern.GetBBox(2) - left, boxHeight = Pattern.GetBBox(3) - bottom;
  const double width = std::min(std::fabs(Pattern.GetStep(0)), boxWidth);
  const double height = std::min(std::fabs(Pattern.GetStep(1)), boxHeight);
  // A cell of no size paints nothing.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return;
  double scale = 1.0;
  if (R.RenderSourceToStream(Stream, Ref, Pattern.TileImageData(), left, bottom, width, height, scale))
    Pattern.SetTileScale(scale);
}

void TPDFContentRun::OpShading() {
  const std::string_view name = PopOperand();
  FState.FillColorSpace = "Pattern:";
  FState.FillColorSpace += name;
  SetFillColorFromOperands();
  ApplyFillState(TPDFFillMode::pfWinding);
  if (FVisible) FCanvas.FillClippingPath();
}

// ---------------------------------------------------------------------------
// Graphics-state dictionaries

void TPDFContentRun::ApplyExtGState(std::string_view Name) {
  auto* dict = PDFObjAs<TPDFDictionary>(NamedResource("ExtGState", Name));
  if (!dict) return;
  const std::string type = dict->DictType();
  if (!type.empty() && type != "ExtGState") return;
  auto number = [&](std::string_view key, double& out) {
    auto* n = PDFObjAs<TPDFNumeric>(R.Resolve(dict->FindValueByKeyName(key)));
    if (n) out = n->AsDouble();
    return n != nullptr;
  };
  double v = 0;
  if (number("LW", v)) FState.LineWidth = v;
  if (number("LC", v)) FState.LineCap = SaturatingRound(v);
  if (number("LJ", v)) FState.LineJoin = SaturatingRound(v);
  if (number("ML", v)) FState.MiterLimit = v;
  if (auto* font = PDFObjAs<TPDFArray>(R.Resolve(dict->FindValueByKeyName("Font")));
      font && font->Count() == 2) {
    auto* ref = PDFObjAs<TPDFIndRef>(font->GetItem(0));
    auto* size = PDFObjAs<TPDFNumeric>(font->GetItem(1));
    if (ref && size) {
      FState.TextFont = ref->Output();
      FState.TextSize = size->AsDouble();
    }
  }
  if (auto* dash = PDFObjAs<TPDFArray>(R.Resolve(dict->FindValueByKeyName("D")))) {
    FState.DashArray.clear();
    if (auto* lengths = PDFObjAs<TPDFArray>(R.Resolve(dash->GetItem(0)))) {
      for (int i = 0; i < lengths->Count(); ++i) {
        auto* n = PDFObjAs<TPDFNumeric>(lengths->GetItem(i));
        FState.DashArray.push_back(n ? n->AsDouble() : 0.0);
      }
    }
    if (auto* phase = PDFObjAs<TPDFNumeric>(R.Resolve(dash->GetItem(1)))) FState.DashPhase = phase->AsDouble();
  }
  TPDFObject* mask = R.Resolve(dict->FindValueByKeyName("SMask"));
  if (PDFObjAs<TPDFName>(mask)) FState.Softmask = false;
  else if (PDFObjAs<TPDFDictionary>(mask)) FState.Softmask = true;
  if (FState.Knockout) return;
  if (number("CA", v)) FState.StrokeAlpha = v;
  if (number("ca", v)) FState.FillAlpha = v;
  if (auto* blend = PDFObjAs<TPDFName>(R.Resolve(dict->FindValueByKeyName("BM")))) {
    static const struct {
      const char* name;
      TPDFBlendMode mode;
    } kModes[] = {{"Normal", TPDFBlendMode::bmNormal},         {"Compatible", TPDFBlendMode::bmNormal},
                  {"Multiply", TPDFBlendMode::bmMultiply},     {"Screen", TPDFBlendMode::bmScreen},
                  {"Overlay", TPDFBlendMode::bmOverlay},       {"Darken", TPDFBlendMode::bmDarken},
                  {"Lighten", TPDFBlendMode::bmLighten},       {"ColorDodge", TPDFBlendMode::bmColorDodge},
                  {"ColorBurn", TPDFBlendMode::bmColorBurn},   {"HardLight", TPDFBlendMode::bmHardLight},
                  {"SoftLight", TPDFBlendMode::bmSoftLight},   {"Difference", TPDFBlendMode::bmDifference},
                  {"Exclusion", TPDFBlendMode::bmExclusion}};
    for (const auto& m : kModes)
      if (blend->Name() == m.name) FState.BlendMode = m.mode;
  }
}

}  // namespace pdf
