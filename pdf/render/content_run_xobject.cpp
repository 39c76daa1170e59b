// XObjects (forms run as nested runs, images through the image cache) and
// inline images of the interpreter.
#include <cmath>

#include "pdf/render/content_run.h"
#include "pdf/render/pdf_renderer.h"

namespace pdf {
namespace {

// Exactly Count numbers, or false.
bool ReadNumbers(TPDFRenderer& R, TPDFObject* Obj, int Count, double* Out) {
  auto* array = PDFObjAs<TPDFArray>(R.Resolve(Obj));
  if (!array || array->Count() != Count) return false;
  for (int i = 0; i < Count; ++i) {
    auto* n = PDFObjAs<TPDFNumeric>(R.Resolve(array->GetItem(i)));
    if (!n || !std::isfinite(n->AsDouble())) return false;
    Out[i] = n->AsDouble();
  }
  return true;
}

}  // namespace

void TPDFContentRun::PaintXObject(std::string_view Name) {
  if (!FVisible || !FResources || Name.empty() || Name[0] != '/') return;
  TPDFIndRef* ref = nullptr;
  auto* stream = PDFObjAs<TPDFStream>(NamedResource("XObject", Name, &ref));
  if (!stream || !stream->Dictionary()) return;
  TPDFDictionary* dict = stream->Dictionary();

  // Optional content of the XObject: a group by reference, or a membership
  // dictionary given by reference or directly.
  TPDFObject* ocValue = dict->FindValueByKeyName("OC");
  auto* ocRef = PDFObjAs<TPDFIndRef>(ocValue);
  auto* oc = PDFObjAs<TPDFDictionary>(ocRef ? R.FindObject(ocRef) : ocValue);
  if (oc) {
    bool visible = FVisible;
    const std::string type = oc->DictType();
    if (type == "OCMD") {
      visible = IsOCMDVisible(oc);
    } else if (type == "OCG" && ocRef) {
      const std::string text = ocRef->Output();
      for (const TZJQOCGState& state : R.FOCGStateList)
        if (state.OCGIndRef && state.OCGIndRef->Output() == text) visible = state.Show;
    }
    if (!visible) return;
  }

  TPDFObject* subtype = R.Resolve(dict->FindValueByKeyName("Subtype"));
  auto* name = PDFObjAs<TPDFName>(subtype);
  if (!name) return;
  if (name->Name() == "Form")
    PaintForm(stream, ref);
  else if (name->Name() == "Image")
    PaintImage(stream, ref);
}

void TPDFContentRun::PaintForm(TPDFStream* Stream, TPDFIndRef* Ref) {
  TPDFDictionary* dict = Stream->Dictionary();
  double box[4];
  const bool hasBox = ReadNumbers(R, dict->FindValueByKeyName("BBox"), 4, box);
  const TPDFXForm callerMatrix = R.CanvasMat;
  double m[6];
  if (ReadNumbers(R, dict->FindValueByKeyName("Matrix"), 6, m)) {
    R.CanvasMat = MultiplyXForm(TPDFXForm{m[0], m[1], m[2], m[3], m[4], m[5]}, R.CanvasMat);
    FCanvas.SetCurrentXForm(R.CanvasMat);
  }
  R.ParentResources = FResources;
  SaveGraphicsState();
  R.FUseInitialState = true;
  R.FInitialState = FState;
  if (hasBox) {
    BeginPathIfNone();
    const TPDFDoublePoint p0 = TransformToDevice(box[0], box[1]), p1 = TransformToDevice(box[0], box[3]),
                          p2 = TransformToDevice(box[2], box[3]), p3 = TransformToDevice(box[2], box[1]);
    FCanvas.MoveTo(p0.X, p0.Y);
    FCanvas.AddLineToPath(p1.X, p1.Y);
    FCanvas.AddLineToPath(p2.X, p2.Y);
    FCanvas.AddLineToPath(p3.X, p3.Y);
    FCanvas.ClosePath();
    FCanvas.SetClippingPath(TPDFFillMode::pfAlternate);
    FCanvas.NullPath();
    FPathOpen = false;
  }
  R.RenderContentStream(FCanvas, Stream, {}, Ref);
  RestoreGraphicsState(true);
  // Also when the save was beyond the stack's bound.
  R.CanvasMat = callerMatrix;
  FCanvas.SetCurrentXForm(R.CanvasMat);
}

void TPDFContentRun::PaintImage(TPDFStream* Stream, TPDFIndRef* Ref) {
  const int64_t hash = Ref ? TPDFImageCache::HashOf(Ref->ObjNum, Ref->GenNum) : 0;
  const TPDFDoublePoint ul = TransformToDevice(0, 1), ur = TransformToDevice(1, 1), ll = TransformToDevice(0, 0);
  const double drawnWidth = std::hypot(ur.X - ul.X, ur.Y - ul.Y), drawnHeight = std::hypot(ll.X - ul.X, ll.Y - ul.Y);
  TPDFRenderImage* image = Ref ? R.FImageCache.Find(hash) : nullptr;
  // Decoded reduced for a smaller size before: decoded again, finer.
  const bool finer = image && !image->ResolutionSuffices(drawnWidth, drawnHeight);
  if (finer) image = nullptr;
  FCanvas.SetCurrentXForm(R.CanvasMat);
  std::unique_ptr<TPDFRenderImage> uncached;
  uint64_t decoded = 0;
  if (!image) {
    const double dpi = TPDFPageGeometry::SaneDPI(R.FDPI);
    TPDFImageLoadContext context;
    context.ColorManager = R.FColorManager.get();
    context.OnFindObject = R.FOnFindObject;
    context.OnDecrypt = R.FOnDecrypt;
    context.OnEncrypt = R.FOnEncrypt;
    context.FillColor = FState.FillColor;
    context.IgnoreICCProfiles = R.FGDIPlusSettings.IgnoreICCProfiles;
    context.HorizontalSize = std::fabs(ul.X - ur.X) / dpi;
    context.VerticalSize = std::fabs(ul.Y - ll.Y) / dpi;
    context.DrawnWidth = drawnWidth;
    context.DrawnHeight = drawnHeight;
    context.ICCProfileMemo = &FICCMemo;
    context.ICCProfileMemoObject = &FICCMemoObject;
    std::unique_ptr<TPDFRenderImage> loaded = R.FImageFactory->LoadXObject(Stream, Ref, context);
    if (!loaded) return;  // no decoder for images
    if (loaded->LoadFailed()) {
      R.FErrorDesc = "Error rendering image";
      return;
    }
    decoded = loaded->ImageDataSize();
    if (Ref) {
      image = finer ? R.FImageCache.Replace(hash, std::move(loaded)) : R.FImageCache.Add(hash, std::move(loaded));
    } else {
      uncached = std::move(loaded);
      image = uncached.get();
    }
  }
  R.FRunGuard->Budget -= R.ImageCost(R.CanvasMat, decoded);
  DrawImage(*image);
}

void TPDFContentRun::DrawImage(TPDFRenderImage& Image) {
  // A stencil mask under a pattern fill shows the pattern: the canvas gets
  // the fill state as a path fill would.
  const bool patterned = FState.FillPattern && Image.IsStencil();
  const TPDFClipHandle outer = patterned ? FCanvas.GetCurrentClipRegion() : TPDFClipHandle{};
  const bool boxed = patterned && ClipToShadingBox();
  if (patterned) ApplyFillState(TPDFFillMode::pfWinding);
  Image.Draw(FCanvas, R.CanvasMat, FState.FillColor);
  if (boxed) FCanvas.SetClippingRegion(outer);
  if (patterned) {
    FCanvas.SetFillColor(FState.FillColor);
    FCanvas.SetCurrentXForm(R.CanvasMat);
  }
}

void TPDFContentRun::InlineImage() {
  TPDFImageLoadContext context;
  context.ColorManager = R.FColorManager.get();
  context.OnFindObject = R.FOnFindObject;
  context.FillColor = FState.FillColor;
  context.IgnoreICCProfiles = R.FGDIPlusSettings.IgnoreICCProfiles;
  context.ICCProfileMemo = &FICCMemo;
  context.ICCProfileMemoObject = &FICCMemoObject;
  const TPDFDoublePoint ul = TransformToDevice(0, 1), ur = TransformToDevice(1, 1), ll = TransformToDevice(0, 0);
  context.DrawnWidth = std::hypot(ur.X - ul.X, ur.Y - ul.Y);
  context.DrawnHeight = std::hypot(ll.X - ul.X, ll.Y - ul.Y);
  TPDFObjectOwner* store = FResources ? FResources->Owner() : (FSource ? FSource->Owner() : nullptr);
  size_t position = FTokens.Position();
  std::unique_ptr<TPDFRenderImage> image =
      R.FImageFactory->LoadInline(FTokens.Text(), position, FResources, store, context);
  FTokens.SetPosition(position);
  // Hidden content hides its inline images too, as it hides image XObjects.
  if (!image || image->LoadFailed() || !FVisible) return;
  FCanvas.SetCurrentXForm(R.CanvasMat);
  R.FRunGuard->Budget -= R.ImageCost(R.CanvasMat, image->ImageDataSize());
  DrawImage(*image);
}

}  // namespace pdf
