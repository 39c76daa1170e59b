#include "pdf/render/pdf_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "pdf/render/content_run.h"
#include "pdf/render/render_numbers.h"

namespace pdf {
namespace {

constexpr const char* kBoxKeys[] = {"MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox"};

// Runs a content source while the guard lists it; refuses a source already
// running and runs nested deeper than the limit.
class TRunScope {
 public:
  TRunScope(TPDFRunGuard& Guard, const TPDFObject* Source) : FGuard(Guard) {
    if (Source && std::find(Guard.Active.begin(), Guard.Active.end(), Source) != Guard.Active.end()) {
      FError = "Rendering exception: content that draws itself";
      return;
    }
    if (Guard.Active.size() >= size_t(TPDFRenderer::kMaxNesting)) {
      FError = "Rendering exception: content nested too deeply";
      return;
    }
    Guard.Active.push_back(Source);
    FEntered = true;
  }
  ~TRunScope() {
    if (FEntered) FGuard.Active.pop_back();
  }
  bool Entered() const { return FEntered; }
  const char* Error() const { return FError; }

 private:
  TPDFRunGuard& FGuard;
  bool FEntered = false;
  const char* FError = nullptr;
};

}  // namespace

TPDFRenderer::TPDFRenderer(TPDFFontCollectionBase* FontCollection)
    : FFontCol(FontCollection),
      FColorManager(std::make_unique<TPDFSimpleColorManager>()),
      FImageFactory(GetRenderImageFactory()) {
  InitGDIPlusSettings(FGDIPlusSettings);
}

TPDFRenderer::~TPDFRenderer() { ClearCachedResources(); }

void TPDFRenderer::ClearCachedResources() {
  FSeparationColors.clear();
  FLabColors.clear();
  FDeviceNColors.clear();
  FIndexedColors.clear();
  FColorSpaceDesignators.clear();
  FPatternsBySource.clear();
  FDevicePatterns.clear();
  FPatternStreams.clear();
  FPatterns.clear();
  FImageCache.Clear();
  FContentCache.clear();
  FContentCacheBytes = 0;
}

void TPDFRenderer::AddInitialClip(double ClipLeft, double ClipTo, double ClipWidth, double ClipHeight) {
  FClipBBox = TZJQFloatRect{ClipLeft, ClipTo, ClipWidth, ClipHeight};
}

// ---------------------------------------------------------------------------
// Lookups

TPDFObject* TPDFRenderer::FindObject(TPDFIndRef* Ref) const {
  if (!Ref) return nullptr;
  return FOnFindObject ? FOnFindObject(Ref) : Ref->Obj();
}

TPDFObject* TPDFRenderer::Resolve(TPDFObject* Obj) const {
  auto* ref = PDFObjAs<TPDFIndRef>(Obj);
  return ref ? FindObject(ref) : Obj;
}

TPDFObject* TPDFRenderer::FindInheritedValue(TPDFDictionary* Dict, std::string_view Key) const {
  constexpr int kMaxChain = 64;
  TPDFDictionary* seen[kMaxChain];
  int count = 0;
  for (TPDFDictionary* node = Dict; node && count < kMaxChain;) {
    if (std::find(seen, seen + count, node) != seen + count) break;
    seen[count++] = node;
    if (TPDFObject* value = node->FindValueByKeyName(Key)) return Resolve(value);
    node = PDFObjAs<TPDFDictionary>(Resolve(node->FindValueByKeyName("Parent")));
  }
  return nullptr;
}

bool TPDFRenderer::GetPageBox(std::string_view Key, TPDFBox& Box) const {
  TPDFObject* value = FindInheritedValue(FPageDict, Key);
  if (!value) {
    if (Key == "CropBox") {
      value = FindInheritedValue(FPageDict, "MediaBox");
    } else if (Key != "MediaBox") {
      value = FindInheritedValue(FPageDict, "CropBox");
      if (!value) value = FindInheritedValue(FPageDict, "MediaBox");
    }
  }
  auto* array = PDFObjAs<TPDFArray>(value);
  if (!array || array->Count() < 4) return false;
  // The numbers may be given by reference.
  double v[4];
  for (int i = 0; i < 4; ++i) {
    const auto* number = PDFObjAs<TPDFNumeric>(Resolve(array->GetItem(i)));
    if (!number) return false;
    v[i] = number->AsDouble();
  }
  if (!std::all_of(v, v + 4, [](double x) { return std::isfinite(x); })) return false;
  Box = TPDFBox{std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
  return true;
}

int64_t TPDFRenderer::ImageCost(const TPDFXForm& Mat, uint64_t DecodedBytes) const {
  double area = std::fabs(Mat.eM11 * Mat.eM22 - Mat.eM12 * Mat.eM21);
  const double page = double(std::max(FMaxX, 1)) * double(std::max(FMaxY, 1));
  if (!(area <= page)) area = page;
  return 1 + int64_t(area / kPixelsPerToken) + int64_t(DecodedBytes / 4 / kPixelsPerToken);
}

int32_t TPDFRenderer::AddIntCast(void* Item) {
  if (!Item) return 0;
  const auto known = FIntCastIndex.find(Item);
  if (known != FIntCastIndex.end()) return kIntCastBase + known->second;
  const int32_t index = int32_t(FIntCasts.size());
  FIntCasts.push_back(Item);
  FIntCastIndex.emplace(Item, index);
  return kIntCastBase + index;
}

void* TPDFRenderer::GetIntCast(int32_t Handle) const {
  if ((Handle & kIntCastBase) != kIntCastBase) return nullptr;
  const size_t index = size_t(Handle & 0x07FFFFFF);
  return index < FIntCasts.size() ? FIntCasts[index] : nullptr;
}

std::shared_ptr<const std::string> TPDFRenderer::DecodedContent(TPDFStream* Stream) {
  const auto known = FContentCache.find(Stream);
  if (known != FContentCache.end()) return known->second;
  TPDFIndRef* ref = nullptr;
  if (FOnDecrypt && Stream->IsIndirect()) {
    // The callbacks want a reference; make one of the stream's numbers.
    TPDFObjectOwner* store = Stream->Owner();
    if (store) ref = store->NewIndirectRef(Stream->IndObjNum(), Stream->IndGenNum());
  }
  if (ref) FOnDecrypt(Stream, ref);
  auto decoded = std::make_shared<const std::string>(Stream->GetDecodedStreamWithLookup(FOnFindObject));
  if (ref && FOnEncrypt) FOnEncrypt(Stream, ref);
  if (FContentCacheBytes + decoded->size() <= kContentCacheBytes) {
    FContentCacheBytes += decoded->size();
    FContentCache.emplace(Stream, decoded);
  }
  return decoded;
}

// ---------------------------------------------------------------------------
// Rendering

void TPDFRenderer::RenderContentStream(TPDFRenderCanvas& Canvas, TPDFObject* Source, std::string_view GlyphProc,
                                       TPDFIndRef* ContainerRef) {
  TRunScope scope(*FRunGuard, Source);
  if (!scope.Entered()) {
    FErrorDesc = scope.Error();
    FUseInitialState = false;
    FUncolouredNext = false;
    return;
  }
  TPDFContentRun run(*this, Canvas, Source, GlyphProc, ContainerRef);
  run.Run();
}

void TPDFRenderer::DrawWithCanvas(const TPDFPageSetup& Setup, TPDFObject* Source, TPDFIndRef* ContainerRef,
                                  const TPDFBox* Clip) {
  FMaxX = Setup.Width;
  FMaxY = Setup.Height;
  CanvasMat = Setup.DeviceMatrix;
  TPDFPicasso picasso;
  picasso.SetPathCombineMode(FGDIPlusSettings.PathCombineMode);
  picasso.SetPageHeight(Setup.DisplayedHeight);
  if (FGDIPlusSettings.UseGDIPlus)
    picasso.UseGDIPlusModel(FBitmap, FGDIPlusSettings);
  else
    picasso.UseGDIModel(FBitmap);
  FCanvasPageHeight = Setup.DisplayedHeight;
  StartMatrix = CanvasMat;
  TPDFPicassoRenderCanvas canvas(picasso);
  if (!Source) return;
  if (!Clip) {
    PrepareTileColour();
    RenderContentStream(canvas, Source, {}, ContainerRef);
    return;
  }
  // A pattern cell: the box is one period of the tiling, the clip the
  // cell's bounding box. Where the cell reaches beyond the period (cells
  // that overlap their neighbours), its copies one or more periods away
  // are drawn too, each clipped to its own box.
  const TPDFBox& box = Setup.RenderBox;
  const double w = box.Right - box.Left, h = box.Top - box.Bottom;
  constexpr double kMaxReach = 4;
  auto range = [&](double cellLow, double cellHigh, double low, double high, double step, double& from, double& to) {
    from = std::max(-kMaxReach, std::floor((low - cellHigh) / step));
    to = std::min(kMaxReach, std::ceil((high - cellLow) / step));
  };
  double i0, i1, j0, j1;
  range(Clip->Left, Clip->Right, box.Left, box.Right, w, i0, i1);
  range(Clip->Bottom, Clip->Top, box.Bottom, box.Top, h, j0, j1);
  const TPDFClipHandle outer = canvas.GetCurrentClipRegion();
  for (double j = j0; j <= j1; ++j) {
    for (double i = i0; i <= i1; ++i) {
      const double dx = i * w, dy = j * h;
      if (Clip->Right + dx <= box.Left || Clip->Left + dx >= box.Right || Clip->Top + dy <= box.Bottom ||
          Clip->Bottom + dy >= box.Top)
        continue;
      CanvasMat = MultiplyXForm(TPDFXForm{1, 0, 0, 1, dx, dy}, Setup.DeviceMatrix);
      const TPDFDoublePoint p[4] = {TransformPoint(CanvasMat, {Clip->Left, Clip->Bottom}),
                                    TransformPoint(CanvasMat, {Clip->Right, Clip->Bottom}),
                                    TransformPoint(CanvasMat, {Clip->Right, Clip->Top}),
                                    TransformPoint(CanvasMat, {Clip->Left, Clip->Top})};
      canvas.BeginPath();
      canvas.MoveTo(p[0].X, p[0].Y);
      for (int k = 1; k < 4; ++k) canvas.AddLineToPath(p[k].X, p[k].Y);
      canvas.ClosePath();
      canvas.SetClippingPath(TPDFFillMode::pfWinding);
      canvas.NullPath();
      PrepareTileColour();
      RenderContentStream(canvas, Source, {}, ContainerRef);
      canvas.SetClippingRegion(outer);
    }
  }
}

void TPDFRenderer::PrepareTileColour() {
  if (!FHasTileColour) return;
  FInitialState = TPDFGraphicsState();
  FInitialState.FillColor = FInitialState.StrokeColor = FTileColour;
  FUseInitialState = true;
  FUncolouredNext = true;
}

void TPDFRenderer::Render() {
  FUseInitialState = false;
  FColorManager->SetFixedGamma(FGDIPlusSettings.UseGammaCorrection);
  FDPI = TPDFPageGeometry::SaneDPI(FDPI);
  TPDFBox chosen, media;
  const int crop = FCropType >= 1 && FCropType <= 5 ? FCropType : 2;
  GetPageBox(kBoxKeys[crop - 1], chosen);
  GetPageBox("MediaBox", media);
  double rotate = 0;
  if (auto* n = PDFObjAs<TPDFNumeric>(FindInheritedValue(FPageDict, "Rotate"))) rotate = n->AsDouble();
  const TPDFPageSetup setup = TPDFPageGeometry::Compute(chosen, media, rotate, FDPI, FClipBBox);

  FBitmap = TBitmap(setup.Width, setup.Height, TPixelFormat::pf32bit, 0xFF);  // white
  DrawWithCanvas(setup, FPageDict, nullptr, nullptr);
}

void TPDFRenderer::RenderSource(TPDFObject* Source, TPDFIndRef* ContainerIR, double PageLeft, double PageBottom,
                                double PageWidth, double PageHeight, const TPDFBox* Clip) {
  FUseInitialState = false;
  FDPI = TPDFPageGeometry::SaneDPI(FDPI);
  const TPDFPageSetup setup = TPDFPageGeometry::ComputeSource(PageLeft, PageBottom, PageWidth, PageHeight, FDPI);
  // Transparent, in the canvas's own format: it draws on the pixels in place.
  FBitmap = TBitmap(setup.Width, setup.Height, TPixelFormat::pf32bit);
  FBitmap.SetAlphaFormat(TAlphaFormat::afPremultiplied);
  DrawWithCanvas(setup, Source, ContainerIR, Clip);
}

double TPDFRenderer::TileDPI(double PageWidth, double PageHeight, double DPI) {
  DPI = TPDFPageGeometry::SaneDPI(DPI);
  double d = DPI;
  if (PageWidth * d / 72 < 10 && PageHeight * d / 72 < 10) d = 10 * DPI;
  if (PageWidth * d / 72 > kMaxTileSide) d = std::min(d, kMaxTileSide * 72 / PageWidth);
  if (PageHeight * d / 72 > kMaxTileSide) d = std::min(d, kMaxTileSide * 72 / PageHeight);
  return d;
}

namespace {

// For each of Count target cells along an axis of Source pixels, the source
// pixels it covers and the share of each (the shares of a cell sum to 1).
struct TSpan {
  int First = 0;
  std::vector<float> Weights;
};

std::vector<TSpan> AreaSpans(int Source, int Count) {
  std::vector<TSpan> spans(static_cast<size_t>(Count));
  const double step = double(Source) / Count;
  for (int i = 0; i < Count; ++i) {
    const double from = i * step, to = std::min(double(Source), (i + 1) * step);
    TSpan& span = spans[size_t(i)];
    span.First = std::min(Source - 1, int(std::floor(from)));
    for (int k = span.First; k < Source && k < to; ++k)
      span.Weights.push_back(float((std::min(to, k + 1.0) - std::max(from, double(k))) / step));
  }
  return spans;
}

}  // namespace

TBitmap TPDFRenderer::ReducedTile(const TBitmap& Tile, int Width, int Height) {
  const int sw = Tile.Width(), sh = Tile.Height();
  TBitmap out(Width, Height, TPixelFormat::pf32bit);
  out.SetAlphaFormat(Tile.AlphaFormat());
  if (Width <= 0 || Height <= 0 || sw <= 0 || sh <= 0 || Width > sw || Height > sh) return out;
  const std::vector<TSpan> columns = AreaSpans(sw, Width), rows = AreaSpans(sh, Height);
  // Rows first reduced across, then the reduced rows of each target row
  // summed: premultiplied channels average like any other.
  std::vector<float> across(size_t(Width) * 4 * size_t(sh));
  for (int y = 0; y < sh; ++y) {
    const uint8_t* src = Tile.ScanLine(y);
    float* dst = &across[size_t(y) * size_t(Width) * 4];
    for (int x = 0; x < Width; ++x) {
      const TSpan& c = columns[size_t(x)];
      for (size_t k = 0; k < c.Weights.size(); ++k) {
        const uint8_t* px = src + size_t(c.First + int(k)) * 4;
        for (int ch = 0; ch < 4; ++ch) dst[x * 4 + ch] += c.Weights[k] * px[ch];
      }
    }
  }
  for (int y = 0; y < Height; ++y) {
    const TSpan& r = rows[size_t(y)];
    uint8_t* dst = out.ScanLine(y);
    for (int x = 0; x < Width * 4; ++x) {
      float sum = 0;
      for (size_t k = 0; k < r.Weights.size(); ++k)
        sum += r.Weights[k] * across[size_t(r.First + int(k)) * size_t(Width) * 4 + size_t(x)];
      dst[x] = uint8_t(std::clamp(std::lround(sum), 0l, 255l));
    }
  }
  return out;
}

bool TPDFRenderer::RenderTile(TPDFObject* Source, TPDFIndRef* ContainerIR, TBitmap& Target,
                              double PageLeft, double PageBottom, double PageWidth, double PageHeight, double DPI,
                              const TPDFBox* Clip, const TColor* Colour) {
  if (!(PageWidth > 0) || !(PageHeight > 0) || !std::isfinite(PageWidth) || !std::isfinite(PageHeight))
    return false;
  TPDFRunGuard& guard = *FRunGuard;
  if (guard.TileDepth >= kMaxTileNesting || guard.TileBytes >= kMaxTileBytes) return false;
  TPDFRenderer tile(FFontCol);
  tile.FGDIPlusSettings = FGDIPlusSettings;
  tile.FOnFindObject = FOnFindObject;
  tile.FOnDecrypt = FOnDecrypt;
  tile.FOnEncrypt = FOnEncrypt;
  tile.FPageDict = FPageDict;
  tile.FImageFactory = FImageFactory;
  tile.FRunGuard = FRunGuard;
  tile.FDPI = DPI;
  if (Colour) {
    tile.FHasTileColour = true;
    tile.FTileColour = *Colour;
  }
  ++guard.TileDepth;
  struct Leave {
    TPDFRunGuard& Guard;
    ~Leave() { --Guard.TileDepth; }
  } leave{guard};
  tile.RenderSource(Source, ContainerIR, PageLeft, PageBottom, PageWidth, PageHeight, Clip);
  Target = std::move(tile.FBitmap);
  guard.TileBytes += Target.Stride() * size_t(Target.Height());
  return true;
}

}  // namespace pdf
