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

#include "pdf/canvas/gfx/image.h"
#include "pdf/canvas/pdf_object_reading.h"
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
    result = StateText(result);
    R.FColorSpaceDesignators.emplace(array, result);
    return result;
  }
  return result.empty() ? "DeviceRGB" : StateText(result);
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
      designator = StateText(designator + std::string(PopOperand()));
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
    FState.AlternateFillCS = StateText(cs->Alternate());
    if (CMYK && cs->Alternate() == "DeviceCMYK") *CMYK = cs->CMYKColor();
  } else if (StartsWith(Designator, "DeviceN")) {
    auto* cs = static_cast<TPDFDeviceNColorSpace*>(R.GetIntCast(HandleOf(Designator, "DeviceN")));
    // PDF allows at most 32 colorants; a longer list is no usable space.
    if (!cs || cs->ComponentCount() > 32) return;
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
    if (!Pattern) {
      Color = 0xFFFFFF;
    } else if (Pattern->PatternType() == TZJQPatternType::ptColorTile && Pattern->GetPaintType() == 2 &&
               Designator.size() > 8 && Designator[7] == '[') {
      // An uncoloured pattern paints in the colour of the components before
      // its name, given in its base space; that colour is kept as the
      // colour of the fill or stroke.
      const size_t close = Designator.find(']');
      if (close != std::string::npos && close < colon) {
        const std::string base = Designator.substr(8, close - 8);
        const std::string space = base == "DeviceGray" || base == "DeviceRGB" || base == "DeviceCMYK"
                                      ? base
                                      : ResolveColorSpace("/" + base);
        TZJQPattern* none = nullptr;
        if (!StartsWith(space, "Pattern")) ColorFromOperands(space, Color, nullptr, none, Fill);
      }
    }
  }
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
  // A tiling pattern's cell is rendered when it is painted, for the device
  // matrix it is painted with (DevicePattern).
  if (stream) R.FPatternStreams[pattern.get()] = {stream, ref};
  TZJQPattern* made = pattern.get();
  R.FPatterns.push_back(std::move(pattern));
  R.FPatternsBySource.emplace(source, made);
  return made;
}

bool TPDFContentRun::TilingPaintable(const TZJQPattern& Pattern) const {
  if (Pattern.PatternType() != TZJQPatternType::ptColorTile) return false;
  if (Pattern.GetPaintType() != 1 && Pattern.GetPaintType() != 2) return false;
  for (const char* key : {"XStep", "YStep"}) {
    bool found = false;
    const double step = ReadNumber(Pattern.SourceDict(), key, 0, R.FOnFindObject, &found);
    if (!found || !std::isfinite(step) || step == 0) return false;
  }
  const auto source = R.FPatternStreams.find(&Pattern);
  if (source == R.FPatternStreams.end()) return false;
  const std::vector<const TPDFObject*>& running = R.FRunGuard->Active;
  return std::find(running.begin(), running.end(), source->second.first) == running.end();
}

TZJQPattern* TPDFContentRun::DevicePattern(TZJQPattern& Pattern) {
  if (Pattern.PDFPatternType() == TZJQPDFPatternType::ptTiling && !TilingPaintable(Pattern)) return nullptr;
  if (Pattern.PatternType() != TZJQPatternType::ptColorTile || !FCanvas.RendersTiles()) return &Pattern;
  const TPDFXForm pm{Pattern.GetMatrix(0), Pattern.GetMatrix(1), Pattern.GetMatrix(2),
                     Pattern.GetMatrix(3), Pattern.GetMatrix(4), Pattern.GetMatrix(5)};
  const TPDFXForm g = MultiplyXForm(pm, FPatternBase);
  const bool uncoloured = Pattern.GetPaintType() == 2;
  const TColor colour = uncoloured ? FState.FillColor : 0;
  const TPDFRenderer::TDevicePatternKey key{&Pattern, {g.eM11, g.eM12, g.eM21, g.eM22, g.eDx, g.eDy}, colour};
  const auto known = R.FDevicePatterns.find(key);
  if (known != R.FDevicePatterns.end()) return known->second;
  TZJQPattern*& made = R.FDevicePatterns[key];
  made = nullptr;

  const auto source = R.FPatternStreams.find(&Pattern);
  if (source == R.FPatternStreams.end()) return nullptr;
  // One period of the tiling, from the cell's lower-left corner; the cell's
  // content is clipped to its box.
  const double w = std::fabs(Pattern.GetStep(0)), h = std::fabs(Pattern.GetStep(1));
  const double left = Pattern.GetBBox(0), bottom = Pattern.GetBBox(1);
  const double det = g.eM11 * g.eM22 - g.eM12 * g.eM21;
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(det) ||
      !(std::fabs(det) > 1e-12) || !std::isfinite(left) || !std::isfinite(bottom))
    return nullptr;
  // The tile's resolution: the device scale along the pattern's axes, so
  // that the canvas draws it about one to one (a tile finer than the page
  // would be reduced with a costly filter), at most kMaxTileSide a side.
  const double scale = std::max(std::hypot(g.eM11, g.eM12), std::hypot(g.eM21, g.eM22));
  double dpi = 72 * scale;
  if (w * dpi / 72 > TPDFRenderer::kMaxTileSide) dpi = TPDFRenderer::kMaxTileSide * 72 / w;
  if (h * dpi / 72 > TPDFRenderer::kMaxTileSide) dpi = std::min(dpi, TPDFRenderer::kMaxTileSide * 72 / h);
  // A cell of a few pixels is rendered finer (see TileDPI) and reduced to
  // that size once here: thin lines in it come out as the share of each
  // pixel they cover, not as whole pixels.
  const double fine = TPDFRenderer::TileDPI(w, h, dpi);
  const TPDFBox cell{left, bottom, Pattern.GetBBox(2), Pattern.GetBBox(3)};
  TBitmap tile;
  if (!R.RenderTile(source->second.first, source->second.second, tile, left, bottom, w, h, fine, &cell,
                    uncoloured ? &colour : nullptr))
    return nullptr;
  if (fine > dpi) {
    const int tw = TPDFPageGeometry::PixelsFor(w, dpi), th = TPDFPageGeometry::PixelsFor(h, dpi);
    if (tw < tile.Width() || th < tile.Height()) tile = TPDFRenderer::ReducedTile(tile, tw, th);
  }
  // The tile is kept as the surface the canvas paints from: made once here,
  // never encoded or decoded.
  std::shared_ptr<gfx::Image> image = gfx::Image::SurfaceFromBitmap(std::move(tile));
  if (!image) return nullptr;

  // Tile pixel (u, v) shows pattern point (left + u Sx, bottom + h - v Sy);
  // the canvas maps it by the pattern matrix and its page height.
  const double sx = w / TPDFPageGeometry::PixelsFor(w, dpi), sy = h / TPDFPageGeometry::PixelsFor(h, dpi);
  const TPDFDoublePoint origin = TransformPoint(g, {left, bottom + h});
  const double pageHeight = R.FCanvasPageHeight;
  if (!R.FScratch) R.FScratch = std::make_unique<TPDFStructure>();
  TPDFStructure& store = *R.FScratch;
  TPDFDictionary* dict = store.NewDictionary();
  dict->Add("PatternType", store.NewNumeric(1));
  dict->Add("PaintType", store.NewNumeric(1));
  dict->Add("TilingType", store.NewNumeric(1));
  dict->Add("BBox", store.NewDoubleArray({0, 0, w, h}));
  dict->Add("XStep", store.NewNumeric(w));
  dict->Add("YStep", store.NewNumeric(h));
  dict->Add("Matrix", store.NewDoubleArray({sx * g.eM11, sx * g.eM12, -sy * g.eM21, -sy * g.eM22, origin.X,
                                            pageHeight > 0 ? pageHeight - origin.Y : origin.Y}));
  auto device = std::make_unique<TZJQPattern>(R.FColorManager.get());
  device->Populate(dict);
  device->TileImage() = std::move(image);
  device->SetTileScale(1);
  made = device.get();
  R.FPatterns.push_back(std::move(device));
  return made;
}

bool TPDFContentRun::FillWithCells(TPDFFillMode Mode) {
  TZJQPattern* pattern = FState.FillPattern;
  if (!pattern || pattern->PDFPatternType() != TZJQPDFPatternType::ptTiling || !TilingPaintable(*pattern))
    return false;
  const auto source = R.FPatternStreams.find(pattern);
  if (source == R.FPatternStreams.end()) return false;
  const TPDFXForm pm{pattern->GetMatrix(0), pattern->GetMatrix(1), pattern->GetMatrix(2),
                     pattern->GetMatrix(3), pattern->GetMatrix(4), pattern->GetMatrix(5)};
  const TPDFXForm g = MultiplyXForm(pm, FPatternBase);
  const double det = g.eM11 * g.eM22 - g.eM12 * g.eM21;
  const double xs = std::fabs(pattern->GetStep(0)), ys = std::fabs(pattern->GetStep(1));
  const TPDFBox cell{pattern->GetBBox(0), pattern->GetBBox(1), pattern->GetBBox(2), pattern->GetBBox(3)};
  if (!std::isfinite(det) || !(std::fabs(det) > 1e-12) || !(xs > 0) || !(ys > 0) || !std::isfinite(xs) ||
      !std::isfinite(ys))
    return false;
  // Cells of a few pixels are painted from a tile rendered finer (see
  // DevicePattern), however few they are: drawn one by one at the page's
  // resolution their thin lines would be widened to whole pixels.
  const double dpi = 72 * std::max(std::hypot(g.eM11, g.eM12), std::hypot(g.eM21, g.eM22));
  if (TPDFRenderer::TileDPI(xs, ys, dpi) > dpi) return false;

  // The page's corners in pattern space, and the cells that reach them.
  const TPDFXForm inverse{g.eM22 / det,  -g.eM12 / det, -g.eM21 / det, g.eM11 / det,
                          (g.eM21 * g.eDy - g.eM22 * g.eDx) / det, (g.eM12 * g.eDx - g.eM11 * g.eDy) / det};
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const TPDFDoublePoint corner : {TPDFDoublePoint{0, 0}, TPDFDoublePoint{double(R.FMaxX), 0},
                                       TPDFDoublePoint{0, double(R.FMaxY)},
                                       TPDFDoublePoint{double(R.FMaxX), double(R.FMaxY)}}) {
    const TPDFDoublePoint p = TransformPoint(inverse, corner);
    x0 = std::min(x0, p.X), y0 = std::min(y0, p.Y), x1 = std::max(x1, p.X), y1 = std::max(y1, p.Y);
  }
  const double i0 = std::ceil((x0 - cell.Right) / xs), i1 = std::floor((x1 - cell.Left) / xs);
  const double j0 = std::ceil((y0 - cell.Top) / ys), j1 = std::floor((y1 - cell.Bottom) / ys);
  if (!std::isfinite(i0) || !std::isfinite(i1) || !std::isfinite(j0) || !std::isfinite(j1)) return false;
  const double cells = std::max(0.0, i1 - i0 + 1) * std::max(0.0, j1 - j0 + 1);
  TPDFStream* stream = source->second.first;
  const double work = cells * double(R.DecodedContent(stream)->size());
  if (cells > kMaxDirectCells || work > kMaxCellWork) return false;

  // Clip to the path, then run the cell once for each cell that reaches the page.
  const TPDFClipHandle outer = FCanvas.GetCurrentClipRegion();
  FCanvas.SetClippingPath(Mode);
  FCanvas.NullPath();
  const TPDFClipHandle inner = FCanvas.GetCurrentClipRegion();
  const TPDFXForm callerMatrix = R.CanvasMat;
  for (double j = j0; j <= j1; ++j) {
    for (double i = i0; i <= i1; ++i) {
      R.CanvasMat = MultiplyXForm(TPDFXForm{1, 0, 0, 1, i * xs, j * ys}, g);
      const TPDFDoublePoint p[4] = {TransformToDevice(cell.Left, cell.Bottom), TransformToDevice(cell.Right, cell.Bottom),
                                    TransformToDevice(cell.Right, cell.Top), TransformToDevice(cell.Left, cell.Top)};
      FCanvas.BeginPath();
      FCanvas.MoveTo(p[0].X, p[0].Y);
      for (int k = 1; k < 4; ++k) FCanvas.AddLineToPath(p[k].X, p[k].Y);
      FCanvas.ClosePath();
      FCanvas.SetClippingPath(TPDFFillMode::pfWinding);
      FCanvas.NullPath();
      R.FUseInitialState = false;
      if (pattern->GetPaintType() == 2) {
        R.FInitialState = TPDFGraphicsState();
        R.FInitialState.FillColor = R.FInitialState.StrokeColor = FState.FillColor;
        R.FUseInitialState = true;
        R.FUncolouredNext = true;
      }
      R.RenderContentStream(FCanvas, stream, {}, source->second.second);
      FCanvas.SetClippingRegion(inner);
    }
  }
  FCanvas.SetClippingRegion(outer);
  R.CanvasMat = callerMatrix;
  FCanvas.SetCurrentXForm(R.CanvasMat);
  return true;
}

bool TPDFContentRun::ClipToShadingBox() {
  TZJQPattern* pattern = FState.FillPattern;
  double box[4];
  if (!pattern || pattern->PDFPatternType() != TZJQPDFPatternType::ptShading || !pattern->GetShadingBox(box))
    return false;
  // The box lies in shading space: a shading pattern's space (its matrix on
  // the space the run started in), or for sh the current user space.
  TPDFXForm toDevice = R.CanvasMat;
  if (pattern->SourceDict() && pattern->SourceDict()->FindValueByKeyName("PatternType")) {
    const TPDFXForm pm{pattern->GetMatrix(0), pattern->GetMatrix(1), pattern->GetMatrix(2),
                       pattern->GetMatrix(3), pattern->GetMatrix(4), pattern->GetMatrix(5)};
    toDevice = MultiplyXForm(pm, FPatternBase);
  }
  // Only the part of the box over the bitmap matters: the box is cut to
  // what the bitmap covers in shading space, so that a box of 1e30 gives a
  // clip of sane size. A space that flattens everything shows nothing.
  const double det = toDevice.eM11 * toDevice.eM22 - toDevice.eM12 * toDevice.eM21;
  if (std::isfinite(det) && std::fabs(det) > 1e-12) {
    const TPDFXForm inverse{toDevice.eM22 / det, -toDevice.eM12 / det, -toDevice.eM21 / det, toDevice.eM11 / det,
                            (toDevice.eM21 * toDevice.eDy - toDevice.eM22 * toDevice.eDx) / det,
                            (toDevice.eM12 * toDevice.eDx - toDevice.eM11 * toDevice.eDy) / det};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const TPDFDoublePoint corner : {TPDFDoublePoint{-1, -1}, TPDFDoublePoint{R.FMaxX + 1.0, -1},
                                         TPDFDoublePoint{-1, R.FMaxY + 1.0}, TPDFDoublePoint{R.FMaxX + 1.0, R.FMaxY + 1.0}}) {
      const TPDFDoublePoint q = TransformPoint(inverse, corner);
      x0 = std::min(x0, q.X), y0 = std::min(y0, q.Y), x1 = std::max(x1, q.X), y1 = std::max(y1, q.Y);
    }
    box[0] = std::max(box[0], x0), box[1] = std::max(box[1], y0);
    box[2] = std::min(box[2], x1), box[3] = std::min(box[3], y1);
  }
  if (!(std::isfinite(det) && std::fabs(det) > 1e-12) || !(box[0] < box[2]) || !(box[1] < box[3]))
    box[0] = box[1] = box[2] = box[3] = 0;
  const TPDFDoublePoint p[4] = {TransformPoint(toDevice, {box[0], box[1]}), TransformPoint(toDevice, {box[2], box[1]}),
                                TransformPoint(toDevice, {box[2], box[3]}), TransformPoint(toDevice, {box[0], box[3]})};
  FCanvas.BeginPath();
  FCanvas.MoveTo(p[0].X, p[0].Y);
  for (int k = 1; k < 4; ++k) FCanvas.AddLineToPath(p[k].X, p[k].Y);
  FCanvas.ClosePath();
  FCanvas.SetClippingPath(TPDFFillMode::pfWinding);
  FCanvas.NullPath();
  return true;
}

bool TPDFContentRun::FillShadingInBox(const TPDFFillMode* PathMode) {
  TZJQPattern* pattern = FState.FillPattern;
  double box[4];
  if (!pattern || pattern->PDFPatternType() != TZJQPDFPatternType::ptShading || !pattern->GetShadingBox(box))
    return false;
  const TPDFClipHandle outer = FCanvas.GetCurrentClipRegion();
  if (PathMode) {
    FCanvas.SetClippingPath(*PathMode);
    FCanvas.NullPath();
  }
  ClipToShadingBox();
  ApplyFillState(TPDFFillMode::pfWinding);
  FCanvas.FillClippingPath();
  FCanvas.SetClippingRegion(outer);
  return true;
}

void TPDFContentRun::OpShading() {
  const std::string_view name = PopOperand();
  // The shading is painted through the fill, which gets its colour back
  // afterwards: sh changes no colour of the graphics state, so a later fill
  // or text without a colour operator paints as before.
  const auto space = FState.FillColorSpace;
  const auto color = FState.FillColor;
  const auto cmyk = FState.FillColorCMYK;
  const auto alternate = FState.AlternateFillCS;
  TZJQPattern* const pattern = FState.FillPattern;
  FState.FillColorSpace = StateText("Pattern:" + std::string(name));
  SetFillColorFromOperands();
  if (!FVisible || !FillShadingInBox(nullptr)) {
    ApplyFillState(TPDFFillMode::pfWinding);
    if (FVisible) FCanvas.FillClippingPath();
  }
  FState.FillColorSpace = space;
  FState.FillColor = color;
  FState.FillColorCMYK = cmyk;
  FState.AlternateFillCS = alternate;
  FState.FillPattern = pattern;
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
      FState.TextFont = StateText(ref->Output());
      FState.TextSize = size->AsDouble();
      // The font takes effect here, as with Tf: a form drawn next shows
      // its text in it.
      SelectTextFont();
    }
  }
  if (auto* dash = PDFObjAs<TPDFArray>(R.Resolve(dict->FindValueByKeyName("D")))) {
    FState.DashArray.clear();
    if (auto* lengths = PDFObjAs<TPDFArray>(R.Resolve(dash->GetItem(0)))) {
      for (int i = 0; i < lengths->Count() && FState.DashArray.size() < kMaxDashes; ++i) {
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
